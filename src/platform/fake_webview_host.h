/*
 * Keeps the latest argument of each request and counts the calls, so a test can check both the
 * final state and how often it was asked for.
 */
#pragma once
// Records what the shell asked of the web view.
#include <string>

#include "platform/webview_host.h"

namespace platform {

class FakeWebViewHost final : public WebViewHost {
 public:
  void load_html(std::string_view html) override {
    // Copied, because the viewed characters may not outlive the call.
    page = std::string(html);
    ++loads;
  }
  void show_notice(std::string_view text) override {
    notice = std::string(text);
    ++notices;
  }
  void place(WebBounds b) override {
    bounds = b;
    ++places;
  }
  void show() override {
    visible = true;
    ++shows;
  }
  void hide() override {
    visible = false;
    ++hides;
  }
  std::string page, notice;
  int notices = 0;
  int loads = 0, places = 0, shows = 0, hides = 0;
  WebBounds bounds;
  bool visible = false;
};

}  // namespace platform
