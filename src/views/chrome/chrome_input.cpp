// Pointer and key input to the chrome, decided from the regions of the last painted frame.
#include <algorithm>
#include <cctype>
#include <utility>

#include "base/text.h"
#include "views/chrome/chrome.h"

namespace docui {
namespace {

// Turns pointer, wheel and key events into changes of chrome state or editor commands. Pointer
// handlers look the position up in hits, so they act on what was last painted, and the topmost
// region wins. pointer_down returns a code telling the caller whether the press was outside, was
// used up or needs further work; the other handlers return whether they used the event or changed
// something. Opening one transient element often closes others, and field_focus decides whether
// typing goes to the bar. The zoom levels must stay in ascending order, because zoom_step relies
// on it.
constexpr int kZoomLevels[] = {50, 75, 90, 100, 125, 150, 200};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast is required: tolower is undefined for negative values, which bytes of non-ASCII text
  // can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Regions painted later lie on top, hence the backward search. The result points into hits and is
// valid only until that list changes.
const ChromeAct* DocChrome::hit(float x, float y) const {
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if (it->first.contains(x, y)) return &it->second;
  return nullptr;
}

// Zooming in takes the first level above the current percentage, zooming out the last one below
// it. From 110 that is 125 or 100. The starting value of level covers the ends, so at 200 zooming
// in stays at 200.
void DocChrome::zoom_step(editor::Editor& ed, bool in) {
  const long v = zoom_percent(ed.zoom);
  int level = in ? 200 : 50;
  if (in) {
    for (int l : kZoomLevels)
      if (l > v) {
        level = l;
        break;
      }
  } else {
    for (int l : kZoomLevels)
      if (l < v) level = l;
  }
  ed.command("zoom", shell::shortest_decimal(static_cast<float>(level) / 100.0f));
}

uint8_t DocChrome::pointer_down(uint32_t clicks, editor::Editor& ed, float x, float y) {
  const ChromeAct* found = hit(x, y);
  if (!found) {
    close_transients();
    peek = false;
    field_focus = false;
    return kOutside;
  }
  // Copied because the actions below may run code that changes hits, which would leave found
  // dangling.
  const ChromeAct a = *found;
  // The anchor below the last region of the same kind and payload.
  auto anchor_below = [&](ActKind kind, uint32_t index) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
      if (it->second.kind == kind && it->second.index == index)
        return std::pair{it->first.x, it->first.y + it->first.h + 2};
    return std::pair{0.0f, 2.0f};
  };
  switch (a.kind) {
    case ActKind::Tab:
      if (clicks >= 2) {
        collapsed = !collapsed;
        peek = false;
      } else if (collapsed) {
        // Must run before tab is assigned, as it compares with the old tab. With the ribbon
        // collapsed, pressing the peeked tab again hides it, while pressing another tab keeps the
        // ribbon open and switches.
        peek = !peek || a.index != tab;
      }
      tab = a.index;
      close_transients();
      field_focus = false;
      return kConsumed;
    case ActKind::RibbonToggle:
      collapsed = !collapsed;
      peek = false;
      close_transients();
      field_focus = false;
      return kConsumed;
    case ActKind::ModeToggle: {
      viewing = !viewing;
      // viewing and the editor's read_only must change together; set_view_mode keeps the same
      // rule.
      ed.read_only = viewing;
      close_transients();
      peek = false;
      painter.reset();
      field_focus = false;
      if (!viewing) return kToEditing;
      // A find bar survives the switch without its replace part, but a link bar edits the document
      // and is dropped.
      if (bar) {
        bar->replace_open = false;
        if (bar->link) bar.reset();
      }
      return kToViewing;
    }
    case ActKind::Button: {
      // A bar field loses the keyboard to the button, unless the button's run opens a bar: that
      // bar's field then has it (the Link button).
      field_focus = false;
      std::optional<uint8_t> code = run(a.id, ed);
      // These two buttons have just opened a picker, so the menu and peeked ribbon they may sit in
      // must stay. The ribbon button has already set peek itself.
      const bool opens = a.id == "table" || a.id == "zoomPick";
      if (!opens) menu.reset();
      if (!opens && a.id != "ribbon") peek = false;
      return code.value_or(kConsumed);
    }
    case ActKind::Dropdown: {
      auto [ax, ay] = anchor_below(ActKind::Dropdown, a.index);
      // Pressing the dropdown of the open picker closes it; any other one replaces it, scrolled
      // back to the first row.
      picker = picker == a.index ? kNoPicker : static_cast<uint8_t>(a.index);
      picker_first = 0;
      picker_x = ax;
      picker_y = ay;
      grid_row = grid_col = 0;
      field_focus = false;
      return kConsumed;
    }
    case ActKind::Item:
      apply_item(a.index, ed);
      menu.reset();
      peek = false;
      field_focus = false;
      return kConsumed;
    case ActKind::GroupChip: {
      auto [ax, ay] = anchor_below(ActKind::GroupChip, a.index);
      if (menu && menu->group == a.index) {
        menu.reset();
      } else {
        menu = Menu{a.index, ax, ay};
      }
      picker = kNoPicker;
      field_focus = false;
      return kConsumed;
    }
    case ActKind::ZoomOut:
    case ActKind::ZoomIn:
      zoom_step(ed, a.kind == ActKind::ZoomIn);
      field_focus = false;
      return kConsumed;
    case ActKind::CountToggle:
      show_chars = !show_chars;
      field_focus = false;
      return kConsumed;
    case ActKind::Field:
      field_focus = true;
      // The index is checked before it is used on the bar's two fields. The caret goes to the end
      // of the text wherever the press landed.
      if (bar && a.index < 2) {
        bar->focus = a.index;
        bar->carets[a.index] = model::char_len(bar->fields[a.index]);
      }
      return kConsumed;
    case ActKind::BarButton: bar_run(a.id, ed); return kConsumed;
    // Empty strip area uses up the press, so it does not reach the document below, and takes the
    // keyboard from the bar.
    case ActKind::Block:
    case ActKind::None: field_focus = false; return kConsumed;
  }
  return kConsumed;
}

bool DocChrome::wheel(float dy) {
  if (picker == kNoPicker || !picker_scrolls || dy == 0) return false;
  const size_t step = 3;
  // Moves three rows a time. picker_first is unsigned, so going up stops at 0 instead of wrapping:
  // 5 becomes 2, then 0.
  picker_first = dy > 0 ? picker_first + step : picker_first > step ? picker_first - step : 0;
  return true;
}

// Returns true if the hovered region or table cell changed, or if the pointer moved while tips
// exist. Repeating the same position over the same region returns false.
bool DocChrome::pointer_move(float x, float y) {
  const ChromeAct* a = hit(x, y);
  const bool moved = pointer_x != x || pointer_y != y;
  pointer_x = x;
  pointer_y = y;
  if (!a) {
    const bool was = hover.kind != ActKind::None;
    hover = {};
    return was;
  }
  const bool changed = hover.kind == ActKind::None || !hover.same_region(*a);
  // The table grid follows the cell as well as the region: index 10 is row 1, column 2, both
  // zero-based. Over other regions the last cell is kept.
  if (a->kind == ActKind::Item && picker == kTablePicker) {
    const unsigned row = a->index / 8, col = a->index % 8;
    const bool cell = row != grid_row || col != grid_col;
    grid_row = row;
    grid_col = col;
    hover = *a;
    return changed || cell;
  }
  hover = *a;
  if (changed) return true;
  return moved && !tips.empty();
}

bool DocChrome::pointer_leave() { return std::exchange(hover, ChromeAct{}).kind != ActKind::None; }

std::optional<ChromeCursor> DocChrome::cursor(float x, float y) const {
  const ChromeAct* a = hit(x, y);
  if (!a) return std::nullopt;
  if (a->kind == ActKind::Field) return ChromeCursor::Text;
  if (a->kind == ActKind::Block) return ChromeCursor::Arrow;
  return ChromeCursor::Hand;
}

// Order sets priority: command shortcuts come first and work even while a bar field has the
// keyboard, then Escape for an open picker or menu, then the field. Escape thus undoes one layer
// per press, with the format painter last.
bool DocChrome::key(std::string_view name, Mods mods, editor::Editor& ed) {
  // Shift can turn letters into capitals, so shortcuts compare the lowered name.
  const std::string low = lower(name);
  if (mods.command && !mods.option) {
    if (low == "f1") {
      collapsed = !collapsed;
      peek = false;
      close_transients();
      return true;
    }
    if (low == "h" && mods.shift) {
      open_find(true, ed);
      return true;
    }
    if (low == "g" && bar && !bar->link) {
      // The search is refreshed before stepping, so that the step works on matches for the current
      // query.
      refind(ed, false);
      ed.find_step(mods.shift ? -1 : 1);
      return true;
    }
    if (low == "k" && !mods.shift && !viewing) {
      open_link(ed);
      return true;
    }
    if (low == "f" && !mods.shift) {
      open_find(false, ed);
      return true;
    }
  }
  if ((picker != kNoPicker || menu) && name == "Escape") {
    close_transients();
    return true;
  }
  if (bar && field_focus) return field_key(name, mods, ed);
  if (name == "Escape") {
    if (bar) {
      bar_run("close", ed);
      return true;
    }
    if (painter) {
      painter.reset();
      return true;
    }
  }
  return false;
}

// Sets the mode outright, where the toggle flips it. Field focus is dropped only together with a
// link bar, so a find bar can keep the keyboard.
void DocChrome::set_view_mode(bool v, editor::Editor& ed) {
  viewing = v;
  ed.read_only = v;
  close_transients();
  peek = false;
  painter.reset();
  if (v && bar) {
    bar->replace_open = false;
    if (bar->link) {
      bar.reset();
      field_focus = false;
    }
  }
}

}  // namespace docui
