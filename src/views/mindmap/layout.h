#pragma once
// Geometry of a mind map: per idea its font, wrapped lines, box and position, the drawing order
// and the bounds. Coordinates are layout units with the root's centre at (0, 0). Every walk uses
// an explicit stack or goes through the ideas in walk order, so depth never grows the call stack.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/mindmap/doc.h"

namespace views::mindmap {

// How the layout measures text. The painter's font service implements it for the view; tests use
// a fixed advance per character.
class Measure {
 public:
  virtual ~Measure() = default;
  // Advance of the whole line.
  virtual float width(std::string_view font, std::string_view text) = 0;
  // The x offset of every character boundary: one value per character, then the line width.
  virtual std::vector<float> stops(std::string_view font, std::string_view text) = 0;
};

struct Geo {
  std::string font;
  // Byte offset of every character start, then the text length; for an idea too long to show
  // whole, those of the characters of the lines shown, then the end of the last one.
  std::vector<size_t> starts;
  std::vector<float> stops;
  std::vector<std::pair<size_t, size_t>> lines;  // (first, end) character indices
  std::vector<std::string> badges;
  std::string color;
  unsigned depth = 0;
  float x = 0, y = 0, w = 0, h = 0;
  float size = 0, line_h = 0, pad_x = 0, pad_top = 0, text_w = 0;
  bool has_box = false;
  uint8_t kind = 0;  // 0 root, 1 card, 2 underline, 3 pill, 4 plain
  int8_t side = 1;

  // Byte offset in the idea's text of the caret position nearest to the point.
  size_t byte_at(float px, float py) const;
  // Top-left point of the caret at a byte offset.
  std::pair<float, float> caret_at(size_t byte) const;
  // Left end of a line's text: past the task box, and centred on the root.
  float text_x0(size_t line) const;
  bool operator==(const Geo&) const = default;
};

// What measuring an idea depends on, kept with its Geo so that a later layout can tell whether
// the idea must be measured again.
struct Measured {
  uint8_t task = 2;
  bool media = false, note = false, root = false, vi = false;
  uint8_t layout = 0;
  unsigned depth = 0;  // 0 to 3: deeper ideas measure alike
  std::string text;
  doc::Style style;
};

// What a placement keeps so that the same tree can be placed again where it changed: the tree
// walked as the placement walks it, and per node index its box size, branch extent, its place
// before the manual offsets (and the side it was grouped on), the offsets of the ideas above it,
// and its place at the end. Positions are exact multiples of 0.5 below `kExact`, so a branch
// moved as a whole lands where placing it afresh puts it.
struct Placed {
  static constexpr float kExact = 1 << 21;
  bool valid = false;
  bool flipped = false;  // some branch was mirrored
  uint8_t layout = 0;
  bool dark = false, vi = false;
  std::vector<size_t> pre, kids;
  std::vector<uint32_t> kid_at, kid_end, pos, span;
  std::vector<unsigned> depth;
  std::vector<float> w, h, ext, x0, y0;
  std::vector<int8_t> side0;
  std::vector<double> ax, ay, ox, oy;  // the offsets above and the idea's own
};

// What painting reads of every placed idea, kept small so that going through all of them is
// quick: its box, its parent (none for the root) and the style of the connectors to its children
// (0 curve, 1 straight, 2 elbow: its own line setting, else the nearest ancestor's).
struct Spot {
  static constexpr uint32_t kNone = UINT32_MAX;
  float x = 0, y = 0, w = 0, h = 0;
  uint32_t parent = kNone;
  uint8_t line = 0;
  bool operator==(const Spot&) const = default;
};

struct Layout {
  std::vector<std::optional<Geo>> geos;  // one entry per node index; none when hidden
  std::vector<Spot> spots;               // per node index, for the entries of `geos` present
  std::vector<size_t> order;             // visible ideas, depth first, root first
  float bounds[4] = {0, 0, 0, 0};        // min x, min y, max x, max y
  std::vector<Measured> inputs;          // per node index, for the entries of `geos` present
  Placed placed;
  // The ideas whose Geo the last layout changed (measured again or moved); every idea when
  // `changed_all`.
  std::vector<size_t> changed;
  bool changed_all = true;
};

// Lays the whole map out. `dark` picks the branch palette, `vi` the placeholder language.
Layout lay_out(const doc::Map& map, Measure& measure, bool dark, bool vi);
// Lays the map out again into `out`, measuring only the ideas whose text, style or measuring
// context changed since `out` was last laid out (or that were hidden then); the result equals a
// fresh `lay_out`. With `edited`, the caller vouches that no idea outside that list changed its
// text or style, and those of the others are not compared. With `same_tree` too, the caller
// vouches that nothing else changed at all (no idea added, removed, moved, folded or offset, no
// change of layout): then only what those ideas' new sizes move is placed again.
void lay_out(const doc::Map& map, Measure& measure, bool dark, bool vi, Layout& out,
             const std::vector<size_t>* edited = nullptr, bool same_tree = false);

namespace place {

struct Size {
  float w = 0, h = 0;
};

// Placement scratch: one entry per node index. `mark` also lists the visible ideas and their
// visible children side by side, so that the later passes read small arrays instead of the map.
struct Pl {
  const doc::Map& map;
  const std::vector<Size>& sizes;
  std::vector<float> x, y, ext;
  std::vector<int8_t> side;
  std::vector<unsigned char> vis;
  std::vector<unsigned> depth;
  std::vector<size_t> pre;                // visible ideas, each before its branch, in outline order
  std::vector<size_t> kids;               // the visible children of every visible idea, in order
  std::vector<uint32_t> kid_at, kid_end;  // per node: its children's range in `kids`
  std::vector<uint32_t> pos, span;        // per visible node: its place in `pre`, its branch's length
  std::vector<float> x0, y0;              // the places before the manual offsets
  std::vector<int8_t> side0;              // and the sides the ideas were grouped on
  std::vector<double> ax, ay;             // the offsets of the ideas above, as `shift` adds them
  std::vector<double> ox, oy;             // and the ideas' own
  bool flipped = false;                   // `flip` mirrored some branch

  Pl(const doc::Map& m, const std::vector<Size>& s);
  // The visible children of an idea: none when it is folded or hidden.
  std::span<const size_t> children(size_t i) const { return {kids.data() + kid_at[i], kids.data() + kid_end[i]}; }
  void mark();
  void sh();  // branch extents across a horizontal layout
  void sw();  // branch extents across the downward layout
  void group(size_t parent, std::span<const size_t> kids, int8_t side, float edge_x, float cy);
  void put_down(size_t idx, float cx, float top);
  void shift();
  void flip();
};

// Places every visible idea by the map's layout.
void place(Pl& pl);

}  // namespace place

}  // namespace views::mindmap
