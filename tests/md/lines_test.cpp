#include <gtest/gtest.h>

#include <random>

#include "md/md_editor.h"
#include "md/md_lines.h"
#include "md/md_text.h"

using md::Lines;
using md::MdEditor;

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
  EXPECT_TRUE(ed.reanalyse);
  EXPECT_FALSE(ed.dirty || ed.typing || ed.dragging || ed.reveal_caret || ed.read_only);
  EXPECT_EQ(ed.view_w, 800);
  EXPECT_EQ(ed.view_h, 600);
  EXPECT_EQ(ed.palette, md::light_palette());
  EXPECT_EQ(md::light_palette()[7], md::light_palette()[1]);
  EXPECT_EQ(md::dark_palette()[7], md::dark_palette()[1]);
  EXPECT_EQ(md::dark_palette()[0], "#1b1b1d");
}

// For any text without carriage returns, opening and joining gives the text back.
TEST(PageOpen, JoinGivesBackAnyTextWithoutCarriageReturns) {
  std::mt19937 rng(7);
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
  std::vector<std::string> model(5000);
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = "start " + std::to_string(i);
  Lines lines(model);
  std::vector<std::pair<Lines, std::vector<std::string>>> copies;
  for (int step = 0; step < 3000; ++step) {
    int op = static_cast<int>(rng() % 10);
    if (op < 4 || model.empty()) {
      std::size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
      std::vector<std::string> v(1 + rng() % (op == 0 ? 150 : 3));
      for (auto& s : v) s = std::to_string(rng() % 1000);
      model.insert(model.begin() + static_cast<long>(at), v.begin(), v.end());
      lines.insert(at, v);
    } else if (op < 6) {
      std::size_t a = rng() % model.size();
      std::size_t b = std::min(model.size(), a + 1 + rng() % (op == 4 ? 200 : 2));
      model.erase(model.begin() + static_cast<long>(a), model.begin() + static_cast<long>(b));
      lines.erase(a, b);
    } else if (op < 9) {
      std::size_t i = rng() % model.size();
      model[i] += "x";
      lines.edit(i) += "x";
    } else if (step % 10 == 0) {
      copies.emplace_back(lines, model);
    }
    ASSERT_EQ(lines.size(), model.size());
    if (!model.empty()) {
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
  std::size_t all = a.shared_leaves(b);
  EXPECT_GT(all, 5u);
  b.edit(500) = "changed";
  EXPECT_EQ(a.shared_leaves(b), all - 1);
  EXPECT_EQ(a[500], "line");
  EXPECT_EQ(b[500], "changed");
}

TEST(LinesSequence, ReportsTheFirstChangedLine) {
  Lines a(std::vector<std::string>(300, "x"));
  a.take_changed_from();
  EXPECT_EQ(a.take_changed_from(), Lines::npos);
  a.edit(200);
  a.insert(150, {"y"});
  EXPECT_EQ(a.take_changed_from(), 150u);
  Lines b = a;
  EXPECT_EQ(b.take_changed_from(), 0u);
}

// Between two takes, the lines outside the span must be those of the reader's snapshot: the
// prefix at the same indexes, the suffix at the same distance from the end.
TEST(LinesSpan, CoversEveryChangeUnderRandomEdits) {
  std::mt19937 rng(5);
  std::vector<std::string> model(400);
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = "line " + std::to_string(i);
  Lines lines(model);
  const int reader = 0;
  EXPECT_FALSE(lines.take_span(&reader).known);
  std::vector<std::string> seen = model;
  for (int round = 0; round < 400; ++round) {
    const int edits = static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const int op = static_cast<int>(rng() % 6);
      if (op < 2 || model.empty()) {
        std::size_t at = rng() % (model.size() + 2);  // past the end appends
        std::vector<std::string> v(1 + rng() % (op == 0 ? 40 : 2));
        for (auto& s : v) s = "new " + std::to_string(rng() % 1000);
        model.insert(model.begin() + static_cast<long>(std::min(at, model.size())), v.begin(), v.end());
        lines.insert(at, v);
      } else if (op < 4) {
        std::size_t a = rng() % model.size();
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
    const Lines::Span s = lines.take_span(&reader);
    ASSERT_TRUE(s.known) << round;
    ASSERT_LE(s.from, s.to);
    ASSERT_LE(s.to, model.size());
    const std::size_t suffix = model.size() - s.to;
    ASSERT_LE(s.from + suffix, seen.size()) << round;
    for (std::size_t i = 0; i < s.from; ++i) ASSERT_EQ(model[i], seen[i]) << round;
    for (std::size_t k = 1; k <= suffix; ++k) ASSERT_EQ(model[model.size() - k], seen[seen.size() - k]) << round;
    if (edits == 0) {
      EXPECT_EQ(s.from, s.to) << round;
    }
    seen = model;
  }
}

TEST(LinesSpan, IsUnknownAfterCopiesAssignmentsAndAnotherReader) {
  const int me = 0, other = 0;
  Lines a(std::vector<std::string>(100, "x"));
  a.take_span(&me);
  a.edit(50) = "y";
  Lines::Span s = a.take_span(&me);
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.from, 50u);
  EXPECT_EQ(s.to, 51u);
  s = a.take_span(&me);  // nothing since
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.from, s.to);
  a.erase(10, 20);
  a.insert(5, {"p", "q"});
  s = a.take_span(&me);
  EXPECT_EQ(s.from, 5u);
  EXPECT_EQ(s.to, 12u);  // the lines inserted, then where the erased ones were

  Lines b = a;
  EXPECT_FALSE(b.take_span(&me).known);
  EXPECT_TRUE(a.take_span(&me).known);  // the source of a copy keeps its watch
  b = Lines(std::vector<std::string>(3, "z"));
  a = b;
  EXPECT_FALSE(a.take_span(&me).known);
  Lines c = std::move(a);
  EXPECT_FALSE(c.take_span(&me).known);
  EXPECT_FALSE(a.take_span(&me).known);

  c.take_span(&other);
  EXPECT_FALSE(c.take_span(&me).known);
  EXPECT_FALSE(c.take_span(nullptr).known);
}

TEST(UndoSnapshots, KeepAtMostFiveHundredSteps) {
  MdEditor ed("0");
  for (int i = 1; i <= 501; ++i) {
    ed.snapshot();
    ed.lines.set(0, std::to_string(i));
  }
  EXPECT_EQ(ed.undo_steps.size(), 500u);
  while (!ed.undo_steps.empty()) ed.undo();
  EXPECT_EQ(ed.lines[0], "1");  // the state "0" fell off the bottom
  EXPECT_EQ(ed.redo_steps.size(), 500u);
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
  ed.undo_steps.push_back({Lines({"aé"}), {0, 2}});  // column 2 is inside "é"
  ed.undo();
  EXPECT_EQ(ed.caret, (md::Pos{0, 1}));
  EXPECT_EQ(ed.anchor, ed.caret);
  EXPECT_TRUE(ed.dirty && ed.reanalyse && ed.reveal_caret);
  EXPECT_FALSE(ed.typing);
  EXPECT_FALSE(ed.goal_x);
}

TEST(UndoSnapshots, UndoAndRedoInViewingModeChangeNothing) {
  MdEditor ed("a");
  ed.type_text("b");
  ed.type_text(" ");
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
  EXPECT_EQ(ed.caret, (md::Pos{2, 5}));
}
