// The HTML preview in the real program: an HTML page opens in viewing mode with its page drawn
// by the web view, a script that sets the address stays on the page, and Ctrl+Shift+E switches
// between the preview and the source.

#include <fstream>
#include <functional>
#include <map>

#include "harness.h"
#include "screen_pixels.h"
#include "seed_item.h"

using namespace e2e;

namespace {

// How many pixels of the display are pure magenta, the colour of the page's heading.
int magenta(const std::string& display) {
  return count_screen_pixels(display, [](int r, int g, int b) { return r > 240 && g < 20 && b > 240; });
}

}  // namespace

TEST_F(E2eTest, AnHtmlPageOpensInItsPreviewThatStaysOnItsPageAndTheShortcutSwitchesToTheSource) {
  const std::string page =
      "<!doctype html>\n<title>Preview check</title>\n"
      "<h1 style=\"color:#ff00ff;font-size:96px\">Hello</h1>\n"
      "<script>setTimeout(function () { location = 'https://example.com/'; }, 200);</script>\n";
  seed_item(data, "html", page);
  launch();
  auto win = window_named("^Preview check");
  ASSERT_TRUE(win);
  EXPECT_NE(xdo("getwindowname " + *win).find("Viewing"), std::string::npos);
  ASSERT_TRUE(wait_for([&] { return magenta(display) > 500; }, 15s)) << "the preview shows no heading";
  // The script's change of address is refused: the heading is still there a while later.
  std::this_thread::sleep_for(1500ms);
  EXPECT_GT(magenta(display), 500);

  xdo("windowfocus --sync " + *win);
  xdo("key ctrl+shift+e");
  EXPECT_TRUE(wait_for([&] { return magenta(display) == 0; }, 5s)) << "the source did not replace the preview";
  EXPECT_EQ(xdo("getwindowname " + *win).find("Viewing"), std::string::npos);
  xdo("key ctrl+shift+e");
  EXPECT_TRUE(wait_for([&] { return magenta(display) > 500; }, 10s)) << "the preview did not come back";

  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'html'"), page);
}

namespace {

// The processes below pid: each with its command name.
std::vector<std::pair<pid_t, std::string>> descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
  std::map<pid_t, std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    const pid_t p = std::stoi(name);
    all.emplace_back(p, ppid);
    names[p] = stat.substr(open + 1, close - open - 1);
  }
  std::vector<std::pair<pid_t, std::string>> out;
  std::vector<pid_t> todo{pid};
  while (!todo.empty()) {
    const pid_t parent = todo.back();
    todo.pop_back();
    for (auto [p, pp] : all)
      if (pp == parent) {
        out.emplace_back(p, names[p]);
        todo.push_back(p);
      }
  }
  return out;
}

// Whether a process is still running (a zombie has ended).
bool alive(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

std::vector<pid_t> web_processes(pid_t app) {
  std::vector<pid_t> out;
  for (const auto& [p, name] : descendants(app))
    if (name.find("WebKit") != std::string::npos) out.push_back(p);
  return out;
}

}  // namespace

// Quitting ends the preview's web processes with the program, also while the page is busy.
// A page busy in an endless loop is showing in the preview; however the program ends, its web
// process goes with it.
class PreviewLeave : public E2eTest {
 protected:
  void leave_and_check(const std::function<void(const std::string& win)>& leave) {
    seed_item(data, "html",
              "<!doctype html>\n<title>Busy page</title>\n"
              "<h1 style=\"color:#ff00ff;font-size:96px\">Busy</h1>\n"
              "<script>setTimeout(function () { for (;;) {} }, 300);</script>\n");
    launch();
    auto win = window_named("^Busy page");
    ASSERT_TRUE(win);
    ASSERT_TRUE(wait_for([&] { return magenta(display) > 500; }, 15s)) << "the preview shows no heading";
    std::vector<pid_t> web = web_processes(app.pid());
    ASSERT_FALSE(web.empty()) << "no web process found below the program";
    std::this_thread::sleep_for(500ms);  // the page is in its endless loop now
    leave(*win);
    EXPECT_EQ(app.wait_exit(10s), 0);
    EXPECT_TRUE(wait_for([&] { return std::none_of(web.begin(), web.end(), alive); }, 5s))
        << "a web process outlived the program";
    for (pid_t p : web)
      if (alive(p)) kill(p, SIGKILL);
  }
};

TEST_F(PreviewLeave, QuittingWithThePreviewShowingLeavesNoWebProcessBehind) {
  leave_and_check([&](const std::string& win) {
    xdo("windowfocus --sync " + win);
    xdo("key ctrl+q");
  });
}

TEST_F(PreviewLeave, ATerminationSignalWithThePreviewShowingLeavesNoWebProcessBehind) {
  leave_and_check([&](const std::string&) { kill(app.pid(), SIGTERM); });
}

// A page that allocates without end is stopped at the preview's memory limit, the preview says
// so, and the program goes on.
TEST_F(E2eTest, ARunawayPageIsStoppedAtTheMemoryLimitAndThePreviewShowsTheNotice) {
  seed_item(data, "html",
            "<!doctype html>\n<title>Runaway page</title>\n"
            "<script>var keep = []; var t = setInterval(function () { for (var i = 0; i < 8; ++i) "
            "keep.push(new Float64Array(1 << 20).fill(i + 1)); if (keep.length >= 384) clearInterval(t); }, 10);"
            "</script>\n");  // stops by itself at 3 GiB
  launch();
  auto win = window_named("^Runaway page");
  ASSERT_TRUE(win);
  ASSERT_TRUE(wait_for([&] { return !web_processes(app.pid()).empty(); }, 15s)) << "no web process";
  // The notice is drawn in the notice colour on the page's area: red pixels appear.
  auto red = [&] {
    return count_screen_pixels(display, [](int r, int g, int b) { return r == 0xd1 && g == 0x24 && b == 0x2f; });
  };
  EXPECT_TRUE(wait_for([&] { return red() > 50; }, 60s)) << "no notice after the page ran away";
  EXPECT_TRUE(app.running());
  xdo("windowfocus --sync " + *win);
  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(10s), 0);
}

// The web engine is loaded only for a preview: a start on a page leaves it out, opening an HTML
// page brings it in.
TEST_F(E2eTest, TheWebEngineIsLoadedOnlyWhenAPreviewIsWanted) {
  // The sanitizer build keeps every library it was linked with, WebKit among them.
  if (output_of("readelf -d " + std::string(VORNIC_BINARY_DIR) + "/vornic").find("libwebkit2gtk") != std::string::npos)
    GTEST_SKIP() << "this build of the program links the web engine itself";
  seed_item(data, "note", "# Plain page\n\nNo preview here.\n");
  launch();
  auto win = window_named("^Plain page");
  ASSERT_TRUE(win);
  auto engine_loaded = [&] {
    std::ifstream maps("/proc/" + std::to_string(app.pid()) + "/maps");
    std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return all.find("libwebkit2gtk") != std::string::npos;
  };
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(engine_loaded());
  EXPECT_TRUE(web_processes(app.pid()).empty());
  xdo("windowfocus --sync " + *win);
  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(5s), 0);
}
