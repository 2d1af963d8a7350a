#pragma once
// An in-memory clipboard for tests.
#include "platform/clipboard.h"

namespace platform {

class FakeClipboard final : public Clipboard {
 public:
  std::optional<std::string> text() override { return text_; }
  std::optional<std::string> html() override { return html_; }
  bool set(std::optional<std::string> html, std::optional<std::string> text) override {
    if (fail) return false;
    html_ = std::move(html);
    text_ = std::move(text);
    ++writes;
    return true;
  }
  std::optional<std::string> html_, text_;
  int writes = 0;
  bool fail = false;  // every write is refused, as a system clipboard that is not reachable
};

}  // namespace platform
