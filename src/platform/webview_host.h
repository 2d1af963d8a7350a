#pragma once
// The one embedded web view, placed over a rectangle of the content area (logical pixels).
#include <string_view>

namespace platform {

struct WebBounds {
  float x = 0, y = 0, w = 0, h = 0;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // Loads a page from text, with no base address.
  virtual void load_html(std::string_view html) = 0;
  virtual void place(WebBounds bounds) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

}  // namespace platform
