#pragma once
// Keeps the last installed menu bar for tests.
#include "platform/menu_host.h"

namespace platform {

class FakeMenuHost final : public MenuHost {
 public:
  void install(const std::vector<Menu>& m) override {
    menus = m;
    ++installs;
  }
  std::vector<Menu> menus;
  int installs = 0;
};

}  // namespace platform
