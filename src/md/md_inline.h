#pragma once
// Inline runs of a page line: the text split into styled pieces (emphasis, strikethrough, code
// spans, links, inline math, citation references) with their markers kept and dimmed. Laid-out atoms stand
// in for the text of task boxes, citation numbers and formulas shown rendered.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "md/md_cite.h"
#include "md/md_editor.h"

class Fonts;

namespace md {

struct TexBox;

struct Atom {
  enum class Tag : uint8_t { Check = 0, Cite = 1, Math = 2 };
  Tag tag = Tag::Check;
  bool checked = false;                // Check
  std::size_t number = 0;              // Cite; 0 shows as "?"
  std::shared_ptr<const TexBox> math;  // Math
};

struct Run {
  std::string font;
  std::optional<Atom> atom;
  std::string color;
  std::size_t start = 0, end = 0;
  float w = 0;  // advance of an atom; 0 for text runs
  bool strike = false;
};

// Lays out one inline formula (the text between the dollars) at a size.
using MathLayout = std::function<std::shared_ptr<const TexBox>(std::string_view formula, bool display, float size)>;

// The shortest decimal that reads back as the same float ("16", "13.5", "14.4").
std::string size_str(float size);
// "{italic }{bold }{size}px {family}".
std::string font_string(bool italic, bool bold, float size, std::string_view family);

// Spans [opening "$", byte after the closing "$") of inline math, in order.
std::vector<std::pair<std::size_t, std::size_t>> inline_math(std::string_view text);

struct InlineCtx {
  const Palette& palette;
  const syntax::CiteNumbers& citations;
  Fonts& fonts;
  const MathLayout& math;
};

// Styled runs tiling [start, end) of a line; bold is the bold state at start.
std::vector<Run> inline_runs(std::string_view text, std::size_t start, std::size_t end, bool bold, float size,
                             bool render, const InlineCtx& ctx);

// The emphasis and strikethrough state of the scan at a byte, so that a line can be styled piece
// by piece.
struct InlineState {
  bool italic = false, bold = false, strike = false;
  bool operator==(const InlineState&) const = default;
};
// For styling a line piece by piece: where the scan stops (at the first byte at or past `stop`
// that no code span, link, formula or citation covers), the line's formulas when known, where its
// links end (so that a bracket past them looks no further), and,
// back, where the scan stopped and one past the last byte it looked at ahead (end + 1 when it
// looked to the end and found nothing).
struct InlineScan {
  std::size_t stop = static_cast<std::size_t>(-1);
  const std::vector<std::pair<std::size_t, std::size_t>>* math = nullptr;
  std::size_t links_end = static_cast<std::size_t>(-1);  // no "](" starts at or after it
  std::size_t resume = 0, reach = 0;
};
// inline_runs from a given state; leaves in `st` the state where the scan ended.
std::vector<Run> inline_runs_from(std::string_view text, std::size_t start, std::size_t end, InlineState& st,
                                  float size, bool render, const InlineCtx& ctx, InlineScan* scan = nullptr);

}  // namespace md
