/*
 * Turns rows and caret stops into caret boxes, scroll limits and line breaks, and provides a
 * fixed-width layout. A pass builds the stops of each line, wraps them into rows and only then
 * settles the scroll, which reads the finished rows. ensure_layout runs a pass and gives its
 * answer to the editor.
 */
#include "md/md_geometry.h"

#include <algorithm>
#include <cmath>

#include "md/md_editor.h"
#include "md/md_text.h"

namespace md {

// The column is centred once the view is wider than 720: a view of 1000 gives 140 + 48 = 188.
float column_left(float view_w) { return std::max((view_w - 720.0f) * 0.5f, 0.0f) + 48.0f; }

float column_width(float view_w) { return std::max(std::min(view_w, 720.0f) - 96.0f, 80.0f); }

std::size_t caret_row(const PageGeometry& g, Pos p) {
  auto [first, end] = g.line_rows(p.line);
  for (std::size_t i = first; i < end; ++i)
    if (g.row(i).end > p.column) return i;
  return end > first ? end - 1 : first;
}

std::optional<CaretBox> caret_xy(const PageGeometry& g, const MdEditor& ed) {
  if (g.line_count() != ed.lines.size() || g.row_count() == 0) return std::nullopt;
  std::size_t r = caret_row(g, ed.caret);
  const Row row = g.row(r);
  // stop_x counts from the line's start, so the row's own starting x is taken off.
  return CaretBox{column_left(ed.view_w) + g.stop_x(ed.caret.line, ed.caret.column) - row.x0, row.y, row.h};
}

float scroll_bottom(const PageGeometry& g) {
  if (g.row_count() == 0) return 160.0f;
  const Row last = g.row(g.row_count() - 1);
  return last.y + last.h + 160.0f;
}

float settled_scroll(const PageGeometry& g, const MdEditor& ed, float scroll, bool reveal) {
  if (reveal) {
    if (auto box = caret_xy(g, ed)) {
      if (box->y < scroll + 24) scroll = std::max(box->y - 24, 0.0f);
      else if (box->y + box->h > scroll + ed.view_h - 24) scroll = box->y + box->h - ed.view_h + 24;
    }
  }
  const float bottom = scroll_bottom(g);
  // With a bottom of 1000 and a view 600 high, the scroll stops at 700. A short page gets a limit
  // of 0.
  return std::min(std::max(scroll, 0.0f), std::max(bottom - ed.view_h * 0.5f, 0.0f));
}

void ensure_layout(PageGeometry& g, MdEditor& ed) { ed.apply(g.lay_out(ed)); }

std::size_t row_break(std::string_view line, std::span<const Stop> s, std::size_t r, float width) {
  const std::size_t n = s.size();
  std::size_t cand = 0;  // remembered break candidate; 0 for none (candidates are >= 1)
  for (std::size_t k = r + 1; k < n; ++k) {
    const std::size_t j = k - 1;
    // A row may break after a space. This runs before the width test, so a space that itself
    // crosses the width stays at the end of its row.
    if (s[j].byte < line.size() && line[s[j].byte] == ' ' && !s[k].no_break) cand = k;
    // Requiring j > r leaves at least one character on every row, even when the width is too small
    // for it. With 8-wide cells and a width of 24, "ab cd" overflows at k = 4 and breaks at 3,
    // giving "ab " and "cd".
    if (j > r && s[k].x - s[r].x > width) {
      std::size_t b = cand > r ? cand : j;
      while (b > r && s[b].no_break) --b;
      // No break is allowed back to the row's start, so the row runs past the width to the next
      // permitted stop, or to the last one.
      if (b == r) {
        b = k;
        while (b < n - 1 && s[b].no_break) ++b;
      }
      return b;
    }
  }
  return n;
}

std::vector<RowSpan> wrap_stops(std::string_view line, const std::vector<Stop>& s, float width) {
  std::vector<RowSpan> out;
  const std::size_t n = s.size();
  if (n == 0) return {{0, line.size(), 0}};
  std::size_t r = 0;
  for (std::size_t b; (b = row_break(line, s, r, width)) < n; r = b) out.push_back({s[r].byte, s[b].byte, s[r].x});
  // Avoids an empty row when the last break fell on the end stop. An empty line has only that stop
  // and still gets its one row.
  if (!(r == n - 1 && !out.empty())) out.push_back({s[r].byte, line.size(), s[r].x});
  return out;
}

LayoutAnswer GridGeometry::lay_out(const MdEditor& ed) {
  const float w = column_width(ed.view_w);
  rows_.clear();
  line_rows_.clear();
  stops_.clear();
  float y = 56;
  for (std::size_t i = 0; i < ed.lines.size(); ++i) {
    const std::string& line = ed.lines[i];
    std::vector<Stop> st;
    std::size_t count = 0;
    for (std::size_t b = 0; b < line.size(); b = text::next_boundary(line, b))
      st.push_back({b, static_cast<float>(count++) * char_w_, false});
    // The stop after the last character holds the caret at the line's end.
    st.push_back({line.size(), static_cast<float>(count) * char_w_, false});
    const std::size_t first = rows_.size();
    if (i < hidden.size() && hidden[i]) {
      // A hidden line keeps a row of its own, so line_rows is never empty for it, but y does not
      // advance.
      rows_.push_back({i, 0, line.size(), 0, y, 0});
    } else {
      for (const RowSpan& rs : wrap_stops(line, st, w)) {
        rows_.push_back({i, rs.start, rs.end, rs.x0, y, row_h_});
        y += row_h_;
      }
    }
    line_rows_.emplace_back(first, rows_.size());
    stops_.push_back(std::move(st));
  }
  LayoutAnswer a;
  a.revealed = ed.reveal_caret;
  a.scroll = settled_scroll(*this, ed, ed.scroll, a.revealed);
  return a;
}

std::pair<std::size_t, std::size_t> GridGeometry::line_rows(std::size_t line) const {
  return line < line_rows_.size() ? line_rows_[line] : std::pair<std::size_t, std::size_t>{0, 0};
}

float GridGeometry::stop_x(std::size_t line, std::size_t column) const {
  if (line >= stops_.size() || stops_[line].empty()) return 0;
  const auto& st = stops_[line];
  auto it = std::lower_bound(st.begin(), st.end(), column, [](const Stop& s, std::size_t c) { return s.byte < c; });
  // A column between two stops takes the x of the stop before it.
  if (it != st.end() && it->byte == column) return it->x;
  if (it == st.begin()) return st.front().x;
  return std::prev(it)->x;
}

Pos GridGeometry::pos_in_row(std::size_t i, float x) const {
  const Row& r = rows_[i];
  const bool last = line_rows_[r.line].second == i + 1;
  const float target = x + r.x0;
  std::optional<Stop> best;
  for (const Stop& s : stops_[r.line]) {
    // Except on the line's last row, the end byte is left out because it starts the next row.
    if (s.byte < r.start || s.byte > r.end || (s.byte == r.end && !last)) continue;
    // The strict comparison gives a tie to the earlier stop.
    if (!best || std::fabs(s.x - target) < std::fabs(best->x - target)) best = s;
  }
  return {r.line, best ? best->byte : r.start};
}

}  // namespace md
