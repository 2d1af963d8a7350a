#pragma once
// What the page layout's files share: the state a pass keeps between calls and the small helpers
// more than one of them uses. Only the layout's own files include this.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "md/md_layout.h"

namespace md {

// What the pass keeps between calls: the text it last laid out (a copy that shares the
// editor's unchanged lines, so an edit shows as the few lines whose storage differs), the
// fence state before each line, and the inputs every key depends on.
struct PageLayout::State {
  Lines lines;                 // the lines last analysed, shared with the editor's until it writes
  uint64_t revision = 0;       // the editor's lines' revision then
  std::set<HeadingKey> folds;  // the folds the last pass laid out
  std::vector<uint8_t> fence_before;
  std::vector<std::size_t> heading_lines;  // the lines that are headings, in order
  uint64_t theme = 0;
  bool laid_out = false;
  std::vector<uint8_t> dirty;       // per line, for the running pass
  std::vector<std::size_t> marked;  // the lines marked dirty by a pass that is not full
  // The table geometry of the last table line of the running pass, and the last table key.
  std::size_t last_block = static_cast<std::size_t>(-1);
  std::shared_ptr<const TableGeom> last_geom;
  uint64_t last_table_key = 0, table_key = 0;
  std::string keybuf;
  // For the running pass, what very long lines may keep of their rows across the edit: the
  // changed lines [lo, hi), the old layout of the first and the bytes kept at its start, and
  // the old layout of the last, its length and the bytes kept at its end.
  struct LongEdit {
    std::size_t lo = 0, hi = 0;
    std::shared_ptr<const LineCore> head, tail;
    std::size_t same_head = 0, same_tail = 0, tail_len = 0;
  };
  std::optional<LongEdit> edit;
};

struct PageLayout::Changes {
  std::vector<std::pair<std::size_t, std::size_t>> dirty;  // line ranges whose keys may change
};

namespace layout_parts {

inline float round_half(float v) { return std::round(v); }  // halves away from zero
inline bool is_heading(const Kind& k) { return k.tag == Tag::Heading; }
// The digest of the palette entries that shape lines.
uint64_t theme_digest(const Palette& p);
// Display math: "$$…$$" (trailing whitespace removed) longer than four bytes; the formula.
std::optional<std::string_view> display_formula(std::string_view line);

}  // namespace layout_parts

}  // namespace md
