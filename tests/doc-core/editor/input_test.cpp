// Keys, typing, composition and pointer input, driven the way the shell drives them.
#include <gtest/gtest.h>

#include "tests/doc-core/editor/fixture.h"

namespace {

using namespace doceditor_test;
using editor::Sel;

// One key press: the selection before it, whether key() takes it, and the anchor and focus after
// it. For a key that is not taken, the selection must come out as it went in.
struct KeyCase {
  const char* what;
  Sel start;
  const char* key;
  KeyMods mods;
  bool handled;
  Sel after;
};

// Two paragraphs, then a 1 x 2 table, then a paragraph: slots 0, 1, 2 and 3 (cells), 4.
Editor moves_doc() { return editor_of({para("hello world"), para("ab"), table_of({{"c1", "c2"}}), para("end")}); }

// Some cases hold a selection whose anchor is at 5 and focus at 1. Left must then collapse to 1
// and right to 5, so it is the order in the text that counts, not which end is the anchor. Escape
// goes to the focus instead. Moves past either end of the document stay put but still count as
// handled.
TEST(EditorKeys, MovesTable) {
  const KeyCase cases[] = {
      {"right at the very end stays", {{4, 3}, {4, 3}}, "ArrowRight", {}, true, {{4, 3}, {4, 3}}},
      {"left at the start stays", {{0, 0}, {0, 0}}, "ArrowLeft", {}, true, {{0, 0}, {0, 0}}},
      {"right at a paragraph end enters the first cell", {{1, 2}, {1, 2}}, "ArrowRight", {}, true, {{2, 0}, {2, 0}}},
      {"left at a slot start goes to the previous end", {{1, 0}, {1, 0}}, "ArrowLeft", {}, true, {{0, 11}, {0, 11}}},
      {"shift extends", {{0, 1}, {0, 1}}, "ArrowRight", shift(), true, {{0, 1}, {0, 2}}},
      {"left collapses a selection to its start", {{0, 5}, {0, 1}}, "ArrowLeft", {}, true, {{0, 1}, {0, 1}}},
      {"right collapses a selection to its end", {{0, 5}, {0, 1}}, "ArrowRight", {}, true, {{0, 5}, {0, 5}}},
      {"option steps by words", {{0, 0}, {0, 0}}, "ArrowRight", opt(), true, {{0, 5}, {0, 5}}},
      {"option left steps to the word start", {{0, 9}, {0, 9}}, "ArrowLeft", opt(), true, {{0, 6}, {0, 6}}},
      {"up on the first line goes to the start", {{0, 4}, {0, 4}}, "ArrowUp", {}, true, {{0, 0}, {0, 0}}},
      {"down on the last line goes to the end", {{4, 1}, {4, 1}}, "ArrowDown", {}, true, {{4, 3}, {4, 3}}},
      {"home", {{0, 4}, {0, 4}}, "Home", {}, true, {{0, 0}, {0, 0}}},
      {"shift end", {{0, 4}, {0, 4}}, "End", shift(), true, {{0, 4}, {0, 11}}},
      {"escape collapses to the focus", {{0, 1}, {0, 4}}, "Escape", {}, true, {{0, 4}, {0, 4}}},
      {"command up", {{1, 1}, {1, 1}}, "ArrowUp", cmd(), true, {{0, 0}, {0, 0}}},
      {"command shift down", {{1, 1}, {1, 1}}, "ArrowDown", cmd_shift(), true, {{1, 1}, {4, 3}}},
      {"command end", {{1, 1}, {1, 1}}, "End", cmd(), true, {{4, 3}, {4, 3}}},
      {"command home", {{1, 1}, {1, 1}}, "Home", cmd(), true, {{0, 0}, {0, 0}}},
      {"command left goes to the line start", {{0, 7}, {0, 7}}, "ArrowLeft", cmd(), true, {{0, 0}, {0, 0}}},
      {"command right goes to the line end", {{0, 7}, {0, 7}}, "ArrowRight", cmd(), true, {{0, 11}, {0, 11}}},
      {"command page down is not a key", {{0, 7}, {0, 7}}, "PageDown", cmd(), false, {{0, 7}, {0, 7}}},
      {"command escape is not a key", {{0, 1}, {0, 7}}, "Escape", cmd(), false, {{0, 1}, {0, 7}}},
      {"unknown names", {{0, 7}, {0, 7}}, "F1", {}, false, {{0, 7}, {0, 7}}},
  };
  FixedMetrics m;
  for (const KeyCase& c : cases) {
    // A new editor for each case keeps a remembered column or selection from reaching the next
    // one.
    Editor e = moves_doc();
    e.sel = c.start;
    EXPECT_EQ(e.key(m, c.key, c.mods), c.handled) << c.what;
    // Anchor and focus are compared one by one, which leaves the caret's affinity out of the
    // check.
    EXPECT_EQ(e.sel.anchor, c.after.anchor) << c.what;
    EXPECT_EQ(e.sel.focus, c.after.focus) << c.what;
  }
}

// The first move down remembers the caret's horizontal place. Slot 1 has one character, so the
// caret stops at 1 there, but the next move down returns to column 8. Moving up with shift uses
// the same goal and leaves the anchor at 8.
TEST(EditorKeys, VerticalMovesKeepTheGoal) {
  FixedMetrics m;
  Editor e = editor_of({para("aaaaaaaaaa"), para("b"), para("cccccccccc")});
  e.move_to({0, 8}, false, false, false);
  e.key(m, "ArrowDown", {});
  EXPECT_EQ(e.sel.focus, (Pos{1, 1}));
  e.key(m, "ArrowDown", {});
  EXPECT_EQ(e.sel.focus, (Pos{2, 8}));
  e.key(m, "ArrowUp", shift());
  EXPECT_EQ(e.sel.anchor, (Pos{2, 8}));
  EXPECT_EQ(e.sel.focus, (Pos{1, 1}));
  // A horizontal move forgets the goal.
  e.key(m, "ArrowRight", {});
  EXPECT_FALSE(e.goal_x);
}

TEST(EditorKeys, PageDownKeepsTheCaretsPlaceOnScreen) {
  FixedMetrics m;
  std::vector<model::Block> bs;
  for (int i = 0; i < 120; ++i) bs.push_back(para("line " + std::to_string(i)));
  Editor e = editor_of(bs);
  e.view_h = 600;
  e.move_to({2, 0}, false, false, false);
  e.fresh(m);
  const float y0 = e.caret_view(m)->y;
  EXPECT_TRUE(e.key(m, "PageDown", {}));
  // The view moves by nine tenths of its height, 540 of 600, so a strip of the old page stays in
  // sight.
  EXPECT_FLOAT_EQ(e.scroll, 540);
  EXPECT_GT(e.sel.focus.slot, 2u);
  // The key has already placed the view. A request to reveal the caret could scroll it a second
  // time.
  EXPECT_FALSE(e.reveal);
  // The caret can stand just on whole lines, so its height on screen may differ a little from
  // before.
  EXPECT_NEAR(e.caret_view(m)->y, y0, 30);
  EXPECT_TRUE(e.key(m, "PageUp", shift()));
  // Page up scrolls back by the same amount, to the very top, and the focus finds its first line
  // again.
  EXPECT_EQ(e.scroll, 0);
  EXPECT_EQ(e.sel.focus, (Pos{2, 0}));
}

TEST(EditorKeys, EnterSplitsAndShiftEnterBreaksTheLine) {
  FixedMetrics m;
  Editor e = editor_of({para("abcd")});
  e.move_to({0, 2}, false, false, false);
  // The line feed is a character of the same paragraph, so the caret moves from 2 to 3. Plain
  // Enter then splits right behind it, and the first paragraph keeps its line feed.
  EXPECT_TRUE(e.key(m, "Enter", shift()));
  EXPECT_EQ(texts(e), std::vector<std::string>{"ab\ncd"});
  EXPECT_EQ(e.sel.focus, (Pos{0, 3}));
  EXPECT_TRUE(e.key(m, "Enter", {}));
  EXPECT_EQ(texts(e), (std::vector<std::string>{"ab\n", "cd"}));
  EXPECT_EQ(e.sel.focus, (Pos{1, 0}));
  // The split and the line break are separate steps; this takes back the split alone.
  e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{"ab\ncd"});
}

TEST(EditorKeys, DeletionRunsAreOneUndoStep) {
  FixedMetrics m;
  Editor e = editor_of({para("abcdefgh")});
  e.move_to({0, 8}, false, false, false);
  // Deletions that follow each other without a break grow one undo step, so a single undo restores
  // the four letters.
  for (int i = 0; i < 4; ++i) e.key(m, "Backspace", {});
  EXPECT_EQ(text(e), "abcd");
  e.undo();
  EXPECT_EQ(text(e), "abcdefgh");

  e.move_to({0, 8}, false, false, false);
  e.key(m, "Backspace", {});
  e.key(m, "Backspace", {});
  // Typing ends the run of deletions. The next Backspace starts a new step even though it deletes
  // the letter just typed, so three undos are needed: for that deletion, for the "x", and for
  // "gh".
  e.type_text("x");
  e.key(m, "Backspace", {});
  EXPECT_EQ(text(e), "abcdef");
  e.undo();
  EXPECT_EQ(text(e), "abcdefx");
  e.undo();
  EXPECT_EQ(text(e), "abcdef");
  e.undo();
  EXPECT_EQ(text(e), "abcdefgh");
}

// Plain keys take one character, option a word, and command everything up to the line's start or
// end. Command with Backspace at 8 leaves "rld", and command with Delete at 3 leaves "hel". Option
// with Delete removes "hello" but not the space after it.
TEST(EditorKeys, DeletionUnits) {
  struct Case {
    const char* key;
    KeyMods mods;
    Pos caret;
    const char* left;
  } cases[] = {
      {"Backspace", {}, {0, 11}, "hello worl"}, {"Backspace", opt(), {0, 11}, "hello "},
      {"Backspace", cmd(), {0, 8}, "rld"},      {"Delete", {}, {0, 0}, "ello world"},
      {"Delete", opt(), {0, 0}, " world"},      {"Delete", cmd(), {0, 3}, "hel"},
  };
  FixedMetrics m;
  for (const Case& c : cases) {
    Editor e = editor_of({para("hello world")});
    e.move_to(c.caret, false, false, false);
    EXPECT_TRUE(e.key(m, c.key, c.mods));
    EXPECT_EQ(text(e), c.left) << c.key;
  }
  Editor e = editor_of({para("hello world")});
  // With a selection the key removes just that text and no further character: "he" and "rld"
  // remain.
  e.sel = {{0, 2}, {0, 8}};
  e.key(m, "Delete", {});
  EXPECT_EQ(text(e), "herld");
  EXPECT_EQ(e.sel.focus, (Pos{0, 2}));
}

TEST(EditorKeys, TabMovesThroughCellsAndSelectsThem) {
  FixedMetrics m;
  Editor e = editor_of({table_of({{"a1", "b1"}}), para("")});
  e.move_to({0, 1}, false, false, false);
  EXPECT_TRUE(e.key(m, "Tab", {}));
  // Tab selects the whole text of the cell it enters. That is a mere move, so it adds no undo
  // step.
  EXPECT_EQ(e.sel, (Sel{{1, 0}, {1, 2}, false}));
  EXPECT_FALSE(e.can_undo());
  // Tab in the last cell adds a row; one undo removes it.
  EXPECT_TRUE(e.key(m, "Tab", {}));
  EXPECT_EQ(e.doc.blocks[0].as_table()->rows.size(), 2u);
  // The first row takes slots 0 and 1, so the new row's first cell is slot 2. It is empty, which
  // is why the selection is collapsed.
  EXPECT_EQ(e.sel.focus.slot, 2u);
  EXPECT_TRUE(e.sel.collapsed());
  ASSERT_EQ(e.undo_stack.size(), 1u);
  // Going back selects "b1" and adds no step, so the undo below still removes the row.
  EXPECT_TRUE(e.key(m, "Tab", shift()));
  EXPECT_EQ(e.sel, (Sel{{1, 0}, {1, 2}, false}));
  e.undo();
  EXPECT_EQ(e.doc.blocks[0].as_table()->rows.size(), 1u);
}

// What Tab does depends on the selection: a caret in plain text gets a tab character, a caret in a
// list item changes its level, and a selection over several paragraphs moves their indent by 48.
TEST(EditorKeys, TabTypesOrIndents) {
  FixedMetrics m;
  Editor e = editor_of({para("ab"), item("li", model::ListKind::bullet), para("cd")});
  e.move_to({0, 1}, false, false, false);
  e.key(m, "Tab", {});
  EXPECT_EQ(text(e, 0), "a\tb");
  e.move_to({1, 1}, false, false, false);
  e.key(m, "Tab", {});
  EXPECT_EQ(e.doc.para(1)->list->level, 1);
  EXPECT_EQ(text(e, 1), "li");
  e.key(m, "Tab", shift());
  EXPECT_EQ(e.doc.para(1)->list->level, 0);
  e.sel = {{0, 0}, {2, 1}};
  e.key(m, "Tab", {});
  EXPECT_EQ(e.doc.para(0)->indent, 48);
  EXPECT_EQ(e.doc.para(2)->indent, 48);
  e.read_only = true;
  EXPECT_FALSE(e.key(m, "Tab", {}));
}

// With shift held the key arrives as a capital letter. Center is therefore bound to "E" with
// shift, and "e" with command alone is not taken.
TEST(EditorKeys, Shortcuts) {
  struct Case {
    const char* key;
    KeyMods mods;
    bool handled;
  } cases[] = {
      {"e", cmd(), false},    {"E", cmd_shift(), true}, {"x", cmd(), false}, {"X", cmd_shift(), true},
      {"1", cmd_opt(), true}, {"5", cmd_opt(), false},  {"q", cmd(), false}, {"b", cmd(), true},
  };
  FixedMetrics m;
  for (const Case& c : cases) {
    Editor e = editor_of({para("abc")});
    EXPECT_EQ(e.key(m, c.key, c.mods), c.handled) << c.key;
  }
  // One editor goes through the whole sequence, so the order counts: the undo must meet the bold
  // step as the latest one.
  Editor e = editor_of({para("abc")});
  e.key(m, "E", cmd_shift());
  EXPECT_EQ(e.doc.para(0)->align, model::Align::Center);
  e.key(m, "1", cmd_opt());
  EXPECT_EQ(e.doc.para(0)->ptype, model::PType::H1);
  e.key(m, "0", cmd_opt());
  EXPECT_EQ(e.doc.para(0)->ptype, model::PType::P);
  e.key(m, "*", cmd_shift());
  EXPECT_EQ(e.doc.para(0)->list->kind, model::ListKind::bullet);
  e.key(m, "7", cmd_shift());
  EXPECT_EQ(e.doc.para(0)->list->kind, model::ListKind::ordered);
  // The selection makes the bold below apply to the text. At a caret it would be pending, and
  // neither run 0 nor undo would show it.
  e.key(m, "a", cmd());
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {0, 3}, false}));
  e.key(m, "b", cmd());
  EXPECT_TRUE(e.doc.para(0)->runs[0].marks.bold);
  e.key(m, "z", cmd());
  EXPECT_FALSE(e.doc.para(0)->runs[0].marks.bold);
  e.key(m, "Z", cmd_shift());
  EXPECT_TRUE(e.doc.para(0)->runs[0].marks.bold);
  // The caret is at the end of the text, so the page break lands behind the paragraph as block 1.
  e.move_to({0, 3}, false, false, false);
  e.key(m, "Enter", cmd());
  EXPECT_TRUE(e.doc.blocks[1].as_sep()->page_break);
}

// Refused keys return false and leave the document unchanged, while moving the caret and selecting
// everything still work.
TEST(EditorKeys, ReadOnlyRefusesEditsButMoves) {
  FixedMetrics m;
  Editor e = editor_of({para("abc")});
  e.read_only = true;
  e.move_to({0, 3}, false, false, false);
  for (const char* k : {"Backspace", "Delete", "Enter"}) EXPECT_FALSE(e.key(m, k, {})) << k;
  EXPECT_FALSE(e.key(m, "b", cmd()));
  EXPECT_FALSE(e.key(m, "Backspace", cmd()));
  EXPECT_TRUE(e.key(m, "ArrowLeft", {}));
  EXPECT_TRUE(e.key(m, "a", cmd()));
  EXPECT_EQ(text(e), "abc");
  EXPECT_FALSE(e.changed);
}

TEST(EditorTyping, PendingMarksLastUntilTheCaretMoves) {
  FixedMetrics m;
  Editor e = editor_of({para("ab")});
  e.move_to({0, 2}, false, false, false);
  e.command("bold", "");
  EXPECT_FALSE(e.can_undo());
  // The first letter takes the pending bold. The second gets it from the text before the caret, so
  // both end up in one run.
  e.type_text("c");
  e.type_text("d");
  const auto& runs = e.doc.para(0)->runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[1].marks.bold);
  EXPECT_EQ(runs[1].text, "cd");
  e.command("italic", "");
  // Left and right bring the caret back to the same place, yet the pending italic is gone. The "e"
  // then joins the bold run in front of it.
  e.key(m, "ArrowLeft", {});
  e.key(m, "ArrowRight", {});
  e.type_text("e");
  EXPECT_FALSE(e.doc.para(0)->runs.back().marks.italic);
  EXPECT_EQ(e.doc.para(0)->runs.back().text, "cde");
}

TEST(EditorTyping, SelectionIsReplacedAndLineFeedsSplit) {
  Editor e = editor_of({para("hello world")});
  e.sel = {{0, 0}, {0, 5}};
  e.type_text("bye");
  EXPECT_EQ(text(e), "bye world");
  // The line feed splits at the caret after "bye", and "x" opens the second paragraph. Both came
  // in one call and are one undo step.
  e.type_text("\nx");
  EXPECT_EQ(texts(e), (std::vector<std::string>{"bye", "x world"}));
  EXPECT_EQ(e.sel.focus, (Pos{1, 1}));
  e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{"bye world"});
  e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{"hello world"});
  // Undo restores the selection along with the text, so "hello" is selected again.
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {0, 5}, false}));
}

TEST(EditorComposition, PreeditLivesInTheTextUntilCommitted) {
  FixedMetrics m;
  Editor e = editor_of({para("ab")});
  e.move_to({0, 1}, false, false, false);
  e.compose_update("n");
  // Each update replaces the one before, and the line feed is dropped, because unfinished text
  // must not split the paragraph. What stays is "nh": a start at 1 and a length of 2, with the
  // caret at 3.
  e.compose_update("nh\n");
  EXPECT_EQ(text(e), "anhb");
  ASSERT_TRUE(e.composition);
  EXPECT_EQ(*e.composition, (editor::Composition{{0, 1}, 2}));
  EXPECT_EQ(e.sel.focus, (Pos{0, 3}));
  // While a composition is open the editor does not take these keys. Moving or deleting would
  // leave the stored start and length pointing at other text.
  EXPECT_FALSE(e.key(m, "ArrowLeft", {}));
  EXPECT_FALSE(e.key(m, "Backspace", {}));
  // The final text takes the place of "nh" and puts the caret at 4. Updates and commit together
  // are one undo step.
  e.compose_end("nhé");
  EXPECT_EQ(text(e), "anhéb");
  EXPECT_FALSE(e.composition);
  EXPECT_EQ(e.sel.focus, (Pos{0, 4}));
  e.undo();
  EXPECT_EQ(text(e), "ab");
  // Committing with nothing open types the text.
  e.compose_end("x");
  EXPECT_EQ(text(e), "axb");
}

TEST(EditorComposition, UndoAndPointerPressForgetIt) {
  FixedMetrics m;
  Editor e = editor_of({para("ab")});
  e.compose_update("xy");
  // Undo removes the unfinished text and closes the composition with it.
  e.undo();
  EXPECT_FALSE(e.composition);
  EXPECT_EQ(text(e), "ab");
  e.compose_update("xy");
  auto [x, y] = view_at(e, m, {0, 4});
  // A pointer press closes the composition too, but its text stays in the document as if
  // committed.
  e.pointer_down(m, x, y, false, 1);
  EXPECT_FALSE(e.composition);
  EXPECT_EQ(text(e), "xyab");
  e.read_only = true;
  e.compose_update("z");
  EXPECT_EQ(text(e), "xyab");
}

TEST(EditorPointer, ClicksSelectCharactersWordsAndParagraphs) {
  FixedMetrics m;
  Editor e = editor_of({para("alpha beta gamma"), para("second line"), para("third")});
  // One unit to the right of offset 7 the point is inside "beta" and not on the border between two
  // characters. "beta" covers 6 to 10.
  auto [x, y] = view_at(e, m, {0, 7}, 1);
  e.pointer_down(m, x, y, false, 1);
  EXPECT_EQ(e.sel, (Sel{{0, 7}, {0, 7}, false}));
  ASSERT_TRUE(e.drag);
  // Clearing the drag stands for letting go of the button before the next press.
  e.drag.reset();
  e.pointer_down(m, x, y, false, 2);
  EXPECT_EQ(e.sel, (Sel{{0, 6}, {0, 10}, false}));
  EXPECT_EQ(e.drag->unit, editor::DragUnit::Word);
  // Dragging a word selection back grows by whole words and keeps the first word.
  auto [x0, y0] = view_at(e, m, {0, 2});
  e.pointer_move(m, x0, y0);
  // Going left past the first word swaps the ends: the anchor moves to 10, the end of "beta", so
  // that word stays selected, and the focus goes to the start of "alpha".
  EXPECT_EQ(e.sel, (Sel{{0, 10}, {0, 0}, false}));
  e.drag.reset();

  e.pointer_down(m, x, y, false, 3);
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {0, 16}, false}));
  auto [x2, y2] = view_at(e, m, {2, 2});
  e.pointer_move(m, x2, y2);
  // After a triple click the drag grows by whole paragraphs, so a point at offset 2 of "third"
  // extends the selection to its end at 5.
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {2, 5}, false}));
  e.drag.reset();
  e.pointer_move(m, x0, y0);  // no drag: nothing
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {2, 5}, false}));

  auto [x3, y3] = view_at(e, m, {1, 3});
  e.pointer_down(m, x3, y3, false, 1);
  // A press with shift keeps the anchor from the press before and moves the focus. The drag that
  // follows still starts from that anchor, even when it goes above it.
  e.pointer_down(m, x2, y2, true, 1);
  EXPECT_EQ(e.sel.anchor, (Pos{1, 3}));
  EXPECT_EQ(e.sel.focus, (Pos{2, 2}));
  e.pointer_move(m, x0, y0);
  EXPECT_EQ(e.sel.anchor, (Pos{1, 3}));
  EXPECT_EQ(e.sel.focus, (Pos{0, 2}));
}

TEST(EditorPointer, DragAboveTheViewScrollsUp) {
  FixedMetrics m;
  std::vector<model::Block> bs;
  for (int i = 0; i < 60; ++i) bs.push_back(para("line"));
  Editor e = editor_of(bs);
  e.view_h = 400;
  e.fresh(m);
  e.scroll = 300;
  auto [x, y] = view_at(e, m, {20, 1});
  e.pointer_down(m, x, y, false, 1);
  // The point is 200 above the view, but one move scrolls by 60, from 300 to 240. The focus
  // follows upward while the anchor stays where the press was.
  e.pointer_move(m, x, -200);
  EXPECT_FLOAT_EQ(e.scroll, 240);
  EXPECT_LT(e.sel.focus, (Pos{20, 1}));
  EXPECT_EQ(e.sel.anchor, (Pos{20, 1}));
}

TEST(EditorPointer, CheckBoxesToggleWithinThreePixels) {
  FixedMetrics m;
  Editor e = editor_of({item("task", model::ListKind::check), para("x")});
  const layout::Layout& lay = e.fresh(m);
  const layout::Check* box = nullptr;
  for (const layout::Deco& d : lay.decos)
    if (auto* c = std::get_if<layout::Check>(&d)) box = c;
  ASSERT_TRUE(box);
  const paint::Viewport v = e.viewport();
  const float left = paint::page_left(lay, v), top = paint::page_top(lay, v, 0);
  // The box's place is added without scaling, so these points are right at a zoom of 1. The height
  // is the middle of the box, which leaves the left edge as the one border under test.
  const float bx = left + box->x, by = top + box->y + box->size / 2;
  // The box can be hit from slightly outside: 2 to the left of its edge still counts, 4 does not.
  // A hit also tells the slot of the item.
  EXPECT_FALSE(e.check_at(m, bx - 4, by).first);
  EXPECT_EQ(e.check_at(m, bx - 2, by), (std::pair<bool, std::size_t>{true, 0}));

  e.read_only = true;
  e.pointer_down(m, bx - 2, by, false, 1);
  EXPECT_FALSE(e.doc.para(0)->list->checked);
  e.read_only = false;
  e.pointer_down(m, bx - 2, by, false, 1);
  EXPECT_TRUE(e.doc.para(0)->list->checked);
  EXPECT_TRUE(e.changed);
  // This press is too far from the box, so the tick stays.
  e.pointer_down(m, bx - 4, by, false, 1);
  EXPECT_TRUE(e.doc.para(0)->list->checked);
  e.undo();
  EXPECT_FALSE(e.doc.para(0)->list->checked);
}

TEST(EditorPointer, LinkUnderThePoint) {
  FixedMetrics m;
  model::Marks link;
  link.link = "https://a.test";
  model::Para p;
  p.runs = {model::Run::text_run("go "), model::Run::text_run("here", link)};
  Editor e = editor_of({p});
  // The link covers offsets 3 to 7, so offset 4 lies inside it and offset 1 in the plain text
  // before it.
  auto [x, y] = view_at(e, m, {0, 4}, 1);
  EXPECT_EQ(e.link_at(m, x, y), std::optional<std::string>("https://a.test"));
  auto [x0, y0] = view_at(e, m, {0, 1}, 1);
  EXPECT_EQ(e.link_at(m, x0, y0), std::nullopt);
  // Well below the line there is no link, although a click there may still place the caret in the
  // nearest text.
  EXPECT_EQ(e.link_at(m, x, y + 100), std::nullopt);
}

TEST(EditorSteps, GraphemesWordsAndSpans) {
  // "e" + combining acute, then a flag made of two regional indicators.
  Editor e = editor_of({para("e\xCC\x81 x \xF0\x9F\x87\xBB\xF0\x9F\x87\xB3"), para("two words")});
  // The letter and its combining accent are one step, from 0 to 2 and back. The two indicators of
  // the flag at 5 and 6 are one step as well, so no move stops inside what the reader sees as one
  // character.
  EXPECT_EQ(e.char_step(0, 0, 1), (Pos{0, 2}));
  EXPECT_EQ(e.char_step(0, 2, -1), (Pos{0, 0}));
  EXPECT_EQ(e.char_step(0, 5, 1), (Pos{0, 7}));
  // A step past the end of a slot goes to the start of the next, and back again. At the end of the
  // last slot the position stays.
  EXPECT_EQ(e.char_step(0, 7, 1), (Pos{1, 0}));
  EXPECT_EQ(e.char_step(1, 0, -1), (Pos{0, 7}));
  EXPECT_EQ(e.char_step(1, 9, 1), (Pos{1, 9}));
  // Word steps stop at the end of a word going forward and at its start going back, and from the
  // start of a slot they cross into the one before.
  EXPECT_EQ(e.word_step(1, 0, 1), (Pos{1, 3}));
  EXPECT_EQ(e.word_step(1, 9, -1), (Pos{1, 4}));
  EXPECT_EQ(e.word_step(1, 0, -1), (Pos{0, 7}));
  EXPECT_EQ(e.word_span(1, 5), (std::pair<Pos, Pos>{{1, 4}, {1, 9}}));
  // There is no slot 9, so the position comes back unchanged.
  EXPECT_EQ(e.char_step(9, 0, 1), (Pos{9, 0}));
}

}  // namespace

namespace {

using namespace doceditor_test;

// The upper half of the gap between two pages belongs to the page above, the lower to the next.
TEST(EditorPointer, PageGapIsSplitBetweenThePages) {
  FixedMetrics m;
  std::vector<model::Block> bs;
  for (int i = 0; i < 90; ++i) bs.push_back(para("line " + std::to_string(i)));
  Editor e = editor_of(bs);
  const layout::Layout& lay = e.fresh(m);
  // There must be a second page, or there is no gap to click in.
  ASSERT_GE(lay.pages, 2u);
  const paint::Viewport v = e.viewport();
  const float x = paint::page_left(lay, v) + 150;
  const float bottom = paint::page_top(lay, v, 0) + lay.page_height;
  auto page_of_click = [&](float y) {
    e.pointer_down(m, x, y, false, 1);
    e.drag.reset();
    // The page is read from the caret that the click placed. The affinity is passed on because at
    // a line break one offset can stand for two places.
    return e.layout->caret(e.sel.focus.slot, e.sel.focus.offset, e.sel.affinity)->page;
  };
  // The two points are 5 and 15 below the edge of the first page, one on either side of the middle
  // of the gap.
  EXPECT_EQ(page_of_click(bottom + 5), 0u);
  EXPECT_EQ(page_of_click(bottom + 15), 1u);
}

}  // namespace
