#pragma once
// The program's one window as the shell sees it: a content area that shows frames, with a title,
// a pointer shape and an input-method caret area.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/events.h"

namespace platform {

struct WindowSpec {
  std::string title;
  uint32_t width = 0, height = 0;          // inner (content) size in logical pixels
  uint32_t min_width = 0, min_height = 0;  // smallest inner size
};

struct DeviceSize {
  uint32_t width = 1, height = 1;
};

// A rectangle of the window in device pixels.
struct DeviceRect {
  int32_t x = 0, y = 0;
  uint32_t w = 0, h = 0;
  bool operator==(const DeviceRect&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;
  // The content's size in device pixels, each at least 1.
  virtual DeviceSize inner_size() const = 0;
  virtual double scale_factor() const = 0;
  virtual void set_title(std::string_view title) = 0;
  virtual void set_cursor(CursorShape shape) = 0;
  // Where the input method places its candidate window: logical pixels of the content.
  virtual void set_ime_cursor_area(float x, float y, float w, float h) = 0;
  // Asks for a RedrawRequested event soon; several requests before it arrives give one event.
  virtual void request_redraw() = 0;
  virtual bool has_focus() const = 0;
  virtual void focus() = 0;
  // Shows a frame through the plain pixel buffer: `pixels` holds width × height 32-bit pixels
  // 0x00RRGGBB (the top byte is ignored), rows top to bottom. False when it cannot be shown.
  virtual bool present_pixels(const uint32_t* pixels, uint32_t width, uint32_t height) = 0;
};

}  // namespace platform
