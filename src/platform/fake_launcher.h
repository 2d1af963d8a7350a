#pragma once
// Records the programs a test would have started.
#include "platform/launcher.h"

namespace platform {

class FakeLauncher final : public Launcher {
 public:
  bool launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return succeed;
  }
  std::vector<std::vector<std::string>> launched;
  bool succeed = true;
};

}  // namespace platform
