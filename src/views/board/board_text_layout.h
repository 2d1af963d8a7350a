#pragma once
// Laying out the text a whiteboard node shows: its font, lines, block position, alignment and clip.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "views/board/doc.h"

class Fonts;

namespace views::board {

using doc::Bx;

struct Lay {
  std::string font;
  std::vector<std::pair<size_t, size_t>> lines;  // byte ranges into the laid-out text
  std::vector<float> widths;                     // per line, trailing white space left out
  std::optional<Bx> clip;
  float size = 0;
  float line_height = 0;
  float x = 0, w = 0, y = 0;  // the block lines align in, and the top of the first line
  uint8_t align = 0;          // 0 left, 1 centre, 2 right

  // Where line i's drawn text begins.
  float line_x(size_t i) const;
  float baseline(size_t i) const { return y + static_cast<float>(i) * line_height + line_height / 2 + 0.36f * size; }
};

// "bold 15px sans-serif": the size rounded to two decimals in its shortest form.
std::string font(bool bold, float size);

inline constexpr size_t kAllLines = static_cast<size_t>(-1);

// Breaks the text into lines that fit the width: at line feeds, between words, and between
// grapheme clusters inside a word that is wider than the width on its own. Stops after `limit`
// lines (at least one): those are the first lines of the whole text.
std::vector<std::pair<size_t, size_t>> wrap(Fonts& fonts, std::string_view font, std::string_view text, float width,
                                            size_t limit = kAllLines);

// Line breaks and widths already measured, per node, kept until the node's text, wrap width or
// font changes; layouts from it equal layouts made afresh.
class LineCache {
 public:
  struct Entry {
    std::string font;
    float width = 0;
    bool wraps = false;
    std::string text;
    std::vector<std::pair<size_t, size_t>> lines;
    std::vector<float> widths;
    size_t limit = kAllLines;  // the most lines wrapped
  };
  // The entry for the node when its inputs are unchanged and it holds the first `limit` lines,
  // else null.
  const Entry* find(const std::string& id, std::string_view font, float width, bool wraps, std::string_view text,
                    size_t limit = kAllLines) const;
  void put(const std::string& id, Entry e, size_t live_nodes);
  size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, Entry> entries_;
};

// The layout of a node showing the given text; none for kinds without text, and for text whose
// size is not a finite number above zero. The meeting value decides whether sticky notes keep
// room for their author line.
std::optional<Lay> lay_node(Fonts& fonts, const doc::Node& node, std::string_view text, const doc::Json* meeting,
                            LineCache* cache = nullptr, size_t live_nodes = 0);

}  // namespace views::board
