// Grid geometry and the pointer: hit testing, selection, check boxes, column sizing, new rows,
// scrolling and revealing the selected cell.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "views/table/table_view.h"

namespace views::table {

// One past the highest position, so a new row sorts last. Positions that are no number are
// skipped: 0, 2.5 and NaN give 3.5. An empty table gives 0.
double next_position(const Table& t) {
  double top = -1;
  for (const auto& r : t.rows)
    if (!std::isnan(r.position)) top = std::max(top, r.position);
  return top + 1;
}

float TableView::col_w(size_t j) const { return model::col_width(table.properties[vis_cols[j]]); }

// Returns the column's left edge twice: on screen, with the gutter and scroll applied, and as an
// offset within the columns. Passing vis_cols.size() is allowed and gives the end of the last
// column, which hit() and the new column menu rely on.
std::pair<float, float> TableView::col_x(size_t j) const {
  float before = 0;
  for (size_t k = 0; k < j && k < vis_cols.size(); ++k) before += col_w(k);
  return {kGutter - scroll_x + before, before};
}

// The left edge belongs to the column and the right edge to the next one, so no x matches two. The
// gutter is not considered here; hit() rules it out before calling.
std::optional<size_t> TableView::col_at(float x) const {
  float left = kGutter - scroll_x;
  for (size_t j = 0; j < vis_cols.size(); ++j) {
    float w = col_w(j);
    if (left <= x && x < left + w) return j;
    left += w;
  }
  return std::nullopt;
}

float TableView::content_w() const {
  float w = 128;
  for (size_t j = 0; j < vis_cols.size(); ++j) w += col_w(j);
  return w;
}

// One line more than the rows, for the "+ New" row, and 80 pixels to spare below it.
float TableView::content_h() const { return static_cast<float>(vis_rows.size() + 1) * kRowH + 80; }

float TableView::rows_h() const { return std::max(view_h - kHeadBottom, 0.0f); }

// With content 900 wide in a view of 600, an offset of 400 becomes 300 and one of -20 becomes 0.
// Content smaller than the view forces 0. Run it after whatever changes the view size, the offsets
// or the column widths.
void TableView::clamp_scroll() {
  scroll_x = std::min(std::max(content_w() - view_w, 0.0f), std::max(scroll_x, 0.0f));
  scroll_y = std::min(std::max(content_h() - rows_h(), 0.0f), std::max(scroll_y, 0.0f));
}

// Tests the bands from top to bottom: tool bar, header, rows. It reads only the chips left by the
// last paint and the current scroll, and ignores read_only, which callers check for themselves.
Spot TableView::hit(float x, float y) const {
  Spot s;
  if (y < kBarH) {
    for (const Chip& c : bar)
      if (c.x <= x && x < c.x + c.w && c.y <= y && y < c.y + c.h) {
        s.kind = Spot::Chip;
        s.act = c.act;
        return s;
      }
    return s;
  }
  const float end = col_x(vis_cols.size()).first;
  if (y < kHeadBottom) {
    if (x < kGutter) return s;
    float left = kGutter - scroll_x;
    for (size_t j = 0; j < vis_cols.size(); ++j) {
      left += col_w(j);
      // left is now the right edge of column j. Edges are tested before the header cells, so an
      // edge at 200 takes 196 to 204 on both sides of the line and sizes the column to its left.
      if (std::fabs(left - x) <= 4) {
        s.kind = Spot::ColEdge;
        s.col = j;
        return s;
      }
    }
    if (end <= x && x < end + kGutter) {
      s.kind = Spot::NewCol;
      return s;
    }
    if (auto j = col_at(x)) {
      s.kind = Spot::Head;
      s.col = *j;
    }
    return s;
  }
  // Rows are compared as a floating value before the cast to size_t, so a negative or oversized
  // result never becomes an index. Exactly n means the "+ New" row.
  const double r = std::floor((y - kHeadBottom + scroll_y) / kRowH);
  if (r < 0) return s;
  const auto n = static_cast<double>(vis_rows.size());
  if (r == n) {
    if (x < end) s.kind = Spot::NewRow;
    return s;
  }
  if (r > n) return s;
  s.row = static_cast<size_t>(r);
  if (x < kGutter) {
    s.kind = Spot::RowHead;
  } else if (auto j = col_at(x)) {
    s.kind = Spot::GridCell;
    s.col = *j;
  }
  return s;
}

// Scrolls by the least amount that brings the selected cell fully into view, and not at all when
// it already is.
void TableView::reveal() {
  if (!sel) return;
  const auto [r, j] = *sel;
  const float top = kRowH * static_cast<float>(r), room_h = rows_h();
  if (scroll_y > top) scroll_y = top;
  else if (scroll_y + room_h < top + kRowH) scroll_y = top + kRowH - room_h;
  if (j < vis_cols.size()) {
    const float left = col_x(j).second, wj = col_w(j), room = std::max(view_w - kGutter, 0.0f);
    if (left < scroll_x) scroll_x = left;
    else if (left + wj > scroll_x + room) scroll_x = std::min(left, left + wj - room);
  }
  clamp_scroll();
}

// Without a selection the move counts from the first cell. With wrap, a step past the last column
// goes to the start of the next row: in three columns, (1, 2) plus one gives (2, 0). The clamp
// afterwards keeps it within the rows, so wrapping off the last row lands on that row's first
// column.
void TableView::move_sel(long dr, long dc, bool wrap) {
  if (vis_rows.empty() || vis_cols.empty()) return;
  const long rows = static_cast<long>(vis_rows.size()), cols = static_cast<long>(vis_cols.size());
  long r = sel ? static_cast<long>(sel->first) : 0, c = sel ? static_cast<long>(sel->second) : 0;
  r += dr;
  c += dc;
  if (wrap) {
    if (c >= cols) c = 0, ++r;
    else if (c < 0) c = cols - 1, --r;
  }
  r = std::clamp(r, 0L, rows - 1);
  c = std::clamp(c, 0L, cols - 1);
  sel = std::pair{static_cast<size_t>(r), static_cast<size_t>(c)};
  reveal();
}

void TableView::toggle(ViewCtx& ctx) {
  auto ids = sel_ids();
  if (!ids) return;
  std::optional<size_t> ri = row_of(ids->first);
  if (!ri) return;
  const Json& v = table.rows[*ri].get(ids->second);
  // A value that is not a boolean, null included, counts as unchecked and becomes true.
  set_cell(ctx, ids->first, ids->second, Json(v.is_boolean() ? !v.get<bool>() : true), std::nullopt);
}

std::optional<size_t> TableView::add_row(ViewCtx& ctx) {
  // Must be taken before the row is added, since changed_from gets it as the state from before the
  // change.
  auto before = before_change();
  model::Row row;
  row.id = fresh_ids()();
  row.position = next_position(table);
  const std::string id = row.id;
  table.rows.push_back(std::move(row));
  changed_from(&ctx, std::move(before));
  // The row is looked up by id because its place in the view need not be the end. The result is
  // empty when the view does not show it.
  for (size_t i = 0; i < vis_rows.size(); ++i)
    if (table.rows[vis_rows[i]].id == id) return i;
  return std::nullopt;
}

void TableView::resize(float w, float h) {
  view_w = w;
  view_h = h;
  clamp_scroll();
}

void TableView::scroll_by(float dx, float dy) {
  // The menu is placed in view coordinates and would stay put while the cell it belongs to moves
  // away.
  menu.reset();
  scroll_x += dx;
  scroll_y += dy;
  clamp_scroll();
}

// The topmost layer gets the press: the menu, then the drop-down, then the open editor, and only
// then the grid. The menu and the drop-down use it up even when it falls outside them, so closing
// one does not also select a cell.
void TableView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  retry(ctx);
  if (menu) {
    const float h = kEntryH * static_cast<float>(menu->entries.size()) + 8;
    if (x < menu->x || x > menu->x + kMenuW || y < menu->y || y > menu->y + h) {
      menu.reset();
      return;
    }
    // The 4 pixels above the first entry give -1 and those below the last give the entry count;
    // both leave the menu open and do nothing.
    const double i = std::floor((y - menu->y - 4) / kEntryH);
    if (i < 0 || i >= static_cast<double>(menu->entries.size())) return;
    // Copied, because the reset below destroys the entry it came from.
    Act a = menu->entries[static_cast<size_t>(i)].action;
    if (a.kind != Act::TypeMenu) menu.reset();
    act(ctx, a);
    return;
  }
  if (drop) {
    // The result has two levels: no outer value means outside the drop-down and closes it, while
    // an empty inner one means inside but not on an entry, which leaves it open.
    auto h = drop_hit(x, y);
    if (!h) drop.reset();
    else if (*h) drop_choose(ctx, **h);
    return;
  }
  if (edit) {
    if (edit_box && x >= edit_box->x && x <= edit_box->x + edit_box->w && y >= edit_box->y &&
        y <= edit_box->y + edit_box->h) {
      Field& f = edit->field;
      if (clicks < 2) {
        f.caret = Field::index_at(f.text, x - edit_box->text_x, ctx.fonts);
        // With shift the anchor stays, so the selection extends to the pressed place.
        if (!shift) f.anchor = f.caret;
        selecting = true;
      } else {
        f.select_all();
      }
      return;
    }
    // A press outside the editor commits it first. When commit returns false the press goes no
    // further.
    if (!commit(ctx)) return;
  }
  const Spot s = hit(x, y);
  switch (s.kind) {
    case Spot::Chip: act(ctx, s.act); break;
    case Spot::Nothing: break;
    case Spot::ColEdge:
      // Keeps the state from before the drag, because pointer_move writes widths straight into the
      // table. The column is stored as an index into table.properties.
      if (!read_only) sizing = Sizing{vis_cols[s.col], x, col_w(s.col), before_change()};
      break;
    case Spot::Head:
      if (!read_only) header_menu(s.col);
      break;
    case Spot::NewCol:
      if (!read_only) types_menu(std::nullopt, col_x(vis_cols.size()).first, 84);
      break;
    case Spot::RowHead: {
      sel = std::pair<size_t, size_t>{s.row, 0};
      if (read_only) break;
      const std::string& id = table.rows[vis_rows[s.row]].id;
      std::vector<Item> entries;
      entries.push_back(item(std::string(tr("Nhân bản dòng", "Duplicate row")), Act::of(Act::DupRow, id)));
      Item del = item(std::string(tr("Xoá dòng", "Delete row")), Act::of(Act::DeleteRow, id));
      del.danger = true;
      entries.push_back(std::move(del));
      open_menu(std::move(entries), x, kHeadBottom + kRowH * static_cast<float>(s.row) - scroll_y + kRowH);
      break;
    }
    case Spot::GridCell: {
      // Read before sel is overwritten. The first press on a cell selects it and a second one
      // edits it; a check box also toggles at once when the press is within 34 pixels of the
      // cell's left edge.
      const bool was = sel == std::pair<size_t, size_t>{s.row, s.col};
      sel = std::pair<size_t, size_t>{s.row, s.col};
      if (read_only) break;
      const Prop& p = table.properties[vis_cols[s.col]];
      if (p.type == "checkbox") {
        if (was || x < col_x(s.col).first + 34) toggle(ctx);
      } else if (clicks >= 2 || was) {
        begin_edit(ctx, std::nullopt);
      }
      break;
    }
    case Spot::NewRow:
      if (read_only) break;
      if (std::optional<size_t> r = add_row(ctx)) {
        sel = std::pair<size_t, size_t>{*r, 0};
        begin_edit(ctx, std::nullopt);
      }
      break;
  }
}

void TableView::pointer_move(ViewCtx& ctx, float x, float) {
  if (sizing) {
    if (sizing->prop < table.properties.size()) {
      // A column that starts at 180 and is dragged 150 to the left would be 30 wide and is held at
      // 60.
      float w = std::clamp(sizing->start_w + x - sizing->start_x, 60.0f, 800.0f);
      table.properties[sizing->prop].width = std::round(w);
    }
    clamp_scroll();
    return;
  }
  if (selecting && edit && edit_box)
    edit->field.caret = Field::index_at(edit->field.text, x - edit_box->text_x, ctx.fonts);
}

void TableView::pointer_up(ViewCtx& ctx, float, float) {
  selecting = false;
  if (!sizing) return;
  // Taken out and cleared first, so the drag is over before changed_from runs. A drag that ends at
  // the starting width reports no change.
  Sizing s = std::move(*sizing);
  sizing.reset();
  if (s.prop >= table.properties.size()) return;
  const std::optional<float>& w = table.properties[s.prop].width;
  if (w && *w != s.start_w) changed_from(&ctx, std::move(s.copy));
}

// The hovered row is updated before the cursor is chosen, even under a menu or during a drag. The
// cursor then follows the layers as in pointer_down, with an ongoing column drag ahead of them.
Cursor TableView::hover(ViewCtx& ctx, float x, float y) {
  const Spot s = hit(x, y);
  if (s.kind == Spot::RowHead || s.kind == Spot::GridCell) hover_row = s.row;
  else if (s.kind == Spot::NewRow) hover_row = vis_rows.size();
  else hover_row.reset();
  if (sizing) return Cursor::ResizeLR;
  if (menu) {
    const float h = kEntryH * static_cast<float>(menu->entries.size()) + 8;
    if (x >= menu->x && x <= menu->x + kMenuW && y >= menu->y && y <= menu->y + h) return Cursor::Hand;
  }
  if (drop_hit(x, y)) return Cursor::Hand;
  if (menu || drop) return Cursor::Arrow;
  if (edit_box && x >= edit_box->x && x <= edit_box->x + edit_box->w && y >= edit_box->y &&
      y <= edit_box->y + edit_box->h)
    return Cursor::Text;
  if (read_only) return Cursor::Arrow;
  switch (s.kind) {
    case Spot::Chip: return s.act.kind == Act::Noop ? Cursor::Arrow : Cursor::Hand;
    case Spot::ColEdge: return Cursor::ResizeLR;
    case Spot::Head:
    case Spot::NewCol:
    case Spot::RowHead:
    case Spot::NewRow: return Cursor::Hand;
    default: return Cursor::Arrow;
  }
}

}  // namespace views::table
