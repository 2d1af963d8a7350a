#pragma once
// Paragraph layout: one paragraph broken into lines of measured, positioned pieces; the styles by
// paragraph type, list numbering and list marker texts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/metrics.h"
#include "doc-core/model.h"

namespace layout {

// A breakable piece of one run, before measuring.
struct Atom {
  std::string text;
  std::size_t run = 0;      // index of its run in the paragraph
  std::uint32_t start = 0;  // character offset of its first character
  bool line_feed = false;   // the piece that stands for a line feed
};

// A piece placed on a line.
struct Item {
  std::string text;   // empty for a line-feed piece; U+FFFC for an image
  std::string font;   // font string
  std::string color;  // colour string
  // x offset of every character boundary (character count + 1 values, the first 0).
  std::vector<float> offsets;
  std::optional<std::string> background;
  std::optional<std::string> link;
  std::optional<std::string> image;  // image source of an inline image
  float image_width = 0, image_height = 0;
  std::uint32_t start = 0, end = 0;  // character offsets within the paragraph
  float x = 0;
  float width = 0;
  float size = 0;   // font size in px
  float shift = 0;  // baseline shift, negative is up
  bool underline = false, strike = false;
  bool operator==(const Item&) const = default;
};

// One laid-out line. In a `ParaBox` it is in paragraph coordinates; in a `Layout` in page
// coordinates with its page and slot.
struct Line {
  std::vector<Item> items;
  std::uint32_t page = 0;
  std::uint32_t slot = 0;
  std::uint32_t start = 0, end = 0;
  float top = 0;
  float height = 0;
  float baseline = 0;
  float ascent = 0;
  float x = 0;        // alignment offset of the first item
  float left = 0;     // left edge of the paragraph box
  float right = 0;    // right edge of the paragraph box
  bool hard = false;  // ends with a line feed or is the paragraph's last line
  bool operator==(const Line&) const = default;
};

struct ParaBox {
  std::vector<Line> lines;
  float height = 0;
};

// Styles that depend on the paragraph type; lengths in px.
struct TypeStyle {
  float size_pt;
  std::string_view color;
  float space_before, space_after;
  float inset_left, inset_right, inset_vertical;
};
const TypeStyle& type_style(model::PType t);

// Left indent that list membership adds.
float list_indent(const std::optional<model::ListInfo>& list);

// Breaks a paragraph into lines `width` px wide. `bold` makes every font bold, `color` is the text
// colour of runs without a colour mark, `size_pt` the base size in points.
ParaBox layout_para(const model::Para& para, Metrics& metrics, bool bold, std::string_view color, float width,
                    float size_pt);

// One list number per block; 0 for blocks that are not list paragraphs.
std::vector<std::uint64_t> list_numbers(const model::Doc& doc);

// The counting behind `list_numbers`, one block at a time from the start of the document or from
// any block that follows a non-list block (every non-list block starts the counts afresh).
struct ListCounter {
  std::array<std::uint64_t, 9> counters{};
  std::array<std::optional<model::ListKind::V>, 9> kinds{};
  // The block's number; 0 when it is not a list paragraph.
  std::uint64_t next(const model::Block& b);
};

// The marker text of a list paragraph: bullets by level, or numbers in decimal, letters and
// lower-case roman numerals by level, with a period; empty for check lists.
std::string marker(model::ListKind kind, std::uint8_t level, std::uint64_t number);

}  // namespace layout
