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
#include "platform/gtk_window.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Returns what the command prints. The exit status is dropped, so a failed command and one with no
// output both give an empty string.
std::string sh(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// The label texts of the first item of the bar's second menu.
std::string first_file_item(GtkWidget* bar) {
  std::string out;
  GList* tops = gtk_container_get_children(GTK_CONTAINER(bar));
  // Index 1 is the second menu; g_list_nth_data gives null when the bar has fewer, and the result
  // then stays empty.
  if (GtkWidget* file = GTK_WIDGET(g_list_nth_data(tops, 1))) {
    GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file));
    GList* items = gtk_container_get_children(GTK_CONTAINER(sub));
    GtkWidget* child = items ? gtk_bin_get_child(GTK_BIN(items->data)) : nullptr;
    if (child && GTK_IS_CONTAINER(child)) {
      GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
      // Joins the labels in child order, so a title and its shortcut text come out as "New
      // Page|Ctrl+Shift+N".
      for (GList* l = parts; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
          out += (out.empty() ? "" : "|") + std::string(gtk_label_get_text(GTK_LABEL(l->data)));
      // Frees the list cells alone; the widgets still belong to their container.
      g_list_free(parts);
    }
    g_list_free(items);
  }
  g_list_free(tops);
  return out;
}

// Installs a menu, then lets a driver thread press Ctrl+W through xdotool until a user event
// arrives. The loop ends on the first user event, whether it is the item's id or the driver's
// "give up".
struct MenuApp : LoopHandler {
  RunLoop* run_loop = nullptr;
  std::shared_ptr<Window> window;
  std::unique_ptr<MenuHost> menu;
  std::thread driver;
  // Atomic because the driver thread polls it while the main thread sets it.
  std::atomic<bool> done{false};
  std::vector<std::string> commands;
  bool content_saw_shortcut = false;
  std::string shown;  // the texts of the first File item, "|" between them
  std::string title = "vornic-menu-" + std::to_string(::getpid());

  // The driver uses this object's members, so it has to be stopped and joined before they are
  // destroyed.
  ~MenuApp() override {
    done = true;
    if (driver.joinable()) driver.join();
  }
  void resumed(Loop& loop) override {
    window = loop.create_window({title, 400, 300, 200, 100});
    menu = gtk_menu_host(*run_loop, *window);
    ASSERT_TRUE(menu);
    auto item = [](const char* label, const char* id, const char* accel) {
      MenuItem it;
      it.label = label;
      it.id = id;
      it.accel = accel;
      return it;
    };
    MenuItem page = item("New Page", "newPage", "<Control><Shift>n");
    page.shortcut = "Ctrl+Shift+N";
    menu->install({{"Vornic", {item("Quit", "quit", "<Control>q")}},
                   {"File", {page, MenuItem{}, item("Close", "close", "<Control>w")}}});
    shown = first_file_item(as_gtk(window.get())->menu_bar());
  }
  void window_event(Loop&, const WindowEvent& e) override {
    // The first resize starts the driver; the joinable check keeps later resizes from assigning
    // over a running thread, which would terminate the process.
    if (std::holds_alternative<ev::Resized>(e) && !driver.joinable()) {
      auto proxy = run_loop->proxy();
      driver = std::thread([this, proxy] {
        std::string id;
        // Waits up to about 5 s (100 tries, 50 ms apart) for the window to be visible. The process
        // id in the title keeps windows of other test processes out of the search.
        for (int i = 0; i < 100 && id.empty() && !done; ++i) {
          id = sh("xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) + " --name '^" + title +
                  "$' 2>/dev/null");
          if (id.empty()) std::this_thread::sleep_for(50ms);
        }
        // The search can print several ids, one per line; the first is kept. With no newline find
        // gives npos, and substr then keeps the whole string, even an empty one.
        id = id.substr(0, id.find('\n'));
        // A key press can get lost when another test takes the focus, so it is repeated up to
        // eight times. The pause of up to 1 s between presses is cut into 50 ms steps so that done
        // is noticed quickly.
        for (int attempt = 0; attempt < 8 && !done && !id.empty(); ++attempt) {
          sh("xdotool windowfocus --sync " + id + " key ctrl+w 2>/dev/null");
          for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(50ms);
        }
        // Ends the loop when no shortcut got through; the recorded "give up" then fails the
        // comparison of commands instead of leaving the test hanging.
        if (!done) proxy->send({"give up"});
      });
    } else if (auto* k = std::get_if<ev::Key>(&e)) {
      // Control is reported as the command modifier here, so this is how Ctrl+W would look if it
      // reached the content.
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
  // Tells the driver to stop typing now, while the checks below still run, and not first in the
  // destructor.
  app.done = true;
  EXPECT_EQ(app.commands, std::vector<std::string>{"close"});
  EXPECT_FALSE(app.content_saw_shortcut);
  // The shortcut is shown as the program writes it, not in GTK's own order ("Shift+Ctrl+N").
  EXPECT_EQ(app.shown, "New Page|Ctrl+Shift+N");
  // The bar took its height on top of the content's 300 px.
  EXPECT_EQ(app.window->inner_size().height, static_cast<uint32_t>(300 * app.window->scale_factor()));
}
