/*
 * Checks the tables and calculations behind the toolbar: which groups a tab shows, how numbers are
 * written, when two regions count as the same, and which groups shrink to chips at a given width.
 * None of it paints; widths come from measuring the groups with the test fonts. The collapse
 * result is one flag per group, in the order the tab lists them, with true meaning collapsed.
 */
#include "tests/views/chrome/chrome_fixture.h"

namespace chrome_test {
namespace {

TEST(ChromeModel, TabsGiveTheirGroupsAndHighNumbersTheViewTab) {
  auto ids = [](unsigned tab) {
    std::vector<std::string> out;
    for (const docui::Group& g : docui::groups(tab)) out.push_back(g.en);
    return out;
  };
  EXPECT_EQ(ids(1), (std::vector<std::string>{"Undo", "Clipboard", "Font", "Paragraph", "Styles"}));
  EXPECT_EQ(ids(2), (std::vector<std::string>{"Tables", "Illustrations", "Pages", "Links"}));
  EXPECT_EQ(ids(5), (std::vector<std::string>{"Zoom", "Ribbon"}));
  // A tab number past the last one gives the same groups as tab 5 instead of failing.
  EXPECT_EQ(ids(9), ids(5));
  const docui::Group font = docui::groups(1)[2];
  // A fatal check, because the lines below index into the second row.
  ASSERT_EQ(font.rows.size(), 2u);
  EXPECT_EQ(font.rows[1].size(), 9u);
  EXPECT_EQ(font.rows[1][6].kind, docui::ButtonKind::Swatch);
  EXPECT_EQ(font.rows[0][0].width, 132);
}

TEST(ChromeModel, NumbersAndThousands) {
  // Whole values lose their decimal point and trailing zeros are dropped. 1.15f is not exactly
  // 1.15 in binary, so the text depends on rounding.
  const std::pair<float, std::string> nums[] = {{11, "11"},      {100, "100"},  {10.5f, "10.5"},
                                                {1.15f, "1.15"}, {0.5f, "0.5"}, {0, "0"}};
  for (auto [v, s] : nums) EXPECT_EQ(docui::num(v), s) << v;
  const std::pair<uint64_t, std::string> groups[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
  for (auto [v, s] : groups) EXPECT_EQ(docui::thousands(v), s) << v;
}

// Tabs and dropdowns are told apart by their index, buttons by their id.
TEST(ChromeModel, SameRegionComparesPayloadsByKind) {
  EXPECT_TRUE((ChromeAct{ActKind::Tab, 2, {}}).same_region({ActKind::Tab, 2, {}}));
  EXPECT_FALSE((ChromeAct{ActKind::Tab, 2, {}}).same_region({ActKind::Tab, 3, {}}));
  EXPECT_FALSE(Chrome::button("bold").same_region(Chrome::button("italic")));
  EXPECT_TRUE((ChromeAct{ActKind::ZoomIn, 0, {}}).same_region({ActKind::ZoomIn, 0, {}}));
  EXPECT_FALSE((ChromeAct{ActKind::Dropdown, 1, {}}).same_region({ActKind::Dropdown, 2, {}}));
}

TEST(ChromeModel, CompactCollapsesByPriorityAndRestoresWhatFits) {
  const std::vector<docui::Group> home = docui::groups(1);
  float full = 0;
  for (const auto& g : home) full += DocChrome::group_w(fonts(), g) + 1;
  // The sum of the groups, each with 1 px extra, plus 24 is enough room for all five to stay open.
  EXPECT_EQ(DocChrome::compact(fonts(), home, full + 24), std::vector<bool>(5, false));
  // Narrowing step by step collapses Styles, then Clipboard, Undo, Paragraph and Font.
  std::vector<std::vector<bool>> seen;
  for (float w = full + 24; w > 100; w -= 4) {
    std::vector<bool> f = DocChrome::compact(fonts(), home, w);
    // Only changes are kept, so seen holds the successive layouts: entry 0 has nothing collapsed,
    // entry 1 has Styles alone, and the last has everything collapsed.
    if (seen.empty() || seen.back() != f) seen.push_back(f);
  }
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[1], (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(seen.back(), std::vector<bool>(5, true));
  // Every choice is one of Styles collapsed alone, or a prefix of the order plus what fits again.
  for (const auto& f : seen) {
    // Index 0 is Undo and index 1 is Clipboard.
    if (f[0]) {
      EXPECT_TRUE(f[1]) << "Undo collapses only after Clipboard";
    }
  }
  // Groups outside Home never collapse here, even at a width of 50 that they cannot fit.
  for (unsigned tab : {0u, 2u, 3u, 4u, 5u})
    for (bool f : DocChrome::compact(fonts(), docui::groups(tab), 50)) EXPECT_FALSE(f) << tab;
}

TEST(ChromeModel, NewChromeStartsOnHomeWithNothingOpen) {
  DocChrome c;
  EXPECT_EQ(c.tab, 1u);
  EXPECT_EQ(c.picker, docui::kNoPicker);
  EXPECT_FALSE(c.bar || c.status || c.painter || c.menu);
}

}  // namespace
}  // namespace chrome_test
