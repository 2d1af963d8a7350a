#pragma once
// A view host for headless view tests: it records the addresses handed to the system and the
// status messages, and answers every address as opened unless told to refuse.
#include <string>
#include <string_view>
#include <vector>

#include "views/view.h"

namespace view_test {

struct FakeHost : ViewHost {
  std::vector<std::string> opened, messages, items;
  bool refuse_urls = false;
  int redraws = 0;
  bool open_url(std::string_view url) override {
    if (refuse_urls) return false;
    opened.emplace_back(url);
    return true;
  }
  void go_to_item(std::string_view id) override { items.emplace_back(id); }
  void status(std::string_view m) override { messages.emplace_back(m); }
  void redraw() override { ++redraws; }
};

}  // namespace view_test
