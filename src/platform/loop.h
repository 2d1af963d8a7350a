#pragma once
// The event loop and its handler. The handler receives exactly four calls, always on the main
// thread and never nested: resumed, window event, user event and about to wait.
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/user_event.h"
#include "platform/window.h"

namespace platform {

class Loop;

class LoopHandler {
 public:
  virtual ~LoopHandler() = default;
  virtual void resumed(Loop& loop) = 0;
  virtual void window_event(Loop& loop, const WindowEvent& event) = 0;
  virtual void user_event(Loop& loop, UserEvent event) = 0;
  // The loop has nothing more to deliver; the handler runs its idle step and says, through
  // `Loop::wait_until`, how long the loop may sleep.
  virtual void about_to_wait(Loop& loop) = 0;
};

// Sends user events into the loop from any thread.
class UserEventProxy {
 public:
  virtual ~UserEventProxy() = default;
  // False when the loop has ended.
  virtual bool send(UserEvent event) = 0;
};

class Loop {
 public:
  virtual ~Loop() = default;
  // The program's window; null when it cannot be created. Only one window is made per loop.
  virtual std::shared_ptr<Window> create_window(const WindowSpec& spec) = 0;
  // Sleep until `deadline`, or without a deadline when there is none. Set afresh by every
  // about-to-wait call; the last value before the loop sleeps counts.
  virtual void wait_until(std::optional<Instant> deadline) = 0;
  // Ends the loop after the current call; no handler call follows.
  virtual void exit() = 0;
  virtual std::shared_ptr<UserEventProxy> proxy() = 0;
  virtual const Clock& clock() const = 0;
};

// A loop that can run: the real one and the fake one.
class RunLoop : public Loop {
 public:
  // Runs until `exit`; returns the exit status (0).
  virtual int run(LoopHandler& handler) = 0;
};

}  // namespace platform
