// Pointer input, autoscroll, hover, zoom and the widest-line cache.
#include <random>

#include "fixture.h"
#include "views/code/columns.h"

using namespace code_test;

namespace {

// Tests call measure on the view before using at(), so that the text origin, column width and line
// height behind the pixel positions fit the fonts in use.
class CodePointer : public CodeFixture {
 protected:
  // The view point of a column on a line (no scroll).
  std::pair<float, float> at(CodeView& v, float col, uint64_t line) {
    // Scroll is not subtracted, so the point is right only while the view is unscrolled. The last
    // 5 pixels put it inside the row instead of on the border between two rows.
    return {v.text_x() + col * v.char_w, v.top() + 8 + static_cast<float>(line) * v.line_h() + 5};
  }
};

TEST_F(CodePointer, ClicksSelect) {
  struct Case {
    const char* what;
    std::string text;
    // Fractions aim inside a cell: 3.2 falls on the dot at column 3 of "foo.bar". A column past
    // the text, such as 9 in "ab cd", stands for a click right of the line's end.
    float col;
    int clicks;
    // The expected text with ^ at the anchor and | at the caret; a lone | means no selection. A
    // triple click takes the line break too, so its caret lands at the start of the next line.
    std::string after;
  } cases[] = {
      {"word", "foo.bar", 1, 2, "^foo|.bar"}, {"punctuation", "foo.bar", 3.2f, 2, "foo^.|bar"},
      {"blanks", "a   b", 2, 2, "a^   |b"},   {"end of line takes the last run", "ab cd", 9, 2, "ab ^cd|"},
      {"empty line", "", 0, 2, "|"},          {"triple selects the line", "ab\ncd", 1, 3, "^ab\n|cd"},
      {"single", "abc", 2, 1, "ab|c"},
  };
  for (auto& c : cases) {
    CodeView v = CodeView::build(Kind::Script, Lang::Js, c.text, true);
    ViewCtx x = ctx();
    v.measure(x.fonts);
    auto [px, py] = at(v, c.col, 0);
    v.pointer_down(x, px, py, false, c.clicks);
    EXPECT_EQ(marked_text(v), c.after) << c.what;
    // Only a single press starts a drag; double and triple clicks leave their selection as it is.
    EXPECT_EQ(v.dragging(), c.clicks == 1) << c.what;
  }
}

TEST_F(CodePointer, GutterSelectsLines) {
  CodeView v = marked_view(Kind::Script, Lang::Js, "a|b\ncd\nef");
  ViewCtx x = ctx();
  v.measure(x.fonts);
  auto [_, y2] = at(v, 0, 1);
  // An x of 5 lies in the gutter, left of the text, so the row alone decides what is selected.
  v.pointer_down(x, 5, y2, false, 1);
  EXPECT_EQ(marked_text(v), "ab\n^cd\n|ef");
  EXPECT_TRUE(v.dragging());
  v.pointer_up(x, 5, y2);
  auto [__, y3] = at(v, 0, 2);
  v.pointer_down(x, 5, y3, true, 1);  // shift extends to the end of the clicked (last) line
  EXPECT_EQ(marked_text(v), "ab\n^cd\nef|");
}

TEST_F(CodePointer, PosAtEdges) {
  CodeView v = CodeView::build(Kind::Script, Lang::Js, "abc\nde", true);
  ViewCtx x = ctx();
  v.measure(x.fonts);
  EXPECT_EQ(v.pos_at(500, 10), (LinePos{0, 0}));  // above the text
  // Beyond the text vertically, x no longer counts: above gives the very start even at x 500,
  // below gives the very end even at x 0.
  EXPECT_EQ(v.pos_at(0, 500), (LinePos{1, 2}));   // below the last line
  EXPECT_EQ(v.pos_at(0, 50), (LinePos{0, 0}));    // left of the text
  auto [px, py] = at(v, 1.4f, 1);
  EXPECT_EQ(v.pos_at(px, py), (LinePos{1, 1}));
}

TEST_F(CodePointer, DragAutoscrolls) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\n";
  CodeView v = CodeView::build(Kind::Script, Lang::Js, text, true);
  ViewCtx x = ctx();
  v.measure(x.fonts);
  auto [px, py] = at(v, 1, 0);
  v.pointer_down(x, px, py, false, 1);
  v.pointer_move(x, px, v.height + 100);
  EXPECT_TRUE(v.tick());
  // The scroll per tick grows with the distance past the edge, but not in proportion: 100 pixels
  // out gives 30, 10 pixels out adds 5 and makes 35.
  EXPECT_FLOAT_EQ(v.scroll_y, 30);
  v.pointer_move(x, px, v.height + 10);
  EXPECT_TRUE(v.tick());
  EXPECT_FLOAT_EQ(v.scroll_y, 35);
  EXPECT_GT(v.caret.line, 25u);
  v.pointer_move(x, px, 300);
  EXPECT_FALSE(v.tick());  // inside: no scrolling
  // Losing focus ends the drag although no pointer_up came, so a later tick cannot go on
  // scrolling.
  v.set_focused(false);
  EXPECT_FALSE(v.dragging());
  EXPECT_FALSE(v.tick());
}

TEST_F(CodePointer, HoverAndZoom) {
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  ViewCtx x = ctx();
  v.measure(x.fonts);
  // The chip's box is set by hand because nothing is painted here. At y 10, x 710 is inside it and
  // x 300 is not, and hover has to update run_hover both ways.
  v.run_chip = Box{700, 6, 80, 24};
  EXPECT_EQ(v.hover(x, 710, 10), Cursor::Hand);
  EXPECT_TRUE(v.run_hover);
  EXPECT_EQ(v.hover(x, 300, 10), Cursor::Arrow);
  EXPECT_FALSE(v.run_hover);
  EXPECT_EQ(v.hover(x, 5, 100), Cursor::Arrow);
  EXPECT_EQ(v.hover(x, 300, 100), Cursor::Text);

  for (int i = 0; i < 30; ++i) v.command(x, "zoomIn");
  EXPECT_EQ(v.font_size, 36);
  // Going back to 100% first matters: half of 36 would be 18, not the 8 expected below.
  v.command(x, "zoom100");
  v.zoom_at(0, 0, 0.5f);
  EXPECT_EQ(v.font_size, 8);
  v.measure(x.fonts);
  EXPECT_EQ(v.measured, 8);
}

// The widest line follows every kind of edit exactly as a whole scan finds it.
TEST_F(CodePointer, WidestLineFollowsEdits) {
  // The fixed seed makes every run take the same edits, so a failing step number can be
  // reproduced.
  std::mt19937 rng(7);
  CodeView v = CodeView::build(Kind::Script, Lang::Js, "a\n\tbb\nccc\n日本", true);
  ViewCtx x = ctx();
  const char* inserts[] = {"x", "\t", "日", "long line of text", "\n", "a\nb\n", "}"};
  for (int i = 0; i < 400; ++i) {
    uint64_t line = rng() % v.lines.size();
    // The + 1 allows the end of the line and keeps the modulus above zero on an empty line. The
    // column counts bytes and may fall inside a multibyte character, hence clamp.
    v.caret = v.anchor = v.clamp({line, rng() % (v.lines[line].size() + 1)});
    switch (rng() % 6) {
      case 0: v.type_text(x, inserts[rng() % 7]); break;
      case 1: v.key(x, "Backspace", {}); break;
      case 2: v.key(x, "Enter", {}); break;
      case 3:
        // With the anchor at the start of a random line, Delete can remove a range over many
        // lines, including the widest one.
        v.anchor = v.clamp({rng() % v.lines.size(), 0});
        v.key(x, "Delete", {});
        break;
      case 4: v.command(x, "undo"); break;
      default: v.key(x, "Tab", {rng() % 2 == 0, false, false}); break;
    }
    uint64_t scan = 0;
    for (size_t k = 0; k < v.lines.size(); ++k) scan = std::max<uint64_t>(scan, col_of(v.lines[k], v.lines[k].size()));
    // Checked after each edit and fatal, so the step reported is the first at which the kept width
    // and the scan part.
    ASSERT_EQ(v.max_cols(), scan) << "step " << i;
  }
}

}  // namespace
