// The ribbon's button commands, the format painter, status messages and what a picker's pick
// sends to the editor.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/tr.h"
#include "views/chrome/chrome.h"
#include "views/chrome/pickers.h"
#include "views/doc_clipboard.h"

namespace docui {

// Turns ribbon button ids and picker rows into editor commands, and keeps the short-lived state
// around them. run handles the ids that need chrome state, a picker or the caller's help, and
// passes the others to the editor unchanged. A picker opened here is placed from the hits of the
// last paint, and apply_item later closes it and sends the chosen value. The format painter spans
// two calls: run stores the marks, and doc_pointer_up applies them to the next selection. Messages
// are stored with their time, which paint_status uses to stop showing them.
void DocChrome::say(std::string message) { status = {{std::move(message), Clock::now()}}; }

// Searches from the end, as hit does, for the topmost button with this id and anchors the picker 2
// units below it. If no such button was painted, the picker opens at 0, 2. Unlike a Dropdown
// press, calling it again does not close the picker.
void DocChrome::open_picker_below(std::string_view id, uint8_t number) {
  float ax = 0, ay = 2;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    if (it->second.kind == ActKind::Button && it->second.id == id) {
      ax = it->first.x;
      ay = it->first.y + it->first.h + 2;
      break;
    }
  }
  picker_x = ax;
  picker_y = ay;
  picker = number;
  grid_row = grid_col = 0;
}

namespace {

void fit_page_width(editor::Editor& ed) {
  if (!ed.layout || ed.relayout || !(ed.layout->page_width > 0)) return;
  const float z = std::clamp((ed.view_w - 48) / ed.layout->page_width, 0.5f, 2.0f);
  ed.command("zoom", shell::shortest_decimal(z));
}

model::Stats counts(editor::Editor& ed) {
  // The cached counts hold only for the version they were taken from; after an edit the versions
  // differ and stats() is asked again.
  if (ed.stats_cache && ed.stats_cache->version == ed.version) return {ed.stats_cache->words, ed.stats_cache->chars};
  return ed.stats();
}

}  // namespace

// A returned code asks the caller to act, for example to choose an image; nullopt means no more is
// needed, and pointer_down reports it as kConsumed.
std::optional<uint8_t> DocChrome::run(std::string_view id, editor::Editor& ed) {
  if (id == "cut" || id == "copy") {
    views::clip_selection(ed, clipboard, id == "cut");
  } else if (id == "paste") {
    views::paste_clipboard(ed, clipboard, false);
  } else if (id == "todo") {
    ed.command("list", "check");
  } else if (id == "ul" || id == "ol") {
    ed.command("list", id);
  } else if (id == "a4" || id == "letter") {
    ed.command("pageSize", id);
  } else if (id.substr(0, 3) == "al:") {
    ed.command("align", id.substr(3));
  } else if (id == "link") {
    if (!viewing) open_link(ed);
  } else if (id == "print") {
    say(std::string(tr("App máy tính chưa in được: xuất .docx rồi in",
                       "Printing is not available yet: export to .docx and print it")));
    return kSaid;
  } else if (id == "spell") {
    say(std::string(
        tr("Chưa có soát chính tả trên app máy tính", "Spell check is not available in the desktop app yet")));
  } else if (id == "image") {
    if (viewing) return std::nullopt;
    return kAskImage;
  } else if (id == "export") {
    return kAskExport;
  } else if (id == "table") {
    open_picker_below(id, kTablePicker);
  } else if (id == "zoomPick") {
    open_picker_below(id, kZoomPicker);
  } else if (id == "ribbon") {
    collapsed = !collapsed;
    peek = false;
    close_transients();
  } else if (id == "painter") {
    if (painter) {
      painter.reset();
    } else {
      // The marks are copied now, so moving the selection later does not change what will be
      // applied. Pressing the button again while armed cancels it.
      painter = ed.format().marks;
    }
  } else if (id == "zoom100") {
    ed.command("zoom", "1");
  } else if (id == "pageWidth") {
    fit_page_width(ed);
  } else if (id == "wordcount") {
    const model::Stats s = counts(ed);
    const std::string w = thousands(s.words), c = thousands(s.chars);
    say(shell::lang_vi() ? w + " từ · " + c + " ký tự" : w + " words · " + c + " characters");
  } else {
    // Ids without a case of their own, such as "bold", double as editor command names.
    ed.command(id, "");
  }
  return std::nullopt;
}

void DocChrome::doc_pointer_up(editor::Editor& ed) {
  // Taking the marks out first makes the painter work once. If the selection is empty or the
  // document read-only, they are put back and it stays armed.
  std::optional<model::Marks> m = std::exchange(painter, std::nullopt);
  if (!m) return;
  if (ed.sel.collapsed() || ed.read_only) {
    painter = std::move(m);
    return;
  }
  // Clearing must come first: afterwards it would remove the copied marks, and without it old
  // formatting would mix with them.
  ed.command("clear", "");
  const std::pair<bool model::Marks::*, std::string_view> flags[] = {
      {&model::Marks::bold, "bold"},     {&model::Marks::italic, "italic"}, {&model::Marks::underline, "underline"},
      {&model::Marks::strike, "strike"}, {&model::Marks::sup, "sup"},       {&model::Marks::sub, "sub"},
      {&model::Marks::code, "code"}};
  for (auto [flag, name] : flags)
    if ((*m).*flag) ed.command(name, "");
  if (m->color) ed.command("color", *m->color);
  if (m->background) ed.command("bg", *m->background);
  if (m->size) ed.command("size", num(*m->size));
  if (m->font) ed.command("font", *m->font);
}

void DocChrome::apply_item(uint32_t i, editor::Editor& ed) {
  // The picker is closed before the command runs; open remembers which list the row number belongs
  // to. Rows beyond a list's end send no command.
  const uint8_t open = std::exchange(picker, kNoPicker);
  switch (open) {
    case kFontPicker: {
      const std::vector<std::string>& fams = font_list();
      if (i < fams.size()) ed.command("font", fams[i]);
      break;
    }
    case kSizePicker:
      if (i < std::size(kSizes)) ed.command("size", num(kSizes[i]));
      break;
    case kStylePicker: {
      static constexpr std::string_view kTypes[] = {"p", "h1", "h2", "h3", "quote"};
      if (i < std::size(kTypes)) ed.command("type", kTypes[i]);
      break;
    }
    case kSpacingPicker:
      if (i < std::size(kSpacings)) ed.command("lineHeight", num(kSpacings[i]));
      break;
    case kColorPicker:
    case kBgPicker: {
      const std::string_view name = open == kColorPicker ? "color" : "bg";
      if (i < std::size(kSwatches)) {
        ed.command(name, kSwatches[i]);
      } else if (i == std::size(kSwatches)) {
        ed.command(name, "");
      }
      break;
    }
    case kZoomPicker:
      if (i < std::size(kZoomRows)) {
        ed.command("zoom", shell::shortest_decimal(static_cast<float>(kZoomRows[i]) / 100.0f));
      } else if (i == std::size(kZoomRows)) {
        fit_page_width(ed);
      }
      break;
    case kTablePicker:
      // The grid has 6 rows of 8 cells, numbered row by row. Index 10 gives 10 / 8 + 1 = 2 and 10
      // % 8 + 1 = 3, so "2x3" is sent.
      if (i < 48) ed.command("table", std::to_string(i / 8 + 1) + "x" + std::to_string(i % 8 + 1));
      break;
    default: break;
  }
}

}  // namespace docui
