/*
 * Exercises the sidebar model without an app or a window. The tests fill folders and items by
 * hand, have the open part of that tree flattened into rows, and then read the rows or use them
 * for painting, hit testing, scrolling and the paint key. Rows are derived data, so the tests
 * rebuild them after changing the folders, the items or the set of open folders. Titles are
 * adapted at two stages: a blank one is replaced while the rows are built, while a line break
 * stays in the row and becomes a blank only in the painted text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "shell/sidebar.h"
#include "tests/support/doc_doubles.h"

using shell::Hit;
using shell::Sidebar;

namespace {

Folder folder(std::string id, std::optional<std::string> parent, std::string name, double pos) {
  return Folder{std::move(id), "s", std::move(parent), std::move(name), pos};
}
store::Item item(std::string id, std::optional<std::string> folder, std::string title, double pos,
                 std::string kind = "note") {
  return store::Item{std::move(id), "s", std::move(folder), std::move(kind), std::move(title), pos, ""};
}
// Joins each row's id and depth, as in "sub:1", so that one comparison checks both the order and
// the nesting.
std::vector<std::string> ids(const Sidebar& sb) {
  std::vector<std::string> out;
  for (const auto& r : sb.rows) out.push_back(r.id + ":" + std::to_string(r.depth));
  return out;
}

}  // namespace

TEST(Sidebar, FoldersComeBeforeItemsAtEqualPositionsAndOpenFoldersShowTheirSubtree) {
  Sidebar sb(Space{"s", "Mine"});
  // "fb" is listed before "fa" at the same position, and the rows keep that order, so ties follow
  // the list and not the name or id. "orphan" names a parent that does not exist and gets no row
  // at all.
  sb.folders = {folder("fb", std::nullopt, "B", 1), folder("fa", std::nullopt, "A", 1), folder("sub", "fa", "Sub", 0),
                folder("orphan", "nope", "X", 0)};
  // A NaN position compares false with every number, which a plain less-than sort cannot order.
  // The rows must still come out in a fixed order, with that item last.
  sb.items = {item("i1", std::nullopt, "One", 1), item("i0", std::nullopt, "Zero", 0), item("in", "sub", "Deep", 0),
              item("lost", "nope", "Lost", 0), item("nan", std::nullopt, "NaN", std::nan(""))};
  sb.rebuild();
  EXPECT_EQ(ids(sb), (std::vector<std::string>{"i0:0", "fb:0", "fa:0", "i1:0", "nan:0"}));
  sb.open = {"fa", "sub"};
  sb.rebuild();
  EXPECT_EQ(ids(sb), (std::vector<std::string>{"i0:0", "fb:0", "fa:0", "sub:1", "in:2", "i1:0", "nan:0"}));
  EXPECT_TRUE(sb.rows[2].open);
  EXPECT_FALSE(sb.rows[1].open);
}

TEST(Sidebar, BlankTitlesShowUntitledAndKeepTheirStoredTitle) {
  Sidebar sb;
  sb.items = {item("a", std::nullopt, "   ", 0)};
  sb.rebuild();
  EXPECT_EQ(sb.rows[0].title, "Untitled");
  EXPECT_EQ(sb.items[0].title, "   ");
}

// A title that holds line breaks is drawn on one line, each break a blank; what is stored stays.
TEST(Sidebar, TitlesWithLineBreaksShowOnOneLine) {
  Sidebar sb(Space{"s", "Mine"});
  sb.folders = {folder("f", std::nullopt, "Plans\nfor May", 0)};
  sb.items = {item("a", std::nullopt, "Two\nlines", 1), item("b", std::nullopt, "Old\rMac", 2),
              item("c", std::nullopt, "Win\r\nbreak\n\nand more", 3)};
  sb.rebuild();
  static Fonts fonts;
  doc_test::RecordingPainter p;
  sb.paint(fonts, p, 600);
  std::vector<std::string> texts;
  for (const auto& o : p.named("text")) texts.push_back(o.s[0]);
  // "\r\n" counts as one break and gives one blank, while "\n\n" is two breaks and gives two,
  // hence the double blank before "and more".
  for (const char* want : {"Plans for May", "Two lines", "Old Mac", "Win break  and more"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  EXPECT_EQ(sb.items[2].title, "Win\r\nbreak\n\nand more");
  EXPECT_EQ(sb.rows[3].title, "Win\r\nbreak\n\nand more");
}

TEST(Sidebar, RevealExpandsEveryFolderAboveTheItemAndSurvivesALoop) {
  Sidebar sb;
  // "x" and "y" are each other's parent, so a walk upwards from "looped" never reaches a top-level
  // folder.
  sb.folders = {folder("a", std::nullopt, "A", 0), folder("b", "a", "B", 0), folder("c", "b", "C", 0),
                folder("x", "y", "X", 0), folder("y", "x", "Y", 0)};
  sb.items = {item("deep", "c", "Deep", 0), item("looped", "x", "L", 0)};
  sb.reveal("deep");
  EXPECT_EQ(sb.open, (std::set<std::string>{"a", "b", "c"}));
  // The test never calls rebuild itself: reveal must also refresh the rows after opening the
  // folders.
  EXPECT_EQ(sb.rows.back().id, "deep");
  sb.reveal("looped");  // a loop of parent ids ends the walk
  EXPECT_TRUE(sb.open.count("x") && sb.open.count("y"));
  sb.reveal("missing");
}

TEST(Sidebar, TargetFolderFollowsTheSelection) {
  Sidebar sb;
  sb.folders = {folder("f", std::nullopt, "F", 0)};
  sb.items = {item("top", std::nullopt, "T", 0), item("in", "f", "I", 0)};
  EXPECT_EQ(sb.target_folder(), std::nullopt);
  sb.sel = "f";  // collapsed, still the target
  EXPECT_EQ(sb.target_folder(), "f");
  sb.sel = "in";
  EXPECT_EQ(sb.target_folder(), "f");
  sb.sel = "top";
  EXPECT_EQ(sb.target_folder(), std::nullopt);
}

TEST(Sidebar, HitTestsByBand) {
  Sidebar sb;
  sb.items = {item("a", std::nullopt, "A", 0), item("b", std::nullopt, "B", 1)};
  sb.rebuild();
  const float h = 600;
  struct Case {
    float x, y, scroll;
    std::optional<Hit> hit;
  };
  // The points sit on both sides of the band edges. Rows start at y 94 and are 28 high, so 122 is
  // the first point of "b" and 150 is past the last row. At y 90 nothing is hit until a scroll of
  // 10 moves the point to 100 in the list, 6 into row "a". The footer begins just below h - 44.
  const std::vector<Case> cases = {
      {263, 10, 0, Hit{Hit::Header, {}}},
      {264, 10, 0, std::nullopt},
      {-1, 10, 0, std::nullopt},
      {10, 60, 0, Hit{Hit::PageButton, {}}},
      {44, 60, 0, Hit{Hit::DocButton, {}}},
      {145.9f, 60, 0, Hit{Hit::MenuButton, {}}},
      {146, 60, 0, Hit{Hit::Blank, {}}},
      {220, 60, 0, Hit{Hit::Blank, {}}},
      {221, 60, 0, Hit{Hit::SearchButton, {}}},
      {9, 60, 0, Hit{Hit::Blank, {}}},
      {50, 90, 0, Hit{Hit::Blank, {}}},
      {50, 90, 10, Hit{Hit::ItemRow, "a"}},
      {50, 94 + 28, 0, Hit{Hit::ItemRow, "b"}},
      {50, 94 + 56, 0, Hit{Hit::Blank, {}}},
      {50, h - 44, 0, Hit{Hit::Blank, {}}},
      {50, h - 43.9f, 0, Hit{Hit::Footer, {}}},
  };
  for (const Case& c : cases) {
    sb.scroll = c.scroll;
    EXPECT_EQ(sb.hit(h, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
}

TEST(Sidebar, ScrollIsClampedToTheRows) {
  Sidebar sb;
  for (int i = 0; i < 30; ++i) sb.items.push_back(item("i" + std::to_string(i), std::nullopt, "x", i));
  sb.rebuild();
  sb.scroll_by(400, -50);
  EXPECT_EQ(sb.scroll, 0);
  sb.scroll_by(400, 10000);
  // 30 rows of 28 make 840. The view shows 400 - 138 = 262 of them, where 138 is the 94 above the
  // rows plus the 44 of the footer. With 12 spare at the end the limit is 840 - 262 + 12 = 590.
  EXPECT_EQ(sb.scroll, 28 * 30 - (400 - 138) + 12);
  sb.items.resize(2);
  sb.rebuild();  // a shorter list stays scrolled until the next wheel step
  EXPECT_GT(sb.scroll, 0);
  sb.scroll_by(400, 1);
  EXPECT_EQ(sb.scroll, 0);
}

TEST(Sidebar, PaintKeyChangesWithWhatIsDrawn) {
  Sidebar sb(Space{"s", "Mine"});
  sb.items = {item("a", std::nullopt, "A", 0)};
  sb.rebuild();
  const uint64_t k = sb.paint_key(600, 1, 0);
  EXPECT_EQ(sb.paint_key(600, 1, 0), k);
  auto changed = [&](auto f) {
    // Each change is made to a fresh copy, so it is compared with the same base key. No rebuild
    // follows, which would replace rows edited by hand.
    Sidebar copy = sb;
    f(copy);
    return copy.paint_key(600, 1, 0) != k;
  };
  EXPECT_TRUE(changed([](Sidebar& s) { s.hover = Hit{Hit::ItemRow, "a"}; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.sel = "a"; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.current = "a"; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.rows[0].title = "B"; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.dark = true; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.scroll = 1; }));
  EXPECT_TRUE(changed([](Sidebar& s) { s.space->name = "Other"; }));
  // Texts end with a terminator: moving a byte between neighbours changes the key.
  EXPECT_TRUE(changed([](Sidebar& s) {
    // Id and title joined are "aA" both before ("a", "A") and after ("aA", ""), so only a mark
    // between them tells the two apart.
    s.rows[0].id = "aA";
    s.rows[0].title = "";
  }));
  EXPECT_NE(sb.paint_key(601, 1, 0), k);
  EXPECT_NE(sb.paint_key(600, 2, 0), k);
  EXPECT_NE(sb.paint_key(600, 1, 1), k);
}
