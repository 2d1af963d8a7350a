// The GLib-driven loop, the GTK window and the clipboard on a real display (Xvfb in `make test`).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <variant>

#include "platform/gtk.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// An empty DISPLAY counts as no display just like an unset one, so the tests skip on a machine
// without a window system.
bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// The shared test display now and then refuses a connection under load: try again.
std::unique_ptr<RunLoop> open_loop() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (auto loop = gtk_loop()) return loop;
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

// The clipboard test needs GTK itself but no running loop, so this retries the readiness check in
// the same way as open_loop: five tries, 100 ms apart.
bool open_gtk() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (gtk_ready()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// The test advances through the callbacks: the first resize starts a thread that sends "ping", the
// ping sets wake_at, and the idle step after that deadline logs "deadline" and exits. A redraw
// requested on the way proves that pixels can be presented.
struct App : LoopHandler {
  std::shared_ptr<Window> window;
  std::shared_ptr<UserEventProxy> proxy;
  std::thread sender;
  std::vector<std::string> log;
  std::optional<Instant> wake_at;
  DeviceSize size_seen{0, 0};
  bool presented = false;

  // Guards done, which the watchdog thread reads while the destructor writes it.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;

  // Setting done under the lock keeps the notification from falling between the watchdog's check
  // and its sleep. The join must follow, because destroying a joinable std::thread terminates the
  // process.
  ~App() override {
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_all();
    if (sender.joinable()) sender.join();
  }
  void resumed(Loop& loop) override {
    log.push_back("resumed");
    window = loop.create_window({"Vornic", 1280, 860, 560, 360});
    ASSERT_TRUE(window);
    proxy = loop.proxy();
    // A watchdog, so that a broken loop fails instead of hanging.
    sender = std::thread([this, p = proxy] {
      std::unique_lock lock(m);
      // wait_for returns the predicate's value, so "watchdog" is sent only when 10 s pass with
      // done still false.
      if (!cv.wait_for(lock, 10s, [this] { return done; })) p->send({"watchdog"});
    });
  }
  void window_event(Loop& loop, const WindowEvent& e) override {
    if (auto* r = std::get_if<ev::Resized>(&e)) {
      // A width of 0 marks the first resize, so later ones send no second ping. The detached
      // thread owns a copy of the proxy pointer and does not touch this object.
      if (size_seen.width == 0) {
        // Another thread asks for something: the loop must wake for it.
        std::thread([p = proxy] { p->send({"ping"}); }).detach();
      }
      size_seen = {r->width, r->height};
      window->request_redraw();
    } else if (std::holds_alternative<ev::RedrawRequested>(e)) {
      auto s = window->inner_size();
      std::vector<uint32_t> px(static_cast<size_t>(s.width) * s.height, 0x00336699u);
      presented = window->present_pixels(px.data(), s.width, s.height);
    }
  }
  void user_event(Loop& loop, UserEvent e) override {
    log.push_back("user:" + e.command);
    if (e.command == "watchdog") return loop.exit();
    if (e.command == "ping") wake_at = loop.clock().now() + 30ms;
  }
  void about_to_wait(Loop& loop) override {
    // Until the ping arrives wake_at is empty, and the loop is told to wait without a deadline.
    if (wake_at && loop.clock().now() >= *wake_at) {
      log.push_back("deadline");
      return loop.exit();
    }
    loop.wait_until(wake_at);
  }
};

}  // namespace

TEST(GtkLoop, WindowOfTheAskedSizeUserEventsAndDeadlines) {
  if (!have_display()) GTEST_SKIP() << "no display";
  auto loop = open_loop();
  ASSERT_TRUE(loop);
  App app;
  EXPECT_EQ(loop->run(app), 0);
  // The exact list also rules out a watchdog exit, which would add "user:watchdog".
  EXPECT_EQ(app.log, (std::vector<std::string>{"resumed", "user:ping", "deadline"}));
  double s = app.window->scale_factor();
  // The window is asked for in logical units and reports device pixels: at a scale of 2, 1280
  // becomes 2560.
  EXPECT_EQ(app.size_seen.width, static_cast<uint32_t>(1280 * s));
  EXPECT_EQ(app.size_seen.height, static_cast<uint32_t>(860 * s));
  EXPECT_TRUE(app.presented);
}

TEST(GtkClipboard, TextAndHtmlRoundTrip) {
  if (!have_display()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(open_gtk());
  auto cb = gtk_clipboard(nullptr);
  cb->set("<b>bold</b> và chữ", "bold và chữ");
  EXPECT_EQ(cb->text(), "bold và chữ");
  EXPECT_EQ(cb->html(), "<b>bold</b> và chữ");
  // Setting text without HTML must also drop the HTML of the previous set, or a paste would bring
  // back stale content.
  cb->set(std::nullopt, "plain only");
  EXPECT_EQ(cb->text(), "plain only");
  EXPECT_EQ(cb->html(), std::nullopt);
}
