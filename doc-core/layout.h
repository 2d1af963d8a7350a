#pragma once
// Page layout: a whole document broken into lines and placed on fixed-size pages, with the
// decorations that painting needs besides text, and the queries that map between document
// positions and page geometry. `relayout` reuses what an earlier layout of the same document
// already computed.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc-core/layout_para.h"
#include "doc-core/metrics.h"
#include "doc-core/model.h"

namespace layout {

inline constexpr float kMargin = 96;

struct Rule {
  std::uint32_t page = 0;
  float x = 0, y = 0, width = 0;
  bool operator==(const Rule&) const = default;
};
// Carries the position of a page break; nothing is painted for it.
struct PageBreak {
  std::uint32_t page = 0;
  float y = 0;
  bool operator==(const PageBreak&) const = default;
};
struct QuoteBar {
  std::uint32_t page = 0;
  float x = 0, y = 0, height = 0;
  bool operator==(const QuoteBar&) const = default;
};
// Background of a code block (one per page it spans) and of each table cell.
struct Box {
  std::optional<std::string> fill;
  std::optional<std::string> border;
  std::uint32_t page = 0;
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};
struct Marker {
  std::string text;
  std::string font;
  std::string color;
  std::uint32_t page = 0;
  float x = 0, y = 0;  // y is the baseline
  bool operator==(const Marker&) const = default;
};
struct Check {
  std::uint32_t page = 0;
  std::uint32_t slot = 0;
  float x = 0, y = 0, size = 0;
  bool checked = false;
  bool operator==(const Check&) const = default;
};
using Deco = std::variant<Rule, PageBreak, QuoteBar, Box, Marker, Check>;
std::uint32_t deco_page(const Deco& d);

// Where each block started: one per block plus one at the end.
struct BlockRec {
  std::uint32_t page = 0;
  std::size_t line = 0;  // index of the block's first line
  std::size_t deco = 0;  // index of its first decoration
  std::uint32_t slot = 0;
  float y = 0;              // flow position in the content area, before the block's space above
  std::uint32_t table = 0;  // tables before the block: the index of its measures when it is one
  bool operator==(const BlockRec&) const = default;
};

// What placing a table needs besides its position, so that a table that only moved is placed
// again without measuring its cells: per cell (in row order) its column, span, last row, height
// and number of lines, and the tops of all its lines within their cells.
struct TableMeasure {
  struct Cell {
    std::size_t col = 0, span = 1, last_row = 0, lines = 0;
    float height = 0;
    bool operator==(const Cell&) const = default;
  };
  std::size_t cols = 1;
  std::vector<Cell> cells;
  std::vector<float> tops;
  bool operator==(const TableMeasure&) const = default;
};

// A caret box in page coordinates.
struct Caret {
  std::uint32_t page = 0;
  float x = 0, y = 0, height = 0;
  bool operator==(const Caret&) const = default;
};

// A rectangle on a page.
struct PageRect {
  std::uint32_t page = 0;
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PageRect&) const = default;
};

// A position with its affinity: true puts a position at a wrap point at the end of the upper
// line, false at the start of the lower one.
struct PosAff {
  model::Pos pos;
  bool affinity = false;
  bool operator==(const PosAff&) const = default;
};

struct Layout {
  std::vector<Line> lines;  // sorted by slot, then start, then top
  std::vector<Deco> decos;  // in the order they were made
  std::uint32_t pages = 1;
  float page_width = 0, page_height = 0;
  float margin = kMargin;

  // The line that shows the position, none when the slot has no line.
  std::optional<std::size_t> line_of(std::size_t slot, std::size_t offset, bool affinity) const;
  std::optional<Caret> caret(std::size_t slot, std::size_t offset, bool affinity) const;
  model::Pos line_start(std::size_t slot, std::size_t offset, bool affinity) const;
  PosAff line_end(std::size_t slot, std::size_t offset, bool affinity) const;
  // The position on the line nearest to x.
  PosAff pos_in_line(std::size_t line, float x) const;
  // The position under a point of a page (page coordinates).
  std::optional<PosAff> hit(std::uint32_t page, float x, float y) const;
  // One line up (direction < 1) or down at the goal x.
  std::optional<PosAff> vertical(std::size_t slot, std::size_t offset, bool affinity, int direction,
                                 float goal_x) const;
  std::vector<PageRect> selection_rects(model::Pos a, model::Pos b) const;

  // Lines of one slot as [first, last) indices.
  std::pair<std::size_t, std::size_t> slot_lines(std::size_t slot) const;
  // Lines of one page as [first, last) indices (line pages never decrease along the list).
  std::pair<std::size_t, std::size_t> page_lines(std::uint32_t page) const;
  // The x of a character offset on a line.
  float x_at(const Line& line, std::size_t offset) const;
};

// What `relayout` remembers for the next call.
struct LayoutCache {
  std::vector<model::Block> blocks;    // the blocks as laid out
  std::vector<std::uint64_t> numbers;  // list numbers, one per block
  std::vector<BlockRec> recs;          // one per block plus the end record
  std::vector<model::Stats> stats;     // `Block::stats` per block
  std::vector<TableMeasure> tables;    // one per table block, in order
  model::PageSize page = model::PageSize::A4;
  // Measured widths of list markers by font string and marker text, so that re-placing list
  // paragraphs after an edit does not measure their markers again.
  std::map<std::pair<std::string, std::string>, float> marker_widths;
};

using LayoutPair = std::pair<Layout, LayoutCache>;

// What the caller knows of the edits since the previous layout: at least the first `prefix` and
// the last `suffix` blocks of the document equal the blocks that layout was made of. It only saves
// comparisons; the result is the same as without it. Zeros say nothing.
struct Unchanged {
  std::size_t prefix = 0, suffix = 0;
  bool operator==(const Unchanged&) const = default;
};

// Lays out the document, reusing the previous pair (consumed) where the document did not change.
// With a hint, the unchanged blocks are found by comparing from its ends inward instead of from
// the document's ends; a hint that does not fit the document or the previous blocks (counts, or
// the blocks at its two edges differ) is ignored and every block compared.
LayoutPair relayout(const model::Doc& doc, Metrics& metrics, std::optional<LayoutPair> prev = {}, Unchanged hint = {});

// A cursor over the previous layout's lines and decorations that follow the kept prefix. It holds
// the previous vectors whole (the kept prefix stays in front, untouched); indices are those of
// the previous layout.
struct Old {
  std::vector<Line> lines;
  std::vector<Deco> decos;
  std::size_t next_line = 0, next_deco = 0;  // index of the next entry
  // Discards entries until the cursor stands at these indices; never moves back.
  void skip_to(std::size_t line, std::size_t deco);
};

}  // namespace layout
