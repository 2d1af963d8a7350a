#pragma once
// Carets are not painted into the frame. The painter records each one as a Mark, later drawing
// tells the marks what it covered, and after the frame `build` renders a small patch with the
// carets lit and one without them; blinking swaps the two.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/color.h"
#include "render/geom.h"
#include "render/image.h"

namespace caret {

struct Mark {
  Color paint;                         // straight colour, drawn anti-aliased, source-over
  render::FRect rect;                  // as the editor gave it, CSS px
  render::Transform transform;         // the painter's device transform at the caret call
  render::FRect bounds;                // device bounding box grown by one pixel on every side
  std::optional<render::IRect> clip;   // the painter's device clip at the caret call
  std::vector<render::IRect> covered;  // parts of the bounds that later drawing covered

  // None when the rectangle does not map to a finite device rectangle.
  static std::optional<Mark> make(Color paint, render::FRect rect, render::Transform transform,
                                  std::optional<render::IRect> clip);
  // Records that a later drawing covered the device rectangle (l, t, r, b).
  void touch(float l, float t, float r, float b);
};

// A rectangle of the frame in device pixels.
struct Patch {
  int32_t x = 0, y = 0;
  uint32_t w = 0, h = 0;
  bool operator==(const Patch&) const = default;
};

struct Blink {
  std::vector<uint32_t> lit;   // the patch with the carets drawn, pixels as in the frame
  std::vector<uint32_t> dark;  // the patch as the frame has it
  Patch patch;
};

// The lit and dark patch of all visible carets; none when no caret shows.
std::optional<Blink> build(const render::Image& frame, const std::vector<Mark>& marks);

// Whether the patch lies inside the frame.
bool inside(const render::Image& frame, Patch p);
// The patch's rows, top to bottom; empty when the patch is not inside the frame.
std::vector<uint32_t> copy_out(const render::Image& frame, Patch p);
// Writes such rows back; refused (false, frame unchanged) when the patch is not inside the
// frame or the pixels are fewer than w × h.
bool copy_in(render::Image& frame, Patch p, std::span<const uint32_t> pixels);

// What the screen shows: the frame with the lit or the dark patch over it.
render::Image compose(const render::Image& frame, const Blink* blink, bool lit);

}  // namespace caret
