// Painting what lies over the grid: the open editor, the option drop-down and the menu. The
// editor and the drop-down leave their caret and editor boxes for the caret layer and the pointer.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/table/row_order.h"
#include "views/table/table_paint.h"
#include "views/table/table_view.h"
#include "views/table/utf8.h"

namespace views::table {

namespace {

constexpr const char* kCell = "13px sans-serif";

// Turns a byte offset into an x position. stops is indexed by character, so the offset is first
// converted to a character count: in "né", byte 3 is character 2. Past the end it gives the last
// stop, and 0 when there are none.
float stop_at(const std::vector<float>& stops, std::string_view text, size_t byte) {
  size_t k = chars_before(text, byte);
  return k < stops.size() ? stops[k] : stops.empty() ? 0 : stops.back();
}

}  // namespace

// Draws the open editor, shared by cells and column names, in a box that can grow past its column.
// It leaves its clip set, so the caller must restore it, and it records the caret and editor boxes
// for this frame.
void TableView::paint_field(render::Canvas& p, Fonts& fonts, const TablePalette& pal, bool caret, float x, float y,
                            float w) {
  if (!edit) return;
  const Field& f = edit->field;
  const float tw = text_w(fonts, kCell, f.text);
  // The box grows with the text up to 480, then is held inside the view, but is never narrower
  // than the column. With w 120 and a text of 300 it becomes 322; if only 250 pixels remain to the
  // right of x, it becomes 248.
  float b = std::min(std::max(tw + 22, w), std::max(w, 480.0f));
  b = std::min(b, std::max(view_w - x - 2, w));
  p.shadow("rgba(0,0,0,0.16)", 10, 3);
  p.rect(pal.bg, x, y, b, 34);
  // The shadow stays on the canvas until it is changed, so it is set to zero before anything else
  // is drawn.
  p.shadow("rgba(0,0,0,0.16)", 0, 0);
  p.stroke_rect(edit->invalid ? kDanger : pal.accent, x + 1, y + 1, b - 2, 32, 2);
  const std::vector<float> stops = fonts.stops(kCell, f.text);
  const float cx = stop_at(stops, f.text, f.caret);
  // A reference into edit, so the offset lasts between frames and changes only when the caret
  // leaves the box. With b 120, a caret at 150 sets h to 46; moving it back to 40 then sets h to
  // 40.
  float& h = edit->scroll;
  if (cx - h > b - 16) h = cx - (b - 16);
  else if (h > cx) h = cx;
  p.clip(paint::Rect{x + 2, y, b - 4, 34});
  const float ox = x + 8 - h;
  if (f.anchor != f.caret) {
    // Both ends are cut to the inside of the frame, since a selection may reach far beyond the
    // scrolled part.
    const float a = std::max(ox + stop_at(stops, f.text, f.lo()), x + 2);
    const float e = std::min(ox + stop_at(stops, f.text, f.hi()), x + b - 2);
    p.rect(pal.sel_fill, a, y + 7, e - a, 20);
  }
  p.text(f.text, kCell, pal.fg, ox, y + 21.5f);
  if (f.preedit) {
    const float s0 = stop_at(stops, f.text, f.preedit->start);
    p.rect(pal.fg, ox + s0, y + 24, stop_at(stops, f.text, f.preedit->start + f.preedit->len) - s0, 1.2f);
  }
  if (caret) p.caret(pal.fg, ox + cx, y + 8, 1.5f, 18);
  caret_box = CaretBox{ox + cx, y + 8, 18};
  // Keeps ox, the left edge of the scrolled text, which pointer_down and pointer_move subtract
  // from x to find the character under the pointer.
  edit_box = EditBox{x, y, b, 34, ox};
}

void TableView::paint_drop(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal, bool caret) {
  const Prop* col = table.prop(drop->prop_id);
  std::optional<paint::Rect> rect = drop_rect();
  if (!col || !rect) return;
  Fonts& fonts = ctx.fonts;
  const auto [x, y, w, h] = *rect;
  // The row may no longer be found. The value then counts as null, so the options are still listed
  // but none is checked.
  std::optional<size_t> ri = row_of(drop->row_id);
  static const Json kNull;
  const Json& value = ri ? table.rows[*ri].get(col->id) : kNull;
  p.shadow("rgba(0,0,0,0.20)", 18, 5);
  p.rect(pal.bg, x, y, w, h);
  p.shadow("rgba(0,0,0,0.20)", 0, 0);
  p.stroke_rect(pal.grid, x + 0.5f, y + 0.5f, w - 1, h - 1, 1);
  p.rect(pal.panel, x + 6, y + 6, w - 12, 28);
  p.clip(paint::Rect{x + 6, y + 6, w - 12, 28});
  const Field& f = drop->search;
  if (f.text.empty())
    p.text(tr("Tìm hoặc tạo lựa chọn…", "Search or create an option…"), kCell, pal.muted, x + 14, y + 24.5f);
  else p.text(f.text, kCell, pal.fg, x + 14, y + 24.5f);
  const std::vector<float> stops = fonts.stops(kCell, f.text);
  const float cx = x + 14 + stop_at(stops, f.text, f.caret);
  if (f.preedit) {
    const float s0 = stop_at(stops, f.text, f.preedit->start);
    p.rect(pal.fg, x + 14 + s0, y + 27, stop_at(stops, f.text, f.preedit->start + f.preedit->len) - s0, 1.2f);
  }
  if (caret) p.caret(pal.fg, cx, y + 12, 1.5f, 16);
  p.clip(paint::Rect{x, y, w, h});
  const std::vector<DItem> items = drop_items();
  // Covers both column kinds: a single choice is stored as an id, a multiple one as an array of
  // ids, in which entries that are not strings are passed over.
  auto holds = [&](const std::string& id) {
    if (value.is_string()) return value.get_ref<const std::string&>() == id;
    if (value.is_array())
      return std::any_of(value.begin(), value.end(),
                         [&](const Json& e) { return e.is_string() && e.get_ref<const std::string&>() == id; });
    return false;
  };
  // Shows at most eight entries starting at top. With top 3 these are 3 to 10, and entry 5 sits
  // two rows below the first.
  for (size_t j = drop->top; j < items.size() && j < drop->top + 8; ++j) {
    const float iy = y + 40 + kEntryH * static_cast<float>(j - drop->top);
    if (j == drop->hot) p.rect(pal.hover_fill, x + 4, iy, w - 8, kEntryH);
    const DItem& it = items[j];
    if (it.kind == DItem::Clear) {
      p.text(tr("Bỏ chọn", "Clear"), kCell, pal.muted, x + 12, iy + 19.5f);
    } else if (it.kind == DItem::Choose) {
      const model::Opt& o = col->options[it.opt];
      // tag starts its pill 8 below the y it is given, so this one begins at iy + 6. The limit of
      // w - 60 ends it 22 pixels before the check mark.
      tag(p, fonts, o, ctx.dark, x + 10, iy - 2, w - 60);
      if (ri && holds(o.id)) check_mark(p, pal.accent, x + w - 28, iy + 8, 14);
    } else {
      std::string label = std::string(tr("+ Tạo", "+ Create")) + " “" + it.name + "”";
      p.text(fit(fonts, kCell, label, w - 24), kCell, pal.fg, x + 12, iy + 19.5f);
    }
  }
  // Replaces a caret box left by the grid: while the drop-down is painted, the caret belongs to
  // its search field.
  caret_box = CaretBox{cx, y + 12, 16};
  p.clip(paint::Rect{0, 0, view_w, view_h});
}

// The height and the 4 pixels above the first entry are worked out again in pointer_down, and the
// height in hover. They must change together, or clicks would land on the wrong entry.
void TableView::paint_menu(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal) {
  const float mx = menu->x, my = menu->y;
  const float h = kEntryH * static_cast<float>(menu->entries.size()) + 8;
  p.shadow("rgba(0,0,0,0.20)", 18, 5);
  p.rect(pal.bg, mx, my, kMenuW, h);
  p.shadow("rgba(0,0,0,0.20)", 0, 0);
  p.stroke_rect(pal.grid, mx + 0.5f, my + 0.5f, kMenuW - 1, h - 1, 1);
  p.clip(paint::Rect{mx, my, kMenuW, h});
  for (size_t k = 0; k < menu->entries.size(); ++k) {
    const Item& it = menu->entries[k];
    const float iy = my + 4 + kEntryH * static_cast<float>(k);
    if (menu->hot == k) p.rect(pal.hover_fill, mx + 4, iy, 224, kEntryH);
    // Entries that choose a column type carry its icon, so their label starts at 34 instead of 12.
    if (it.action.kind == Act::SetType || it.action.kind == Act::AddCol) {
      type_icon(p, it.action.type, pal.muted, mx + 12, iy + 15);
      p.text(it.label, kCell, pal.fg, mx + 34, iy + 19.5f);
    } else {
      p.text(it.label, kCell, it.danger ? kDanger : pal.fg, mx + 12, iy + 19.5f);
    }
    if (it.mark) check_mark(p, pal.accent, mx + 206, iy + 8, 14);
  }
}

}  // namespace views::table
