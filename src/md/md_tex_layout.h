#pragma once
// TeX math layout: a formula's node tree laid out into a flat list of positioned glyphs, rules
// and stroked paths, with TeX-like spacing and proportions of the font size. Glyphs use the
// serif family and a nominal ascent of 0.72 and depth of 0.22 of their size.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "md/md_tex_parse.h"
#include "render/seg.h"

class Fonts;

namespace md::tex {

// One drawable in its box's coordinates: x to the right from the left edge, y downwards from
// the baseline.
struct Item {
  struct Glyph {
    std::string text, font;
    float x = 0, y = 0;  // start of the text's baseline
    bool operator==(const Glyph&) const = default;
  };
  struct Rule {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    bool operator==(const Rule&) const = default;
  };
  struct Path {
    std::vector<Seg> segs;
    float width = 1;  // stroke width
    bool operator==(const Path&) const = default;
  };
  std::variant<Glyph, Rule, Path> v;

  // A copy moved by (dx, dy): every point of a glyph, rule or path step; sizes and stroke
  // widths stay. shift moves the item itself.
  Item moved(float dx, float dy) const;
  void shift(float dx, float dy);
  bool operator==(const Item&) const = default;
};

}  // namespace md::tex

namespace md {

// A laid-out formula; its items are in final box coordinates.
struct TexBox {
  std::vector<tex::Item> items;
  float width = 0, ascent = 0, depth = 0;

  // Appends the other box's items moved by (dx, dy) and grows ascent and depth to cover them.
  void put(TexBox&& other, float dx, float dy);
};

}  // namespace md

namespace md::tex {

// Deepest node nesting laid out; deeper nodes lay out as empty boxes.
inline constexpr std::size_t kMaxLayoutDepth = 512;

// "{italic |bold |}{size}px serif" with the size written as the shortest decimal that reads
// back as the same float.
std::string font_for(uint8_t style, float size);

class Lay {
 public:
  explicit Lay(Fonts& fonts) : fonts_(fonts) {}
  TexBox list(const NodeList& nodes, bool display, float s);
  TexBox node(const Node& n, bool display, float s);
  TexBox glyph(std::string_view text, uint8_t style, float s);
  TexBox delim_box(std::string_view text, float s, float ba, float bd, float h);

 private:
  TexBox scripts(const Node::Scripts& n, bool display, float s);
  TexBox frac(const Node::Frac& n, bool display, float s);
  TexBox sqrt(const Node::Sqrt& n, bool display, float s);
  TexBox accent(const Node::Accent& n, bool display, float s);
  float width_of(const std::string& font, std::string_view text);

  Fonts& fonts_;
  std::size_t depth_ = 0;
};

// Parses and lays out a formula: display true at 18 px for "$$" lines, false at the inline size.
TexBox layout(std::string_view formula, bool display, Fonts& fonts, float size);

}  // namespace md::tex
