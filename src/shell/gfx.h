#pragma once
// The window and what shows its frames: the frame buffer, the presenter that hands frames to the
// window's content layer, and the caret layer that blinks without a repaint. Presenter and caret
// layer are optional; without them frames go through the window's plain pixel buffer and the
// caret is copied into the frame at each blink.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/window.h"
#include "render/caret.h"
#include "render/image.h"
#include "render/sk_painter.h"

namespace shell {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Hands the frame (w × h device pixels) to the window, where only the `changed` rectangles
  // differ from the frame it was handed last; false when it could not.
  virtual bool present(const uint32_t* pixels, uint32_t w, uint32_t h, double scale,
                       std::span<const platform::DeviceRect> changed) = 0;
};

class CaretLayer {
 public:
  virtual ~CaretLayer() = default;
  virtual void set(std::span<const uint32_t> lit, caret::Patch patch, double scale, bool visible) = 0;
  virtual void hide() = 0;
  virtual void show(bool visible) = 0;
};

struct Gfx {
  std::shared_ptr<platform::Window> window;
  std::optional<render::Image> frame;         // device size; made by the first repaint
  SkRetained kept;                            // what a repaint keeps to draw only what changed
  bool shown = false;                         // whether the last frame reached the window
  std::vector<platform::DeviceRect> changed;  // what the last repaint or blink changed
  std::unique_ptr<Presenter> present;
  std::unique_ptr<CaretLayer> layer;
};

}  // namespace shell
