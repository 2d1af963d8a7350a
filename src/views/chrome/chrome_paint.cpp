// One frame of the chrome: the tab row, the ribbon with its groups or their chips, the pop-out
// panel and the tooltip; the bar, the status line and the open picker are painted in between.
// Painting also rebuilds the hit and tooltip regions that input tests.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/tr.h"
#include "render/fit.h"
#include "render/fonts.h"
#include "views/chrome/chrome.h"
#include "views/chrome/draw.h"

namespace docui {
namespace {

// Draws the chrome from scratch each frame and records, alongside each control, the rectangle and
// action that stand for it. paint() sets the order: tabs, ribbon, bar, status line, pop-out group,
// picker, tooltip, so later parts cover earlier ones and their regions come later in the lists.
// Highlights depend on hover, which is compared with the region being built. Widths come from the
// same helpers when groups are measured and when they are drawn, so a change to one spacing must
// be made in both places.
constexpr std::string_view kFont = "12px sans-serif";
constexpr std::string_view kBold = "bold 12px sans-serif";
constexpr std::string_view kSmall = "11px sans-serif";

float text_w(Fonts& fonts, std::string_view font, std::string_view text) { return fonts.shape(font, text).width; }

// Gives "Bold (Ctrl+B)", or the bare label when there is no shortcut, so no empty brackets appear.
std::string tip_text(std::string_view label, std::string_view shortcut) {
  if (shortcut.empty()) return std::string(label);
  return std::string(label) + " (" + std::string(shortcut) + ")";
}

void round_fill(render::Canvas& p, std::string_view c, Rect r, float radius) {
  fill_round(p, c, r.x, r.y, r.w, r.h, radius);
}

float button_w(Fonts& fonts, const Button& b) {
  switch (b.kind) {
    case ButtonKind::Small: return 28;
    // The label gets 7 px on each side, but never less than 48 px in total: a 60 px label makes
    // 74, a 20 px label makes 48.
    case ButtonKind::Large: return std::max(text_w(fonts, kFont, tr(b.vi, b.en)) + 14, 48.0f);
    case ButtonKind::Dropdown: return b.width;
    case ButtonKind::Swatch: return 38;
  }
  return 28;
}

// Looks at the first button only; the emptiness tests come first so that a group without rows or
// buttons is simply not large.
bool is_large_group(const Group& g) {
  return !g.rows.empty() && !g.rows[0].empty() && g.rows[0][0].kind == ButtonKind::Large;
}

// Cut and copy need a selected range, undo and redo need history. Any other id counts as enabled.
bool enabled(const Button& b, const editor::Editor& ed) {
  if (b.id == "cut" || b.id == "copy") return !ed.sel.collapsed();
  if (b.id == "undo") return ed.can_undo();
  if (b.id == "redo") return ed.can_redo();
  return true;
}

// Maps an id to the part of the format it toggles. Ids without a lasting state, such as paste or
// clear, fall through to false and are never drawn as pressed.
bool active(const DocChrome& c, const Button& b, const editor::Format& f) {
  const std::string_view id = b.id;
  const model::Marks& m = f.marks;
  if (id == "bold") return m.bold;
  if (id == "italic") return m.italic;
  if (id == "underline") return m.underline;
  if (id == "strike") return m.strike;
  if (id == "sup") return m.sup;
  if (id == "sub") return m.sub;
  if (id == "ul") return f.list && f.list->kind == model::ListKind::bullet;
  if (id == "ol") return f.list && f.list->kind == model::ListKind::ordered;
  if (id == "todo") return f.list && f.list->kind == model::ListKind::check;
  if (id == "al:left") return f.align.v == model::Align::Left;
  if (id == "al:center") return f.align.v == model::Align::Center;
  if (id == "al:right") return f.align.v == model::Align::Right;
  if (id == "al:justify") return f.align.v == model::Align::Justify;
  if (id == "painter") return c.painter.has_value();
  if (id == "ribbon") return c.collapsed;
  return false;
}

// Must agree with the name arrays in tab_name() and the cases in groups(), both of which treat
// larger numbers as the last tab.
constexpr unsigned kTabs = 6;

// The tab row's names and the padding each side of them, fitted into `room` px: as drawn when
// they fit; otherwise the padding shrinks from 10 to 8 px, and then the longest names are
// shortened alike (each to the same width, the shorter ones kept whole) so that every tab stays.
struct TabRow {
  std::vector<std::string> labels;
  float pad = 10;
};

// Measures the current tab in bold, as it is drawn, so the fit can change when another tab is
// chosen.
TabRow tab_row(Fonts& fonts, unsigned current, float room) {
  TabRow row;
  std::vector<float> widths;
  float names = 0;
  for (unsigned i = 0; i < kTabs; ++i) {
    row.labels.emplace_back(tab_name(i));
    widths.push_back(text_w(fonts, i == current ? kBold : kFont, tab_name(i)));
    names += widths.back();
  }
  if (names + 2 * kTabs * row.pad <= room) return row;
  // Spreads the spare room over the twelve paddings. With names of 300 px in all, room for 408
  // gives 9 px each and everything fits; room for 380 would give 6.7, so 8 is used and 284 px are
  // left for the names.
  row.pad = std::max(8.0f, (room - names) / (2 * kTabs));
  float left = room - 2 * kTabs * row.pad;
  if (names <= left) return row;
  // The widest name width every tab may keep: the names below it stay whole, the room they leave
  // is shared by the rest.
  std::vector<float> sorted = widths;
  std::sort(sorted.begin(), sorted.end());
  float cap = std::numeric_limits<float>::infinity();
  left = std::max(left, 0.0f);
  // Goes from the narrowest name up, giving each an equal share of what is left. For widths 20,
  // 40, 50, 50, 60, 80 and 284 px, the first five fit their shares and leave 64, so the cap is 64
  // and only the widest is shortened. Sorting matters: a wide name met early would set the cap
  // before the narrow ones had given up their unused room.
  for (size_t k = 0; k < sorted.size(); ++k) {
    const float share = left / static_cast<float>(sorted.size() - k);
    if (sorted[k] > share) {
      cap = share;
      break;
    }
    left -= sorted[k];
  }
  for (unsigned i = 0; i < kTabs; ++i)
    if (widths[i] > cap) row.labels[i] = render::fit(fonts, i == current ? kBold : kFont, row.labels[i], cap);
  return row;
}

// Dropdowns and swatches are known by their picker number, other buttons by id. Both the recorded
// region and the hover test use this result, so they match.
ChromeAct region_of(const Button& b) {
  if (b.kind == ButtonKind::Dropdown || b.kind == ButtonKind::Swatch) return {ActKind::Dropdown, b.picker, {}};
  return {ActKind::Button, 0, b.id};
}

}  // namespace

void shadow_under(render::Canvas& p, bool dark, Rect r, float blur, float offset) {
  // Four layers, each a sixth and a bit of the shadow's alpha, spread wider the further out.
  const char* layer = dark ? "rgba(0,0,0,0.078125)" : "rgba(0,0,0,0.028125)";
  // With a blur of 12 the layers reach 12, 9, 6 and 3 px past the panel. They overlap, so the rim
  // next to the panel lies under all four and is darkest.
  for (int i = 4; i >= 1; --i) {
    const float s = static_cast<float>(i) * blur * 0.25f;
    p.rect(layer, r.x - s, r.y - s + offset, r.w + 2 * s, r.h + 2 * s);
  }
}

float DocChrome::page_top() const {
  const bool in_place = !viewing && !collapsed;
  // The tab row is 32 px, the ribbon adds 80 and the bar 40, so all three make 152. A ribbon that
  // is only peeking is not counted: it floats over the page, which therefore does not jump.
  return (in_place ? 112.0f : 32.0f) + (bar ? 40.0f : 0.0f);
}

float DocChrome::group_w(Fonts& fonts, const Group& g) {
  float widest = 0;
  for (const auto& row : g.rows) {
    float sum = 0;
    for (const Button& b : row) sum += button_w(fonts, b) + 2;
    widest = std::max(widest, sum);
  }
  // The title may be wider than the buttons and then sets the width. The last 16 px are the 8 px
  // margins on each side; paint_group() starts its rows after the first. A widest row of two small
  // buttons, 60 px, gives 76.
  return std::max(widest, text_w(fonts, kSmall, tr(g.vi, g.en)) + 8) + 16;
}

// Decides which groups become chips, in two passes: fold by priority until the row fits, then
// reopen what turned out not to need folding.
std::vector<bool> DocChrome::compact(Fonts& fonts, const std::vector<Group>& gs, float view_w) {
  std::vector<bool> flags(gs.size(), false);
  // The row starts at x = 12, and the same margin is kept on the right.
  const float avail = view_w - 24;
  std::vector<float> full, chip;
  std::vector<size_t> cand;
  for (size_t i = 0; i < gs.size(); ++i) {
    full.push_back(group_w(fonts, gs[i]));
    chip.push_back(text_w(fonts, kFont, tr(gs[i].vi, gs[i].en)) + 34);
    // Groups of priority 0 are never candidates, so a row made only of them can stay wider than
    // the view.
    if (gs[i].priority != 0) cand.push_back(i);
  }
  std::stable_sort(cand.begin(), cand.end(), [&](size_t a, size_t b) { return gs[a].priority > gs[b].priority; });
  // Reads the flags as they stand at each call, so both passes test the layout they have just
  // changed. The extra 1 is the divider line.
  auto width = [&] {
    float w = 0;
    for (size_t i = 0; i < gs.size(); ++i) w += (flags[i] ? chip[i] : full[i]) + 1;
    return w;
  };
  for (size_t i : cand) {
    if (width() <= avail) break;
    flags[i] = true;
  }
  // Goes from the most important folded group back. Say A (priority 1) is 400 px or 90 as a chip,
  // B (priority 3) is 100 or 80, and 480 are available. The first pass folds B, still has 482, and
  // folds A too. Here A cannot reopen, at 482, but B can, at 192.
  for (auto it = cand.rbegin(); it != cand.rend(); ++it) {
    if (!flags[*it]) continue;
    flags[*it] = false;
    if (width() > avail) flags[*it] = true;
  }
  return flags;
}

void DocChrome::paint(Fonts& fonts, render::Canvas& p, editor::Editor& ed, layout::Metrics& m, float w, float h) {
  refind(ed, false);
  // Regions describe this frame only; keeping old ones would leave clickable spots where nothing
  // is drawn any more.
  hits.clear();
  tips.clear();
  const editor::Format f = ed.format();
  ed.fresh(m);
  const Palette& pal = palette(dark);
  // The chrome is laid out in view coordinates, so any scale, offset or clip still set on the
  // canvas has to be undone first.
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
  paint_tabs(fonts, p, pal, w);
  const bool ribbon = !viewing && (!collapsed || peek);
  if (ribbon) paint_ribbon(fonts, p, ed, f, pal, w);
  // Peeking is left out on purpose of the height: the border follows the space the ribbon
  // permanently takes. The half pixel centres the 1 px line on a pixel row.
  const float t = (!viewing && !collapsed) ? 112.0f : 32.0f;
  p.line(pal.border, 0, t - 0.5f, w, t - 0.5f, 1);
  if (bar) paint_bar(fonts, p, ed, pal, w);
  paint_status(fonts, p, ed, pal, w, h);
  if (menu && ribbon) {
    std::vector<Group> gs = groups(tab);
    // The menu holds only a position, which may be past the end once a tab with fewer groups is
    // current.
    if (menu->group < gs.size()) {
      const Group& g = gs[menu->group];
      const float gw = group_w(fonts, g);
      // Keeps the right edge 8 px inside the view; when the view is too narrow for that, the left
      // margin of 4 px wins.
      const float px = std::max(std::min(menu->x, w - gw - 8), 4.0f);
      const Rect r{px, menu->y, gw, 76};
      shadow_under(p, dark, r, 12, 6);
      round_fill(p, pal.panel, r, 8);
      p.stroke_path(round_rect_segs(r.x, r.y, r.w, r.h, 8), pal.border, 1);
      // Covers the gaps between the buttons, and goes in before them so that their own regions lie
      // above it.
      hits.push_back({r, {ActKind::Block, 0, {}}});
      paint_group(fonts, p, g, px, menu->y, gw, ed, f, pal);
    }
  }
  if (picker != kNoPicker) paint_picker(fonts, p, ed, f, pal, w, h);
  paint_tooltip(fonts, p, w, h);
}

// Works from the right: the mode button's width fixes the toggle's place, and that in turn fixes
// the room for the tabs. In viewing mode neither tabs nor toggle are drawn or recorded.
void DocChrome::paint_tabs(Fonts& fonts, render::Canvas& p, const Palette& pal, float w) {
  p.rect(pal.band, 0, 0, w, 32);
  const std::string_view mode = viewing ? tr("Sửa", "Edit") : tr("Xong", "Done");
  const float bw = text_w(fonts, kBold, mode) + 26;
  const float bx = w - bw - 10;
  if (viewing) {
    p.text(tr("Đang xem · chỉ đọc", "Viewing · read-only"), kFont, pal.muted_text, 14, 20);
  } else {
    const float cx = bx - 34;
    // With the ribbon collapsed and not peeking no tab is open, so the current one stays bold but
    // loses its accent colour and underline.
    const bool shown = !collapsed || peek;
    const TabRow row = tab_row(fonts, tab, cx - 8);
    float x = 8;
    for (unsigned i = 0; i < kTabs; ++i) {
      const std::string_view font = i == tab ? kBold : kFont;
      const std::string& label = row.labels[i];
      // Measured again because tab_row() may have shortened the label.
      const float tw = text_w(fonts, font, label) + 2 * row.pad;
      if (hover.kind == ActKind::Tab && hover.index == i) round_fill(p, pal.hover_fill, {x, 5, tw, 22}, 4);
      p.text(label, font, i == tab && shown ? pal.active_text : pal.text, x + row.pad, 20);
      if (i == tab && shown) round_fill(p, pal.accent, {x + row.pad, 28, tw - 2 * row.pad, 3}, 1.5f);
      // Taller than the hover fill, so the pointer need not hit the visible shape exactly.
      hits.push_back({{x, 2, tw, 30}, {ActKind::Tab, i, {}}});
      x += tw;
    }
    const Rect r{cx, 5, 26, 22};
    if (hover.kind == ActKind::RibbonToggle) round_fill(p, pal.hover_fill, r, 4);
    const float mid = cx + 13;
    if (collapsed) {
      polyline(p, pal.muted_text, 1.5f, {{mid - 4, 14}, {mid, 18}, {mid + 4, 14}});
    } else {
      polyline(p, pal.muted_text, 1.5f, {{mid - 4, 18}, {mid, 14}, {mid + 4, 18}});
    }
    hits.push_back({r, {ActKind::RibbonToggle, 0, {}}});
    tips.push_back(
        {r, tip_text(collapsed ? tr("Ghim Ribbon", "Pin the Ribbon") : tr("Thu Ribbon", "Collapse the Ribbon"),
                     "Ctrl+F1")});
  }
  const Rect r{bx, 5, bw, 22};
  if (viewing) {
    round_fill(p, pal.accent, r, 5);
  } else {
    round_fill(p, hover.kind == ActKind::ModeToggle ? pal.hover_fill : pal.panel, r, 5);
    p.stroke_path(round_rect_segs(r.x, r.y, r.w, r.h, 5), pal.border, 1);
  }
  p.text(mode, kBold, viewing ? "#ffffff" : pal.text, bx + 13, 20);
  hits.push_back({r, {ActKind::ModeToggle, 0, {}}});
  tips.push_back(
      {r, tip_text(viewing ? tr("Sửa tài liệu", "Edit the document") : tr("Về chế độ Xem", "Back to View mode"),
                   "Ctrl+Shift+E")});
}

void DocChrome::paint_ribbon(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const editor::Format& f,
                             const Palette& pal, float w) {
  if (peek) p.shadow(pal.shadow, 10, 3);
  p.rect(pal.band, 0, 32, w, 80);
  // The shadow setting stays on the canvas until changed; without this reset the panel and all
  // later drawing would cast one as well.
  if (peek) p.shadow("", 0, 0);
  round_fill(p, pal.panel, {6, 34, w - 12, 72}, 8);
  const std::vector<Group> gs = groups(tab);
  const std::vector<bool> flags = compact(fonts, gs, w);
  float x = 12;
  for (size_t i = 0; i < gs.size(); ++i) {
    if (flags[i]) {
      const std::string label = std::string(tr(gs[i].vi, gs[i].en)) + " ▾";
      const float cw = text_w(fonts, kFont, label) + 20;
      const Rect chip{x + 4, 40, cw, 58};
      // The chip whose menu is open keeps its pressed look even while hovered.
      if (menu && menu->group == i) {
        round_fill(p, pal.active_fill, chip, 5);
      } else if (hover.kind == ActKind::GroupChip && hover.index == i) {
        round_fill(p, pal.hover_fill, chip, 5);
      }
      p.text(label, kFont, pal.text, x + 14, 73);
      hits.push_back({chip, {ActKind::GroupChip, static_cast<uint32_t>(i), {}}});
      x += cw + 8;
    } else {
      const float gw = group_w(fonts, gs[i]);
      paint_group(fonts, p, gs[i], x, 36, gw, ed, f, pal);
      x += gw;
    }
    if (i + 1 < gs.size()) {
      p.line(pal.border, x, 44, x, 96, 1);
      // Matches the 1 px per group that compact() counts.
      x += 1;
    }
  }
}

// Serves both the ribbon and the pop-out panel; all positions are relative to gx and gy.
void DocChrome::paint_group(Fonts& fonts, render::Canvas& p, const Group& g, float gx, float gy, float gw,
                            const editor::Editor& ed, const editor::Format& f, const Palette& pal) {
  const bool large = is_large_group(g);
  const float h = large ? 48 : 26;
  for (size_t r = 0; r < g.rows.size(); ++r) {
    // Small rows are 26 px high and 30 apart, at gy + 4 and gy + 34. A lone row starts at gy + 19,
    // which puts its middle at gy + 32, the same as the middle of two rows.
    const float top = large ? gy + 4 : g.rows.size() == 1 ? gy + 19 : gy + 4 + 30 * static_cast<float>(r);
    float x = gx + 8;
    for (const Button& b : g.rows[r]) {
      const float bw = button_w(fonts, b);
      const bool on = enabled(b, ed);
      const bool act = active(*this, b, f);
      const ChromeAct region = region_of(b);
      const bool hovered = on && hover.same_region(region);
      // A pressed look comes first, then enabled or not; disabled buttons borrow the faint border
      // colour.
      const std::string_view state = act ? pal.active_text : on ? pal.text : pal.border;
      const float cy = top + h / 2;
      const Rect box{x, top, bw, h};
      switch (b.kind) {
        case ButtonKind::Small:
        case ButtonKind::Large: {
          const float radius = b.kind == ButtonKind::Small ? 4 : 5;
          if (act) {
            round_fill(p, pal.active_fill, box, radius);
          } else if (hovered) {
            round_fill(p, pal.hover_fill, box, radius);
          }
          if (b.kind == ButtonKind::Small) {
            icon(p, b.id, state, x + bw / 2, cy);
          } else {
            icon(p, b.id, state, x + bw / 2, top + 16);
            const std::string_view label = tr(b.vi, b.en);
            p.text(label, kFont, state, x + (bw - text_w(fonts, kFont, label)) / 2, top + h - 8);
          }
          break;
        }
        case ButtonKind::Dropdown: {
          const bool open = picker == b.picker;
          round_fill(p, open || hovered ? pal.hover_fill : pal.input_fill, box, 4);
          p.stroke_path(round_rect_segs(x, top, bw, h, 4), open ? pal.accent : pal.border, 1);
          std::string text, font(kFont);
          if (b.picker == kFontPicker) {
            text = shown_family(f);
            // The box shows the family's name in that family, so the font string must be rebuilt
            // from the text.
            font = "13px " + text;
          } else if (b.picker == kSizePicker) {
            text = num(shown_size(f));
          } else if (b.picker == kStylePicker) {
            text = style_name(f.ptype);
          } else {
            icon(p, "spacing", state, x + 13, cy);
          }
          // Of the box's width 7 px go to the left margin and 15 to the arrow, so a 132 px box
          // leaves 110 for the name.
          if (!text.empty()) p.text(render::fit(fonts, font, text, bw - 22), font, state, x + 7, cy + 4);
          const float ax = x + bw - 10;
          polyline(p, pal.muted_text, 1.2f, {{ax - 3, cy - 1.5f}, {ax, cy + 1.5f}, {ax + 3, cy - 1.5f}});
          break;
        }
        case ButtonKind::Swatch: {
          if (picker == b.picker || hovered) round_fill(p, pal.hover_fill, box, 4);
          const bool text_colour = b.picker == kColorPicker;
          icon(p, text_colour ? "color" : "bg", state, x + 13, cy - 2);
          const std::optional<std::string>& c = text_colour ? f.marks.color : f.marks.background;
          // The bar under the icon shows the selection's own colour, or a stock red or yellow when
          // none is set.
          p.rect(c ? std::string_view(*c) : text_colour ? "#d93025" : "#fbbc04", x + 5, top + h - 6, 16, 3);
          const float ax = x + bw - 8;
          polyline(p, pal.muted_text, 1.1f, {{ax - 2.5f, cy - 1.2f}, {ax, cy + 1.2f}, {ax + 2.5f, cy - 1.2f}});
          break;
        }
      }
      // A disabled button still records a region, but a blocking one, so it cannot act as a
      // command. Its tooltip is added all the same.
      hits.push_back({box, on ? region : ChromeAct{ActKind::Block, 0, {}}});
      tips.push_back({box, tip_text(tr(b.vi, b.en), b.shortcut)});
      x += bw + 2;
    }
  }
  const std::string_view title = tr(g.vi, g.en);
  p.text(title, kSmall, pal.muted_text, gx + (gw - text_w(fonts, kSmall, title)) / 2, gy + 66);
}

void DocChrome::paint_tooltip(Fonts& fonts, render::Canvas& p, float w, float h) {
  // An open picker would be covered by a tip, and picker items have none of their own.
  if (hover.kind == ActKind::None || picker != kNoPicker || hover.kind == ActKind::Item) return;
  // Searched from the back so that a button in the pop-out panel wins over one drawn beneath it.
  for (auto it = tips.rbegin(); it != tips.rend(); ++it) {
    const Rect& r = it->first;
    if (!r.contains(pointer_x, pointer_y)) continue;
    const float tw = text_w(fonts, kSmall, it->second) + 14;
    const float tx = std::max(std::min(r.x, w - tw - 4), 4.0f);
    // In the lower half of the view the tip goes above its control: 22 px of height and a 4 px gap
    // make the 26.
    const float ty = r.y > h / 2 ? r.y - 26 : r.y + r.h + 4;
    round_fill(p, dark ? "#e8eaed" : "#3c4043", {tx, ty, tw, 22}, 4);
    p.text(it->second, kSmall, dark ? "#202124" : "#ffffff", tx + 7, ty + 15);
    return;
  }
}

}  // namespace docui
