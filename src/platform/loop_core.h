#pragma once
// The event loop's bookkeeping, shared by the GLib-driven loop and the test loop: the user-event
// queue, deferred window events, the redraw request, modal nesting and the wake deadline.
// The GLib loop calls prepare/check/dispatch from its custom source; tests call them directly.
// prepare() decides whether the idle step is due (after any delivery, or at the deadline) and
// answers the time to the deadline; the step itself runs in dispatch(), where a handler may
// safely spin a nested loop (a dialog), which GLib forbids inside prepare().
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/loop.h"

namespace platform {

// Milliseconds until `deadline` (rounded up so a wake never comes early), 0 when it is due,
// -1 without a deadline (sleep until something happens).
int timeout_ms(std::optional<Instant> deadline, Instant now);

class LoopCore {
 public:
  // `wakeup` interrupts the loop's sleep; it may be called from any thread.
  LoopCore(const Clock& clock, std::function<void()> wakeup);
  ~LoopCore();
  LoopCore(const LoopCore&) = delete;
  LoopCore& operator=(const LoopCore&) = delete;

  void attach(Loop& loop, LoopHandler& handler);

  struct Prepared {
    bool ready = false;   // something is waiting to be dispatched
    int timeout_ms = -1;  // how long the loop may sleep when nothing is ready
  };
  // Before the loop sleeps: ready when something waits or the idle step is due, else the time
  // until the deadline.
  Prepared prepare();
  bool check() const;
  // Delivers what is waiting, in order: resumed (once), deferred window events, the user events
  // queued so far, one redraw; then, when nothing more waits, the about-to-wait step.
  void dispatch();

  // From the window: an event now, or deferred while a handler call or a modal dialog runs.
  void deliver(WindowEvent event);
  void request_redraw();
  // A nested loop (dialog, blocking clipboard read) runs between these: input and user events
  // wait, and the idle step does not run. `cancel`, when given, ends the nested loop early.
  void begin_modal(std::function<void()> cancel = {});
  void end_modal();
  bool modal() const { return modal_depth_ > 0; }
  // The system ends the run (a signal, the display gone). Open dialogs are cancelled, and the
  // handler gets one EndRequested before anything else once no call of its own is running.
  void request_end();

  void wait_until(std::optional<Instant> deadline) { deadline_ = deadline; }
  std::optional<Instant> deadline() const { return deadline_; }
  void exit();
  bool exiting() const { return exiting_; }
  std::shared_ptr<UserEventProxy> proxy();
  const Clock& clock() const { return clock_; }

 private:
  struct Queue;
  bool ready_now() const;
  bool idle_due() const;
  template <class F>
  void call(F&& f);
  void deliver_end();

  const Clock& clock_;
  std::shared_ptr<Queue> queue_;
  Loop* loop_ = nullptr;
  LoopHandler* handler_ = nullptr;
  std::deque<WindowEvent> deferred_;
  std::optional<Instant> deadline_;
  bool resumed_done_ = false;
  bool redraw_pending_ = false;
  bool idle_needed_ = true;  // something was delivered since the last idle step
  bool in_handler_ = false;
  bool exiting_ = false;
  bool end_requested_ = false;
  bool end_delivered_ = false;
  int modal_depth_ = 0;
  std::vector<std::function<void()>> cancels_;  // one per open nested loop, innermost last
};

// RAII form of begin_modal/end_modal.
class ModalScope {
 public:
  explicit ModalScope(LoopCore* core, std::function<void()> cancel = {}) : core_(core) {
    if (core_) core_->begin_modal(std::move(cancel));
  }
  ~ModalScope() {
    if (core_) core_->end_modal();
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  LoopCore* core_;
};

}  // namespace platform
