#pragma once
// Records the programs a test would have started, and lets the test end them.
#include <utility>

#include "platform/launcher.h"

namespace platform {

class FakeLauncher final : public Launcher {
 public:
  bool launch(const std::vector<std::string>& argv, std::function<void(const Ended&)> ended = {}) override {
    launched.push_back(argv);
    watches.push_back(std::move(ended));
    return succeed;
  }
  // Ends the i-th program started, as the main loop would report it to a watcher.
  void end(size_t i, const Ended& e) {
    if (i < watches.size() && watches[i]) std::exchange(watches[i], nullptr)(e);
  }
  std::vector<std::vector<std::string>> launched;
  std::vector<std::function<void(const Ended&)>> watches;
  bool succeed = true;
};

}  // namespace platform
