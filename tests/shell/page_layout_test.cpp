/*
 * Checks how a page's text is broken into rows and how a point in the view is mapped back to a
 * caret, a selection or a link. The editor holds text, caret and scroll, while the layout holds
 * rows derived from them. Rows are only current after ensure_layout, so tests call it, directly or
 * through row_y, before reading rows or pressing.
 */
#include <gtest/gtest.h>

#include "render/fonts.h"
#include "shell/page_layout.h"

namespace {

struct PageLayoutTest : ::testing::Test {
  Fonts fonts;
  shell::PageLayout layout{fonts};
  md::MdEditor ed{"first line\nsecond words here\n" + std::string(400, 'x') + " tail"};
  void SetUp() override {
    ed.view_w = 800;
    ed.view_h = 600;
  }
  // Top of a line's first row in view coordinates, hence the scroll subtracted; callers add 5 to
  // land inside the row.
  float row_y(size_t line) {
    layout.ensure_layout(ed);
    return layout.rows()[layout.line_rows(line).first].y - ed.scroll;
  }
};

}  // namespace

TEST_F(PageLayoutTest, LongLinesWrapAtThePageColumn) {
  layout.ensure_layout(ed);
  // A half-open range of row indexes, so end - first is the number of rows.
  auto [first, end] = layout.line_rows(2);
  EXPECT_GT(end - first, 1u);
  EXPECT_EQ(layout.line_rows(0).second - layout.line_rows(0).first, 1u);
  EXPECT_EQ(layout.rows().back().end, ed.lines[2].size());
}

TEST_F(PageLayoutTest, PressesPlaceTheCaretSelectWordsAndLines) {
  const float left = md::column_left(ed.view_w);
  // Far right of the text, the caret stops at the line's end, offset 17.
  shell::page_pointer_down(ed, layout, left + 1000, row_y(1) + 5, false, 1);
  EXPECT_EQ(ed.caret, (md::Pos{1, ed.lines[1].size()}));
  EXPECT_TRUE(ed.dragging);
  // The true extends the selection: the caret moves to 0 while the anchor stays at 17.
  shell::page_pointer_down(ed, layout, left + 1, row_y(1) + 5, true, 1);
  EXPECT_EQ(ed.caret, (md::Pos{1, 0}));
  EXPECT_EQ(ed.anchor, (md::Pos{1, ed.lines[1].size()}));
  // A double press selects the word under the point; a triple press the whole line.
  float x_words = left + fonts.shape(shell::PageLayout::kFont, "second wo").width;
  shell::page_pointer_down(ed, layout, x_words, row_y(1) + 5, false, 2);
  EXPECT_EQ(ed.selected_text(), "words");
  shell::page_pointer_down(ed, layout, x_words, row_y(1) + 5, false, 3);
  EXPECT_EQ(ed.selected_text(), "second words here");
  // Below the last row: the end of the page.
  shell::page_pointer_down(ed, layout, left, 5000, false, 1);
  EXPECT_EQ(ed.caret.line, 2u);
}

TEST_F(PageLayoutTest, ARelayoutAfterAnEditFollowsTheText) {
  layout.ensure_layout(ed);
  ed.caret = ed.anchor = {0, 0};
  ed.type_text("# ");
  layout.ensure_layout(ed);
  EXPECT_GT(layout.stop_x(0, ed.lines[0].size()), fonts.shape(shell::PageLayout::kFont, "first line").width);
}

TEST_F(PageLayoutTest, LinksUnderThePoint) {
  ed = md::MdEditor("see [the site](https://example.org/a) or https://example.com/b now");
  ed.view_w = 800;
  const float left = md::column_left(ed.view_w);
  // One unit past the prefix's width, so the point falls on the character that follows it.
  auto x_of = [&](std::string_view prefix) { return left + fonts.shape(shell::PageLayout::kFont, prefix).width + 1; };
  const float y = row_y(0) + 5;
  EXPECT_EQ(layout.link_at(ed, x_of("see [th"), y), "https://example.org/a");
  EXPECT_EQ(layout.link_at(ed, x_of("see [the site](https://example.org/a) or https://exa"), y), "https://example.com/b");
  EXPECT_EQ(layout.link_at(ed, x_of("s"), y), std::nullopt);
  EXPECT_EQ(layout.link_at(ed, x_of("see [the site](https://example.org/a) or https://example.com/b no"), y), std::nullopt);
}
