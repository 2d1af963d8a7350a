#pragma once
// An in-memory clipboard for tests.
#include "platform/clipboard.h"

namespace platform {

class FakeClipboard final : public Clipboard {
 public:
  std::optional<std::string> text() override { return text_; }
  std::optional<std::string> html() override { return html_; }
  void set(std::optional<std::string> html, std::optional<std::string> text) override {
    html_ = std::move(html);
    text_ = std::move(text);
    ++writes;
  }
  std::optional<std::string> html_, text_;
  int writes = 0;
};

}  // namespace platform
