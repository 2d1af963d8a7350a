#pragma once
// The preview web view of the shell: created on first need, placed over the rectangle the open
// view asks for, reloaded when the view's generation or the item changes, hidden when no preview
// is wanted.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/webview_host.h"

namespace webview {

struct WebHost {
  std::unique_ptr<platform::WebViewHost> view;
  std::string id;    // the item whose page is loaded
  uint64_t gen = 0;  // the generation of the loaded text
  platform::WebBounds rect;
  bool visible = false;
};

// What the shell wants shown: the open item, the rectangle in window coordinates, the view's
// generation and the theme.
struct Wanted {
  std::string id;
  platform::WebBounds rect;
  uint64_t gen = 0;
  bool dark = false;
};

// Makes the platform web view; null (with the reason in `error`) when it cannot.
using Make = std::function<std::unique_ptr<platform::WebViewHost>(const platform::WebInit& init, std::string& error)>;

// Brings the preview in line with what is wanted. `source` gives the page text and is asked only
// when a page must be loaded; `open_outside` receives the preview's requests to open addresses.
// `first_paint`, when given, is called once the new web view has drawn its first page. When the
// page's web process ends on its own, the failure line goes to standard error and the preview
// shows the failure notice until the next page is loaded.
void sync(std::optional<WebHost>& host, const Make& make, const std::optional<Wanted>& wanted,
          const std::function<std::string()>& source,
          const std::function<void(std::string_view url, bool user_gesture)>& open_outside,
          const std::function<void()>& first_paint = nullptr);

// What the preview shows, and the line written to standard error, when the page's web process
// ended on its own.
std::string failure_notice(platform::WebFailure why);
std::string failure_line(platform::WebFailure why);

// Whether a request of the preview to open an address is honoured: a user's gesture, and an
// address of at least seven bytes beginning with "http://", "https://" or "mailto:" in lower case.
bool may_open(std::string_view url, bool user_gesture);

}  // namespace webview
