#include "shell/webview_sync.h"

#include <algorithm>
#include <cstdio>

namespace webview {

namespace {
platform::WebBounds at_least_one(platform::WebBounds r) {
  r.w = std::max(r.w, 1.0f);
  r.h = std::max(r.h, 1.0f);
  return r;
}
}  // namespace

bool may_open(std::string_view url, bool user_gesture) {
  if (!user_gesture || url.size() < 7) return false;
  return url.starts_with("http://") || url.starts_with("https://") || url.starts_with("mailto:");
}

void sync(std::optional<WebHost>& host, const Make& make, const std::optional<Wanted>& wanted,
          const std::function<std::string()>& source,
          const std::function<void(std::string_view url, bool user_gesture)>& open_outside,
          const std::function<void()>& first_paint) {
  if (!wanted) {
    if (host && host->visible) {
      host->view->hide();
      host->visible = false;
    }
    return;
  }
  if (!host) {
    if (!make) return;
    platform::WebInit init{source(), at_least_one(wanted->rect), wanted->dark, open_outside, first_paint};
    std::string error;
    std::unique_ptr<platform::WebViewHost> view = make(init, error);
    if (!view) {
      std::fprintf(stderr, "vornic: không mở được webview: %s\n", error.c_str());
      return;
    }
    host = WebHost{std::move(view), wanted->id, wanted->gen, wanted->rect, true};
    return;
  }
  if (host->id != wanted->id || host->gen != wanted->gen) {
    host->view->load_html(source());
    host->id = wanted->id;
    host->gen = wanted->gen;
  }
  if (!(host->rect == wanted->rect)) {
    host->view->place(at_least_one(wanted->rect));
    host->rect = wanted->rect;
  }
  if (!host->visible) {
    host->view->show();
    host->visible = true;
  }
}

}  // namespace webview
