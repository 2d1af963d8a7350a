#pragma once
// The layout of a very long text line, row by row: each row is styled, shaped and broken on its
// own from its start, with x measured from the row's left edge. A row therefore depends only on
// its start, the emphasis there and the bytes it read, so an edit lays out again only the rows
// from the one that read the edited bytes to the point where the new row starts meet the old
// ones; the rows before are kept as they are and those after with their bytes shifted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "md/md_geometry.h"
#include "md/md_inline.h"

namespace md {

// Where the styling stands at a row's start: the emphasis, and the bytes there that a code span,
// link, formula or citation begun before covers, with its runs over them (bytes from the row's
// start).
struct RowEntry {
  InlineState emphasis;
  std::size_t skip = 0;
  std::vector<Run> carry;
  bool operator==(const RowEntry& o) const;
};

using MathSpans = std::vector<std::pair<std::size_t, std::size_t>>;

// One row; bytes of runs and stops from the row's start, x from the row's left edge.
struct LongRow {
  std::size_t len = 0;        // bytes in the row
  std::size_t read = 0;       // bytes from the row's start that laying it out looked at (the line's end counts as one)
  RowEntry state;             // the styling at the row's start
  float h = 0, baseline = 0;  // height, and baseline from the row's top (inline math raises both)
  std::vector<Run> runs;
  std::vector<Stop> stops;  // one per character, then one at the row's end
};

// The rows laid out so far, from the line's start.
struct LongRows {
  uint64_t style = 0;               // digest of what styles the rows besides the text
  std::vector<std::size_t> starts;  // byte of each row in the line
  std::vector<std::shared_ptr<const LongRow>> rows;
  RowEntry after;                         // the styling at the end of the last row
  std::shared_ptr<const MathSpans> math;  // the line's formulas the rows were styled with
  std::size_t fresh = 0;                  // rows laid out anew when these were made; the others were kept
  std::size_t end() const { return starts.empty() ? 0 : starts.back() + rows.back()->len; }
  // Index of the row holding a byte: the last row starting at or before it.
  std::size_t row_of(std::size_t byte) const;
};

// How the rows are styled: in one font and colour (code), or by the inline styling of text
// after a marker of `head` bytes in that font and colour (headings, quotes, lists), with the
// line's formulas and the flag that lays formulas and citations out as atoms.
struct LongStyle {
  std::string font, color;
  bool inline_text = false, render = true;
  std::size_t head = 0;
  InlineState start;  // emphasis after the marker
  std::shared_ptr<const MathSpans> math;
  std::size_t links_end = 0;  // no "](" starts at or after it
  float size = 16, width = 0, line_h = 25;
  uint64_t digest = 0;
};

// Rows that may be kept from an earlier layout: those of `head` that read only bytes below
// `same_head` (unchanged since; npos when the line is as it was, its end included), and those of `tail`, shifted, from
// a start that lies in the last `same_tail` bytes of the line, which are also the last bytes of the `tail_len` bytes
// that `tail` laid out.
struct LongReuse {
  const LongRows* head = nullptr;
  std::size_t same_head = 0;
  const LongRows* tail = nullptr;
  std::size_t same_tail = 0, tail_len = 0;
};

// Lays out the rows of a line until they reach byte `upto` (at least one row).
std::shared_ptr<const LongRows> lay_long_rows(std::string_view line, std::size_t upto, const LongStyle& style,
                                              const LongReuse& reuse, const InlineCtx& ctx);

}  // namespace md
