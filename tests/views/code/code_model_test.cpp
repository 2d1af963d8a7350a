/*
 * Exercises the text side of a code view without a host or painting: line splitting, indent
 * detection, column arithmetic, caret movement, raw edits and undo. Views are edited here through
 * low-level calls that take no undo snapshot of their own, so a test that wants undo calls
 * snapshot() before the edit. Positions are a line and a byte offset, while columns count display
 * cells. The last test repeats random edits on a plain string and compares the two after every
 * step.
 */
#include <gtest/gtest.h>

#include <random>

#include "views/code/code_view.h"
#include "views/code/columns.h"

using namespace views::code;

namespace {
std::vector<std::string> all(const CodeView& v) { return v.lines.to_vector(); }
CodeView script(std::string_view text) { return CodeView::build(Kind::Script, Lang::Js, text, true); }
}  // namespace

// CRLF becomes the view's line break only when no bare LF is mixed in. Otherwise the \r stays in
// its line as text, which is how source() can still return the exact input. Empty text is one
// empty line.
TEST(CodeText, LineBreaksRoundTrip) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool crlf;
  } cases[] = {
      {"", {""}, false},
      {"a\r\nb\r\n", {"a", "b", ""}, true},
      {"a\r\nb\nc", {"a\r", "b", "c"}, false},
      {"x\n", {"x", ""}, false},
  };
  for (auto& c : cases) {
    CodeView v = script(c.text);
    EXPECT_EQ(all(v), c.lines) << c.text;
    EXPECT_EQ(v.crlf, c.crlf) << c.text;
    EXPECT_EQ(v.source(), c.text);
  }
  EXPECT_EQ(script("").status_text(false), " — 1 lines");
  EXPECT_EQ(script("a\nb").status_text(true), " — 2 dòng");
}

// Tab lines are weighed against space lines and a tie goes to spaces: three against two gives a
// tab, two against two does not. The space width is neither the smallest depth nor the step
// between lines: depths 8 and 12 give four, 4 and 6 give four, 6 and 12 give two.
TEST(CodeText, IndentUnit) {
  struct Case {
    std::string text;
    std::string unit;
  } cases[] = {
      {"\ta\n\tb\n\tc\n  d\n  e\n", "\t"},
      {"\ta\n\tb\n  d\n  e\n", "  "},
      {"        a\n            b\n", "    "},
      {"    a\n      b\n", "    "},
      {"      a\n            b\n", "  "},
      {"    \n\t\n", "\t"},  // blank-only space lines count for nothing, tab-only lines do
      {"plain\n", "  "},
  };
  for (auto& c : cases) EXPECT_EQ(script(c.text).indent, c.unit) << c.text;
}

TEST(CodeColumns, AdvanceAndClusters) {
  // A tab runs to the next multiple of four, so one that starts on a stop takes four whole
  // columns.
  EXPECT_EQ(advance(1, '\t'), 4u);
  EXPECT_EQ(advance(4, '\t'), 8u);
  EXPECT_EQ(col_of("日本", 6), 4u);
  EXPECT_EQ(col_of("e\xCC\x81", 3), 1u);
  EXPECT_EQ(advance(3, 0x1F3FB), 3u);  // skin tone modifier inside a wide range takes no column
  EXPECT_EQ(advance(3, 0x1F600), 5u);
  // Exactly half a column still falls to the left side, and columns outside the line clamp to its
  // ends.
  EXPECT_EQ(byte_at_col("abc", 1.5f), 1u);
  EXPECT_EQ(byte_at_col("abc", 1.6f), 2u);
  EXPECT_EQ(byte_at_col("abc", -3), 0u);
  EXPECT_EQ(byte_at_col("abc", 99), 3u);
  EXPECT_EQ(byte_at_col("e\xCC\x81x", 1), 3u);  // never inside a cluster
}

TEST(CodeColumns, ExtOf) {
  std::pair<const char*, const char*> cases[] = {{"archive.tar.gz", "gz"}, {".profile", ""},  {"Photo.JPG", "jpg"},
                                                 {"dir.d/file", ""},       {"a\\b.Md", "md"}, {"trail.", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(ext_of(in), out) << in;
}

TEST(CodeEdit, InsertRawAcrossLines) {
  CodeView v = script("abcd");
  v.caret = v.anchor = {0, 2};
  v.insert_raw("x\ny");
  EXPECT_EQ(all(v), (std::vector<std::string>{"abx", "ycd"}));
  EXPECT_EQ(v.caret, (LinePos{1, 1}));
  // The selection now covers "bx", the break and "y"; the rests of both lines join and the caret
  // lands at the earlier end.
  v.anchor = {0, 1};
  v.delete_sel();
  EXPECT_EQ(all(v), (std::vector<std::string>{"acd"}));
  EXPECT_EQ(v.caret, (LinePos{0, 1}));
}

TEST(CodeEdit, CaretMoves) {
  CodeView v = script("e\xCC\x81z\n\n0123456789ab\n  foo.bar(x)");
  const size_t n = v.lines.size();
  EXPECT_EQ(CodeView::next_pos(v.lines, n, {0, 0}), (LinePos{0, 3}));
  EXPECT_EQ(CodeView::prev_pos(v.lines, n, {0, 3}), (LinePos{0, 0}));
  EXPECT_EQ(CodeView::prev_pos(v.lines, n, {1, 0}), (LinePos{0, 4}));
  EXPECT_EQ(CodeView::next_pos(v.lines, n, {3, 12}), (LinePos{3, 12}));
  // Leading blanks are skipped together with the word after them, and the dot is a stop of its
  // own: 0 to 5, then 5 to 6.
  EXPECT_EQ(CodeView::word_right(v.lines, n, {3, 0}), (LinePos{3, 5}));
  EXPECT_EQ(CodeView::word_right(v.lines, n, {3, 5}), (LinePos{3, 6}));
  EXPECT_EQ(CodeView::word_left(v.lines, n, {3, 5}), (LinePos{3, 2}));
  EXPECT_EQ(CodeView::word_left(v.lines, n, {3, 2}), (LinePos{3, 0}));
  v.caret = v.anchor = {3, 7};
  EXPECT_EQ(v.home(), (LinePos{3, 2}));
  v.caret = {3, 2};
  EXPECT_EQ(v.home(), (LinePos{3, 0}));

  // The goal column survives a pass over a shorter line.
  v.caret = {2, 10};
  // vertical() returns the target and leaves storing it to the caller. Column 10 does not fit on
  // the empty line, so the caret shows 0 there while the view remembers 10.
  v.caret = v.vertical(-1);
  EXPECT_EQ(v.caret, (LinePos{1, 0}));
  v.caret = v.vertical(1);
  EXPECT_EQ(v.caret, (LinePos{2, 10}));
  v.caret = {0, 0};
  EXPECT_EQ(v.vertical(-1), (LinePos{0, 0}));
  v.caret = {3, 0};
  EXPECT_EQ(v.vertical(1), (LinePos{3, 12}));
}

TEST(CodeUndo, BoundedAndClamped) {
  CodeView v = script("a");
  for (int i = 0; i < 301; ++i) v.snapshot();
  EXPECT_EQ(v.undo_stack.size(), 300u);
  v.insert_raw("bc");
  v.undo();
  EXPECT_EQ(v.redo_stack.size(), 1u);
  // A new snapshot starts another branch of edits, so what could be redone is dropped.
  v.snapshot();
  EXPECT_TRUE(v.redo_stack.empty());

  CodeView w = script("hello");
  w.caret = w.anchor = {0, 5};
  w.snapshot();
  w.set_line(0, "h");
  w.caret = w.anchor = {0, 1};
  // Offset 5 lies outside "h", so undo has to bring back the text and the caret together.
  w.undo();
  EXPECT_EQ(w.source(), "hello");
  EXPECT_EQ(w.caret, (LinePos{0, 5}));
  EXPECT_TRUE(w.take_dirty());
  EXPECT_FALSE(w.take_dirty());
  w.redo();
  EXPECT_EQ(w.source(), "h");
  EXPECT_EQ(w.caret, (LinePos{0, 1}));
  w.read_only = true;
  w.undo();
  EXPECT_EQ(w.source(), "h");
}

TEST(CodeUndo, SnapshotsShareUntouchedLines) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  CodeView v = script(text);
  v.snapshot();
  // The address comes from the snapshot before the edit, so finding it again afterwards proves
  // that both hold the same string object.
  const std::string* before = &v.undo_stack.back().lines[4000];
  v.caret = v.anchor = {10, 0};
  v.insert_raw("x");
  EXPECT_EQ(&v.lines[4000], before);  // far lines are shared, not copied
  EXPECT_EQ(v.undo_stack.back().lines[10], "line 10");
  EXPECT_EQ(v.lines[10], "xline 10");
}

// Random edits against the text as one plain string: lines, the widest line and undo stay right.
TEST(CodeEdit, RandomEditsMatchPlainModel) {
  std::mt19937 rng(7);
  CodeView v = script("");
  std::string model;
  std::vector<std::string> saved;  // plain copies of the undo snapshots
  // Byte offset of a position in the joined text, one extra byte per line break. It reads the
  // current lines, so lo and hi must be computed before the edit.
  auto flat = [&](LinePos p) {
    size_t off = 0;
    for (size_t i = 0; i < p.line; ++i) off += v.lines[i].size() + 1;
    return off + p.col;
  };
  static const char* pieces[] = {"x", "\n", "日", "\tq\n\n", "/*", "`", "ab\ncd", ""};
  for (int step = 0; step < 3000; ++step) {
    size_t n = v.lines.size();
    auto pick = [&] {
      LinePos p{rng() % n, 0};
      p.col = floor_boundary(v.lines[p.line], rng() % (v.lines[p.line].size() + 1));
      return p;
    };
    v.caret = pick();
    v.anchor = rng() % 3 == 0 ? pick() : v.caret;
    if (rng() % 20 == 0) {
      v.snapshot();
      saved.push_back(model);
      if (saved.size() > kUndoLimit) saved.erase(saved.begin());
    }
    size_t lo = std::min(flat(v.caret), flat(v.anchor)), hi = std::max(flat(v.caret), flat(v.anchor));
    std::string ins = pieces[rng() % 8];
    model = model.substr(0, lo) + ins + model.substr(hi);
    v.insert_raw(ins);
    ASSERT_EQ(flat(v.caret), lo + ins.size()) << step;
    if (rng() % 50 == 0 && !saved.empty()) {
      v.undo();
      // Undo returns to the newest snapshot, discarding every edit since, not just the last one.
      model = saved.back();
      saved.pop_back();
    }
    ASSERT_EQ(v.source(), model) << step;
    uint64_t wide = 0;
    for (auto& l : v.lines.to_vector()) wide = std::max<uint64_t>(wide, col_of(l, l.size()));
    ASSERT_EQ(v.max_cols(), wide) << step;
    ASSERT_LT(v.caret.line, v.lines.size());
    ASSERT_LE(v.caret.col, v.lines[v.caret.line].size());
  }
}
