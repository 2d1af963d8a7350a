#pragma once
// The event loop without a window system, for tests: the same bookkeeping as the GLib loop,
// driven one turn at a time on a clock the test controls.
#include <memory>

#include "platform/fake_clock.h"
#include "platform/fake_window.h"
#include "platform/loop_core.h"

namespace platform {

class FakeLoop final : public RunLoop {
 public:
  explicit FakeLoop(FakeClock& clock);

  std::shared_ptr<Window> create_window(const WindowSpec& spec) override;
  void wait_until(std::optional<Instant> deadline) override { core_.wait_until(deadline); }
  void exit() override { core_.exit(); }
  std::shared_ptr<UserEventProxy> proxy() override { return core_.proxy(); }
  const Clock& clock() const override { return core_.clock(); }
  // Turns until the handler exits the loop or the loop would sleep without a deadline;
  // sleeping to a deadline moves the clock there. Returns 0.
  int run(LoopHandler& handler) override;

  void attach(LoopHandler& handler) { core_.attach(*this, handler); }
  // One loop iteration: prepare (the idle step when nothing waits), then dispatch when ready.
  LoopCore::Prepared turn();

  LoopCore& core() { return core_; }
  std::shared_ptr<FakeWindow> window() const { return window_; }
  int wakeups() const { return *wakeups_; }
  bool fail_window = false;  // create_window answers null

 private:
  FakeClock& clock_;
  std::shared_ptr<int> wakeups_ = std::make_shared<int>(0);
  LoopCore core_;
  std::shared_ptr<FakeWindow> window_;
};

}  // namespace platform
