// The menu bar's shortcuts in the real program, the clipboard shared with another program
// (xclip), and a document's image across a restart.
#include <fstream>

#include "harness.h"

using namespace e2e;

namespace {

class MenusTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
  }
  std::string open_source() {
    return query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')");
  }
  ::testing::AssertionResult source_is(const std::string& want) {
    if (wait_for([&] { return open_source() == want; }, 4s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "source [" << open_source() << "], want [" << want << "]";
  }
  ::testing::AssertionResult source_has(const std::string& part) {
    if (wait_for([&] { return open_source().find(part) != std::string::npos; }, 4s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "source [" << open_source() << "] lacks [" << part << "]";
  }
  void keys(const std::string& names) {
    xdo("key --delay 60 " + names);
    std::this_thread::sleep_for(150ms);
  }
  std::string items() { return query("SELECT count(*) FROM item"); }
  // The clipboard as another program reads it.
  std::string outside(const std::string& target = "") {
    return output_of("DISPLAY=" + display + " timeout 5 xclip -selection clipboard -o" +
                     (target.empty() ? "" : " -t " + target) + " 2>/dev/null");
  }
  // Another program takes the clipboard with this text.
  void put_outside(const std::string& text) {
    std::string cmd = "printf '%s' '" + text + "' | DISPLAY=" + display + " xclip -selection clipboard -i";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::this_thread::sleep_for(200ms);
  }
  std::optional<std::string> start() {
    launch();
    auto win = window_named("^Welcome to Vornic");
    if (win) xdo("windowfocus --sync " + *win);
    return win;
  }
};

}  // namespace

TEST_F(MenusTest, PageShortcutsUndoRedoCopyPasteAndQuit) {
  auto win = start();
  ASSERT_TRUE(win);
  // The application menu's first item shows the About dialog.
  keys("F10 Down Return");
  auto about = window_named("^About Vornic$", 15s);
  ASSERT_TRUE(about);
  // Closed with Escape, as a user closes it: the program itself ends the dialog and its hold on
  // the keys before the window goes.
  xdo("windowfocus --sync " + *about);
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return windows("^About Vornic$").empty(); }, 10s)) << "the About dialog stayed";
  xdo("windowfocus --sync " + *win);
  keys("ctrl+n");
  ASSERT_TRUE(wait_for([&] { return items() == "3"; }, 4s));
  type(*win, "alpha beta");
  ASSERT_TRUE(source_is("alpha beta"));
  keys("ctrl+z");
  EXPECT_TRUE(source_is("alpha "));  // the last typing run
  keys("ctrl+shift+z");
  EXPECT_TRUE(source_is("alpha beta"));
  keys("ctrl+a ctrl+c");
  EXPECT_TRUE(wait_for([&] { return outside() == "alpha beta"; }, 3s)) << outside();
  keys("ctrl+n");
  ASSERT_TRUE(wait_for([&] { return items() == "4"; }, 4s));
  keys("ctrl+v");
  EXPECT_TRUE(source_is("alpha beta"));
  put_outside(" and more");
  keys("ctrl+v");
  EXPECT_TRUE(source_is("alpha beta and more"));
  keys("ctrl+q");
  EXPECT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(items(), "4");
}

TEST_F(MenusTest, DocumentBoldAndHtmlThroughTheClipboard) {
  auto win = start();
  ASSERT_TRUE(win);
  keys("ctrl+shift+n");
  ASSERT_TRUE(wait_for([&] { return items() == "3"; }, 4s));
  type(*win, "bold me");
  keys("ctrl+a ctrl+b");
  EXPECT_TRUE(source_has("<strong>bold me</strong>"));
  // Shortcuts on shifted digits and with Alt reach their items too.
  keys("ctrl+shift+8");
  EXPECT_TRUE(source_has("<ul>"));
  keys("ctrl+shift+8 ctrl+alt+2");
  EXPECT_TRUE(source_has("<h2>"));
  keys("ctrl+c");
  EXPECT_TRUE(wait_for([&] { return outside() == "bold me"; }, 3s)) << outside();
  const std::string html = outside("text/html");
  EXPECT_EQ(html.rfind("<html><head><meta http-equiv=\"content-type\"", 0), 0u) << html;
  EXPECT_NE(html.find("<strong>bold me</strong>"), std::string::npos) << html;
  // Pasted into another document, the text keeps its bold.
  keys("ctrl+shift+n");
  ASSERT_TRUE(wait_for([&] { return items() == "4"; }, 4s));
  keys("ctrl+v");
  EXPECT_TRUE(source_has("<strong>bold me</strong>"));
  // Text from another program pastes as text.
  put_outside("plain words");
  keys("ctrl+v");
  EXPECT_TRUE(source_has("plain words"));
}

TEST_F(MenusTest, ADocumentKeepsItsInsertedImageAcrossARestart) {
  // A red PNG of one pixel.
  const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                               0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                               0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
                               0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  const std::string path = root + "/red.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  auto win = start();
  ASSERT_TRUE(win);
  keys("ctrl+shift+n");
  ASSERT_TRUE(wait_for([&] { return items() == "3"; }, 4s));
  type(*win, "picture");
  ASSERT_TRUE(source_has("picture"));
  // Insert › Image… through the menu bar's keyboard navigation, then the file chooser.
  keys("F10 Right Right Right Down Down Down Down Return");
  // The chooser: a large window, unlike the menus that share its name.
  std::string chooser;
  auto chooser_open = [&] {
    for (const std::string& w : windows("^Vornic$")) {
      const std::string geo = xdo("getwindowgeometry " + w);
      const size_t at = geo.find("Geometry: ");
      if (at != std::string::npos && std::atoi(geo.c_str() + at + 10) > 500) {
        chooser = w;
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(wait_for(chooser_open, 5s)) << "no file chooser";
  // The location field takes the path; a busy machine (or a checked build, whose every allocation
  // is slow) gets time to show it, and the path is given again while the chooser stays open.
  bool inserted = false;
  for (int attempt = 0; attempt < 3 && !inserted; ++attempt) {
    xdo("windowfocus --sync " + chooser);
    std::this_thread::sleep_for(1s);
    keys("ctrl+l");
    std::this_thread::sleep_for(700ms);
    keys("ctrl+a");
    xdo("type --delay 30 '" + path + "'");
    std::this_thread::sleep_for(700ms);
    keys("Return");
    inserted = wait_for([&] { return query("SELECT count(*) FROM item_image") == "1"; }, 8s);
    if (!inserted && !chooser_open()) break;
  }
  ASSERT_TRUE(inserted);
  EXPECT_TRUE(source_has("src=\"docx-media:red.png\""));
  // Without a window manager nothing gives the window the keyboard back when the chooser goes.
  xdo("windowfocus --sync " + *win);
  keys("ctrl+q");
  ASSERT_EQ(app.wait_exit(10s), 0);
  // Started again, the document opens with its image still there.
  launch();
  auto again = window_named("^Untitled — Page 1/1 · 1 words");
  ASSERT_TRUE(again);
  EXPECT_EQ(query("SELECT src FROM item_image"), "docx-media:red.png");
  EXPECT_EQ(query("SELECT length(bytes) FROM item_image"), std::to_string(sizeof png));
  EXPECT_TRUE(source_has("src=\"docx-media:red.png\""));
}

TEST_F(MenusTest, CtrlShiftSevenEightAndNineMakeListsOnAPageAndInADocument) {
  auto win = start();
  ASSERT_TRUE(win);
  keys("ctrl+n");
  ASSERT_TRUE(wait_for([&] { return items() == "3"; }, 4s));
  type(*win, "alpha");
  ASSERT_TRUE(source_is("alpha"));
  keys("ctrl+shift+7");
  EXPECT_TRUE(source_is("1. alpha"));
  keys("ctrl+shift+8");
  EXPECT_TRUE(source_is("- alpha"));
  keys("ctrl+shift+9");
  EXPECT_TRUE(source_is("- [ ] alpha"));
  keys("ctrl+shift+n");
  ASSERT_TRUE(wait_for([&] { return items() == "4"; }, 4s));
  type(*win, "beta");
  ASSERT_TRUE(source_has("<p>beta</p>"));
  keys("ctrl+shift+7");
  EXPECT_TRUE(source_has("<ol>"));
  keys("ctrl+shift+8");
  EXPECT_TRUE(source_has("<ul>"));
  keys("ctrl+shift+9");
  EXPECT_TRUE(source_has("data-check"));
  // Each key ran its item once and typed nothing.
  EXPECT_TRUE(source_has("beta</li>"));
  EXPECT_EQ(open_source().find_first_of("&*("), std::string::npos) << open_source();
}
