#pragma once
// The drawing interface of the document core. Colours are CSS colour strings, fonts are CSS-like
// font strings; lengths are CSS pixels.
#include <optional>
#include <string_view>

namespace paint {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // Later points p are drawn at (dx + scale * p.x, dy + scale * p.y).
  virtual void transform(float scale, float dx, float dy) = 0;
  // Fills a rectangle, with the shadow in force drawn under it.
  virtual void rect(std::string_view color, float x, float y, float w, float h) = 0;
  virtual void stroke_rect(std::string_view color, float x, float y, float w, float h, float width) = 0;
  virtual void line(std::string_view color, float x1, float y1, float x2, float y2, float width) = 0;
  // One line of text whose baseline starts at (x, y).
  virtual void text(std::string_view text, std::string_view font, std::string_view color, float x, float y) = 0;
  // Draws the named image scaled into the rectangle; false when there is no such image.
  virtual bool image(std::string_view src, float x, float y, float w, float h) = 0;
  // Shadow under every later rect; a blur of 0 or less switches it off.
  virtual void shadow(std::string_view color, float blur, float offset) = 0;
  // Replaces the clip (in current transform coordinates); none removes it.
  virtual void clip(std::optional<Rect> r) = 0;
  // The caret bar; the painter may record it for the blinking caret layer instead.
  virtual void caret(std::string_view color, float x, float y, float w, float h) = 0;
};

}  // namespace paint
