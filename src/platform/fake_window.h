#pragma once
// A headless window for tests: records what the shell asked of it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop_core.h"
#include "platform/window.h"

namespace platform {

class FakeWindow final : public Window {
 public:
  // `core` receives redraw requests and the events a test emits; may be null.
  explicit FakeWindow(LoopCore* core = nullptr, const WindowSpec& spec = {});

  DeviceSize inner_size() const override { return size; }
  double scale_factor() const override { return scale; }
  void set_title(std::string_view t) override { title = std::string(t); }
  void set_cursor(CursorShape s) override { cursor = s; }
  void set_ime_cursor_area(float x, float y, float w, float h) override;
  void request_redraw() override;
  bool has_focus() const override { return focused; }
  void focus() override { focused = true; }
  bool present_pixels(const uint32_t* pixels, uint32_t width, uint32_t height) override;

  // Delivers an event through the loop as the window system would.
  void emit(WindowEvent e);

  WindowSpec spec;
  DeviceSize size{1280, 860};
  double scale = 1;
  bool focused = true;
  std::string title;
  CursorShape cursor = CursorShape::Arrow;
  struct Area {
    float x, y, w, h;
  };
  std::vector<Area> ime_areas;
  int redraws = 0;  // request_redraw calls
  struct Frame {
    uint32_t width, height;
    std::vector<uint32_t> pixels;
  };
  std::vector<Frame> frames;  // what present_pixels showed

 private:
  LoopCore* core_;
};

}  // namespace platform
