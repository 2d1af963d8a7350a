/*
 * Drives the Markdown editor through its public calls and checks the text, caret, anchor, undo
 * steps and flags after each. Positions are a line and a byte column, and the selection is
 * whatever lies between anchor and caret. Most tests follow one short scenario whose later checks
 * build on the state left by earlier calls, so their order matters. The last one compares the
 * running word count with a fresh count over random edits.
 */
#include <gtest/gtest.h>

#include <random>

#include "md/md_editor.h"
#include "md/md_text.h"

using md::MdEditor;
using md::Pos;

namespace {
// Without an anchor the selection is empty; the anchor may lie before or after the caret.
MdEditor at(std::string_view text, Pos caret, std::optional<Pos> anchor = std::nullopt) {
  MdEditor ed(text);
  ed.caret = caret;
  ed.anchor = anchor.value_or(caret);
  return ed;
}

// Each byte goes in as its own keystroke, so `s` must be ASCII: a longer character would be split.
void type_chars(MdEditor& ed, std::string_view s) {
  for (char c : s) ed.type_text(std::string(1, c));
}
}  // namespace

TEST(EditPrimitives, DeleteAndInsertAcrossLines) {
  // The selection runs from after "o" to after "th", so "o" and "ree" join into one line.
  auto ed = at("one\ntwo\nthree", {2, 2}, Pos{0, 1});
  ed.delete_sel();
  EXPECT_EQ(ed.text(), "oree");
  EXPECT_EQ(ed.caret, (Pos{0, 1}));
  // The middle piece "Y\r\r" loses both carriage returns, and the old tail "ree" ends up after
  // "Z".
  ed.insert_raw("X\nY\r\r\nZ");
  EXPECT_EQ(ed.text(), "oX\nY\nZree");
  EXPECT_EQ(ed.caret, (Pos{2, 1}));
  EXPECT_EQ(ed.anchor, ed.caret);
  // Only pieces after the first lose their trailing carriage returns.
  auto e2 = at("", {0, 0});
  e2.insert_raw("x\r\ny");
  EXPECT_EQ(e2.lines.to_vector(), (std::vector<std::string>{"x\r", "y"}));
  // The raw insert neither marks the text as changed nor takes an undo step; that is left to the
  // calls above it, such as typing and pasting.
  EXPECT_FALSE(e2.dirty);
  EXPECT_TRUE(e2.undo_steps.empty());
}

TEST(EditPrimitives, SelectedTextJoinsLinesWithLineFeeds) {
  auto ed = at("abc\ndef\nghi", {2, 1}, Pos{0, 1});
  EXPECT_EQ(ed.selected_text(), "bc\ndef\ng");
  EXPECT_EQ(ed.copy(), "bc\ndef\ng");
  ed.anchor = ed.caret;
  EXPECT_EQ(ed.copy(), std::nullopt);
}

TEST(Typing, UndoStepsEndAfterTextWithASpace) {
  auto ed = at("", {0, 0});
  type_chars(ed, "ab cd");
  EXPECT_EQ(ed.text(), "ab cd");
  // The space closes the first step, so the steps are "ab " and "cd", and they are undone in that
  // order from the back.
  EXPECT_EQ(ed.undo_steps.size(), 2u);
  EXPECT_TRUE(ed.typing);
  const uint64_t before = ed.lines.revision();
  ed.undo();
  EXPECT_EQ(ed.text(), "ab ");
  ed.undo();
  EXPECT_EQ(ed.text(), "");
  // Being back at the starting text does not clear the flag.
  EXPECT_TRUE(ed.dirty);
  EXPECT_NE(ed.lines.revision(), before);
}

TEST(Typing, OverASelectionAlwaysStartsANewStep) {
  auto ed = at("hello", {0, 5});
  type_chars(ed, "x");
  // The typing run from "x" is still open here; without a step of its own, "y" would be undone
  // together with "x".
  ed.anchor = {0, 0};
  ed.type_text("y");
  EXPECT_EQ(ed.text(), "y");
  EXPECT_EQ(ed.undo_steps.size(), 2u);
  ed.undo();
  EXPECT_EQ(ed.text(), "hellox");
}

TEST(Typing, DoesNothingInViewingMode) {
  auto ed = at("a", {0, 1});
  // Every editing call below must return before it touches the text, the undo steps or the
  // composition.
  ed.read_only = true;
  ed.type_text("b");
  ed.paste("c");
  ed.wrap("**");
  ed.set_type("h1");
  ed.compose_update("d");
  ed.compose_end("e");
  EXPECT_EQ(ed.cut(), std::nullopt);
  EXPECT_EQ(ed.text(), "a");
  EXPECT_TRUE(ed.undo_steps.empty());
  EXPECT_FALSE(ed.dirty);
  EXPECT_FALSE(ed.composing);
}

TEST(Composition, PreeditLivesInTheLineUntilCommitted) {
  auto ed = at("ab", {0, 1}, Pos{0, 2});
  ed.compose_update("x");
  EXPECT_EQ(ed.text(), "ax");
  EXPECT_EQ(ed.composing, (md::Composing{0, 1, 1}));
  // Uncommitted text does not count as a change; the flag is set when the composition ends.
  EXPECT_FALSE(ed.dirty);
  EXPECT_EQ(ed.undo_steps.size(), 1u);
  ed.compose_update("xyz");
  EXPECT_EQ(ed.text(), "axyz");
  EXPECT_EQ(ed.caret, (Pos{0, 4}));
  ed.compose_end("Z");
  EXPECT_EQ(ed.text(), "aZ");
  EXPECT_EQ(ed.caret, (Pos{0, 2}));
  EXPECT_FALSE(ed.composing);
  EXPECT_TRUE(ed.dirty);
  // The whole composition shares the step taken at its first update.
  EXPECT_EQ(ed.undo_steps.size(), 1u);
  ed.undo();
  EXPECT_EQ(ed.text(), "ab");  // the step was taken before the selection went
}

TEST(Composition, EmptyPreeditClosesItAndKeepsTheStep) {
  auto ed = at("ab", {0, 1});
  ed.compose_update("x");
  ed.compose_update("");
  EXPECT_EQ(ed.text(), "ab");
  EXPECT_FALSE(ed.composing);
  EXPECT_EQ(ed.undo_steps.size(), 1u);
  ed.compose_end("q");  // nothing open: a step and a plain insert
  EXPECT_EQ(ed.text(), "aqb");
  EXPECT_EQ(ed.undo_steps.size(), 2u);
}

TEST(Clipboard, PasteCutAndRule) {
  auto ed = at("ab", {0, 1});
  ed.paste("1\r\n2");
  // The carriage return of a pasted CRLF is dropped, so the line break comes in as a plain line
  // feed.
  EXPECT_EQ(ed.text(), "a1\n2b");
  ed.paste("\n---\n");
  EXPECT_EQ(ed.text(), "a1\n2\n---\nb");
  EXPECT_EQ(ed.undo_steps.size(), 2u);
  ed.anchor = {0, 0};
  ed.caret = {1, 1};
  // Set by hand, because the pastes leave no typing run whose survival could be seen.
  ed.typing = true;
  EXPECT_EQ(ed.cut(), "a1\n2");
  EXPECT_EQ(ed.text(), "\n---\nb");
  EXPECT_TRUE(ed.typing);  // cut leaves the typing run as it was
  EXPECT_EQ(ed.undo_steps.size(), 3u);
  // The first cut left the selection empty, so this one returns nothing and takes no step.
  EXPECT_EQ(ed.cut(), std::nullopt);
  EXPECT_EQ(ed.undo_steps.size(), 3u);
}

TEST(WrapMarkers, ToggleAroundTheSelection) {
  auto ed = at("a w b", {0, 3}, Pos{0, 2});
  ed.wrap("**");
  EXPECT_EQ(ed.text(), "a **w** b");
  // The selection grows to take in the markers, which is what lets the same call remove them
  // again.
  EXPECT_EQ(ed.selected_text(), "**w**");
  ed.wrap("**");
  EXPECT_EQ(ed.text(), "a w b");
  EXPECT_EQ(ed.selected_text(), "w");
  ed.wrap("**");
  ed.wrap("*");  // italic on bold text adds a star to each side
  EXPECT_EQ(ed.text(), "a ***w*** b");
  EXPECT_EQ(ed.selected_text(), "***w***");

  // The star run on each side decides whether "*" takes a star off or adds one: a run of 1 or 3
  // unwraps, any other run (bold's 2 above all) is wrapped. Other markers unwrap as before.
  struct Case {
    const char *text, *marker, *want, *selected;
  };
  // Both sides must agree for a star to come off: "**w*" has 2 and 1, so it is wrapped. "***" is
  // nothing but stars, a run of 3 from either end, and loses one at each.
  for (const Case& c : {Case{"*w*", "*", "w", "w"}, Case{"***w***", "*", "**w**", "**w**"},
                        Case{"**w*", "*", "***w**", "***w**"}, Case{"****w****", "*", "*****w*****", "*****w*****"},
                        Case{"***", "*", "*", "*"}, Case{"**", "*", "****", "****"}, Case{"**w**", "**", "w", "w"},
                        Case{"~~w~~", "~~", "w", "w"}, Case{"__w__", "_", "_w_", "_w_"}}) {
    auto w = at(c.text, {0, std::string_view(c.text).size()}, Pos{0, 0});
    w.wrap(c.marker);
    EXPECT_EQ(w.text(), c.want) << c.text << " " << c.marker;
    EXPECT_EQ(w.selected_text(), c.selected) << c.text << " " << c.marker;
  }

  auto e2 = at("ab", {0, 1});
  e2.wrap("**");
  EXPECT_EQ(e2.text(), "a****b");
  // With nothing selected both markers go in and the caret lands between them, at 1 + 2 = 3, ready
  // for typing.
  EXPECT_EQ(e2.caret, (Pos{0, 3}));
  EXPECT_EQ(e2.anchor, e2.caret);

  // A selection over two lines is not wrapped, so the text stays the same.
  auto e3 = at("ab\ncd", {1, 1}, Pos{0, 1});
  e3.wrap("~~");
  EXPECT_EQ(e3.text(), "ab\ncd");
  EXPECT_EQ(e3.undo_steps.size(), 1u);  // a step is taken all the same
  EXPECT_TRUE(e3.dirty);
}

TEST(BlockTypes, ReplaceTheMarkerOfEverySelectedLine) {
  auto ed = at("- a\nb\n> c", {2, 3}, Pos{0, 0});
  ed.set_type("ol");
  EXPECT_EQ(ed.text(), "1. a\n2. b\n3. c");
  // Setting the same type again must not stack a second marker.
  ed.set_type("ol");
  EXPECT_EQ(ed.text(), "1. a\n2. b\n3. c");
  struct Case {
    std::string line, type, out;
  } cases[] = {
      {"  ## Title", "p", "Title"}, {"   - [x] done", "p", "done"}, {"text", "h1", "# text"},
      {"# a", "h2", "## a"},        {"a", "todo", "- [ ] a"},       {"1. a", "ul", "- a"},
      {"  > q", "quote", "> q"},    {"- a", "bogus", "a"},          {"", "h3", "### "},
  };
  // The old marker goes together with its indentation before the new one is put in front. An
  // unknown type such as "bogus" has no marker, so it acts like "p".
  for (const auto& c : cases) {
    auto e = at(c.line, {0, 0});
    e.set_type(c.type);
    EXPECT_EQ(e.text(), c.out) << c.line << " / " << c.type;
  }
}

TEST(BlockTypes, MoveTheCaretWithTheContent) {
  // The caret keeps its offset in the content: 5 less the old marker's 3 is 2, plus the new
  // marker's 2 gives 4.
  auto ed = at("## Title", {0, 5});  // after "Ti"
  ed.set_type("h1");
  EXPECT_EQ(ed.caret, (Pos{0, 4}));
  // A caret inside the old marker has no offset in the content, so it goes to the content's start,
  // after "- ".
  auto e2 = at("## Title", {0, 1});  // inside the old marker
  e2.set_type("ul");
  EXPECT_EQ(e2.caret, (Pos{0, 2}));
  auto e3 = at("- [ ] x", {0, 7});
  e3.set_type("p");
  EXPECT_EQ(e3.caret, (Pos{0, 1}));
}

TEST(WordCount, CountsPiecesHoldingALetterOrDigit) {
  struct Case {
    std::string text;
    uint64_t words;
  } cases[] = {
      {"- [ ] buy milk", 2}, {"# Title", 1},    {"a---b", 1},           {"", 0},         {"**bold** word", 2},
      {"> - # [ ]", 0},      {"x\ny\n\n z", 3}, {"tiếng Việt 2024", 3}, {"a\u00a0b", 2}, {"```\ncode here\n```", 2},
  };
  // Pieces are split at white space, the no-break space included, so "a---b" is one word; bare
  // markers and fences hold no letter or digit and count as none.
  for (const auto& c : cases) {
    MdEditor ed(c.text);
    EXPECT_EQ(ed.words(), c.words) << c.text;
  }
}

// The count kept per line follows every kind of edit: after random typing, pasting of several
// lines, deleting across lines, undo and redo it equals a whole count of the text made afresh.
TEST(WordCount, FollowsRandomEditsExactly) {
  // The fixed seed makes a failing step come back on the next run.
  std::mt19937 rng(11);
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + (i % 7 ? " has - words\n" : " # **x**\n");
  MdEditor ed(text);
  const char* pieces[] = {"a", " ", "word", "\n", "two words\nand more\n", "- [ ] ", "\u00a0", "é", "--", "x y"};
  auto place = [&](Pos& p) {
    p.line = rng() % ed.lines.size();
    // The "+ 1" lets the position fall at the line's end, and rounding down keeps it from
    // splitting "é" or a no-break space.
    p.column = md::text::floor_boundary(ed.lines[p.line], rng() % (ed.lines[p.line].size() + 1));
  };
  for (int step = 0; step < 400; ++step) {
    switch (rng() % 6) {
      case 0:
      case 1:
        place(ed.caret);
        ed.anchor = ed.caret;
        // The 10 is the length of `pieces` and has to change with it, here and in the paste below.
        ed.type_text(pieces[rng() % 10]);
        break;
      case 2:
        place(ed.caret);
        place(ed.anchor);
        ed.paste(pieces[rng() % 10]);
        break;
      case 3:
        place(ed.caret);
        place(ed.anchor);
        ed.cut();
        break;
      case 4: ed.undo(); break;
      case 5: ed.redo(); break;
    }
    // Asking only at every third step lets several edits pile up between two counts.
    if (step % 3 == 0) {
      ASSERT_EQ(ed.words(), MdEditor(ed.text()).words()) << "step " << step;
    }
  }
  EXPECT_EQ(ed.words(), MdEditor(ed.text()).words());
}
