/*
 * Decides which handler call comes next and when the loop may sleep. prepare() and check() only
 * ask whether work waits, while dispatch() and deliver() hand it over, both through call(), which
 * keeps handler calls from nesting and marks the idle step as due again. Other threads reach only
 * the mutex-guarded queue, through a proxy; the remaining state has no lock and belongs to the
 * loop's thread.
 */
#include "platform/loop_core.h"

#include <utility>

namespace platform {

int timeout_ms(std::optional<Instant> deadline, Instant now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - now).count();
  // Rounds up: 1.2 ms left is 1,200,000 ns, plus 999,999 and divided gives 2, not 1.
  long long ms = (ns + 999'999) / 1'000'000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Shared with every proxy, so that a proxy kept by another thread outlives the loop safely.
struct LoopCore::Queue {
  // Guards events and closed. wakeup is set once in the constructor and is called without the
  // lock.
  std::mutex mutex;
  std::deque<UserEvent> events;
  bool closed = false;
  std::function<void()> wakeup;
};

namespace {
class QueueProxy final : public UserEventProxy {
 public:
  explicit QueueProxy(std::function<bool(UserEvent)> send) : send_(std::move(send)) {}
  bool send(UserEvent event) override { return send_(std::move(event)); }

 private:
  std::function<bool(UserEvent)> send_;
};
}  // namespace

LoopCore::LoopCore(const Clock& clock, std::function<void()> wakeup)
    : clock_(clock), queue_(std::make_shared<Queue>()) {
  queue_->wakeup = std::move(wakeup);
}

LoopCore::~LoopCore() {
  // A proxy may hold the queue in the middle of a send; under the lock it either finishes its push
  // first or sees closed.
  std::lock_guard lock(queue_->mutex);
  queue_->closed = true;
  queue_->events.clear();
}

void LoopCore::attach(Loop& loop, LoopHandler& handler) {
  loop_ = &loop;
  handler_ = &handler;
}

std::shared_ptr<UserEventProxy> LoopCore::proxy() {
  // The weak pointer lets a proxy outlive the core; locking it keeps the queue alive until the
  // wakeup call is over.
  std::weak_ptr<Queue> weak = queue_;
  return std::make_shared<QueueProxy>([weak](UserEvent event) {
    auto q = weak.lock();
    if (!q) return false;
    {
      std::lock_guard lock(q->mutex);
      if (q->closed) return false;
      q->events.push_back(std::move(event));
    }
    if (q->wakeup) q->wakeup();
    return true;
  });
}

template <class F>
void LoopCore::call(F&& f) {
  // After exit() this test stops every further handler call.
  if (!handler_ || !loop_ || exiting_) return;
  idle_needed_ = true;
  in_handler_ = true;
  f();
  in_handler_ = false;
  // An end asked for during the call comes right after it, before anything else is delivered.
  if (end_requested_ && !end_delivered_ && !modal()) deliver_end();
}

void LoopCore::deliver_end() {
  // Set before the call, because call() tests it on the way out and would otherwise deliver the
  // end again.
  end_delivered_ = true;
  call([&] { handler_->window_event(*loop_, WindowEvent{ev::EndRequested{}}); });
}

bool LoopCore::idle_due() const {
  if (exiting_ || modal() || in_handler_) return false;
  return idle_needed_ || (deadline_ && clock_.now() >= *deadline_);
}

bool LoopCore::ready_now() const {
  if (exiting_ || modal()) return false;
  if (end_requested_ && !end_delivered_) return true;
  if (!resumed_done_ || !deferred_.empty() || redraw_pending_) return true;
  // The mutex is not recursive, so no caller may hold it here.
  std::lock_guard lock(queue_->mutex);
  return !queue_->events.empty();
}

LoopCore::Prepared LoopCore::prepare() {
  // With no timeout during a nested loop, the wakeup in end_modal() is what gets things moving
  // again.
  if (exiting_ || modal() || in_handler_) return {false, -1};
  if (ready_now() || idle_due()) return {true, 0};
  return {false, timeout_ms(deadline_, clock_.now())};
}

bool LoopCore::check() const { return !in_handler_ && (ready_now() || idle_due()); }

void LoopCore::dispatch() {
  if (exiting_ || modal() || in_handler_) return;
  if (end_requested_ && !end_delivered_) {
    deliver_end();
    if (exiting_ || modal()) return;
  }
  if (!resumed_done_) {
    resumed_done_ = true;
    call([&] { handler_->resumed(*loop_); });
  }
  while (!deferred_.empty() && !exiting_ && !modal()) {
    // Taken off the queue before the call, since the handler may cause more events to be deferred.
    WindowEvent e = std::move(deferred_.front());
    deferred_.pop_front();
    call([&] { handler_->window_event(*loop_, e); });
  }
  // Only the events queued before this point: a steady stream of sends cannot starve the loop.
  size_t n;
  {
    std::lock_guard lock(queue_->mutex);
    n = queue_->events.size();
  }
  for (; n > 0 && !exiting_ && !modal(); --n) {
    UserEvent event;
    {
      // The lock covers only the removal, so the handler can itself send a user event without
      // deadlock.
      std::lock_guard lock(queue_->mutex);
      if (queue_->events.empty()) break;
      event = std::move(queue_->events.front());
      queue_->events.pop_front();
    }
    call([&] { handler_->user_event(*loop_, std::move(event)); });
  }
  if (redraw_pending_ && !exiting_ && !modal() && deferred_.empty()) {
    // Cleared first, so a redraw requested while drawing is kept for the next pass.
    redraw_pending_ = false;
    call([&] { handler_->window_event(*loop_, WindowEvent{ev::RedrawRequested{}}); });
  }
  if (exiting_ || modal()) return;
  // Work that arrived during this pass puts the idle step off to a later one.
  if (!ready_now() && idle_due()) {
    call([&] { handler_->about_to_wait(*loop_); });
    idle_needed_ = false;  // the step's own call does not ask for another
  }
}

void LoopCore::deliver(WindowEvent event) {
  if (exiting_) return;
  // Events before resumed wait too, so the handler sees resumed first.
  if (in_handler_ || modal() || !resumed_done_) {
    deferred_.push_back(std::move(event));
    if (queue_->wakeup) queue_->wakeup();
    return;
  }
  // Older deferred events go first to keep the order of arrival.
  while (!deferred_.empty() && !exiting_) {
    WindowEvent e = std::move(deferred_.front());
    deferred_.pop_front();
    call([&] { handler_->window_event(*loop_, e); });
  }
  call([&] { handler_->window_event(*loop_, event); });
}

void LoopCore::request_redraw() {
  // Several requests before the next drawing make one redraw.
  if (redraw_pending_) return;
  redraw_pending_ = true;
  if (!in_handler_ && queue_->wakeup) queue_->wakeup();
}

void LoopCore::begin_modal(std::function<void()> cancel) {
  ++modal_depth_;
  // An empty cancel is stored as well, so that each end_modal() removes its own entry.
  cancels_.push_back(std::move(cancel));
}

void LoopCore::end_modal() {
  if (modal_depth_ > 0) --modal_depth_;
  if (!cancels_.empty()) cancels_.pop_back();
  // Only the outermost end wakes the loop: depth 2 to 1 stays quiet, 1 to 0 wakes it for whatever
  // was held back.
  if (modal_depth_ == 0 && queue_->wakeup) queue_->wakeup();
}

void LoopCore::request_end() {
  if (exiting_ || end_requested_) return;
  end_requested_ = true;
  // A dialog would hold the end until someone answers it, and nobody may be there to.
  std::vector<std::function<void()>> open = cancels_;
  // Innermost first, and over a copy, because a cancel that leads to end_modal() shortens cancels_
  // during the walk.
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (*it) (*it)();
  if (queue_->wakeup) queue_->wakeup();
}

void LoopCore::exit() {
  exiting_ = true;
  std::lock_guard lock(queue_->mutex);
  // From here on a proxy's send() returns false.
  queue_->closed = true;
  queue_->events.clear();
}

}  // namespace platform
