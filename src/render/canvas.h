#pragma once
// What an item view draws through: the document core's painter plus paths, rounded shapes,
// ellipses and decoded pictures. The raster painter implements it for the frame; tests implement
// it to record what a view draws.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "doc-core/painter.h"
#include "render/geom.h"
#include "render/image.h"
#include "render/seg.h"

class Fonts;
struct Shaped;

namespace render {

// The pixels a painter kept of a layer: what one draw left in a device rectangle of the frame.
struct Layer {
  uint64_t key = 0;
  bool valid = false;
  IRect at;  // device rectangle, within a frame of frame_w × frame_h
  int frame_w = 0, frame_h = 0;
  float origin_x = 0, origin_y = 0, device_scale = 0;
  float scale = 1, dx = 0, dy = 0;  // the transform the draw left
  std::vector<uint32_t> px;
};

class Canvas : public paint::Painter {
 public:
  // Non-zero winding fill.
  virtual void fill_path(std::span<const Seg> segs, std::string_view color) = 0;
  // Round caps and joins; dashed when the lengths are an even count of at least 2, none negative,
  // with a positive finite sum.
  virtual void stroke_path(std::span<const Seg> segs, std::string_view color, float width,
                           std::span<const float> dashes = {}) = 0;
  virtual void round_rect(std::string_view color, float x, float y, float w, float h, float radius) = 0;
  virtual void stroke_round_rect(std::string_view color, float x, float y, float w, float h, float radius,
                                 float width) = 0;
  virtual void ellipse(std::string_view color, float x, float y, float w, float h) = 0;
  // Draws a decoded picture scaled into the rectangle.
  virtual void pixmap(const Image& img, float x, float y, float w, float h) = 0;
  // Device pixels per CSS pixel.
  virtual float device_scale() const = 0;
  // The offset in CSS px of the region being painted; a view may move it and put it back.
  virtual float origin_x() const = 0;
  virtual float origin_y() const = 0;
  virtual void set_origin(float x, float y) = 0;
  // Draws text already shaped by the caller with the font; draws what text() draws.
  virtual void shaped_text(std::string_view text, const Shaped&, std::string_view font, std::string_view color, float x,
                           float y) {
    this->text(text, font, color, x, y);
  }
  // Draws a layer that covers (0, 0, w, h) at the origin with opaque paint and draws nothing
  // outside it. A painter that keeps pixels puts back those kept under the same key and placement
  // instead of drawing, else draws and keeps the result; this one just draws. Either way the
  // transform afterwards is the one the draw leaves.
  virtual void layer(Layer& kept, uint64_t key, float w, float h, const std::function<void()>& draw) {
    (void)kept, (void)key, (void)w, (void)h;
    draw();
  }
  // Puts back the layer kept under `old_key` with what `draw` paints inside `area` (CSS px from
  // the origin), keeping the result under `key`: `draw` runs as for the whole layer, covers the
  // area with opaque paint first and may skip what lies away from it; only the area is taken from
  // it. False, with nothing drawn, when no such layer is kept at this placement: the caller draws
  // the layer whole.
  virtual bool layer_patch(Layer& kept, uint64_t old_key, uint64_t key, float w, float h, paint::Rect area,
                           const std::function<void()>& draw) {
    (void)kept, (void)old_key, (void)key, (void)w, (void)h, (void)area, (void)draw;
    return false;
  }
  // Puts back the layer kept under `old_key` moved by (dx, dy) whole device pixels, with what
  // `draw` paints inside each of `areas` (CSS px from the origin: where the move uncovered the
  // layer), keeping the result under `key`. `draw` is called once for each area and runs as for
  // layer_patch. False when no such layer is kept at this placement, the move leaves none of it
  // in place, or a drawing kept the layer from being kept before the last area was drawn: the
  // caller then draws the layer whole.
  virtual bool layer_scroll(Layer& kept, uint64_t old_key, uint64_t key, float w, float h, int dx, int dy,
                            std::span<const paint::Rect> areas, const std::function<void(const paint::Rect&)>& draw) {
    (void)kept, (void)old_key, (void)key, (void)w, (void)h, (void)dx, (void)dy, (void)areas, (void)draw;
    return false;
  }
};

}  // namespace render
