// The event loop's bookkeeping, driven headless through the test loop.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/fake_loop.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Records every call as a short line; optional hooks act inside the calls.
struct Recorder : LoopHandler {
  std::vector<std::string> log;
  // Each hook may stay empty and is checked before its call. The log line is written before the
  // hook runs, so lines added by a hook follow the call that caused them.
  std::function<void(Loop&)> on_resumed, on_idle;
  std::function<void(Loop&, const WindowEvent&)> on_event;
  std::function<void(Loop&, const UserEvent&)> on_user;

  void resumed(Loop& l) override {
    log.push_back("resumed");
    if (on_resumed) on_resumed(l);
  }
  void window_event(Loop& l, const WindowEvent& e) override {
    log.push_back(name(e));
    if (on_event) on_event(l, e);
  }
  void user_event(Loop& l, UserEvent e) override {
    log.push_back("user:" + e.command);
    if (on_user) on_user(l, e);
  }
  void about_to_wait(Loop& l) override {
    log.push_back("idle");
    if (on_idle) on_idle(l);
  }
  // Event kinds without a branch of their own are logged as "event", so an unexpected one still
  // shows up in the exact comparisons.
  static std::string name(const WindowEvent& e) {
    if (std::holds_alternative<ev::RedrawRequested>(e)) return "redraw";
    if (auto* k = std::get_if<ev::Key>(&e)) return "key:" + k->name;
    if (auto* f = std::get_if<ev::Focus>(&e)) return f->focused ? "focus:in" : "focus:out";
    if (std::holds_alternative<ev::CloseRequested>(e)) return "close";
    if (std::holds_alternative<ev::EndRequested>(e)) return "end";
    return "event";
  }
};

}  // namespace

TEST(LoopTimeout, RoundsUpAndKnowsNoDeadline) {
  Instant now = Instant{} + 10h;
  struct Case {
    std::optional<Instant> deadline;
    int want;
  } cases[] = {
      {std::nullopt, -1}, {now, 0},
      {now - 5ms, 0},     {now + 1ms, 1},
      {now + 1200us, 2},  // never wake before the deadline
      {now + 530ms, 530}, {now + std::chrono::hours(24 * 365 * 100), INT_MAX},
  };
  // No deadline gives -1, a past one gives 0 and not a negative number, which would mean waiting
  // forever. A hundred years is about 3.15e12 ms, far more than an int holds, and is capped at
  // INT_MAX.
  for (const auto& c : cases) EXPECT_EQ(timeout_ms(c.deadline, now), c.want);
}

TEST(Loop, ResumesFirstThenDeliversUserEventsThenIdles) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  loop.attach(r);
  auto proxy = loop.proxy();
  // Sending works before the first turn; the events are kept until resumed has been called.
  EXPECT_TRUE(proxy->send({"newPage"}));
  EXPECT_TRUE(proxy->send({"bold"}));
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "user:newPage", "user:bold", "idle"}));
  r.log.clear();
  auto p = loop.turn();
  EXPECT_TRUE(r.log.empty()) << "nothing new: no second idle step";
  EXPECT_FALSE(p.ready);
  EXPECT_EQ(p.timeout_ms, -1);  // no deadline set: sleep until something happens
}

TEST(Loop, IdleStepSetsTheWakeDeadline) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  // The deadline is set anew in the idle step, so it moves only when that step runs.
  r.on_idle = [&](Loop& l) { l.wait_until(clock.now() + 700ms); };
  loop.attach(r);
  loop.turn();  // resumed, then the idle step
  auto p = loop.turn();
  EXPECT_FALSE(p.ready);
  EXPECT_EQ(p.timeout_ms, 700);
  // After 699 of the 700 ms one is left, and the turn just reports it. The last millisecond makes
  // the deadline due, which by itself is reason enough for an idle step.
  clock.advance(699ms);
  EXPECT_EQ(loop.turn().timeout_ms, 1);
  r.log.clear();
  clock.advance(1ms);
  EXPECT_TRUE(loop.turn().ready) << "the deadline is due";
  EXPECT_EQ(r.log, (std::vector<std::string>{"idle"}));
}

TEST(Loop, IdleStepRunsAfterEveryDelivery) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  loop.attach(r);
  loop.turn();
  r.log.clear();
  // Outside a handler call emit reaches the handler at once; the turn that follows adds the idle
  // step owed for that delivery.
  loop.window()->emit(ev::Key{"a", "a", {}, false});
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"key:a", "idle"}));
}

TEST(Loop, IdleStepMayRunADialog) {
  // A nested loop inside the idle step must not stop the loop's own bookkeeping.
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  bool once = false;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  r.on_idle = [&](Loop&) {
    // The handler is idle again after the dialog's event, and without this guard it would open
    // another dialog each time.
    if (once) return;
    once = true;
    // While this scope lives, the loop holds back its deliveries, as it must when a dialog runs a
    // nested loop inside a handler call.
    ModalScope modal(&loop.core());
    loop.window()->emit(ev::Focus{false});
    EXPECT_FALSE(loop.turn().ready) << "the nested loop's iteration delivers nothing";
  };
  loop.attach(r);
  loop.turn();
  loop.turn();
  // The focus event raised during the dialog is kept and delivered afterwards, and it earns an
  // idle step of its own.
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "idle", "focus:out", "idle"}));
}

TEST(Loop, RunSleepsToEachDeadlineUntilExit) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  Instant start = clock.now();
  int idles = 0;
  r.on_idle = [&](Loop& l) {
    // The fourth idle step exits without setting a deadline, so the loop has slept three times: 3
    // * 530 = 1590 ms on the fake clock.
    if (++idles == 4) return l.exit();
    l.wait_until(clock.now() + 530ms);
  };
  EXPECT_EQ(loop.run(r), 0);
  EXPECT_EQ(idles, 4);
  EXPECT_EQ(clock.now() - start, 3 * 530ms);
  size_t before = r.log.size();
  loop.turn();
  EXPECT_EQ(r.log.size(), before) << "no call after exit";
  // After exit send returns false, so a sender can tell that its event will not be handled.
  EXPECT_FALSE(loop.proxy()->send({"late"}));
}

TEST(Loop, RedrawRequestsCoalesceIntoOneEvent) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({"Vornic", 1280, 860, 560, 360}); };
  loop.attach(r);
  loop.turn();
  auto w = loop.window();
  ASSERT_TRUE(w);
  w->request_redraw();
  w->request_redraw();
  // Cleared after the two requests, so the one redraw found below must come from the turn and not
  // from request_redraw itself.
  r.log.clear();
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"redraw", "idle"}));
}

TEST(Loop, EventsRaisedInsideACallWaitForItToEnd) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  // Focusing the window makes the window system report focus at once, inside the call.
  r.on_event = [&](Loop&, const WindowEvent& e) {
    if (std::holds_alternative<ev::Key>(e)) {
      // This event is raised while the key is still being handled. It has to be queued, or the
      // handler would be entered a second time in the middle of its own work.
      loop.window()->emit(ev::Focus{false});
      r.log.push_back("key handled");
    }
  };
  loop.attach(r);
  loop.turn();
  r.log.clear();
  loop.window()->emit(ev::Key{"a", "a", {}, false});
  // The key was delivered directly by emit, but the focus event is still waiting; the next turn
  // brings it.
  EXPECT_EQ(r.log, (std::vector<std::string>{"key:a", "key handled"}));
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"key:a", "key handled", "focus:out", "idle"}));
}

TEST(Loop, EventsBeforeResumedWaitForIt) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  loop.attach(r);
  // Handed straight to the core, since no window exists before resumed has run.
  loop.core().deliver(ev::Focus{true});
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "focus:in", "idle"}));
}

TEST(Loop, ModalStepHoldsInputUserEventsAndIdle) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  loop.attach(r);
  loop.turn();
  r.log.clear();
  {
    ModalScope modal(&loop.core());
    loop.window()->emit(ev::Key{"x", "x", {}, false});
    // Sent between the two window events, yet it arrives after both: the turn empties the held
    // window events first and then the user events.
    loop.proxy()->send({"save"});
    loop.window()->emit(ev::Focus{false});
    auto p = loop.turn();  // the nested loop's own iteration
    EXPECT_FALSE(p.ready);
    EXPECT_TRUE(r.log.empty()) << "nothing reaches the handler while a dialog runs";
  }
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"key:x", "focus:out", "user:save", "idle"}));
}

TEST(Loop, CloseThenExitDropsWhatFollows) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  r.on_event = [&](Loop& l, const WindowEvent& e) {
    if (std::holds_alternative<ev::CloseRequested>(e)) l.exit();
  };
  loop.attach(r);
  loop.turn();
  r.log.clear();
  // Still queued when the close request below ends the loop, so it is dropped together with the
  // key that follows.
  loop.proxy()->send({"bold"});
  loop.window()->emit(ev::CloseRequested{});
  loop.window()->emit(ev::Key{"a", "a", {}, false});
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"close"}));
  EXPECT_TRUE(loop.core().exiting());
}

TEST(Loop, AnEndRequestEndsOpenDialogsAndComesOnceBeforeAnythingElse) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  r.on_resumed = [&](Loop& l) { l.create_window({}); };
  loop.attach(r);
  loop.turn();
  r.log.clear();
  // The outer dialog adds 1 and the inner one 10, so 11 means that both were cancelled once. A
  // repeated cancel would give a larger sum.
  int cancelled = 0;
  {
    // Asked while a dialog runs: the dialog is told to close; nothing reaches the handler yet.
    ModalScope outer(&loop.core(), [&] { ++cancelled; });
    ModalScope inner(&loop.core(), [&] { cancelled += 10; });
    // Held before the end is requested, yet delivered after it: the end request goes ahead of
    // everything already waiting.
    loop.window()->emit(ev::Key{"x", "x", {}, false});
    loop.core().request_end();
    loop.core().request_end();  // a second signal changes nothing
    EXPECT_EQ(cancelled, 11);
    EXPECT_FALSE(loop.turn().ready);
    EXPECT_TRUE(r.log.empty());
  }
  loop.proxy()->send({"bold"});
  auto p = loop.turn();
  EXPECT_TRUE(p.ready);
  EXPECT_EQ(r.log, (std::vector<std::string>{"end", "key:x", "user:bold", "idle"}));
  // One end request is delivered in the life of a loop; asking again after delivery has no effect.
  loop.core().request_end();
  r.log.clear();
  loop.turn();
  EXPECT_TRUE(r.log.empty()) << "delivered once";

  // Asked inside a call of the handler: it comes when the call is over, before its events.
  FakeLoop second(clock);
  Recorder r2;
  r2.on_resumed = [&](Loop& l) { l.create_window({}); };
  // Requested while "a" is handled and "b" is already queued. The end comes between them, and
  // because the handler then exits, "b" is not delivered.
  r2.on_user = [&](Loop&, const UserEvent&) { second.core().request_end(); };
  r2.on_event = [&](Loop& l, const WindowEvent& e) {
    if (std::holds_alternative<ev::EndRequested>(e)) l.exit();
  };
  second.attach(r2);
  second.turn();
  r2.log.clear();
  second.proxy()->send({"a"});
  second.proxy()->send({"b"});
  second.turn();
  // A further turn shows that "b" does not turn up later either.
  second.turn();
  EXPECT_EQ(r2.log, (std::vector<std::string>{"user:a", "end"}));
  EXPECT_TRUE(second.core().exiting());
}

TEST(Loop, ProxySendsFromOtherThreadsInOrderAndWakesTheLoop) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  loop.attach(r);
  loop.turn();
  auto proxy = loop.proxy();
  std::thread t([proxy] {
    for (int i = 0; i < 200; ++i) proxy->send({std::to_string(i)});
  });
  // With the sender finished, all 200 events are queued before the turn, so one turn delivers them
  // together with a single idle step.
  t.join();
  // At least one wakeup per event; the loop may have been woken for other reasons too.
  EXPECT_GE(loop.wakeups(), 200);
  r.log.clear();
  loop.turn();
  // An assertion, because the index loop below would read past the end of a shorter log.
  ASSERT_EQ(r.log.size(), 201u);
  EXPECT_EQ(r.log.back(), "idle");
  for (int i = 0; i < 200; ++i) EXPECT_EQ(r.log[static_cast<size_t>(i)], "user:" + std::to_string(i));
}

TEST(Loop, UserEventSentDuringDispatchWaitsForTheNextTurn) {
  FakeClock clock;
  FakeLoop loop(clock);
  Recorder r;
  auto proxy = loop.proxy();
  r.on_user = [&](Loop&, const UserEvent& e) {
    // A turn delivers the user events that were waiting when it began. A handler that keeps
    // sending therefore cannot hold up a turn without end.
    if (e.command == "a") proxy->send({"b"});
  };
  loop.attach(r);
  proxy->send({"a"});
  loop.turn();
  // The idle step is put off while an event is still waiting, so it runs once when the queue is
  // empty.
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "user:a"})) << "b waits, and so does the idle step";
  loop.turn();
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "user:a", "user:b", "idle"}));
}

TEST(Loop, ProxyOutlivingTheLoopReportsItEnded) {
  std::shared_ptr<UserEventProxy> proxy;
  {
    FakeClock clock;
    FakeLoop loop(clock);
    proxy = loop.proxy();
  }
  // The proxy is shared and can outlive the loop, so send has to notice the end and return false
  // instead of reaching into a destroyed loop.
  EXPECT_FALSE(proxy->send({"quit"}));
}

TEST(Loop, WindowFailureGivesNull) {
  FakeClock clock;
  FakeLoop loop(clock);
  // Makes window creation fail, which callers see as a null pointer and not as an exception.
  loop.fail_window = true;
  EXPECT_EQ(loop.create_window({"Vornic", 1280, 860, 560, 360}), nullptr);
}
