// The GTK menu bar: a shortcut runs its item before the content sees the key, and the item's id
// arrives as a user event.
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

struct MenuApp : LoopHandler {
  RunLoop* run_loop = nullptr;
  std::shared_ptr<Window> window;
  std::unique_ptr<MenuHost> menu;
  std::thread driver;
  std::atomic<bool> done{false};
  std::vector<std::string> commands;
  bool content_saw_shortcut = false;
  std::string title = "vornic-menu-" + std::to_string(::getpid());

  ~MenuApp() override {
    done = true;
    if (driver.joinable()) driver.join();
  }
  void resumed(Loop& loop) override {
    window = loop.create_window({title, 400, 300, 200, 100});
    menu = gtk_menu_host(*run_loop, *window);
    ASSERT_TRUE(menu);
    menu->install(
        {{"Vornic", {{"Quit", "quit", "<Control>q", {}}}},
         {"File",
          {{"New Page", "newPage", "<Control>n", {}}, {"", "", "", {}}, {"Close", "close", "<Control>w", {}}}}});
  }
  void window_event(Loop&, const WindowEvent& e) override {
    if (std::holds_alternative<ev::Resized>(e) && !driver.joinable()) {
      auto proxy = run_loop->proxy();
      driver = std::thread([this, proxy] {
        std::string id;
        for (int i = 0; i < 100 && id.empty() && !done; ++i) {
          id = sh("xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) + " --name '^" + title +
                  "$' 2>/dev/null");
          if (id.empty()) std::this_thread::sleep_for(50ms);
        }
        id = id.substr(0, id.find('\n'));
        for (int attempt = 0; attempt < 8 && !done && !id.empty(); ++attempt) {
          sh("xdotool windowfocus --sync " + id + " key ctrl+w 2>/dev/null");
          for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(50ms);
        }
        if (!done) proxy->send({"give up"});
      });
    } else if (auto* k = std::get_if<ev::Key>(&e)) {
      if (k->mods.command && k->name == "w") content_saw_shortcut = true;
    }
  }
  void user_event(Loop& loop, UserEvent e) override {
    commands.push_back(e.command);
    loop.exit();
  }
  void about_to_wait(Loop& loop) override { loop.wait_until(std::nullopt); }
};

}  // namespace

TEST(GtkMenu, ShortcutPostsTheItemsIdBeforeTheContentSeesIt) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  if (sh("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is missing";
  std::unique_ptr<RunLoop> loop;
  for (int i = 0; i < 5 && !loop; ++i) {
    loop = gtk_loop();
    if (!loop) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(loop);
  MenuApp app;
  app.run_loop = loop.get();
  loop->run(app);
  app.done = true;
  EXPECT_EQ(app.commands, std::vector<std::string>{"close"});
  EXPECT_FALSE(app.content_saw_shortcut);
  // The bar took its height on top of the content's 300 px.
  EXPECT_EQ(app.window->inner_size().height, static_cast<uint32_t>(300 * app.window->scale_factor()));
}
