#pragma once
// The one embedded web view, placed over a rectangle of the content area (logical pixels).
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct WebBounds {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WebBounds&) const = default;
};

// Why the page's web process ended before its time.
enum class WebFailure { OutOfMemory, Crashed };

// The memory the page's web process may use before it is stopped, in MiB.
inline constexpr unsigned kWebMemoryLimitMiB = 1024;

// What a new web view starts with.
struct WebInit {
  std::string html;  // the first page, loaded with no base address
  WebBounds bounds;
  bool dark = false;  // background (27, 27, 29) instead of white
  // A page's request to open an address outside the preview (a clicked link, a new window):
  // the address and whether a user's click or key led to it. The preview itself never leaves
  // its page.
  std::function<void(std::string_view url, bool user_gesture)> open_outside;
  // Called once, when the web view first draws a page that has finished loading (for timing).
  std::function<void()> first_paint;
  // The page's web process ended on its own (over its memory limit, or crashed); the page is
  // gone until the next load.
  std::function<void(WebFailure)> failed;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // Loads a page from text, with no base address.
  virtual void load_html(std::string_view html) = 0;
  // Shows a short plain-text notice in place of the page, until the next load.
  virtual void show_notice(std::string_view text) = 0;
  virtual void place(WebBounds bounds) = 0;
  virtual void show() = 0;
  // Hides the web view and gives the keyboard back to the window's content.
  virtual void hide() = 0;
};

}  // namespace platform
