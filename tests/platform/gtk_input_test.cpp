// Real key input through the GTK window (Xvfb in `make test`): names, text and modifiers as the
// shell receives them, with the input method in between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <variant>

#include "platform/gtk.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

std::string sh(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

struct Typist : LoopHandler {
  std::shared_ptr<Window> window;
  std::shared_ptr<UserEventProxy> proxy;
  std::thread driver;
  std::atomic<bool> done{false};
  std::vector<ev::Key> keys;
  std::vector<std::string> commits;
  std::string title = "vornic-input-" + std::to_string(::getpid());
  bool matched = false;

  // The line typed below as the window must report it: names, text, modifiers, and the digit of
  // the digit row's key whatever Shift makes it type.
  static bool is_line(const std::vector<ev::Key>& k) {
    if (k.size() < 7) return false;
    const ev::Key* e = &k[k.size() - 7];
    auto plain = [](const Modifiers& m) { return !m.shift && !m.control && !m.option && !m.command; };
    return e[0].name == "a" && e[0].text == "a" && plain(e[0].mods) && e[0].digit == 0 &&  //
           e[1].name == "Enter" && e[1].text == "\r" && plain(e[1].mods) &&                //
           e[2].name == "B" && e[2].text == "B" && e[2].mods.shift && !e[2].mods.command && e[3].name == "Backspace" &&
           plain(e[3].mods) &&  // F5 in between has no name
           e[4].name == "x" && e[4].mods.command && e[4].mods.control && !e[4].mods.option && !e[4].mods.shift &&
           e[5].name == "*" && e[5].mods.command && e[5].mods.shift && e[5].digit == '8' &&  //
           e[6].name == "7" && e[6].digit == '7';
  }

  ~Typist() override {
    done = true;
    if (driver.joinable()) driver.join();
  }
  void resumed(Loop& loop) override {
    window = loop.create_window({title, 400, 300, 200, 100});
    proxy = loop.proxy();
  }
  void window_event(Loop& loop, const WindowEvent& e) override {
    if (std::holds_alternative<ev::Resized>(e) && !driver.joinable()) {
      // Other tests share the display's focus and keyboard: type the whole line again until
      // it arrives undisturbed.
      driver = std::thread([this] {
        std::string id;
        for (int i = 0; i < 100 && id.empty() && !done; ++i) {
          id = sh("xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) + " --name '^" + title +
                  "$' 2>/dev/null");
          if (id.empty()) std::this_thread::sleep_for(50ms);
        }
        id = id.substr(0, id.find('\n'));
        for (int attempt = 0; attempt < 8 && !done && !id.empty(); ++attempt) {
          sh("xdotool windowfocus --sync " + id +
             " key --delay 15 a Return shift+b BackSpace F5 ctrl+x ctrl+shift+8 7 2>/dev/null");
          for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(50ms);
        }
        if (!done) proxy->send({"give up"});
      });
    } else if (auto* k = std::get_if<ev::Key>(&e)) {
      keys.push_back(*k);
      if (is_line(keys)) {
        matched = true;
        loop.exit();
      }
    } else if (auto* c = std::get_if<ev::Commit>(&e)) {
      commits.push_back(c->text);
    }
  }
  void user_event(Loop& loop, UserEvent) override { loop.exit(); }
  void about_to_wait(Loop& loop) override { loop.wait_until(std::nullopt); }
};

}  // namespace

TEST(GtkInput, KeysArriveNamedWithTextAndModifiers) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  if (sh("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing";
  std::unique_ptr<RunLoop> loop;
  for (int i = 0; i < 5 && !loop; ++i) {
    loop = gtk_loop();
    if (!loop) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(loop);
  Typist t;
  loop->run(t);
  t.done = true;
  ASSERT_FALSE(t.keys.empty()) << "no key reached the window";
  EXPECT_TRUE(t.matched) << "the typed line never arrived as expected; last key: " << t.keys.back().name;
  EXPECT_TRUE(t.commits.empty()) << "plain keys are keys, not compositions";
}
