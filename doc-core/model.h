#pragma once
// The paged rich-text document: blocks (paragraphs, separators, tables), paragraphs made of runs,
// run formatting, inline images, table cells, and how the rest of the core addresses text in it.
//
// Every paragraph, including each table cell's paragraph, is a slot; a position (`Pos`) is a slot
// index plus an offset in characters (Unicode scalar values, never bytes). All texts are UTF-8.
//
// Names that C++ reserves are spelled out: `Para::make_default` (also what `Para{}` gives),
// `Run::text_run` (a run's text field is `text`), `Table::make` and `Doc::make_default`.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace model {

// The object replacement character: the whole text of an inline image run.
inline constexpr std::string_view kObj = "\xEF\xBF\xBC";
inline constexpr char32_t kObjChar = 0xFFFC;

// ---- UTF-8 helpers (character = Unicode scalar value) ----

// Number of characters in a UTF-8 text.
std::size_t char_len(std::string_view s);
// Byte index of character n (the text's size when n is at or past the end).
std::size_t byte_at(std::string_view s, std::size_t n);
// (first n characters, the rest); the whole text and "" when it has n or fewer characters.
std::pair<std::string, std::string> split_at_char(std::string_view s, std::size_t n);
// The text decoded to scalar values, one per character as char_len counts them (a malformed
// sequence becomes one U+FFFD).
std::u32string to_u32(std::string_view s);
std::string to_utf8(std::u32string_view s);
// Letter or digit by the Unicode Alphabetic and Numeric properties.
bool is_alnum(char32_t c);
// The Unicode White_Space property.
bool is_space(char32_t c);

// ---- Value types ----

enum class PageSize : std::uint8_t { A4 = 0, Letter = 1 };
// Page width and height in CSS px (96 per inch): A4 794 x 1123, Letter 816 x 1056.
std::pair<float, float> page_px(PageSize p);

// Paragraph type, codes 0 to 6. Used like an enum: `PType::H1`, `switch (p)`, `p == PType::Pre`.
struct PType {
  enum V : std::uint8_t { P = 0, H1, H2, H3, H4, Quote, Pre };
  V v = P;
  constexpr PType() = default;
  constexpr PType(V x) : v(x) {}
  constexpr operator V() const { return v; }
  // "p", "h1".."h3", "h4"/"h5"/"h6" (all H4), "quote"/"blockquote", "pre"; case-sensitive.
  static std::optional<PType> from_name(std::string_view name);
  constexpr bool is_heading() const { return v >= H1 && v <= H4; }
};

struct Align {
  enum V : std::uint8_t { Left = 0, Center, Right, Justify };
  V v = Left;
  constexpr Align() = default;
  constexpr Align(V x) : v(x) {}
  constexpr operator V() const { return v; }
  // "left"/"start", "center", "right"/"end", "justify"; case-sensitive.
  static std::optional<Align> from_css(std::string_view name);
};

struct ListKind {
  enum V : std::uint8_t { bullet = 0, ordered, check };
  V v = bullet;
  constexpr ListKind() = default;
  constexpr ListKind(V x) : v(x) {}
  constexpr operator V() const { return v; }
  // "ul", "ol", "check"; case-sensitive.
  static std::optional<ListKind> from_name(std::string_view name);
};

// The list membership of a paragraph.
struct ListInfo {
  ListKind kind;
  std::uint8_t level = 0;  // 0 to 8
  bool checked = false;    // meaningful for ListKind::check
  bool operator==(const ListInfo&) const = default;
};

// Run formatting. Default: every flag false, every optional field absent.
struct Marks {
  bool bold = false, italic = false, underline = false, strike = false;
  bool sup = false, sub = false, code = false;
  std::optional<std::string> color;       // CSS colour
  std::optional<std::string> background;  // CSS colour
  std::optional<float> size;              // points
  std::optional<std::string> font;        // family name
  std::optional<std::string> link;        // URL
  bool operator==(const Marks&) const = default;
  Marks clone() const { return *this; }
};

// An inline image.
struct Img {
  std::string src;                     // URL, path or image cache name ("docx-media:...")
  std::optional<std::uint32_t> width;  // display width in px
  std::string alt;
  bool operator==(const Img&) const = default;
};

// A piece of a paragraph: text with marks, or an inline image whose text is exactly U+FFFC.
struct Run {
  std::string text;
  Marks marks;
  std::optional<Img> img;
  bool operator==(const Run&) const = default;

  static Run text_run(std::string text, Marks marks = {});
  static Run image(Img img, Marks marks = {});
  std::size_t len() const { return char_len(text); }
};

// A paragraph. `Para{}` is the default paragraph: one empty text run with default marks, no line
// height, indent 0, no list, Left, P. Builders that fill `runs` themselves assign the whole list
// or run `normalize` afterwards (which drops the stray empty run).
struct Para {
  std::vector<Run> runs = {Run{}};
  std::optional<float> line_height;  // absent: the layout's default (1.15)
  float indent = 0;                  // left indent in px
  std::optional<ListInfo> list;
  Align align;
  PType ptype;
  bool operator==(const Para&) const = default;

  static Para make_default() { return Para{}; }
  // Character count.
  std::size_t len() const;
  // True when the length is 0 (no runs, or only empty texts); an image is not empty.
  bool is_empty() const;
  // Concatenated run texts (images as U+FFFC).
  std::string text() const;
  // (runs before, runs after) the offset, both non-empty.
  std::pair<std::vector<Run>, std::vector<Run>> split_runs(std::size_t at) const;
  // The marks that text typed at the offset takes.
  Marks marks_at(std::size_t at) const;
  // Drops empty text runs, merges neighbouring text runs with equal marks, keeps at least one run.
  void normalize();
  // Holds stored values inside the editing ranges: indent 0..480 px, list level 0..8, line
  // height 0.5..5 (none when not a finite number), run sizes above 0 and below 400 pt (else none).
  void clamp_attrs();
};

// A horizontal rule, or a page break when the flag is set.
struct Separator {
  bool page_break = false;
  bool operator==(const Separator&) const = default;
};

// A table cell. Spans of 0 count as 1.
struct Cell {
  Para para;
  std::optional<std::string> background;
  bool header = false;
  std::uint8_t colspan = 1;
  std::uint8_t rowspan = 1;
  bool operator==(const Cell&) const = default;
  std::uint8_t cols() const { return colspan ? colspan : 1; }
  std::uint8_t rows() const { return rowspan ? rowspan : 1; }
};

// (row index, cell index within that row's list).
struct CellIx {
  std::size_t row = 0;
  std::size_t cell = 0;
  auto operator<=>(const CellIx&) const = default;
};

// Occupancy grid: per table row, per column, the cell covering it (none where no cell reaches).
using Grid = std::vector<std::vector<std::optional<CellIx>>>;

struct Table {
  std::vector<std::vector<Cell>> rows;
  bool operator==(const Table&) const = default;

  inline static constexpr std::size_t kMaxRows = 500;
  inline static constexpr std::size_t kMaxCols = 50;
  // rows x cols new cells; rows held to 1..500, columns to 1..50.
  static Table make(std::size_t rows, std::size_t cols);
  // Places merged cells the way an HTML table does.
  Grid grid() const;
};

// Word and character counts.
struct Stats {
  std::size_t words = 0;
  std::size_t chars = 0;
  bool operator==(const Stats&) const = default;
};
Stats text_stats(std::string_view text);

// One block: a paragraph, a separator or a table.
struct Block {
  std::variant<Para, Separator, Table> v;

  Block() : v(Para{}) {}
  Block(Para p) : v(std::move(p)) {}
  Block(Separator s) : v(s) {}
  Block(Table t) : v(std::move(t)) {}
  bool operator==(const Block&) const = default;

  bool is_para() const { return v.index() == 0; }
  bool is_sep() const { return v.index() == 1; }
  bool is_table() const { return v.index() == 2; }
  Para* as_para() { return std::get_if<Para>(&v); }
  const Para* as_para() const { return std::get_if<Para>(&v); }
  Separator* as_sep() { return std::get_if<Separator>(&v); }
  const Separator* as_sep() const { return std::get_if<Separator>(&v); }
  Table* as_table() { return std::get_if<Table>(&v); }
  const Table* as_table() const { return std::get_if<Table>(&v); }

  // (words, characters) of the block's text.
  Stats stats() const;
};

// One slot: a top-level paragraph (no cell) or one table cell.
struct Slot {
  std::size_t block = 0;
  std::optional<CellIx> cell;
  bool operator==(const Slot&) const = default;
};

// A document position; ordered by slot, then offset.
struct Pos {
  std::size_t slot = 0;
  std::size_t offset = 0;
  auto operator<=>(const Pos&) const = default;
};

namespace detail {
// Slot lookup index kept beside the blocks so that finding slot i does not walk the whole
// document on every keystroke. Blocks are indexed in chunks of a few hundred, each with the offset
// of every block's first slot in it (and of every row of its tables), so that an edit that says
// which blocks it replaced re-indexes their chunk and then the chunks' starts, not every block. It
// never takes part in copies or comparisons (a copied or assigned document starts without one);
// it is rebuilt when the block count or storage changed unannounced, when a looked-up slot no
// longer fits its block, and after `Doc::touch`.
struct SlotIndex {
  static constexpr std::size_t kChunk = 256;
  struct Chunk {
    std::vector<std::uint32_t> first;  // per block the offset of its first slot; one more at the end
    // Per table block (its index in the chunk, in order), the offset of each row's first cell
    // from the table's first slot, and one more at the end.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> rows;
  };
  std::vector<Chunk> chunks;
  std::vector<std::size_t> block_start{0}, slot_start{0};  // per chunk, and the totals at the end
  const void* data = nullptr;
  std::size_t size = 0;
  bool valid = false;

  SlotIndex() = default;
  SlotIndex(const SlotIndex&) {}
  SlotIndex& operator=(const SlotIndex&) {
    valid = false;
    return *this;
  }
  bool operator==(const SlotIndex&) const { return true; }
};
}  // namespace detail

struct Doc {
  std::string title;
  std::vector<Block> blocks;
  PageSize page = PageSize::A4;
  mutable detail::SlotIndex index_;  // lookup aid only; see `touch`

  Doc() = default;
  Doc(std::string title_, std::vector<Block> blocks_, PageSize page_ = PageSize::A4)
      : title(std::move(title_)), blocks(std::move(blocks_)), page(page_) {}
  bool operator==(const Doc&) const = default;

  // A new empty document: empty title, one default paragraph, A4. (`Doc{}` has no blocks.)
  static Doc make_default();

  // Slot list in reading order, built afresh.
  std::vector<Slot> slots() const;
  std::size_t slot_count() const;
  // The slot at index i, none past the last slot.
  std::optional<Slot> slot_at(std::size_t i) const;
  // Index of the first slot of block b; none when the block has no slot.
  std::optional<std::size_t> first_slot_of(std::size_t block) const;
  // The slot's paragraph; nullptr for a slot that does not fit this document.
  const Para* slot_para(const Slot& s) const;
  Para* slot_para_mut(const Slot& s);
  // The paragraph of slot index i; nullptr past the last slot.
  const Para* para(std::size_t i) const;
  Para* para_mut(std::size_t i);
  // End of the last slot's paragraph; (0, 0) without slots.
  Pos end() const;
  // The nearest valid position; (0, 0) without slots.
  Pos clamp(Pos p) const;
  // Appends a default paragraph when there are no blocks or the last is not a paragraph.
  void ensure_last();
  // One line per block joined by line feeds (tables: a line per row, cells joined by tabs).
  std::string plain_text() const;
  // Makes a stored or imported document safe to edit: stored values held inside the editing
  // ranges (`Para::clamp_attrs`), and one empty paragraph appended when it has no slot at all.
  void repair();
  // Drops the slot lookup index. Code that changes the slot structure in place without changing
  // the number of blocks (a block replaced by one of another kind, table rows or cells added or
  // removed, `blocks = other_blocks` of equal length) must call this before the next lookup by
  // slot index; assigning a whole `Doc` needs nothing. The `edit` operations do it themselves.
  void touch() const { index_.valid = false; }
  // Says that the blocks [first, first + removed) were replaced by the `added` blocks from
  // `first` on, all else unchanged: the slot index re-indexes only their part (or drops itself
  // when it did not describe the blocks before the change).
  void replaced(std::size_t first, std::size_t removed, std::size_t added) const;

 private:
  const detail::SlotIndex& ensure_index() const;
};

}  // namespace model
