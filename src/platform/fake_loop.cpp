/*
 * Drives the loop core without a window system, moving the test clock to each deadline instead of
 * sleeping.
 */
#include "platform/fake_loop.h"

namespace platform {

// The counter must be declared ahead of core_, or the lambda would copy a pointer not yet made.
FakeLoop::FakeLoop(FakeClock& clock) : clock_(clock), core_(clock, [w = wakeups_] { ++*w; }) {}

std::shared_ptr<Window> FakeLoop::create_window(const WindowSpec& spec) {
  if (fail_window) return nullptr;
  window_ = std::make_shared<FakeWindow>(&core_, spec);
  return window_;
}

LoopCore::Prepared FakeLoop::turn() {
  auto p = core_.prepare();
  if (p.ready || core_.check()) core_.dispatch();
  return p;
}

int FakeLoop::run(LoopHandler& handler) {
  attach(handler);
  while (!core_.exiting()) {
    auto p = turn();
    if (core_.exiting()) break;
    if (p.ready) continue;
    if (p.timeout_ms < 0) break;
    clock_.advance(std::chrono::milliseconds(p.timeout_ms));
  }
  return 0;
}

}  // namespace platform
