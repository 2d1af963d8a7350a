#pragma once
// What caret movement, scrolling and the caret's view position need of a page's layout.
// The editor asks through this interface so that any layout can serve it: the page layout
// with real fonts, or GridGeometry below, which sets every character in a fixed-width cell.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "md/md_pos.h"

namespace md {

struct MdEditor;

// What a layout pass answers and the editor then applies (MdEditor::apply): the folded sections
// to open because the caret is inside them, and the scroll the pass ends with (the caret
// scrolled into view when it was to be revealed, kept within the page).
struct LayoutAnswer {
  std::vector<std::pair<std::string, std::size_t>> unfold;  // heading keys
  float scroll = 0;
  bool revealed = false;  // the caret was to be revealed and the pass has done it
};

class PageGeometry {
 public:
  virtual ~PageGeometry() = default;
  // Brings the layout up to date with the editor's text, caret, folds and view size, reading the
  // editor only: the layout finds what changed from the lines' revision and changed range and
  // its own record of the last pass, and answers what the editor must change.
  [[nodiscard]] virtual LayoutAnswer lay_out(const MdEditor& ed) = 0;
  // As lay_out, for a caret move or query that reads only the caret's rows, the rows above them
  // and the rows of at most `below` lines after the caret's line: the lines further down may be
  // left waiting, while every line from the top to there is as lay_out places it.
  [[nodiscard]] virtual LayoutAnswer lay_out_near(const MdEditor& ed, std::size_t below) { return lay_out(ed); }
  // Results of the last layout: the rows of the whole page in order (their count and one of
  // them), the number of lines laid out, and the rows [first, end) of one line.
  virtual std::size_t row_count() const = 0;
  virtual Row row(std::size_t i) const = 0;
  virtual std::size_t line_count() const = 0;
  virtual std::pair<std::size_t, std::size_t> line_rows(std::size_t line) const = 0;
  // x of the caret stop at a column, from the line's start (from the start of the caret's row on
  // a very long line, whose rows all start at x0 0).
  virtual float stop_x(std::size_t line, std::size_t column) const = 0;
  // The position under a column x (from the column's left edge) on a row.
  virtual Pos pos_in_row(std::size_t row, float x) const = 0;
};

// Left edge of the page column in view coordinates, and the column's width.
float column_left(float view_w);
float column_width(float view_w);

// Index of the row that holds a position: the first of its line's rows whose end is past
// the column, else the line's last row. The layout must cover the position's line.
std::size_t caret_row(const PageGeometry& g, Pos p);
// Caret box in page coordinates; none when the layout does not cover every line.
std::optional<CaretBox> caret_xy(const PageGeometry& g, const MdEditor& ed);
// The page y below which nothing scrolls into view: 160 below the last row.
float scroll_bottom(const PageGeometry& g);
// The last step of a layout pass: the scroll with the caret scrolled into view when `reveal`,
// then kept between the top and half a view past the end.
float settled_scroll(const PageGeometry& g, const MdEditor& ed, float scroll, bool reveal);
// Lays the page out and has the editor follow the answer.
void ensure_layout(PageGeometry& g, MdEditor& ed);

// Row breaking over caret stops (byte offset, x, no-break flag) at a width: the byte ranges
// of the rows and the x at which each starts.
struct Stop {
  std::size_t byte = 0;
  float x = 0;
  bool no_break = false;
};
struct RowSpan {
  std::size_t start = 0, end = 0;
  float x0 = 0;
};
std::vector<RowSpan> wrap_stops(std::string_view line, const std::vector<Stop>& stops, float width);
// The stop at which the row starting at stop r breaks; stops.size() when the rest fits.
std::size_t row_break(std::string_view line, std::span<const Stop> stops, std::size_t r, float width);

// Fallback layout: every character is char_w wide, every line is rows of row_h, lines wrap
// at the page column's width. Lines flagged in `hidden` get one row of height 0.
class GridGeometry final : public PageGeometry {
 public:
  explicit GridGeometry(float char_w = 8, float row_h = 25) : char_w_(char_w), row_h_(row_h) {}
  std::vector<bool> hidden;

  LayoutAnswer lay_out(const MdEditor& ed) override;
  std::size_t row_count() const override { return rows_.size(); }
  Row row(std::size_t i) const override { return rows_[i]; }
  std::size_t line_count() const override { return line_rows_.size(); }
  std::pair<std::size_t, std::size_t> line_rows(std::size_t line) const override;
  float stop_x(std::size_t line, std::size_t column) const override;
  Pos pos_in_row(std::size_t row, float x) const override;

 private:
  float char_w_, row_h_;
  std::vector<Row> rows_;
  std::vector<std::pair<std::size_t, std::size_t>> line_rows_;
  std::vector<std::vector<Stop>> stops_;  // per line
};

}  // namespace md
