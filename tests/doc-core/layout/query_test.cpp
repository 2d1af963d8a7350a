#include <gtest/gtest.h>

#include "doc-core/layout.h"
#include "tests/doc-core/layout/build.h"
#include "tests/support/doc_doubles.h"

namespace layout {
void PrintTo(const Caret& c, std::ostream* o) { *o << c.page << ":" << c.x << "," << c.y << " h" << c.height; }
void PrintTo(const PageRect& r, std::ostream* o) {
  *o << r.page << ":" << r.x << "," << r.y << " " << r.w << "x" << r.h;
}
void PrintTo(const PosAff& p, std::ostream* o) {
  *o << p.pos.slot << ":" << p.pos.offset << (p.affinity ? " up" : " down");
}
}  // namespace layout

namespace {

using namespace doclayout_test;
using namespace doc_test;
using layout::PosAff;

// Text at 15 pt: 20 px fonts, 10 px per character, 23 px lines.
model::Para p15(const std::string& text) {
  model::Marks m;
  m.size = 15;
  return para_runs({model::Run::text_run(text, m)});
}

// Six words of nine letters and a blank fill a 602 px line: lines start at 0, 60 and 120.
std::string wrapping() {
  std::string s;
  for (int i = 0; i < 14; ++i) s += std::string(9, static_cast<char>('a' + i)) + " ";
  s.pop_back();
  return s;
}

class Queries : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Table t = model::Table::make(1, 2);
    t.rows[0][0].para = p15("left");
    t.rows[0][1].para = p15("right");
    // slots: 0 empty, 1 wrapping, 2 "ab\ncd", 3 "end", 4 and 5 the cells
    doc = doc_of({p15(""), p15(wrapping()), p15("ab\ncd"), p15("end"), t});
    lay = layout::relayout(doc, m).first;
    kH = lay.lines.at(0).height;
    ASSERT_NEAR(kH, 23, 1e-4);
  }
  float kH = 23;
  FixedMetrics m;
  model::Doc doc;
  layout::Layout lay;
};

TEST_F(Queries, CaretBoxes) {
  auto c = lay.caret(0, 0, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (layout::Caret{0, 96, 96, kH}));
  const float top1 = 96 + kH;
  // At a wrap point: after the upper line's trailing blank, or at the lower line's start.
  EXPECT_EQ(lay.caret(1, 60, true), (layout::Caret{0, 96 + 600, top1, kH}));
  EXPECT_EQ(lay.caret(1, 60, false), (layout::Caret{0, 96, top1 + kH, kH}));
  EXPECT_EQ(lay.caret(1, 3, false), (layout::Caret{0, 126, top1, kH}));
  // Before and after a line feed.
  EXPECT_EQ(lay.caret(2, 2, false)->y, lay.caret(2, 0, false)->y);
  EXPECT_EQ(lay.caret(2, 3, false)->y, lay.caret(2, 0, false)->y + kH);
  EXPECT_FALSE(lay.caret(99, 0, false));
  EXPECT_EQ(lay.line_of(1, 139, true), lay.line_of(1, 120, false));
}

TEST_F(Queries, LineStartAndEnd) {
  EXPECT_EQ(lay.line_start(1, 75, false), (model::Pos{1, 60}));
  // A wrapped line ends before its trailing blank, with the caret on the upper line.
  EXPECT_EQ(lay.line_end(1, 5, false), (PosAff{{1, 59}, true}));
  // A line ending with a line feed ends before it; the last line at the paragraph end.
  EXPECT_EQ(lay.line_end(2, 0, false), (PosAff{{2, 2}, false}));
  EXPECT_EQ(lay.line_end(2, 4, false), (PosAff{{2, 5}, false}));
  EXPECT_EQ(lay.line_end(1, 125, false), (PosAff{{1, 139}, false}));
  EXPECT_EQ(lay.line_end(42, 3, true), (PosAff{{42, 3}, true}));
}

TEST_F(Queries, Hits) {
  const float top1 = 96 + kH;
  // Right of a wrapped line's text: its caret end, after the blank, with the upper affinity.
  EXPECT_EQ(lay.hit(0, 697, top1 + 5), (PosAff{{1, 60}, true}));
  // Mid-character rounds to the nearer boundary.
  EXPECT_EQ(lay.hit(0, 96 + 14, top1 + 5), (PosAff{{1, 1}, false}));
  EXPECT_EQ(lay.hit(0, 96 + 16, top1 + 5), (PosAff{{1, 2}, false}));
  // Right of a line that ends in a line feed: before the feed.
  EXPECT_EQ(lay.hit(0, 600, lay.caret(2, 0, false)->y + 3), (PosAff{{2, 2}, false}));
  // Below the last line of the page: that line (the right cell's line is the later box).
  auto below = lay.hit(0, 600, 1000);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->pos.slot, 5u);
  // In the left margin every line scores 10000 plus its distance to the box centre: at the
  // height of the cells, the left cell is nearer.
  auto margin = lay.hit(0, 10, lay.caret(4, 0, false)->y + 2);
  ASSERT_TRUE(margin);
  EXPECT_EQ(margin->pos, (model::Pos{4, 0}));
  // No lines at all: nothing.
  layout::Layout empty = layout::relayout(doc_of({}), m).first;
  EXPECT_FALSE(empty.hit(0, 100, 100));
}

TEST(QueriesPages, ClickOnAnEmptyPageLandsAtTheEndOfTheLastLineBefore) {
  FixedMetrics m;
  auto lay = layout::relayout(doc_of({p15("abc"), model::Separator{true}, model::Separator{true}}), m).first;
  ASSERT_EQ(lay.pages, 3u);
  EXPECT_EQ(lay.hit(1, 100, 100), (PosAff{{0, 3}, true}));
  EXPECT_EQ(lay.hit(2, 100, 100), (PosAff{{0, 3}, true}));
}

TEST_F(Queries, VerticalMoves) {
  EXPECT_FALSE(lay.vertical(0, 0, false, -1, 100));
  EXPECT_EQ(lay.vertical(0, 0, false, 1, 96 + 30), (PosAff{{1, 3}, false}));
  EXPECT_EQ(lay.vertical(1, 63, false, -1, 126), (PosAff{{1, 3}, false}));
  // Down from a paragraph into a table: the cell whose box holds the goal x.
  EXPECT_EQ(lay.vertical(3, 0, false, 1, 500)->pos.slot, 5u);
  EXPECT_EQ(lay.vertical(3, 0, false, 1, 150)->pos.slot, 4u);
  // Down from the last line: nothing.
  EXPECT_FALSE(lay.vertical(5, 0, false, 1, 500));
  EXPECT_FALSE(lay.vertical(77, 0, false, 1, 500));
}

TEST_F(Queries, SelectionRectangles) {
  const float top1 = 96 + kH;
  // Inside one line: one rectangle.
  EXPECT_EQ(lay.selection_rects({1, 2}, {1, 5}), (std::vector<layout::PageRect>{{0, 116, top1, 30, kH}}));
  // Collapsed: none. Reversed ends are ordered.
  EXPECT_TRUE(lay.selection_rects({1, 4}, {1, 4}).empty());
  EXPECT_EQ(lay.selection_rects({1, 5}, {1, 2}), lay.selection_rects({1, 2}, {1, 5}));
  // From the empty paragraph over the wrapping one into "ab\ncd": a 6 px block for the empty
  // line, and 6 px past the end of every line that is not in the last paragraph.
  auto rs = lay.selection_rects({0, 0}, {2, 1});
  ASSERT_EQ(rs.size(), 5u);
  EXPECT_EQ(rs[0], (layout::PageRect{0, 96, 96, 6, kH}));
  EXPECT_EQ(rs[1], (layout::PageRect{0, 96, top1, 606, kH}));
  EXPECT_EQ(rs[3].w, 196);  // the last wrapped line: 19 characters and 6 px
  EXPECT_EQ(rs[4], (layout::PageRect{0, 96, lay.caret(2, 0, false)->y, 10, kH}));
}

}  // namespace
