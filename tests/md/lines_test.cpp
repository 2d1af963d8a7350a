/*
 * Checks the line sequence that holds the editor's text and the undo history built on it. Random
 * edits go both to a Lines value and to a plain vector of strings, and the vector decides what is
 * right. Other tests cover how text is split on opening, what copies share, which span of lines a
 * reader must look at again since a revision it remembers, and how undo and redo restore text and
 * caret. The generators have fixed seeds, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "md/md_editor.h"
#include "md/md_lines.h"
#include "md/md_text.h"

using md::Lines;
using md::MdEditor;

// All carriage returns at the end of a line go, even two in a row or on a last line without a line
// feed, while one inside a line stays. Two line feeds give three lines, and empty text gives one
// empty line, so there is always a line for the caret.
TEST(PageOpen, SplitsAtLineFeedsAndDropsTrailingCarriageReturns) {
  struct Case {
    std::string src;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {"a\r\r\nb", {"a", "b"}},
      {"a\nb\r\r", {"a", "b"}},
      {"\n\n", {"", "", ""}},
      {"x\ry\n", {"x\ry", ""}},
  };
  for (const auto& c : cases) {
    MdEditor ed(c.src);
    EXPECT_EQ(ed.lines.to_vector(), c.lines) << c.src;
  }
}

TEST(PageOpen, StartsWithTheDocumentedState) {
  MdEditor ed("x");
  EXPECT_EQ(ed.caret, (md::Pos{0, 0}));
  EXPECT_EQ(ed.anchor, ed.caret);
  EXPECT_TRUE(ed.focused);
  EXPECT_FALSE(ed.dirty || ed.typing || ed.dragging || ed.reveal_caret || ed.read_only);
  EXPECT_EQ(ed.view_w, 800);
  EXPECT_EQ(ed.view_h, 600);
  EXPECT_EQ(ed.palette, md::light_palette());
  // Entry 7 has to equal entry 1 in both palettes, so changing just one of them fails here.
  EXPECT_EQ(md::light_palette()[7], md::light_palette()[1]);
  EXPECT_EQ(md::dark_palette()[7], md::dark_palette()[1]);
  EXPECT_EQ(md::dark_palette()[0], "#1b1b1d");
}

// For any text without carriage returns, opening and joining gives the text back.
TEST(PageOpen, JoinGivesBackAnyTextWithoutCarriageReturns) {
  std::mt19937 rng(7);
  // The line feed is listed twice to make short and empty lines more frequent; the last letters
  // before the backtick bring in characters of two and three bytes.
  const std::string alphabet[] = {"a", " ", "\n", "\n", "#", "-", "é", "世", "`", "|", "\t"};
  for (int round = 0; round < 500; ++round) {
    std::string s;
    int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) s += alphabet[rng() % std::size(alphabet)];
    MdEditor ed(s);
    ASSERT_EQ(ed.text(), s);
    ASSERT_GE(ed.lines.size(), 1u);
  }
}

// A Lines value behaves like a vector of strings under any mix of edits, and copies taken
// along the way keep their own contents.
TEST(LinesSequence, MatchesAVectorUnderRandomEditsAndCopiesStayIntact) {
  std::mt19937 rng(11);
  // 5000 lines spread over many chunks, so the edits below also meet chunk borders.
  std::vector<std::string> model(5000);
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = "start " + std::to_string(i);
  Lines lines(model);
  std::vector<std::pair<Lines, std::vector<std::string>>> copies;
  for (int step = 0; step < 3000; ++step) {
    // Draws 0 to 3 insert, 4 and 5 erase, 6 to 8 change a line, and 9 takes a copy if the step is
    // a multiple of ten. An empty model forces an insert, since the other edits need a line to
    // work on.
    int op = static_cast<int>(rng() % 10);
    if (op < 4 || model.empty()) {
      std::size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
      // Draw 0 inserts 1 to 150 lines at once, the other inserting draws 1 to 3.
      std::vector<std::string> v(1 + rng() % (op == 0 ? 150 : 3));
      for (auto& s : v) s = std::to_string(rng() % 1000);
      model.insert(model.begin() + static_cast<long>(at), v.begin(), v.end());
      lines.insert(at, v);
    } else if (op < 6) {
      std::size_t a = rng() % model.size();
      // At least one line goes, because the end starts at a + 1. Draw 4 erases up to 200 lines and
      // draw 5 up to two, cut off at the end of the text.
      std::size_t b = std::min(model.size(), a + 1 + rng() % (op == 4 ? 200 : 2));
      model.erase(model.begin() + static_cast<long>(a), model.begin() + static_cast<long>(b));
      lines.erase(a, b);
    } else if (op < 9) {
      std::size_t i = rng() % model.size();
      model[i] += "x";
      lines.edit(i) += "x";
    } else if (step % 10 == 0) {
      // The model is stored beside the copy, so later edits to the original can be told apart from
      // damage to the copy.
      copies.emplace_back(lines, model);
    }
    ASSERT_EQ(lines.size(), model.size());
    if (!model.empty()) {
      // One random line and its neighbour are compared at each step; the full comparison comes
      // after the loop.
      std::size_t i = rng() % model.size();
      ASSERT_EQ(lines[i], model[i]) << step;
      if (i + 1 < model.size()) {
        ASSERT_EQ(lines[i + 1], model[i + 1]) << step;
      }
    }
    if (!copies.empty() && step % 7 == 0) {
      auto& [l, m] = copies[rng() % copies.size()];
      std::size_t i = rng() % m.size();
      ASSERT_EQ(l[i], m[i]);
    }
  }
  EXPECT_EQ(lines.to_vector(), model);
  for (std::size_t i = 0; i < model.size(); i += 37) EXPECT_EQ(lines[i], model[i]);
  for (const auto& [l, m] : copies) EXPECT_EQ(l.to_vector(), m);
}

TEST(LinesSequence, ACopySharesEveryChunkUntilOneIsWritten) {
  std::vector<std::string> v(1000, "line");
  Lines a(v);
  Lines b = a;
  // Right after copying, all chunks are held in common, so this count is the total.
  std::size_t all = a.shared_leaves(b);
  EXPECT_GT(all, 5u);
  b.edit(500) = "changed";
  EXPECT_EQ(a.shared_leaves(b), all - 1);
  EXPECT_EQ(a[500], "line");
  EXPECT_EQ(b[500], "changed");
}

TEST(LinesSequence, ReportsTheFirstChangedLine) {
  Lines a(std::vector<std::string>(300, "x"));
  // Taking the value also resets it: what building the sequence recorded is dropped here, and the
  // next call gives npos.
  a.take_changed_from();
  EXPECT_EQ(a.take_changed_from(), Lines::npos);
  a.edit(200);
  a.insert(150, {"y"});
  // The lowest changed index counts, not the latest or the first made: 150 wins over 200.
  EXPECT_EQ(a.take_changed_from(), 150u);
  Lines b = a;
  EXPECT_EQ(b.take_changed_from(), 0u);
}

// Between two looks, the lines outside the span must be those the reader saw: the prefix at the
// same indexes, the suffix at the same distance from the end.
TEST(LinesSpan, CoversEveryChangeUnderRandomEdits) {
  std::mt19937 rng(5);
  std::vector<std::string> model(400);
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = "line " + std::to_string(i);
  Lines lines(model);
  // A revision the sequence has not reached yet cannot be answered.
  EXPECT_FALSE(lines.changes_since(lines.revision() + 1).known);
  // Two readers: one looks after every round, the other every third round.
  std::vector<std::string> seen = model, seen_late = model;
  uint64_t read = lines.revision(), read_late = read;
  auto check = [&](const std::vector<std::string>& before, uint64_t since, int round) {
    const Lines::Span s = lines.changes_since(since);
    ASSERT_TRUE(s.known) << round;
    ASSERT_LE(s.from, s.to);
    ASSERT_LE(s.to, model.size());
    const std::size_t suffix = model.size() - s.to;
    // Prefix and suffix may not overlap in the old text. With 400 lines before, 403 now and a span
    // from 5 to 10, the suffix is 393 lines, and 5 + 393 fits into 400.
    ASSERT_LE(s.from + suffix, before.size()) << round;
    for (std::size_t i = 0; i < s.from; ++i) ASSERT_EQ(model[i], before[i]) << round;
    for (std::size_t k = 1; k <= suffix; ++k) ASSERT_EQ(model[model.size() - k], before[before.size() - k]) << round;
  };
  for (int round = 0; round < 400; ++round) {
    const int edits = static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const int op = static_cast<int>(rng() % 6);
      if (op < 2 || model.empty()) {
        std::size_t at = rng() % (model.size() + 2);  // past the end appends
        std::vector<std::string> v(1 + rng() % (op == 0 ? 40 : 2));
        for (auto& s : v) s = "new " + std::to_string(rng() % 1000);
        // Lines accepts a position past the end, but a vector does not, so the model clamps it.
        model.insert(model.begin() + static_cast<long>(std::min(at, model.size())), v.begin(), v.end());
        lines.insert(at, v);
      } else if (op < 4) {
        std::size_t a = rng() % model.size();
        // The end may equal the start, so erasing nothing is covered too.
        std::size_t b = std::min(model.size(), a + rng() % (op == 2 ? 50 : 3));
        model.erase(model.begin() + static_cast<long>(a), model.begin() + static_cast<long>(b));
        lines.erase(a, b);
      } else {
        std::size_t i = rng() % model.size();
        model[i] += "x";
        lines.edit(i) += "x";
      }
    }
    ASSERT_EQ(lines, model);
    // A fatal assertion inside the lambda leaves only the lambda; this macro makes it end the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(check(seen, read, round));
    if (edits == 0) {
      EXPECT_EQ(lines.changes_since(read).from, lines.changes_since(read).to) << round;
    }
    seen = model;
    read = lines.revision();
    // The late reader falls three rounds behind, which can mean nine edits, and the kept changes
    // must still cover them.
    if (round % 3 == 0) {
      ASSERT_NO_FATAL_FAILURE(check(seen_late, read_late, round));
      seen_late = model;
      read_late = lines.revision();
    }
  }
}

TEST(LinesSpan, IsUnknownAfterCopiesAssignmentsAndForgottenChanges) {
  Lines a(std::vector<std::string>(100, "x"));
  uint64_t r = a.revision();
  a.edit(50) = "y";
  Lines::Span s = a.changes_since(r);
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.from, 50u);
  EXPECT_EQ(s.to, 51u);
  r = a.revision();
  s = a.changes_since(r);  // nothing since
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.from, s.to);
  // The erased lines leave a mark at 10, and the two lines inserted at 5 push it to 12, hence the
  // span 5 to 12.
  a.erase(10, 20);
  a.insert(5, {"p", "q"});
  s = a.changes_since(r);
  EXPECT_EQ(s.from, 5u);
  EXPECT_EQ(s.to, 12u);                   // the lines inserted, then where the erased ones were
  EXPECT_TRUE(a.changes_since(r).known);  // asking again gives the same

  r = a.revision();
  Lines b = a;
  EXPECT_FALSE(b.changes_since(r).known);
  EXPECT_TRUE(a.changes_since(r).known);  // the source of a copy keeps its changes
  b = Lines(std::vector<std::string>(3, "z"));
  const uint64_t rb = b.revision();
  // After an assignment neither the target's old revision nor the source's gives a known span, so
  // a reader has to start over.
  a = b;
  EXPECT_FALSE(a.changes_since(r).known);
  EXPECT_FALSE(a.changes_since(rb).known);
  r = a.revision();
  // A move ends the tracking on both sides, also for the object moved from.
  Lines c = std::move(a);
  EXPECT_FALSE(c.changes_since(r).known);
  EXPECT_FALSE(a.changes_since(r).known);

  // Repeated edits of one line are one change; many changes of different lines outrun what is kept.
  r = c.revision();
  for (int i = 0; i < 1000; ++i) c.edit(1) += "t";
  EXPECT_TRUE(c.changes_since(r).known);
  // The index goes round the three lines, so no two edits in a row hit the same line and they do
  // not merge into one change.
  for (int i = 0; i < 1000; ++i) c.edit(static_cast<std::size_t>(i % 3)) += "t";
  EXPECT_FALSE(c.changes_since(r).known);
}

TEST(UndoSnapshots, KeepAtMostFiveHundredSteps) {
  MdEditor ed("0");
  // Each snapshot is taken before the change, so the 501 of them save the states "0" to "500", one
  // more than the limit.
  for (int i = 1; i <= 501; ++i) {
    ed.snapshot();
    ed.lines.set(0, std::to_string(i));
  }
  EXPECT_EQ(ed.undo_steps.size(), 500u);
  while (!ed.undo_steps.empty()) ed.undo();
  EXPECT_EQ(ed.lines[0], "1");  // the state "0" fell off the bottom
  EXPECT_EQ(ed.redo_steps.size(), 500u);
  // The text stands at "1" after all the undos, so the first redo leads to "2".
  ed.redo();
  EXPECT_EQ(ed.lines[0], "2");
}

TEST(UndoSnapshots, ANewSnapshotAfterUndoEmptiesRedo) {
  MdEditor ed("a");
  ed.type_text("b");
  ed.undo();
  EXPECT_EQ(ed.redo_steps.size(), 1u);
  ed.snapshot();
  EXPECT_TRUE(ed.redo_steps.empty());
}

TEST(UndoSnapshots, RestoredCaretIsClampedIntoTheRestoredText) {
  MdEditor ed("a");
  ed.undo_steps.push_back({Lines({"abc", "x"}), {5, 9}});
  ed.undo();
  EXPECT_EQ(ed.caret, (md::Pos{1, 1}));
  const uint64_t before = ed.lines.revision();
  // Columns count bytes: the accented letter takes bytes 1 and 2, so the caret goes back to its
  // start at column 1.
  ed.undo_steps.push_back({Lines({"aé"}), {0, 2}});  // column 2 is inside "é"
  ed.undo();
  EXPECT_EQ(ed.caret, (md::Pos{0, 1}));
  EXPECT_EQ(ed.anchor, ed.caret);
  EXPECT_TRUE(ed.dirty && ed.reveal_caret);
  // Restored text needs a new revision, or a reader would take its old view as current.
  EXPECT_NE(ed.lines.revision(), before);
  EXPECT_FALSE(ed.typing);
  EXPECT_FALSE(ed.goal_x);
}

TEST(UndoSnapshots, UndoAndRedoInViewingModeChangeNothing) {
  MdEditor ed("a");
  ed.type_text("b");
  ed.type_text(" ");
  // Both typed characters form one step, so this undo leaves the undo list empty and one step to
  // redo.
  ed.undo();
  ed.read_only = true;
  const std::string before = ed.text();
  ed.undo();
  ed.redo();
  EXPECT_EQ(ed.text(), before);
  EXPECT_EQ(ed.undo_steps.size(), 0u);
  EXPECT_EQ(ed.redo_steps.size(), 1u);
}

TEST(UndoSnapshots, UndoThenRedoReturnsToTheEditedText) {
  MdEditor ed("one\ntwo");
  ed.caret = ed.anchor = {1, 3};
  ed.paste("\nthree");
  const std::string edited = ed.text();
  ed.undo();
  EXPECT_EQ(ed.text(), "one\ntwo");
  EXPECT_EQ(ed.caret, (md::Pos{1, 3}));
  ed.redo();
  EXPECT_EQ(ed.text(), edited);
  // Redo restores the caret as it was after the paste, at the end of "three".
  EXPECT_EQ(ed.caret, (md::Pos{2, 5}));
}
