// Construction, undo grouping and bounds, shared snapshots, caret reveal, view geometry, counts
// and painting.
#include <gtest/gtest.h>

#include "tests/doc-core/editor/fixture.h"

namespace {

using namespace doceditor_test;

TEST(EditorState, BlankSourcesOpenAsOneEmptyParagraph) {
  for (const char* src : {"", "  \n\t "}) {
    Editor e = Editor::from_source(src);
    ASSERT_EQ(e.doc.blocks.size(), 1u) << src;
    EXPECT_TRUE(e.doc.blocks[0].as_para()->is_empty());
    EXPECT_EQ(e.sel.focus, (Pos{0, 0}));
    EXPECT_FALSE(e.can_undo());
    EXPECT_FALSE(e.changed);
  }
  // The title and page size come from the JSON in the leading comment, which adds no block of its
  // own: the text is still the single paragraph "Hi".
  Editor e = Editor::from_source("<!--vorn:doc {\"title\":\"T\",\"size\":\"letter\"}-->\n<p>Hi</p>");
  EXPECT_EQ(e.doc.title, "T");
  EXPECT_EQ(e.doc.page, model::PageSize::Letter);
  EXPECT_EQ(texts(e), std::vector<std::string>{"Hi"});
}

TEST(EditorState, TypingRunsAreOneUndoStepPerWord) {
  Editor e = editor_of({para("")});
  for (const char* s : {"a", "b", "c"}) e.type_text(s);
  EXPECT_EQ(text(e), "abc");
  EXPECT_TRUE(e.changed);
  e.undo();
  EXPECT_EQ(text(e), "");

  Editor f = editor_of({para("")});
  // The space starts a new step, so the steps are "ab" and " cd". One undo takes the space away
  // together with the word after it and puts the caret back at offset 2.
  for (const char* s : {"a", "b", " ", "c", "d"}) f.type_text(s);
  f.undo();
  EXPECT_EQ(text(f), "ab");
  EXPECT_EQ(f.sel.focus, (Pos{0, 2}));
  f.redo();
  EXPECT_EQ(text(f), "ab cd");
  EXPECT_EQ(f.sel.focus, (Pos{0, 5}));
}

TEST(EditorState, UndoKeepsAtMostThreeHundredSteps) {
  Editor e = editor_of({para("word")});
  e.command("selectAll", "");
  // Each toggle pushes one step, so the 301st pushes out the oldest, which held the plain text.
  // The oldest step left holds the state after the first toggle, which is bold.
  for (int i = 0; i < 301; ++i) ASSERT_TRUE(e.command("bold", ""));
  EXPECT_EQ(e.undo_stack.size(), 300u);
  // More calls than there are steps: the last 100 find an empty stack and must do nothing.
  for (int i = 0; i < 400; ++i) e.undo();
  // The first toggle (plain to bold) can no longer be undone.
  EXPECT_TRUE(e.doc.blocks[0].as_para()->runs[0].marks.bold);
  EXPECT_EQ(e.redo_stack.size(), 300u);
  for (int i = 0; i < 400; ++i) e.redo();
  EXPECT_EQ(e.undo_stack.size(), 300u);  // redoing puts back no more than the limit
  EXPECT_TRUE(e.redo_stack.empty());
}

TEST(EditorState, NewChangeAfterUndoEmptiesRedo) {
  Editor e = editor_of({para("")});
  e.type_text("a");
  e.undo();
  EXPECT_TRUE(e.can_redo());
  e.type_text("b");
  EXPECT_FALSE(e.can_redo());
  e.redo();
  EXPECT_EQ(text(e), "b");
}

TEST(EditorState, RestoredPositionsAreClamped) {
  Editor e = editor_of({para("abc"), para("def")});
  editor::Snapshot s;
  s.blocks = {std::make_shared<const model::Block>(para("ab"))};
  // Both positions point past the one block of two characters. Slot 5 and slot 7 are pulled back
  // to slot 0 and offsets 9 and 8 to 2, so the ends meet at {0, 2}, and the flag comes back false.
  s.sel = {{5, 9}, {7, 8}, true};
  e.push_undo(s);
  EXPECT_FALSE(e.reveal);
  e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{"ab"});
  EXPECT_EQ(e.sel, (editor::Sel{{0, 2}, {0, 2}, false}));
  // Redo gives back what the document held when undo ran, both paragraphs, although the pushed
  // step had only one.
  e.redo();
  EXPECT_EQ(texts(e), (std::vector<std::string>{"abc", "def"}));
  // The same through a whole document copy.
  model::Doc old = e.doc;
  // The document is changed first, and the step then receives the copy and selection from before
  // the change.
  e.doc.blocks.pop_back();
  e.push_undo(old, {{1, 3}, {1, 3}, false});
  e.undo();
  EXPECT_EQ(e.doc, old);
  EXPECT_EQ(e.sel.focus, (Pos{1, 3}));
}

TEST(EditorState, UndoAndRedoDoNothingWhenReadOnly) {
  Editor e = editor_of({para("")});
  e.type_text("a");
  // The flag is set after typing, so there is a step to undo and only the flag can stop it.
  e.read_only = true;
  e.undo();
  EXPECT_EQ(text(e), "a");
  e.type_text("b");
  EXPECT_EQ(text(e), "a");
}

// Steps share the blocks that did not change between them, and restoring gives back exactly the
// document that was there.
TEST(EditorState, SnapshotsShareUnchangedBlocks) {
  Editor e = editor_of({para("one"), para("two"), model::Separator{}, para("three")});
  e.move_to({1, 3}, false, false, false);
  e.type_text(" a");
  e.type_text(" b");
  e.command("selectAll", "");
  e.command("italic", "");
  // Each typed word begins with a space and so makes its own step; italic makes the third, and
  // selecting all makes none.
  ASSERT_EQ(e.undo_stack.size(), 3u);
  // These refer into the undo stack, so they must be read before the undo calls below take steps
  // off it.
  const auto& s0 = e.undo_stack[0].blocks;
  const auto& s1 = e.undo_stack[1].blocks;
  ASSERT_EQ(s0.size(), 4u);
  // Comparing addresses rather than contents shows that the steps share the block. Only block 1,
  // which got " a" between the two steps, has a separate copy.
  EXPECT_EQ(s0[0].get(), s1[0].get());
  EXPECT_NE(s0[1].get(), s1[1].get());
  EXPECT_EQ(s0[2].get(), s1[2].get());
  EXPECT_EQ(s0[3].get(), s1[3].get());
  const model::Doc italic = e.doc;
  e.undo();
  EXPECT_EQ(texts(e), (std::vector<std::string>{"one", "two a b", "three"}));
  e.undo();
  e.undo();
  EXPECT_EQ(texts(e), (std::vector<std::string>{"one", "two", "three"}));
  e.redo();
  e.redo();
  e.redo();
  EXPECT_EQ(e.doc, italic);
}

std::vector<model::Block> lines(int n) {
  std::vector<model::Block> out;
  for (int i = 0; i < n; ++i) out.push_back(para("line " + std::to_string(i)));
  return out;
}

TEST(EditorState, RevealKeepsTheCaretFortyPixelsInside) {
  FixedMetrics m;
  Editor e = editor_of(lines(80));
  e.view_h = 800;
  const layout::Layout& lay = e.fresh(m);
  ASSERT_EQ(lay.page_height, 1123);
  // The first paragraph whose caret bottom lies in the 40 px band above the view's bottom edge.
  std::size_t slot = 0;
  // Layout positions leave out the 20 px gap above the page, so it is added here. The 760 is the
  // view height of 800 less the 40 px band.
  for (; slot < 80; ++slot) {
    auto c = lay.caret(slot, 0, false);
    const float bottom = 20 + c->y + c->height;
    if (bottom > 760 && bottom <= 800) break;
  }
  ASSERT_LT(slot, 80u);
  auto c = *lay.caret(slot, 0, false);
  e.move_to({slot, 0}, false, false, false);
  e.fresh(m);
  // The view scrolls only by the overshoot: a caret bottom at 780 would give a scroll of 20.
  EXPECT_FLOAT_EQ(e.scroll, 20 + c.y + c.height - 760);
  auto cv = e.caret_view(m);
  EXPECT_FLOAT_EQ(cv->y + cv->height, 760);
  // Back up: the caret's top stops 40 px below the top edge.
  e.scroll = 400;
  e.move_to({1, 0}, false, false, false);
  e.fresh(m);
  EXPECT_FLOAT_EQ(e.caret_view(m)->y, 40);
}

TEST(EditorState, ScrollIsHeldToTheRange) {
  FixedMetrics m;
  Editor e = editor_of(lines(3));
  e.view_h = 800;
  e.fresh(m);
  e.scroll_by(5000);
  // One page of 1123 with a gap of 20 above and below, less the view's 800, leaves 363 to scroll.
  EXPECT_FLOAT_EQ(e.scroll, 1123 + 20 + 20 - 800);
  e.scroll_by(-99999);
  EXPECT_EQ(e.scroll, 0);
  // NaN compares false with every number, so an ordinary range check could let it through; the
  // scroll must stay a usable number.
  e.scroll_by(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(e.scroll, 0);
}

TEST(EditorState, PagesNeverStartLeftOfTheGap) {
  FixedMetrics m;
  Editor e = editor_of({para("x")});
  e.view_w = 300;
  auto c = e.caret_view(m);
  ASSERT_TRUE(c);
  // Centring would put the page at (300 - 794) / 2 = -247, so the gap of 20 is used instead.
  EXPECT_FLOAT_EQ(c->x, 20 + 96);
  e.view_w = 1000;
  c = e.caret_view(m);
  // Here centring gives 103, so the caret is at 199 in the view, while `caret_x` leaves out the
  // page's offset and stays 96.
  EXPECT_FLOAT_EQ(c->x, (1000 - 794) / 2.0f + 96);
  EXPECT_FLOAT_EQ(e.caret_x(), 96);
}

TEST(EditorState, StatsFollowTheVersion) {
  FixedMetrics m;
  Editor e = editor_of({para("one two"), table_of({{"three", "four five"}})});
  // Characters include spaces, and table cells count too: 7 + 5 + 9 = 21.
  EXPECT_EQ(e.stats(), (model::Stats{5, 21}));
  e.fresh(m);
  e.move_to({0, 7}, false, false, false);
  e.type_text(" six");
  // Read before the next layout, so the counts must follow the edit and not the last layout made.
  EXPECT_EQ(e.stats(), (model::Stats{6, 25}));
  e.fresh(m);
  EXPECT_EQ(e.stats(), (model::Stats{6, 25}));
}

TEST(EditorState, PaintShowsCaretSelectionMatchesAndComposition) {
  FixedMetrics m;
  RecordingPainter p;
  Editor e = editor_of({para("abc abc")});
  e.move_to({0, 1}, false, false, false);
  e.paint(m, p, true);
  EXPECT_EQ(p.named("caret").size(), 1u);
  // The recorder keeps adding to its list, so it is emptied before each paint; otherwise an
  // earlier caret would still be found.
  p.ops.clear();
  e.paint(m, p, false);
  EXPECT_TRUE(p.named("caret").empty());
  e.focused = false;
  p.ops.clear();
  e.paint(m, p, true);
  EXPECT_TRUE(p.named("caret").empty());
  e.focused = true;

  e.find_matches = {{{0, 0}, {0, 3}}, {{0, 4}, {0, 7}}};
  // The index counts from 0, so the second match gets the current colour and the first the
  // ordinary one.
  e.find_current = 1;
  p.ops.clear();
  e.paint(m, p, true);
  std::size_t hits = 0, current = 0;
  for (const Op& o : p.named("rect")) {
    hits += o.s[0] == std::string(e.theme.hit);
    current += o.s[0] == std::string(e.theme.current);
  }
  EXPECT_EQ(hits, 1u);
  EXPECT_EQ(current, 1u);

  e.find_matches.clear();
  e.compose_update("xy");
  p.ops.clear();
  e.paint(m, p, true);
  std::vector<Op> ls;
  for (const Op& o : p.named("line"))
    if (o.s[0] == std::string(e.theme.caret)) ls.push_back(o);
  ASSERT_EQ(ls.size(), 1u);
  const layout::Layout& lay = *e.layout;
  // The composition starts at the caret, offset 1, and is two characters long, so its underline
  // runs from offset 1 to 3.
  const float x0 = lay.caret(0, 1, false)->x, x1 = lay.caret(0, 3, false)->x;
  EXPECT_FLOAT_EQ(ls[0].f[0], x0);
  EXPECT_FLOAT_EQ(ls[0].f[2], x1);
  EXPECT_EQ(ls[0].f[1], ls[0].f[3]);
  EXPECT_EQ(p.ops.back().str(), "transform 1 0 0");
}

// A relayout after an edit reuses the old layout; dropping it measures again from scratch.
TEST(EditorState, FreshRemakesTheLayoutOnlyAfterAChange) {
  FixedMetrics m;
  Editor e = editor_of(lines(20));
  e.fresh(m);
  const std::size_t calls = m.width_calls;
  e.fresh(m);
  EXPECT_EQ(m.width_calls, calls);
  e.move_to({19, 0}, false, false, false);
  e.type_text("x");
  EXPECT_TRUE(e.relayout);
  e.fresh(m);
  EXPECT_FALSE(e.relayout);
  // Typing in one of the 20 paragraphs must cost fewer width measurements than the first full
  // layout did.
  EXPECT_LT(m.width_calls - calls, calls);
  e.forget_layout();
  const std::size_t before = m.width_calls;
  e.fresh(m);
  EXPECT_GE(m.width_calls - before, calls);
}

}  // namespace
