/*
 * Checks how presses, drags and position lookups on a laid-out page act on the editor's caret,
 * anchor, folds and task boxes. The tests build a page from source text, turn a line and column
 * into view coordinates through the layout, hand those to the pointer functions and read the
 * editor state back. Editor and layout are separate objects, so the layout has to catch up through
 * ensure_layout before its rows are read after a change.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "md/md_fold.h"
#include "md/md_layout.h"
#include "md/md_pointer.h"

namespace {

struct Page {
  md::MdEditor ed;
  md::PageLayout lay;
  explicit Page(std::string_view src) : ed(src), lay(mdt::fonts(), mdt::test_boxes()) {
    ed.view_w = 800;
    ed.view_h = 600;
    md::ensure_layout(lay, ed);
  }
  // View y of the middle of a line's first row.
  float mid(std::size_t l) {
    // Laying out again here keeps the row position right after a fold or an edit made since the
    // last call.
    md::ensure_layout(lay, ed);
    const auto& r = lay.row(lay.line(l).first_row);
    // Rows are placed in page coordinates, so the scroll is taken off to get the view y that the
    // pointer functions expect.
    return r.y + r.h * 0.5f - ed.scroll;
  }
  static constexpr float L = 88;
};

TEST(PagePointer, FoldMarkerFoldsAndUnfolds) {
  Page p("top\n## A\na1\na2\n## B\nb1");
  p.ed.caret = p.ed.anchor = {2, 1};
  md::pointer_down(p.ed, p.lay, Page::L - 10, p.mid(1), false, 1);
  EXPECT_TRUE(md::is_folded(p.ed, p.lay.analysis(), 1));
  EXPECT_EQ(p.ed.caret, (md::Pos{1, 4}));  // the caret left the hidden section
  EXPECT_EQ(p.ed.anchor, p.ed.caret);
  EXPECT_FALSE(p.ed.dragging);
  // The hidden flag belongs to the layout, which must follow the new fold set before it is read.
  md::ensure_layout(p.lay, p.ed);
  EXPECT_TRUE(p.lay.line(2).hidden);
  md::pointer_down(p.ed, p.lay, Page::L - 10, p.mid(1), false, 1);
  EXPECT_FALSE(md::is_folded(p.ed, p.lay.analysis(), 1));
  Page q("## A\n## B");
  // A heading directly followed by another has nothing to fold, so a press in its margin changes
  // no state and starts no drag.
  auto gen = q.ed.edit_gen;
  md::pointer_down(q.ed, q.lay, Page::L - 10, q.mid(0), false, 1);
  EXPECT_EQ(q.ed.edit_gen, gen);
  EXPECT_FALSE(q.ed.dragging);
}

TEST(PagePointer, TaskBoxTogglesInEditingModeOnly) {
  Page p("top\n- [ ] task");
  const float bx = Page::L + *p.lay.line(1).core->check_x;
  md::pointer_down(p.ed, p.lay, bx - 4, p.mid(1), false, 1);  // 4 px left still hits
  EXPECT_EQ(p.ed.lines[1], "- [x] task");
  EXPECT_EQ(p.ed.undo_steps.size(), 1u);
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 0}));
  EXPECT_TRUE(p.ed.dirty);
  // The hit area also reaches past the right edge: 0.95 * 16 is 15.2, so this press is 19.2 px
  // right of check_x and still toggles.
  md::pointer_down(p.ed, p.lay, bx + 0.95f * 16 + 4, p.mid(1), false, 1);
  EXPECT_EQ(p.ed.lines[1], "- [ ] task");
  p.ed.read_only = true;
  md::pointer_down(p.ed, p.lay, bx + 2, p.mid(1), false, 1);
  EXPECT_EQ(p.ed.lines[1], "- [ ] task");
  // In viewing mode the press does not toggle but places the caret on the line.
  EXPECT_EQ(p.ed.caret.line, 1u);
}

TEST(PagePointer, ClicksPlaceSelectAndDrag) {
  Page p("hello world here\n\nlast words");
  md::pointer_down(p.ed, p.lay, Page::L + 1000, p.mid(0), false, 1);
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 16}));
  EXPECT_TRUE(p.ed.dragging);
  // During a drag only the caret moves; the anchor stays where the press put it.
  md::pointer_move(p.ed, p.lay, Page::L - 5, p.mid(0));
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 0}));
  EXPECT_EQ(p.ed.anchor, (md::Pos{0, 16}));
  p.ed.dragging = false;
  md::pointer_move(p.ed, p.lay, Page::L + 1000, p.mid(0));
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 0}));  // no drag, no move
  // Double press on a word selects it; on the space between words, both words.
  const float x_w = Page::L + p.lay.stop_x(0, 8);
  // Column 8 is inside "world", which spans columns 6 to 11.
  md::pointer_down(p.ed, p.lay, x_w, p.mid(0), false, 2);
  EXPECT_EQ(p.ed.anchor, (md::Pos{0, 6}));
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 11}));
  EXPECT_FALSE(p.ed.dragging);
  // A double press right of a line's end gives an empty selection there.
  md::pointer_down(p.ed, p.lay, Page::L + 1000, p.mid(0), false, 2);
  EXPECT_EQ(p.ed.anchor, (md::Pos{0, 16}));
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 16}));
  // On the last line it selects the last word.
  md::pointer_down(p.ed, p.lay, Page::L + 1000, p.mid(2), false, 2);
  EXPECT_EQ(p.ed.anchor, (md::Pos{2, 5}));
  EXPECT_EQ(p.ed.caret, (md::Pos{2, 10}));
  md::pointer_down(p.ed, p.lay, Page::L, p.mid(0), false, 3);
  EXPECT_EQ(p.ed.anchor, (md::Pos{0, 0}));
  EXPECT_EQ(p.ed.caret, (md::Pos{0, 16}));
  md::pointer_down(p.ed, p.lay, Page::L, p.mid(1), false, 3);
  EXPECT_EQ(p.ed.anchor, p.ed.caret);
  // Shift extends from the old anchor and starts a drag.
  md::pointer_down(p.ed, p.lay, Page::L, p.mid(0), false, 1);
  md::pointer_down(p.ed, p.lay, Page::L + 1000, p.mid(2), true, 1);
  EXPECT_EQ(p.ed.anchor, (md::Pos{0, 0}));
  EXPECT_EQ(p.ed.caret, (md::Pos{2, 10}));
  EXPECT_TRUE(p.ed.dragging);
  // Below the last row the press lands on the last row.
  md::pointer_down(p.ed, p.lay, Page::L + 1000, 590, false, 1);
  EXPECT_EQ(p.ed.caret, (md::Pos{2, 10}));
}

TEST(PagePointer, LinksUnderThePointer) {
  Page p(
      "top\nsee [doc](a.html) then\nx ](y) http://e.com\n(at https://e.org/p). ok\ncite [^a] and [^b]\n[^a]: "
      "https://a.org");
  // Half a pixel is added so that the point falls inside the character after the column, not on
  // its edge.
  auto at = [&](std::size_t l, std::size_t col) {
    return md::link_at(p.ed, p.lay, Page::L + p.lay.stop_x(l, col) + 0.5f, p.mid(l));
  };
  // Columns 4 and 16 hold the opening bracket and the closing parenthesis, so the link covers its
  // whole source; column 18 is in the next word.
  EXPECT_EQ(at(1, 4), "a.html");
  EXPECT_EQ(at(1, 16), "a.html");
  EXPECT_EQ(at(1, 18), std::nullopt);
  EXPECT_EQ(at(2, 10), std::nullopt);  // "](" without "[" ends the search
  // The closing parenthesis and the full stop after a bare address are not part of the link.
  EXPECT_EQ(at(3, 8), "https://e.org/p");
  EXPECT_EQ(at(4, 6), "https://a.org");
  EXPECT_EQ(at(4, 15), std::nullopt);
  Page first("[^a]: https://a.org\n[^a]");
  first.ed.caret = first.ed.anchor = {0, 0};
  EXPECT_EQ(md::link_at(first.ed, first.lay, Page::L + 2, first.mid(1)), std::nullopt);
}

TEST(PagePointer, EmbedCardsUnderThePointer) {
  Page p("top\n![Doc](vorn://data/0123456789ab)");
  auto e = md::embed_at(p.ed, p.lay, Page::L + 100, p.mid(1));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->first, "data");
  EXPECT_EQ(e->second, "0123456789ab");
  EXPECT_EQ(md::embed_at(p.ed, p.lay, Page::L - 5, p.mid(1)), std::nullopt);
  EXPECT_EQ(md::embed_at(p.ed, p.lay, Page::L + 100, 590), std::nullopt);
  p.ed.caret = p.ed.anchor = {1, 0};
  EXPECT_EQ(md::embed_at(p.ed, p.lay, Page::L + 100, p.mid(1)), std::nullopt);  // shown as source
}

}  // namespace
