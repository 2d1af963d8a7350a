/*
 * Presses named keys on a markdown editor and checks the text, caret, anchor, undo steps and
 * scroll they leave behind. The tests usually build a Page, which pairs an editor with a fixed
 * character grid, so expected columns and pixels can be worked out by hand. A position is a line
 * and a byte offset, both from zero, and the text between anchor and caret is the selection.
 * Editing keys go through the editor's text alone in these cases, while row, page and vertical
 * moves depend on the grid's wrapping. The last tests check caret drawing, scrolling and the row
 * breaking itself.
 */
#include <gtest/gtest.h>

#include "md/md_editor.h"
#include "md/md_geometry.h"

using md::MdEditor;
using md::Pos;

namespace {
// The flags stand in the order shift, option, command.
const Mods kNone{}, kShift{true, false, false}, kOpt{false, true, false}, kCmd{false, false, true};

struct Page {
  MdEditor ed;
  md::GridGeometry geom;  // 8 px a character, 25 px a row
  // Without an anchor it takes the caret's place, so the selection starts empty.
  explicit Page(std::string_view text, Pos caret = {}, std::optional<Pos> anchor = std::nullopt) : ed(text) {
    ed.caret = caret;
    ed.anchor = anchor.value_or(caret);
  }
  // Returns whether the editor handled the key, which is separate from whether anything changed.
  bool key(std::string_view name, Mods m = {}) { return ed.key(geom, name, m); }
};
}  // namespace

// Enter at byte 4 of "1. abc" splits off "bc" and numbers it 2, with the caret after the new
// marker at {1, 3}. From 9 to 10 the marker grows, so the caret lands at column 4. A checked task
// continues as an unchecked one, and an item holding only its marker is cleared instead of
// continued. Inside a fence "- a" is code and gets no new marker.
TEST(EnterKey, ContinuesAndEndsListsAndQuotes) {
  struct Case {
    std::string text;
    Pos caret;
    // Shift+Enter breaks the line without a new marker, but still clears an empty item and keeps
    // the indentation of code.
    bool shift;
    std::string out;
    Pos after;
  } cases[] = {
      {"- item", {0, 6}, false, "- item\n- ", {1, 2}},
      {"- ", {0, 2}, false, "", {0, 0}},
      {"- ", {0, 2}, true, "", {0, 0}},
      {"  -   ", {0, 4}, false, "", {0, 0}},
      {"1. abc", {0, 4}, false, "1. a\n2. bc", {1, 3}},
      {"9. x", {0, 4}, false, "9. x\n10. ", {1, 4}},
      {"- [x] done", {0, 10}, false, "- [x] done\n- [ ] ", {1, 6}},
      {"- a", {0, 0}, false, "\n- - a", {1, 2}},
      {"- a", {0, 3}, true, "- a\n", {1, 0}},
      {"> a", {0, 3}, true, "> a\n", {1, 0}},
      {"> a", {0, 3}, false, "> a\n> ", {1, 2}},
      {"> ", {0, 2}, false, "", {0, 0}},
      {"```\n  code", {1, 6}, false, "```\n  code\n  ", {2, 2}},
      {"```\n\tcode", {1, 5}, true, "```\n\tcode\n\t", {2, 1}},
      {"```", {0, 3}, false, "```\n", {1, 0}},
      {"```\n- a\n```\n- b", {1, 3}, false, "```\n- a\n\n```\n- b", {2, 0}},
      {"```\n```\n- b", {2, 3}, false, "```\n```\n- b\n- ", {3, 2}},
      {"# Head", {0, 2}, false, "# \nHead", {1, 0}},
      {"ab", {0, 1}, false, "a\nb", {1, 0}},
  };
  for (const auto& c : cases) {
    Page p(c.text, c.caret);
    // Only compared for a difference, so the size of the change is left open.
    const uint64_t before = p.ed.lines.revision();
    EXPECT_TRUE(p.key("Enter", c.shift ? kShift : kNone));
    EXPECT_EQ(p.ed.text(), c.out) << c.text;
    EXPECT_EQ(p.ed.caret, c.after) << c.text;
    EXPECT_EQ(p.ed.anchor, p.ed.caret);
    // The line break and the marker or indentation added with it form one undo step.
    EXPECT_EQ(p.ed.undo_steps.size(), 1u);
    EXPECT_TRUE(p.ed.dirty && p.ed.reveal_caret);
    EXPECT_NE(p.ed.lines.revision(), before);
  }
}

TEST(EnterKey, SeesFencesChangedByEarlierEdits) {
  Page p("a\n  x", {1, 3});
  p.key("Enter");  // caches the fence state of the lines before
  // The fence goes in above lines whose state is already cached, so that state has to be dropped
  // or the next Enter would treat "  x" as plain text.
  p.ed.caret = p.ed.anchor = {0, 0};
  p.ed.type_text("```\n");
  p.ed.caret = p.ed.anchor = {2, 3};
  p.key("Enter");
  EXPECT_EQ(p.ed.text(), "```\na\n  x\n  \n");  // now inside a code block: keeps the indentation
  // These take back the second Enter and the fence, leaving "a\n  x\n". The Enter that follows
  // must see plain text again and add no indentation.
  p.ed.undo();
  p.ed.undo();
  p.ed.caret = p.ed.anchor = {1, 3};
  p.key("Enter");
  EXPECT_EQ(p.ed.text(), "a\n  x\n\n");
}

// The selected "bc" is removed first, then the list continues from what is left.
TEST(EnterKey, ReplacesTheSelection) {
  Page p("- abc", {0, 5}, Pos{0, 3});
  p.key("Enter");
  EXPECT_EQ(p.ed.text(), "- a\n- ");
}

TEST(TabKey, IndentsListsAndSelectionsAndTypesSpacesElsewhere) {
  Page a("ab", {0, 1});
  a.key("Tab");
  EXPECT_EQ(a.ed.text(), "a  b");
  EXPECT_EQ(a.ed.caret, (Pos{0, 3}));

  // In a list item Tab indents the whole line wherever the caret is, and the caret moves along by
  // the same two columns.
  Page b("- a", {0, 3});
  b.key("Tab");
  EXPECT_EQ(b.ed.text(), "  - a");
  EXPECT_EQ(b.ed.caret, (Pos{0, 5}));
  b.key("Tab", kShift);
  EXPECT_EQ(b.ed.text(), "- a");
  EXPECT_EQ(b.ed.caret, (Pos{0, 3}));

  // Only one space is there to remove, so the line loses one column instead of two.
  Page c(" - a", {0, 0});
  c.key("Tab", kShift);
  EXPECT_EQ(c.ed.text(), "- a");
  EXPECT_EQ(c.ed.caret, (Pos{0, 0}));

  // Both ends of the selection shift with their lines, to {0, 3} and {2, 3}. The first Shift+Tab
  // restores the start; the second finds spaces only on the last line, where caret column 1 less 2
  // stops at 0.
  Page d("x\n# y\n  z", {2, 1}, Pos{0, 1});
  d.key("Tab");
  EXPECT_EQ(d.ed.text(), "  x\n  # y\n    z");
  EXPECT_EQ(d.ed.selected_text(), "\n  # y\n   ");
  d.key("Tab", kShift);
  d.key("Tab", kShift);
  EXPECT_EQ(d.ed.text(), "x\n# y\nz");
  EXPECT_EQ(d.ed.caret, (Pos{2, 0}));  // not moved below the line's start
  EXPECT_EQ(d.ed.anchor, (Pos{0, 1}));

  // Shift+Tab with no indentation to remove still records an undo step and marks the page dirty.
  Page e("plain", {0, 3});
  e.key("Tab", kShift);
  EXPECT_EQ(e.ed.text(), "plain");
  EXPECT_EQ(e.ed.undo_steps.size(), 1u);
  EXPECT_TRUE(e.ed.dirty);

  // A selection within one line is replaced by the two spaces, not indented.
  Page f("abcd", {0, 3}, Pos{0, 1});
  f.key("Tab");
  EXPECT_EQ(f.ed.text(), "a  d");
}

TEST(BackspaceKey, RemovesBlockMarkersThenJoinsLines) {
  // Column 3 is just behind "## ", so the whole marker goes at once. The next press is at column 0
  // and joins the lines, with the caret at the seam.
  Page a("x\n## Title", {1, 3});
  a.key("Backspace");
  EXPECT_EQ(a.ed.text(), "x\nTitle");
  EXPECT_EQ(a.ed.caret, (Pos{1, 0}));
  a.key("Backspace");
  EXPECT_EQ(a.ed.text(), "xTitle");
  EXPECT_EQ(a.ed.caret, (Pos{0, 1}));

  // The indentation goes together with the marker, four bytes in one press.
  Page b("  - x", {0, 4});
  b.key("Backspace");
  EXPECT_EQ(b.ed.text(), "x");

  Page c("> q", {0, 2});
  c.key("Backspace");
  EXPECT_EQ(c.ed.text(), "q");

  Page d("## Title", {0, 3});
  d.key("Backspace", kOpt);  // a word step instead of the marker rule
  EXPECT_EQ(d.ed.text(), "Title");
  EXPECT_EQ(d.ed.caret, (Pos{0, 0}));

  // At a line's start the word step takes just the line break and leaves "ab" whole.
  Page e("ab\ncd", {1, 0});
  e.key("Backspace", kOpt);
  EXPECT_EQ(e.ed.text(), "abcd");

  Page f("one two three", {0, 13});
  f.key("Backspace", kOpt);
  EXPECT_EQ(f.ed.text(), "one two ");
  f.key("Backspace", kCmd);
  EXPECT_EQ(f.ed.text(), "");
  EXPECT_EQ(f.ed.undo_steps.size(), 2u);

  // "é" fills bytes 1 and 2, and both must go or half a character would remain.
  Page g("aé", {0, 3});
  g.key("Backspace");
  EXPECT_EQ(g.ed.text(), "a");
}

TEST(DeleteKey, DeletesForwardByCharacterWordOrLine) {
  Page a("ab\ncd", {0, 2});
  a.key("Delete");
  EXPECT_EQ(a.ed.text(), "abcd");
  // A word step forward stops at the word's end, so the space stays.
  Page b("one two", {0, 0});
  b.key("Delete", kOpt);
  EXPECT_EQ(b.ed.text(), " two");
  b.key("Delete", {false, true, true});  // command wins over option
  EXPECT_EQ(b.ed.text(), "");
  Page c("abc", {0, 1}, Pos{0, 3});
  c.key("Delete");
  EXPECT_EQ(c.ed.text(), "a");
}

TEST(EditingKeys, ChangeNothingInViewingModeButAreHandled) {
  for (const char* name : {"Enter", "Tab", "Backspace", "Delete"}) {
    // Behind "- a" all four keys would have something to edit if the page were writable.
    Page p("- a\nb", {0, 3});
    p.ed.read_only = true;
    EXPECT_TRUE(p.key(name));
    EXPECT_EQ(p.ed.text(), "- a\nb");
    EXPECT_TRUE(p.ed.undo_steps.empty());
    EXPECT_FALSE(p.ed.dirty);
  }
}

TEST(Keys, NothingIsHandledWhileComposingOrForUnknownNames) {
  Page p("ab", {0, 1});
  // The provisional "x" already stands in the text, and until the composition ends even Escape is
  // left unhandled.
  p.ed.compose_update("x");
  for (const char* name : {"Enter", "ArrowLeft", "Backspace", "Escape"}) EXPECT_FALSE(p.key(name));
  EXPECT_EQ(p.ed.text(), "axb");
  p.ed.compose_end("x");
  EXPECT_FALSE(p.key("F1"));
  EXPECT_FALSE(p.key("a"));
  EXPECT_TRUE(p.key("Escape"));
}

TEST(CaretSteps, CharactersAndWords) {
  // Byte columns of the first line: a 0, é 1 to 2, underscore 3, b 4, space 5, c 6, d 7, end 8.
  MdEditor ed("aé_b cd\n  x");
  EXPECT_EQ(ed.next_char({0, 1}), (Pos{0, 3}));
  EXPECT_EQ(ed.prev_char({0, 3}), (Pos{0, 1}));
  EXPECT_EQ(ed.next_char({0, 8}), (Pos{1, 0}));
  EXPECT_EQ(ed.prev_char({1, 0}), (Pos{0, 8}));
  EXPECT_EQ(ed.prev_char({0, 0}), (Pos{0, 0}));
  EXPECT_EQ(ed.next_char({1, 3}), (Pos{1, 3}));
  EXPECT_EQ(ed.word_right({0, 0}), (Pos{0, 3}));  // the underscore separates words
  EXPECT_EQ(ed.word_right({0, 3}), (Pos{0, 5}));
  EXPECT_EQ(ed.word_right({0, 5}), (Pos{0, 8}));
  EXPECT_EQ(ed.word_right({0, 8}), (Pos{1, 0}));
  EXPECT_EQ(ed.word_left({0, 8}), (Pos{0, 6}));
  EXPECT_EQ(ed.word_left({0, 6}), (Pos{0, 4}));
  EXPECT_EQ(ed.word_left({1, 2}), (Pos{1, 0}));
  EXPECT_EQ(ed.word_left({1, 0}), (Pos{0, 8}));
  EXPECT_EQ(ed.word_left({0, 0}), (Pos{0, 0}));
  // With no word ahead the step stops at the line's end.
  MdEditor sp("a   ");
  EXPECT_EQ(sp.word_right({0, 1}), (Pos{0, 4}));
}

TEST(ArrowKeys, MoveExtendAndCollapse) {
  Page p("abc def", {0, 3});
  // Set by hand so that the checks below can show a sideways move clearing both.
  p.ed.goal_x = 5;
  p.ed.typing = true;
  p.key("ArrowRight", kShift);
  EXPECT_EQ(p.ed.caret, (Pos{0, 4}));
  EXPECT_EQ(p.ed.anchor, (Pos{0, 3}));
  EXPECT_FALSE(p.ed.goal_x);
  EXPECT_FALSE(p.ed.typing);
  EXPECT_TRUE(p.ed.reveal_caret);
  p.key("ArrowLeft");  // collapses onto the selection's start
  EXPECT_EQ(p.ed.caret, (Pos{0, 3}));
  EXPECT_EQ(p.ed.anchor, p.ed.caret);
  p.key("ArrowRight", kOpt);
  EXPECT_EQ(p.ed.caret, (Pos{0, 7}));
  p.key("ArrowLeft", kCmd);
  EXPECT_EQ(p.ed.caret, (Pos{0, 0}));
  // Command outranks option here too, while shift keeps the anchor at the start.
  p.key("ArrowRight", {true, true, true});
  EXPECT_EQ(p.ed.caret, (Pos{0, 7}));
  EXPECT_EQ(p.ed.anchor, (Pos{0, 0}));
  p.key("Escape");
  EXPECT_EQ(p.ed.anchor, (Pos{0, 7}));
  EXPECT_FALSE(p.ed.dirty);
}

TEST(VerticalMoves, KeepTheGoalXAcrossShortLines) {
  // Column 8 at 8 px gives a goal of 64. The short lines clamp the caret to 2 and 0 without
  // touching the goal, so the last line gets column 8 back.
  Page p("abcdefghij\nab\n\nabcdefghij", {0, 8});
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{1, 2}));
  EXPECT_EQ(p.ed.goal_x, 64.0f);
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{2, 0}));
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{3, 8}));
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{3, 10}));  // past the last row: the document's end
  // The goal must outlast this key as well as the command key after it.
  p.key("End");
  p.key("ArrowUp", kCmd);
  EXPECT_EQ(p.ed.caret, (Pos{0, 0}));
  EXPECT_EQ(p.ed.goal_x, 64.0f);  // unchanged by the command form
  p.key("ArrowUp");
  EXPECT_EQ(p.ed.caret, (Pos{0, 0}));
  p.key("ArrowDown", kCmd);
  EXPECT_EQ(p.ed.caret, (Pos{3, 10}));
  p.key("ArrowLeft");
  EXPECT_FALSE(p.ed.goal_x);
}

TEST(VerticalMoves, WalkWrappedRowsAndSkipHiddenLines) {
  // A 176 px view gives an 80 px column: ten characters a row.
  Page p("aaaa bbbb cccc dddd\nhidden\nxyz", {0, 2});
  p.ed.view_w = 176;
  p.geom.hidden = {false, true, false};
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{0, 12}));  // second row "cccc dddd", same x
  p.key("ArrowDown");
  EXPECT_EQ(p.ed.caret, (Pos{2, 2}));  // the hidden line is skipped
  // Going up passes over the hidden line again and enters the wrapped line by its lower row.
  p.key("ArrowUp", kShift);
  EXPECT_EQ(p.ed.caret, (Pos{0, 12}));
  EXPECT_EQ(p.ed.anchor, (Pos{2, 2}));
}

TEST(RowEdges, HomeAndEndStayOnTheRow) {
  // The rows are bytes 0 to 10 and 10 to 19. Offset 10 already belongs to the second row, so End
  // on the first gives 9.
  Page p("aaaa bbbb cccc dddd", {0, 2});
  p.ed.view_w = 176;
  p.key("End");
  EXPECT_EQ(p.ed.caret, (Pos{0, 9}));  // before the space at which the row broke
  // Two steps lead from 9 to 11, inside the second row, so Home has somewhere to go.
  p.key("ArrowRight");
  p.key("ArrowRight");
  p.key("Home");
  EXPECT_EQ(p.ed.caret, (Pos{0, 10}));
  p.key("End");
  EXPECT_EQ(p.ed.caret, (Pos{0, 19}));  // the last row ends at the line's end
  p.key("ArrowLeft", kCmd);
  EXPECT_EQ(p.ed.caret, (Pos{0, 10}));
}

TEST(PageKeys, MoveByTheViewHeight) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line\n";
  Page p(text);
  p.key("PageDown");
  EXPECT_EQ(p.ed.caret.line, 21u);
  p.key("PageUp");
  EXPECT_EQ(p.ed.caret.line, 0u);
  // Two rows fill this view, and a page must still move at least one.
  p.ed.view_h = 50;
  p.key("PageDown");
  EXPECT_EQ(p.ed.caret.line, 1u);
  EXPECT_TRUE(p.ed.goal_x);
}

TEST(CaretView, FollowsTheScrollAndTheRevealedCaret) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  Page p(text);
  auto box = p.ed.caret_view(p.geom);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (md::CaretBox{88, 56, 25}));
  p.key("ArrowDown", kCmd);  // to line 100
  box = p.ed.caret_view(p.geom);
  ASSERT_TRUE(box);
  // The caret's row starts at 2556, so the scroll becomes 2005: the row's bottom sits 24 px above
  // the bottom of a 600 px view, and the box is drawn at 551.
  const float y = 56 + 100 * 25;
  EXPECT_FLOAT_EQ(p.ed.scroll, y + 25 - 600 + 24);
  EXPECT_FLOAT_EQ(box->y, y - p.ed.scroll);
  EXPECT_FALSE(p.ed.reveal_caret);
}

TEST(ScrollBy, StaysBetweenTheTopAndHalfAViewPastTheEnd) {
  Page p("a\nb");
  // The limit comes from rows already laid out, so this pass has to run before scrolling.
  md::ensure_layout(p.geom, p.ed);
  p.ed.scroll_by(p.geom, -50);
  EXPECT_EQ(p.ed.scroll, 0);
  p.ed.view_h = 100;
  p.ed.scroll_by(p.geom, 1000);
  EXPECT_FLOAT_EQ(p.ed.scroll, 56 + 50 + 160 - 50);
  // Without rows the limit is 160 - 50 = 110, and the scroll comes back from 216 to it.
  md::GridGeometry empty;
  p.ed.scroll_by(empty, 1000);
  EXPECT_FLOAT_EQ(p.ed.scroll, 110);
}

TEST(RowWrapping, BreaksAfterTheLastSpaceThatFits) {
  auto stops = [](std::string_view s) {
    std::vector<md::Stop> v;
    // One stop per byte boundary, the end included, 10 px apart.
    for (std::size_t i = 0; i <= s.size(); ++i) v.push_back({i, static_cast<float>(i) * 10, false});
    return v;
  };
  using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
  auto rows = [&](std::string_view s, float w) {
    Spans out;
    for (auto r : md::wrap_stops(s, stops(s), w)) out.emplace_back(r.start, r.end);
    return out;
  };
  // At 50 px "aaa b" would fit, but the row goes back to the space and breaks at 4. Without a
  // space the text is cut at 5.
  EXPECT_EQ(rows("aaa bbb", 50), (Spans{{0, 4}, {4, 7}}));
  EXPECT_EQ(rows("abcdefgh", 50), (Spans{{0, 5}, {5, 8}}));
  EXPECT_EQ(rows("aaaa ", 40), (Spans{{0, 5}}));  // no empty last row after the space
  EXPECT_EQ(rows("", 40), (Spans{{0, 0}}));
  // An atom (no-break stops) is never split.
  auto st = stops("ab[xyz]");
  // Marks the boundaries inside the brackets; 2 and 7 stay open. The overflow at 5 falls back to
  // 2, and the 50 px atom keeps a row of its own though only 40 fit.
  for (std::size_t i = 3; i < 7; ++i) st[i].no_break = true;
  Spans out;
  for (auto r : md::wrap_stops("ab[xyz]", st, 40)) out.emplace_back(r.start, r.end);
  EXPECT_EQ(out, (Spans{{0, 2}, {2, 7}}));
}

TEST(GridLayout, SetsEveryCharacterInACell) {
  Page p("one two\nthree");
  md::ensure_layout(p.geom, p.ed);
  EXPECT_EQ(p.ed.words(), 3u);
  ASSERT_EQ(p.geom.row_count(), 2u);
  EXPECT_EQ(p.geom.row(1), (md::Row{1, 0, 5, 0, 81, 25}));
  EXPECT_EQ(p.ed.pos_in_row(p.geom, 1, 13), (Pos{1, 2}));  // nearest stop to x 13 is x 16
  EXPECT_EQ(p.ed.pos_in_row(p.geom, 0, 1000), (Pos{0, 7}));
}
