/*
 * Keeps at most one preview web view in step with what the shell wants. `sync` compares the wanted
 * state with the one recorded in the host and calls the view only for the differences, so repeated
 * calls with the same wish do nothing. Each call on the view must therefore be matched by an
 * update of the record.
 */
#include "shell/webview_sync.h"

#include <algorithm>
#include <cstdio>

#include "base/tr.h"

namespace webview {

namespace {
// A collapsed rectangle still gives the view a size: 0 by 40 becomes 1 by 40, with the position
// unchanged.
platform::WebBounds at_least_one(platform::WebBounds r) {
  r.w = std::max(r.w, 1.0f);
  r.h = std::max(r.h, 1.0f);
  return r;
}
}  // namespace

namespace {
std::string_view reason(platform::WebFailure why, bool vi) {
  if (why == platform::WebFailure::OutOfMemory)
    return vi ? "trang dùng quá 1 GB bộ nhớ nên đã bị dừng" : "the page used more than 1 GB of memory and was stopped";
  return vi ? "tiến trình hiển thị trang đã dừng đột ngột" : "the process showing the page stopped unexpectedly";
}
}  // namespace

std::string failure_notice(platform::WebFailure why) {
  return std::string(tr("Không mở được", "Couldn't open")) + ": " + std::string(reason(why, shell::lang_vi()));
}

std::string failure_line(platform::WebFailure why) {
  return "vornic: không mở được webview: " + std::string(reason(why, false)) + "\n";
}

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
      // The view keeps its page while hidden, so showing the same item and generation again needs
      // no reload.
      host->view->hide();
      host->visible = false;
    }
    return;
  }
  if (!host) {
    if (!make) return;
    platform::WebInit init{source(), at_least_one(wanted->rect), wanted->dark, open_outside, first_paint, nullptr};
    // The host lives in the shell for the rest of the run; the view calls this only while it exists.
    init.failed = [&host](platform::WebFailure why) {
      std::fputs(failure_line(why).c_str(), stderr);
      // A failure reported while `make` is still running finds no host yet and reaches standard
      // error only.
      if (host && host->view) host->view->show_notice(failure_notice(why));
    };
    std::string error;
    std::unique_ptr<platform::WebViewHost> view = make(init, error);
    if (!view) {
      std::fprintf(stderr, "vornic: không mở được webview: %s\n", error.c_str());
      return;
    }
    // The record holds the rectangle as wanted, not as enlarged, because later calls compare it
    // with the next wanted one.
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
  // Showing comes last, after the new page and place have been requested.
  if (!host->visible) {
    host->view->show();
    host->visible = true;
  }
}

}  // namespace webview
