// Hit testing on a laid-out page: the rows of a line, the x of a caret stop, the row under a page y
// and the position under an x on a row, for text, block, table and very long lines alike.
#include <algorithm>
#include <cmath>

#include "md/md_layout.h"
#include "md/md_layout_state.h"

namespace md {

std::pair<std::size_t, std::size_t> PageLayout::line_rows(std::size_t line) const {
  if (line >= stack_.size()) return {0, 0};
  return stack_.rows_of(line);
}

// Unlike line_rows, this does not check the index: i must be below the stack's size.
LineLayout PageLayout::line(std::size_t i) const {
  auto [first, end] = stack_.rows_of(i);
  return {stack_.core(i), first, end, stack_.top(i), stack_.hidden(i)};
}

float PageLayout::stop_x(std::size_t line, std::size_t column) const {
  if (line >= stack_.size() || !stack_.core(line)) return 0;
  const LineCore& c = *stack_.core(line);
  if (c.long_rows && !stack_.hidden(line)) {
    // The x on the caret's row: the row holding the column, or the next one at a wrap point.
    const LongRows& lr = *c.long_rows;
    if (lr.rows.empty()) return 0;
    const std::size_t k = lr.row_of(column);
    // A long row's stops count bytes from the row's own start, so the column is made relative
    // first, stopping at 0 rather than wrapping below it.
    return stop_x_in(lr.rows[k]->stops, column - std::min(column, lr.starts[k]));
  }
  return stop_x_in(c.stops, column);
}

// Null unless the row belongs to a shown line laid out as long rows; callers take null as the cue
// to use the stops of the whole line.
const LongRow* PageLayout::long_row(std::size_t row) const {
  if (row >= stack_.row_count()) return nullptr;
  const std::size_t l = stack_.row(row).line;
  const auto& core = stack_.core(l);
  if (stack_.hidden(l) || !core || !core->long_rows) return nullptr;
  const std::size_t first = stack_.rows_of(l).first;
  if (row < first) return nullptr;
  const auto& rows = core->long_rows->rows;
  return row - first < rows.size() ? rows[row - first].get() : nullptr;
}

float PageLayout::row_x(std::size_t row, std::size_t byte) const {
  if (row >= stack_.row_count()) return 0;
  const Row r = stack_.row(row);
  if (const LongRow* lr = long_row(row)) return stop_x_in(lr->stops, byte - std::min(byte, r.start));
  const auto& core = stack_.core(r.line);
  // These stops run along the whole unwrapped line, so the row's own x0 is taken off to get an x
  // within the row.
  return core ? stop_x_in(core->stops, byte) - r.x0 : 0;
}

std::size_t PageLayout::row_at(float y) const { return stack_.row_at(y); }

Pos PageLayout::pos_in_row(std::size_t i, float x) const {
  if (i >= stack_.row_count()) return {};
  const Row r = stack_.row(i);
  const LineLayout ll = line(r.line);
  if (!ll.core) return {r.line, 0};
  const LineCore& core = *ll.core;
  const std::size_t len = st_->lines[r.line].size();
  // A box has no caret stops inside it, so a hit anywhere on it lands at the end of the line's
  // text.
  if (core.block.image() || core.block.embed() || core.block.math()) return {r.line, len};
  if (const TableRow* t = core.block.table()) {
    const TableGeom& g = *t->geom;
    const auto& cells = g.cells[t->row];
    if (cells.empty()) return {r.line, 0};
    const std::size_t edges = g.col_x.size();
    // Walks back from the last cell to the first whose left edge is not past x; an x left of the
    // table ends in cell 0.
    std::size_t j = cells.size() - 1;
    while (j > 0 && g.col_x[std::min(j, edges - 1)] > x) --j;
    // Room left beside the text once 10 px of padding on each side is gone. With edges at 100 and
    // 220 and text 60 wide, 40 is left, so centred text starts at 100 + 20 + 10 = 130. Text too
    // wide for its column, or a column with no right edge, leaves 0.
    float w = (j + 1 < edges ? g.col_x[j + 1] - g.col_x[j] : 0.0f) - 20;
    w -= std::min(cells[j].width, w);
    std::optional<syntax::Align> al = j < g.aligns.size() ? g.aligns[j] : std::nullopt;
    float dx = 0;
    if (al == syntax::Align::Center) dx = std::max(w * 0.5f, 0.0f);
    else if (al == syntax::Align::Right) dx = std::max(w, 0.0f);
    const Cell& c = cells[j];
    if (c.stops.empty()) return {r.line, c.text_start};
    const float target = x - (j < edges ? g.col_x[j] : 0.0f) - (dx + 10);
    const Stop* best = &c.stops.front();
    for (const Stop& s : c.stops)
      if (std::fabs(s.x - target) < std::fabs(best->x - target)) best = &s;
    return {r.line, best->byte};
  }
  const bool last = ll.end_row == i + 1;
  if (const LongRow* lr = long_row(i)) {
    const Stop* best = nullptr;
    for (const Stop& s : lr->stops) {
      // The stop at a wrap point is also where the next row starts, so only the line's last row
      // may return its end.
      if (s.byte == lr->len && !last) break;
      if (!best || std::fabs(s.x - x) < std::fabs(best->x - x)) best = &s;
    }
    return {r.line, r.start + (best ? best->byte : 0)};
  }
  const float target = x + r.x0;
  const Stop* best = nullptr;
  // The binary search relies on stops being sorted by byte; it skips the rows above, and the loop
  // ends once past this row.
  auto from = std::lower_bound(core.stops.begin(), core.stops.end(), r.start,
                               [](const Stop& s, std::size_t c) { return s.byte < c; });
  for (auto it = from; it != core.stops.end() && it->byte <= r.end; ++it) {
    if (it->byte == r.end && !last) break;
    if (!best || std::fabs(it->x - target) < std::fabs(best->x - target)) best = &*it;
  }
  // With no stop in the row's range, the hit falls back to the row's start.
  return {r.line, best ? best->byte : r.start};
}

}  // namespace md
