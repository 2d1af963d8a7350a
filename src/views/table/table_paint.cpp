// Painting the grid: rows and cells, the selection frame, the gutter, the header, the tool bar
// with its chips, then the editor, the drop-down and the menu on top. Only the rows and columns
// that reach into the view are painted.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/table/cells.h"
#include "views/table/table_paint.h"
#include "views/table/table_view.h"
#include "views/table/utf8.h"

namespace views::table {

namespace {

constexpr const char* kCell = "13px sans-serif";
constexpr const char* kSmall = "12px sans-serif";

struct ColPos {
  float x, w;
};

}  // namespace

// Paints back to front, so each later layer covers what reaches under it: the grid with its bars
// first, then the drop-down, then the menu. The clip is set to the view for the whole pass and
// lifted at the end.
void TableView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) {
  retry(ctx);
  const TablePalette& pal = TablePalette::of(ctx.dark);
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, view_w, view_h});
  p.rect(pal.bg, 0, 0, view_w, view_h);
  // The two boxes describe one frame. They are cleared here and filled again by paint_field or
  // paint_drop, so an editor that is closed or scrolled out of the view leaves no box behind for
  // hover and pointer_down to hit.
  caret_box.reset();
  edit_box.reset();
  paint_grid(ctx, p, pal, caret);
  if (drop_rect()) paint_drop(ctx, p, pal, caret);
  if (menu) paint_menu(ctx, p, pal);
  p.clip(std::nullopt);
}

// Works as a stack of layers: cells, selection frame and cell editor, then the gutter, the header
// and the tool bar. Cells scrolled up or left may paint under those bars, because the bars are
// filled afterwards; moving a bar earlier would let cells show through it.
void TableView::paint_grid(ViewCtx& ctx, render::Canvas& p, const TablePalette& pal, bool caret) {
  Fonts& fonts = ctx.fonts;
  const bool vi = shell::lang_vi();
  const float W = view_w, H = view_h, sx = scroll_x, sy = scroll_y;
  const paint::Rect all{0, 0, W, H};
  // cols runs parallel to vis_cols, so the same index k serves both. After the loop R is the right
  // edge of the last column, already shifted by the scroll.
  std::vector<ColPos> cols;
  cols.reserve(vis_cols.size());
  float R = kGutter - sx;
  for (size_t k = 0; k < vis_cols.size(); ++k) {
    const float w = col_w(k);
    cols.push_back({R, w});
    R += w;
  }
  auto shown = [&](const ColPos& c) { return !(c.x > W || c.x + c.w < kGutter); };
  auto row_y = [&](size_t i) { return kHeadBottom + kRowH * static_cast<float>(i) - sy; };
  const size_t n = vis_rows.size();
  // The range has room for one extra line, index n, which is the "+ New" row. With sy at 2.5 rows
  // and a view 4 rows high, first is 2 and last is ceil(6.5) + 1 = 8, capped at n + 1.
  const size_t first = static_cast<size_t>(std::max(std::floor(sy / kRowH), 0.0f));
  const size_t last = std::min(static_cast<size_t>(std::ceil((sy + rows_h()) / kRowH)) + 1, n + 1);

  // Rows.
  for (size_t i = first; i < last; ++i) {
    const float y = row_y(i);
    if (i == n) {
      if (read_only) continue;
      if (hover_row == n) p.rect(pal.hover_fill, kGutter, y, R - kGutter, kRowH);
      // The label moves with scroll_x, so the clip starts at the gutter to keep it out of the row
      // numbers.
      p.clip(paint::Rect{kGutter, y, std::max(W - kGutter, 0.0f), kRowH});
      p.text(tr("+ Mới", "+ New"), kCell, pal.muted, 52 - sx, y + 21.5f);
      p.clip(all);
      continue;
    }
    if (hover_row == i) p.rect(pal.hover_fill, kGutter, y, R - kGutter, kRowH);
    const model::Row& row = table.rows[vis_rows[i]];
    for (size_t k = 0; k < cols.size(); ++k) {
      const ColPos& c = cols[k];
      if (!shown(c)) continue;
      // A column partly scrolled under the gutter is clipped at kGutter, while its content is
      // still placed from c.x, so it slides under rather than shifting.
      const float cl = std::max(c.x, kGutter);
      p.clip(paint::Rect{cl, y, std::max(c.x + c.w - cl, 0.0f), kRowH});
      const Prop& col = table.properties[vis_cols[k]];
      const Json& v = row.get(col.id);
      const std::string& ty = col.type;
      // Tested before the null case, so a cell without a value still shows an empty box.
      if (ty == "checkbox") {
        if (v.is_boolean() && v.get<bool>()) {
          p.round_rect(pal.accent, c.x + 10, y + 9, 16, 16, 3);
          check_mark(p, "#ffffff", c.x + 10, y + 9, 16);
        } else {
          p.stroke_round_rect(pal.muted, c.x + 10.5f, y + 9.5f, 15, 15, 3, 1.2f);
        }
      } else if (v.is_null()) {
      } else if (ty == "number" && v.is_number()) {
        // Numbers are aligned to the right with 8 pixels of margin: in a column at 100 that is 120
        // wide, a text of 30 starts at 182 and ends at 212.
        std::string t = fit(fonts, kCell, model::fmt_number(col, vi, v.get<double>()), c.w - 16);
        p.text(t, kCell, pal.fg, c.x + c.w - 8 - text_w(fonts, kCell, t), y + 21.5f);
      } else if (ty == "url" && v.is_string()) {
        std::string t = fit(fonts, kCell, v.get_ref<const std::string&>(), c.w - 16);
        p.text(t, kCell, pal.accent, c.x + 8, y + 21.5f);
        p.rect(pal.accent, c.x + 8, y + 23.5f, text_w(fonts, kCell, t), 1);
      } else if (ty == "date" && v.is_string()) {
        p.text(fit(fonts, kCell, model::dmy(v.get_ref<const std::string&>()), c.w - 16), kCell, pal.fg, c.x + 8,
               y + 21.5f);
      } else if (ty == "select" && v.is_string()) {
        // A value that names no option of the column paints nothing.
        if (const model::Opt* o = col.opt(v.get_ref<const std::string&>()))
          tag(p, fonts, *o, ctx.dark, c.x + 8, y, c.w - 16);
      } else if (ty == "multi" && v.is_array()) {
        // Pills run from left to right, the last one narrowed to the room left. In a column at 0
        // that is 100 wide, limit is 92; a first pill of 50 moves x to 62, the next gets at most
        // 30, and the loop stops once under 20 remain.
        float x = c.x + 8;
        const float limit = c.x + c.w - 8;
        for (const Json& e : v) {
          const model::Opt* o = e.is_string() ? col.opt(e.get_ref<const std::string&>()) : nullptr;
          if (!o) continue;
          if (limit - x < 20) break;
          x += tag(p, fonts, *o, ctx.dark, x, y, limit - x) + 4;
        }
      } else {
        // Also takes values whose JSON type does not match the column type, such as a string in a
        // number column, so they stay visible as plain text.
        p.text(fit(fonts, kCell, model::plain(col, v), c.w - 16), kCell, col.editable() ? pal.fg : pal.muted, c.x + 8,
               y + 21.5f);
      }
      p.clip(all);
      p.rect(pal.grid, c.x + c.w - 1, y, 1, kRowH);
    }
    // Runs under the whole row at once, from the gutter to the last column.
    p.rect(pal.grid, kGutter, y + 33, std::max(R - kGutter, 0.0f), 1);
  }

  if (locked)
    p.text(tr("Không đọc được bảng này; bảng được giữ nguyên như đã lưu.",
              "This table can't be read; it is kept exactly as stored."),
           kCell, pal.muted, 52, kHeadBottom + 21.5f);

  // Selection frame, unless a cell editor covers it.
  if (sel && sel->second < cols.size() && !(edit && edit->target.kind == Target::Cell)) {
    // Nothing clips the frame to the body; the gutter and header painted below cover the part that
    // scrolls under them.
    const ColPos& c = cols[sel->second];
    p.stroke_rect(pal.accent, c.x + 1, row_y(sel->first) + 1, c.w - 2, 32, 2);
  }
  if (edit && edit->target.kind == Target::Cell)
    if (auto at = visible_cell(edit->target.row_id, edit->target.prop_id))
      paint_field(p, fonts, pal, caret, cols[at->second].x, row_y(at->first), cols[at->second].w);
  // paint_field leaves its own narrow clip set, so the full one must be restored before the gutter
  // is painted.
  p.clip(all);

  // Gutter.
  p.rect(pal.bg, 0, kHeadBottom, kGutter, std::max(H - kHeadBottom, 0.0f));
  // The number is the row's place in the current view, counted from 1, not its index in the table.
  // The hovered row shows a grip of six dots instead, unless the table is read-only.
  for (size_t i = first; i < last && i < n; ++i) {
    const float y = row_y(i);
    if (hover_row == i && !read_only) {
      for (float cx : {19.25f, 24.25f})
        for (float cy : {12.25f, 17.25f, 22.25f}) p.fill_path(circle_segs(cx, y + cy, 1.25f), pal.muted);
    } else {
      const std::string num = std::to_string(i + 1);
      p.text(num, kSmall, pal.muted, 34 - text_w(fonts, kSmall, num), y + 21);
    }
  }

  // Header.
  p.rect(pal.panel, 0, kBarH, W, kRowH);
  const model::ViewDef* view0 = table.views.empty() ? nullptr : &table.views[0];
  // Only the first sort key of the first view gets an arrow and a chip; further keys are not shown
  // here.
  const model::Sort* key0 = view0 && !view0->sort.empty() ? &view0->sort[0] : nullptr;
  for (size_t k = 0; k < cols.size(); ++k) {
    const ColPos& c = cols[k];
    if (!shown(c)) continue;
    const Prop& col = table.properties[vis_cols[k]];
    const bool arrow = key0 && key0->pid == col.id;
    const float cl = std::max(c.x, kGutter);
    p.clip(paint::Rect{cl, kBarH, std::max(c.x + c.w - cl, 0.0f), kRowH});
    type_icon(p, col.type, pal.muted, c.x + 8, 65);
    // The name starts 28 pixels in, after the icon. With an arrow, a column 120 wide leaves it 70,
    // so it ends at 98, just before the arrow at 102.
    p.text(fit(fonts, kCell, col.name, c.w - (arrow ? 50 : 36)), kCell, pal.muted, c.x + 28, 69.5f);
    if (arrow) p.text(key0->desc ? "↓" : "↑", kCell, pal.accent, c.x + c.w - 18, 69.5f);
    p.clip(all);
    p.rect(pal.grid, c.x + c.w - 1, kBarH, 1, kRowH);
  }
  if (W > R && !read_only) p.text("+", "16px sans-serif", pal.muted, R + 18, 70.5f);
  // Painted after the header cells to cover what they drew left of kGutter, such as the "+" once
  // the last column has scrolled past.
  p.rect(pal.panel, 0, kBarH, kGutter, kRowH);
  p.rect(pal.grid, 0, 81, W, 1);
  if (edit && edit->target.kind == Target::Header)
    if (std::optional<size_t> pi = table.prop_idx(edit->target.prop_id)) {
      // prop_idx counts in table.properties while cols follows vis_cols, so the place must be
      // looked up. A column that is not visible gets no editor.
      auto j = std::find(vis_cols.begin(), vis_cols.end(), *pi);
      if (j != vis_cols.end()) {
        const ColPos& c = cols[static_cast<size_t>(j - vis_cols.begin())];
        // The left edge is held at the gutter, so the name editor stays in sight when its column
        // is partly scrolled away.
        paint_field(p, fonts, pal, caret, std::max(c.x, kGutter), kBarH, c.w);
      }
    }
  p.clip(all);

  // Tool bar: title, row count and chips.
  p.rect(pal.bg, 0, 0, W, kBarH);
  std::string_view first_line = std::string_view(source_).substr(0, source_.find('\n'));
  // The carriage return is dropped only when a line break followed it: "Plan\r\n..." gives "Plan",
  // while a text with no line break is kept whole.
  if (first_line.size() < source_.size() && !first_line.empty() && first_line.back() == '\r')
    first_line.remove_suffix(1);
  std::string title =
      model::utf8::trim(source_).empty() ? std::string(tr("Bảng dữ liệu mới", "New table")) : std::string(first_line);
  title = fit(fonts, "bold 16px sans-serif", title, std::max(0.5f * W, 80.0f));
  const float tw = text_w(fonts, "bold 16px sans-serif", title);
  p.text(title, "bold 16px sans-serif", pal.fg, 16, 30);
  // Counts the rows of the table, not those in the view, so the number can be larger than the last
  // gutter number.
  const std::string count = std::to_string(table.rows.size()) + " " + std::string(tr("dòng", "rows"));
  p.text(count, kSmall, pal.muted, 16 + tw + 12, 30);
  const float cw = text_w(fonts, kSmall, count);
  std::vector<std::pair<std::string, Act>> chips;
  if (view0) {
    const Prop* sp = key0 ? table.prop(key0->pid) : nullptr;
    if (sp) chips.push_back({std::string(key0->desc ? "↓" : "↑") + " " + sp->name + "  ×", Act::of(Act::ClearSort)});
    // Ids in the hidden list that no longer name a column are not counted.
    size_t hidden = 0;
    for (const std::string& id : view0->hidden)
      if (table.prop(id)) ++hidden;
    if (hidden > 0)
      chips.push_back(
          {std::to_string(hidden) + " " + std::string(tr("cột ẩn", "hidden")) + " · " + std::string(tr("Hiện", "Show")),
           Act::of(Act::ShowHidden)});
    const size_t filters = view0->filters().size();
    if (filters > 0) chips.push_back({std::string(tr("Lọc:", "Filters:")) + " " + std::to_string(filters), Act()});
  }
  if (read_only) chips.push_back({std::string(tr("Chỉ xem", "View only")), Act()});
  // bar holds exactly the chips painted in this pass, and hit() tests the pointer against it. A
  // chip that did not fit therefore cannot be clicked either.
  bar.clear();
  float x = 16 + tw + 12 + cw + 16;
  for (auto& [label, a] : chips) {
    const float c = text_w(fonts, kSmall, label) + 20;
    // Stops at the first chip that does not fit, so a narrower one after it is left out too.
    if (x + c > W) break;
    p.round_rect(pal.panel, x, 13, c, 24, 12);
    p.text(label, kSmall, a.kind == Act::Noop ? pal.muted : pal.fg, x + 10, 29);
    bar.push_back(Chip{x, 13, c, 24, a});
    x += c + 8;
  }
}

}  // namespace views::table
