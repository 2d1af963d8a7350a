#pragma once
// Positions in a page and the visual rows of its layout.
#include <compare>
#include <cstddef>

namespace md {

// (line index, byte column); the column always lies on a character boundary of the line.
struct Pos {
  std::size_t line = 0;
  std::size_t column = 0;
  auto operator<=>(const Pos&) const = default;
};

// One visual row: a byte range of a line, the stop x at which it starts, and its place on
// the page (y from the page's top, before scrolling). Hidden lines have rows of height 0.
struct Row {
  std::size_t line = 0;
  std::size_t start = 0, end = 0;
  float x0 = 0, y = 0, h = 0;
  bool operator==(const Row&) const = default;
};

// A caret box: x in view coordinates, y on the page (or in the view, where stated), height.
struct CaretBox {
  float x = 0, y = 0, h = 0;
  bool operator==(const CaretBox&) const = default;
};

}  // namespace md
