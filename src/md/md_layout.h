#pragma once
// Page layout on real fonts: lines classified and styled into runs, caret stops measured,
// long lines wrapped at the column's width, image, embed, math and table lines laid out as
// boxes, folded sections hidden, and every row stacked on the page. Laid-out lines are
// cached by a digest of everything that shapes them, and a pass after an edit works only on
// the lines whose text, kind or surroundings changed; the rest keep their place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "md/md_cite.h"
#include "md/md_editor.h"
#include "md/md_geometry.h"
#include "md/md_inline.h"
#include "md/md_kinds.h"
#include "md/md_layout_boxes.h"
#include "md/md_line_stack.h"
#include "md/md_long_line.h"
#include "md/md_table.h"

class Fonts;

namespace md {

struct Cell {
  std::vector<Run> runs;
  std::vector<Stop> stops;  // byte offsets in the line; x from the cell text's start
  std::size_t text_start = 0;
  float width = 0;
};

struct TableGeom {
  std::vector<float> col_x;  // column edges, first 0
  std::vector<std::optional<syntax::Align>> aligns;
  std::vector<std::vector<Cell>> cells;  // per line of the block; empty for the separator
  float row_h = 35;
  float size = 15;
};

struct ImageBox {
  ImageLine line;
  float x = 0, w = 0, h = 0;  // x from the column's left edge
  bool loaded = false;
};

struct TableRow {
  std::shared_ptr<const TableGeom> geom;
  std::size_t row = 0;  // 0 header, 1 separator
};

// What a line shows instead of text; the variant index is the block's tag.
struct Block {
  std::variant<std::monostate, ImageBox, Embed, std::shared_ptr<const TexBox>, TableRow> v;
  bool text() const { return v.index() == 0; }
  const ImageBox* image() const { return std::get_if<ImageBox>(&v); }
  const Embed* embed() const { return std::get_if<Embed>(&v); }
  const TexBox* math() const {
    auto p = std::get_if<std::shared_ptr<const TexBox>>(&v);
    return p ? p->get() : nullptr;
  }
  const TableRow* table() const { return std::get_if<TableRow>(&v); }
};

struct CoreRow {
  std::size_t start = 0, end = 0;
  float x0 = 0, y = 0, h = 0;  // y from the line's top
};

// The laid-out content of one line; immutable once built and shared with the cache.
struct LineCore {
  std::vector<Run> runs;
  std::vector<Stop> stops;
  std::vector<CoreRow> rows;
  Block block;
  std::optional<float> check_x;
  Kind kind;
  float size = 16, height = 0, gap = 0, baseline = 0;
  // Bytes of the line laid out: all of it, but only as far as it is seen for a very long line.
  std::size_t laid = 0;
  // A very long line laid out row by row: its rows' runs and stops (runs and stops above are
  // then empty, and every row's x0 is 0).
  std::shared_ptr<const LongRows> long_rows;
};

// Lines longer than this are laid out only as far as they are seen (the caret and the view, a
// chunk beyond), in steps of kSeenStep bytes.
inline constexpr std::size_t kLongLine = 32768;
inline constexpr std::size_t kSeenStep = 16384;

// One line as laid out: its core, its rows [first_row, end_row), the page y of its first row and
// whether a fold hides it.
struct LineLayout {
  std::shared_ptr<const LineCore> core;
  std::size_t first_row = 0, end_row = 0;
  float top = 0;
  bool hidden = false;
};

using HeadingKey = std::pair<std::string, std::size_t>;

struct Analysis {
  std::vector<Kind> kinds;
  std::vector<syntax::TableBlock> tables;
  std::vector<uint32_t> table_of;        // all ones outside tables
  std::vector<std::size_t> section_end;  // 0 for lines that are not headings
  std::vector<uint32_t> heading_of;      // index into keys, kNoKey for other lines
  std::vector<HeadingKey> keys;
  syntax::CiteNumbers citations;

  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;
  const HeadingKey* heading_key(std::size_t line) const {
    return line < heading_of.size() && heading_of[line] != kNoKey ? &keys[heading_of[line]] : nullptr;
  }
};

inline constexpr uint32_t kNoTable = 0xFFFFFFFFu;
inline constexpr float kPageTop = 56;

// Line metrics by kind: font size, line height and gap above (before the first-line rule).
struct KindMetrics {
  float size, line_h, gap;
};
KindMetrics kind_metrics(const Kind& k);

// The marker that opens a heading, quote or list line: its end, its font, and the bold state
// the text after it starts in (none for other kinds).
struct LineHead {
  std::size_t end = 0;
  std::string font;
  bool bold = false;
};
LineHead line_head(std::string_view line, const Kind& kind, float size);

// Caret stops of runs over a line (tabs measured as spaces; atoms entered as a whole).
std::vector<Stop> measure(std::string_view text, std::span<const Run> runs, std::size_t end, Fonts& fonts);
// x of the stop at a byte (the last stop before it when none is at it; 0 without stops).
float stop_x_in(std::span<const Stop> stops, std::size_t byte);

class PageLayout final : public PageGeometry {
 public:
  // Without services the page uses default_boxes(fonts).
  explicit PageLayout(Fonts& fonts, std::optional<BoxServices> boxes = std::nullopt);
  ~PageLayout() override;

  LayoutAnswer lay_out(const MdEditor& ed) override;
  // As lay_out, for a caller that needs only what the view shows (painting): a pass over the
  // whole page (the first, or after a change of width or colours, without folds) lays out the
  // lines from the top down to two view heights below the view and the caret's lines, and
  // leaves the others waiting with an estimated height for layout_more or the next lay_out.
  // Later passes keep them waiting, laying out what an edit touches and what the view or the
  // caret has moved to; every line from the top to there is then as a full layout places it.
  [[nodiscard]] LayoutAnswer lay_out_view(const MdEditor& ed);
  // As lay_out_view, and also the `below` lines after the caret's line, which hold the rows a
  // move of `below` rows down can reach (a page with folded sections is laid out whole, so no
  // row of height 0 waits to be skipped); the other lines keep waiting.
  LayoutAnswer lay_out_near(const MdEditor& ed, std::size_t below) override;
  // Lays out up to `lines` more of the lines left waiting; true while some still wait.
  bool layout_more(const MdEditor& ed, std::size_t lines);
  // Lays out the waiting lines down to a page y (the scroll position plus a view height).
  void reach(const MdEditor& ed, float page_y);
  bool complete() const { return laid_end_ >= stack_.size(); }
  std::size_t row_count() const override { return stack_.row_count(); }
  Row row(std::size_t i) const override { return stack_.row(i); }
  std::size_t line_count() const override { return stack_.size(); }
  std::pair<std::size_t, std::size_t> line_rows(std::size_t line) const override;
  float stop_x(std::size_t line, std::size_t column) const override;
  Pos pos_in_row(std::size_t row, float x) const override;

  LineLayout line(std::size_t i) const;
  // The first line whose bottom is at or below a page y (line_count() when none).
  std::size_t line_from(float page_y) const { return stack_.line_from(page_y); }
  const Analysis& analysis() const { return an_; }
  std::optional<std::pair<std::size_t, std::size_t>> active() const { return active_; }
  float layout_w() const { return layout_w_; }
  Fonts& fonts() { return fonts_; }
  const BoxServices& boxes() const { return boxes_; }

  // The line cache's size and the number of line cores built so far (for tests and benchmarks).
  std::size_t line_cache_size() const { return line_cache_.size(); }
  uint64_t cores_built() const { return built_; }

  // Index of the row under a page y (bisection; the last row when below every row).
  std::size_t row_at(float page_y) const;
  // The row of a very long line behind a page row (none for other rows).
  const LongRow* long_row(std::size_t row) const;
  // x of a byte of a page row, from the row's left edge.
  float row_x(std::size_t row, std::size_t byte) const;

  // Long lines laid out to their end whether seen or not (tests compare with that).
  void set_whole(bool whole) { whole_ = whole; }

 private:
  struct State;
  struct Changes;
  // Where the text changed since the last pass: old lines [lo, old_hi) became [lo, new_hi).
  struct TextEdit {
    std::size_t lo = 0, old_hi = 0, new_hi = 0;
  };
  using Active = std::optional<std::pair<std::size_t, std::size_t>>;

  // The pass, in its steps: the changed lines found and analysed, the pass begun, the lines whose
  // keys may change marked, and the lines restacked.
  // A lazy pass lays out the view's lines, the caret's, and `below` lines after the caret's.
  LayoutAnswer pass(const MdEditor& ed, bool lazy, std::size_t below = 0);
  TextEdit find_edit(const Lines& old, bool first, const MdEditor& ed);
  TextEdit take_text(const MdEditor& ed, bool first, Changes& ch);
  Changes analyse(const Lines& old, std::size_t lo, std::size_t old_hi, std::size_t new_hi);
  void note_long_edit(const Lines& old, bool first, const TextEdit& edit);
  void keep(const MdEditor& ed, bool lazy, std::size_t below, LayoutAnswer& answer);
  void begin_pass(const MdEditor& ed, float width, uint64_t theme, Active active);
  void mark_dirty(std::size_t n, bool full, const Changes& ch, const std::vector<std::size_t>& unseen,
                  const std::optional<TextEdit>& edit, Active old_active);
  std::shared_ptr<const LineCore> core_for(const MdEditor& ed, std::size_t i);
  std::shared_ptr<const LineCore> build_core(std::string_view line, std::size_t i, bool active, const TableRow* table,
                                             const MdEditor& ed);
  std::shared_ptr<const TableGeom> table_geom(const MdEditor& ed, std::size_t block);
  std::optional<LongStyle> long_style(const MdEditor& ed, std::size_t i, bool active) const;
  std::shared_ptr<const LineCore> long_core(const MdEditor& ed, std::size_t i, const LongStyle& style);
  bool lacks_seen(const MdEditor& ed, std::size_t i, const LineCore& c) const;
  void stack_all(const MdEditor& ed);
  void stack_view(const MdEditor& ed);
  void lay_waiting(const MdEditor& ed, float page_y, std::size_t min_line);
  void finish_waiting(const MdEditor& ed);
  void settle(const MdEditor& ed, std::size_t below, LayoutAnswer& answer);
  void reach_from(const MdEditor& ed, float page_y);
  // Waiting lines are laid out as the last pass analysed them, in its width and colours: after a
  // change of either, only the next pass (which lays the page out anew) lays them out.
  bool waiting_current(const MdEditor& ed) const;
  void rekey_marked(const MdEditor& ed);
  std::size_t seen_bytes(const MdEditor& ed, std::size_t i) const;
  void mark_unseen(const MdEditor& ed, const std::function<void(std::size_t)>& mark) const;

  Fonts& fonts_;
  BoxServices boxes_;
  std::unique_ptr<State> st_;
  Analysis an_;
  LineStack stack_{kPageTop};
  std::size_t laid_end_ = 0;  // lines from here on wait with an estimated height
  std::optional<std::pair<std::size_t, std::size_t>> active_;
  float layout_w_ = -1;
  std::unordered_map<uint64_t, std::shared_ptr<const LineCore>> line_cache_;
  std::unordered_map<uint64_t, std::shared_ptr<const TableGeom>> table_cache_;
  uint64_t built_ = 0;
  bool whole_ = false;
  // What the running call sees of the editor's view: its scroll (the editor's, then as the pass
  // scrolls the caret into view) and its folds (the editor's, less those the caret opens).
  float scroll_ = 0;
  const std::set<HeadingKey>* folds_ = nullptr;
  std::set<HeadingKey> open_folds_;
};

// Lays out what the view shows and has the editor follow the answer.
inline void ensure_view(PageLayout& lay, MdEditor& ed) { ed.apply(lay.lay_out_view(ed)); }

}  // namespace md
