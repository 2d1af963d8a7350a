// Quick open, the trash list and the folder prompt, driven through the real window.
#include <cstdio>

#include "harness.h"

using namespace e2e;

namespace {

class OverlayE2e : public E2eTest {
 protected:
  // Starts the program on its welcome page and focuses its window.
  bool begin() {
    launch();
    auto w = window_named("^Welcome to Vornic");
    if (!w) return false;
    win = *w;
    xdo("windowfocus --sync " + win);
    std::this_thread::sleep_for(300ms);
    // Anything above the drawing area (a menu bar) moves our points down by its height.
    std::string geo = xdo("getwindowgeometry " + win);
    const size_t at = geo.find("Geometry: ");
    int gw = 0, gh = 0;
    if (at != std::string::npos && std::sscanf(geo.c_str() + at, "Geometry: %dx%d", &gw, &gh) == 2)
      top = std::max(0, gh - 860);
    return true;
  }
  void key(const std::string& k) {
    xdo("key --delay 40 " + k);
    std::this_thread::sleep_for(150ms);
  }
  void click(int x, int y, int button = 1) {
    xdo("mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y + top));
    std::this_thread::sleep_for(100ms);
    xdo("click " + std::to_string(button));
    std::this_thread::sleep_for(250ms);
  }
  void typed(const std::string& text) {
    xdo("type --delay 30 '" + text + "'");
    std::this_thread::sleep_for(200ms);
  }
  bool becomes(const std::string& sql, const std::string& want) {
    bool ok = wait_for([&] { return query(sql) == want; }, 4s);
    if (!ok) ADD_FAILURE() << sql << " gave " << query(sql) << ", not " << want;
    return ok;
  }

  std::string win;
  int top = 0;
};

}  // namespace

TEST_F(OverlayE2e, CtrlKFindsAnItemByPartOfABodyWordAndEnterOpensIt) {
  ASSERT_TRUE(begin());
  key("ctrl+k");
  typed("docume");  // only the welcome document's body has "document"
  key("Return");
  EXPECT_TRUE(becomes("SELECT v FROM meta WHERE k = 'last'", query("SELECT id FROM item WHERE kind = 'doc'")));
  EXPECT_TRUE(window_named("^Welcome to Doc", 3s));
}

TEST_F(OverlayE2e, APageMovedToTheTrashIsFoundInTheTrashListAndRestored) {
  ASSERT_TRUE(begin());
  const std::string page = "SELECT deleted_at IS NULL FROM item WHERE kind = 'note'";
  // Rows: Drafts, then the welcome page and the welcome document inside it.
  click(60, 94 + 28 + 14, 3);
  // The page's menu: Open, Rename…, Duplicate, View, Move to trash.
  click(100, 94 + 28 + 14 + 6 + 34 * 4 + 17);
  ASSERT_TRUE(becomes(page, "0"));
  key("ctrl+k");
  typed("trash");
  key("Return");  // the trash list
  typed("welcome");
  key("Return");  // the entry's menu
  key("Return");  // Restore
  EXPECT_TRUE(becomes(page, "1"));
  EXPECT_TRUE(becomes("SELECT v FROM meta WHERE k = 'last'", query("SELECT id FROM item WHERE kind = 'note'")));
}

TEST_F(OverlayE2e, AFolderIsMadeAndRenamedThroughThePrompt) {
  ASSERT_TRUE(begin());
  click(150, 400);              // a blank part of the list: nothing selected, so the folder goes to the top level
  click(10 + 34 * 2 + 17, 70);  // the new-folder button
  typed("Projects");
  key("Return");
  ASSERT_TRUE(becomes("SELECT count(*) FROM folder WHERE name = 'Projects' AND parent_id IS NULL", "1"));
  // Rows: Drafts, its two welcome items, then the new folder.
  click(60, 94 + 28 * 3 + 14, 3);
  key("Up Up");  // past the last entry, "Move to trash", to "Rename…"
  key("Return");
  key("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  typed("Archive");
  key("Return");
  EXPECT_TRUE(
      becomes("SELECT group_concat(name) FROM folder WHERE parent_id IS NULL ORDER BY position", "Drafts,Archive"));
}

TEST_F(OverlayE2e, MenuShortcutsWhileQuickOpenIsOpenLeaveThePageBehindItUnchanged) {
  ASSERT_TRUE(begin());
  key("ctrl+n");
  ASSERT_TRUE(becomes("SELECT count(*) FROM item", "3"));
  typed("alpha beta");
  const std::string page = "SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')";
  ASSERT_TRUE(becomes(page, "alpha beta"));
  key("ctrl+k");
  typed("wel");
  key("ctrl+z");
  key("ctrl+z");
  key("ctrl+b");
  key("Escape");
  // A change would be saved 700 ms later.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(query(page), "alpha beta");
}
