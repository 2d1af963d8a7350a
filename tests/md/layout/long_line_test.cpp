#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "fixture.h"
#include "md/md_layout.h"
#include "md/md_paint.h"
#include "md/md_tex_layout.h"
#include "md/md_text.h"
#include "render/fonts.h"
#include "tests/support/recording_canvas.h"

using md::MdEditor;
using md::PageLayout;

namespace {

// A page of a heading and one line of 300 KB of words.
std::string long_page() {
  std::string s = "# Long\n";
  while (s.size() < 300000) s += "several short words and a longer one, ";
  return s + "\nafter\n";
}

// The test media, with formulas laid out as boxes taller than the text ("x^2" raises its row).
md::BoxServices boxes() {
  md::BoxServices b = mdt::test_boxes();
  b.math = [](std::string_view f, bool, float) {
    auto box = std::make_shared<md::TexBox>();
    box->width = 8.0f * static_cast<float>(f.size());
    box->ascent = f.find('^') != std::string_view::npos ? 24 : 10;
    box->depth = 4;
    return std::shared_ptr<const md::TexBox>(std::move(box));
  };
  return b;
}

struct Page {
  MdEditor ed;
  PageLayout lay;
  explicit Page(const std::string& src, bool whole = false) : ed(src), lay(mdt::fonts(), boxes()) {
    ed.view_w = 800;
    ed.view_h = 600;
    lay.set_whole(whole);
    md::ensure_layout(lay, ed);
  }
  const md::LineCore& core(std::size_t i) const { return *lay.line(i).core; }
};

// Where the rows of a line laid out so far first differ from those of the whole line laid out
// afresh (runs and stops of a long line's rows included); empty when they agree. A line laid
// out to its end has all the rows of the whole one.
std::string first_difference(const md::LineCore& part, const md::LineCore& whole, std::size_t size) {
  if (part.rows.size() > whole.rows.size()) return "more rows than the whole line";
  if (part.laid == size && part.rows.size() != whole.rows.size()) return "fewer rows than the whole line";
  if (!part.long_rows != !whole.long_rows) return "laid out in another way";
  // A line cut short the other way ends in a row that is cut too.
  const std::size_t n = part.long_rows || part.laid == size ? part.rows.size() : part.rows.size() - 1;
  for (std::size_t k = 0; k < n; ++k) {
    const md::CoreRow &a = part.rows[k], &b = whole.rows[k];
    const std::string at = "row " + std::to_string(k) + " at byte " + std::to_string(a.start) + ": ";
    if (a.start != b.start || a.end != b.end)
      return at + "ends at " + std::to_string(a.end) + ", not " + std::to_string(b.end) + " from " +
             std::to_string(b.start);
    if (a.x0 != b.x0 || a.y != b.y || a.h != b.h) return at + "placed elsewhere";
    if (!part.long_rows) continue;
    const md::LongRow &p = *part.long_rows->rows[k], &q = *whole.long_rows->rows[k];
    if (!(p.state == q.state)) return at + "styling at its start differs";
    if (p.baseline != q.baseline) return at + "baseline differs";
    if (p.stops.size() != q.stops.size()) return at + "stop count differs";
    for (std::size_t j = 0; j < p.stops.size(); ++j)
      if (p.stops[j].byte != q.stops[j].byte || p.stops[j].x != q.stops[j].x ||
          p.stops[j].no_break != q.stops[j].no_break)
        return at + "stop " + std::to_string(j) + " differs";
    if (p.runs.size() != q.runs.size()) return at + "run count differs";
    for (std::size_t j = 0; j < p.runs.size(); ++j)
      if (p.runs[j].start != q.runs[j].start || p.runs[j].end != q.runs[j].end || p.runs[j].font != q.runs[j].font ||
          p.runs[j].color != q.runs[j].color || p.runs[j].strike != q.runs[j].strike)
        return at + "run " + std::to_string(j) + " differs";
  }
  if (part.long_rows && part.laid != part.long_rows->end()) return "laid bytes differ from the rows";
  return "";
}

// Every line of a page laid out step by step agrees with the same text laid out afresh.
void expect_as_fresh(const Page& page) {
  Page fresh(page.ed.text(), true);
  // With the caret on the same line, which shows its formulas and citations as source.
  fresh.ed.caret = page.ed.caret;
  fresh.ed.anchor = page.ed.anchor;
  md::ensure_layout(fresh.lay, fresh.ed);
  ASSERT_EQ(page.lay.line_count(), fresh.lay.line_count());
  for (std::size_t i = 0; i < page.lay.line_count(); ++i)
    ASSERT_EQ(first_difference(page.core(i), fresh.core(i), page.ed.lines[i].size()), "")
        << "line " << i << " of kind " << static_cast<int>(page.core(i).kind.tag) << ", " << page.ed.lines[i].size()
        << " bytes, " << page.core(i).laid << " laid out";
  EXPECT_EQ(page.lay.row_count() - page.lay.line(page.lay.line_count() - 1).end_row, 0u);
}

}  // namespace

TEST(LongLine, IsLaidOutAsFarAsItIsSeenAndAgreesWithTheWholeLayout) {
  const std::string src = long_page();
  Page whole(src, true), seen(src);
  const std::size_t size = seen.ed.lines[1].size();
  EXPECT_EQ(whole.core(1).laid, size);
  // One step, to the end of the row that reaches it: more than fills the view.
  EXPECT_GE(seen.core(1).laid, md::kSeenStep);
  EXPECT_LT(seen.core(1).laid, md::kSeenStep + 200);
  EXPECT_EQ(first_difference(seen.core(1), whole.core(1), size), "");
  // The lines after it and the page stay usable; a short line is laid out whole.
  EXPECT_EQ(seen.core(2).laid, seen.ed.lines[2].size());
  EXPECT_EQ(seen.lay.line(2).top, seen.lay.line(1).top + seen.core(1).height);

  // The caret far into the line: the line is laid out past it, and its row is there.
  seen.ed.caret = seen.ed.anchor = {1, 200000};
  seen.ed.reveal_caret = true;
  md::ensure_layout(seen.lay, seen.ed);
  EXPECT_GT(seen.core(1).laid, 200000u);
  EXPECT_EQ(first_difference(seen.core(1), whole.core(1), size), "");
  EXPECT_GT(seen.ed.scroll, 0);
  const auto before = seen.core(1).long_rows;

  // Back at the start, typing lays out the rows it reaches again and keeps the rest, shifted.
  seen.ed.caret = seen.ed.anchor = {1, 0};
  seen.ed.scroll = 0;
  seen.ed.type_text("x");
  md::ensure_layout(seen.lay, seen.ed);
  Page typed(seen.ed.text(), true);
  EXPECT_EQ(first_difference(seen.core(1), typed.core(1), size + 1), "");
  const auto& after = *seen.core(1).long_rows;
  ASSERT_EQ(after.rows.size(), before->rows.size());
  EXPECT_EQ(after.rows.back(), before->rows.back());
  EXPECT_EQ(after.starts.back(), before->starts.back() + 1);

  // Scrolling down to the end of what is laid out lays out more, and so on down to the end.
  for (int k = 0; k < 200 && seen.core(1).laid < size + 1; ++k) {
    seen.ed.scroll = seen.lay.line(1).top + seen.core(1).height - 300;
    md::ensure_layout(seen.lay, seen.ed);
  }
  EXPECT_EQ(seen.core(1).laid, size + 1);
  EXPECT_EQ(first_difference(seen.core(1), typed.core(1), size + 1), "");
}

// A strikethrough opened at the start of a long line runs on through every row until it closes.
TEST(LongLine, StrikethroughRunsOnFromRowToRow) {
  std::string line = "~~";
  while (line.size() < 200000) line += "several struck words, ";
  Page page("# Long\n" + line + "~~ after\n", true);
  const md::LongRows& rows = *page.core(1).long_rows;
  ASSERT_GT(rows.rows.size(), 100u);
  for (std::size_t k = 0; k < rows.rows.size(); ++k) {
    const md::LongRow& row = *rows.rows[k];
    const bool last = k + 1 == rows.rows.size();
    for (const md::Run& r : row.runs) {
      const bool marker = r.color == page.ed.palette[2];
      const bool after = last && line.size() + 2 <= rows.starts[k] + r.start;
      EXPECT_EQ(r.strike, !marker && !after) << "row " << k << " run at " << r.start;
    }
  }
}

// Random edits at random places of long lines (a paragraph with emphasis, whose state runs on
// from row to row, and with links, code spans, formulas and citations, which look ahead; a code
// line, a quote, a list item and a heading): typing (markers that open or close what looks ahead
// too), deleting, Enter splitting a long line, and joins.
// After each, every line agrees with the text laid out afresh.
TEST(LongLine, EditsAnywhereGiveTheRowsOfAFreshLayout) {
  std::mt19937 rng(26);
  const std::vector<std::string> words = {"plain ",
                                          "words ",
                                          "*leaning* ",
                                          "**heavy** ",
                                          "_under_ ",
                                          "snake_case ",
                                          "café ",
                                          "a ",
                                          "averyveryverylongwordindeed ",
                                          "to ",
                                          "[a link](http://x.y) ",
                                          "`some code` ",
                                          "$x^2$ ",
                                          "[^n] ",
                                          "~~struck~~ ",
                                          "words "};
  std::string para, code, quote = "> ", item = "- ", head = "## ";
  while (para.size() < 90000) para += words[rng() % words.size()];
  while (code.size() < 40000) code += "int x = f(y);  ";
  for (std::string* s : {&quote, &item, &head})
    while (s->size() < 36000) *s += words[rng() % words.size()];
  Page page("# Long\n" + para + "\n```\n" + code + "\n```\n" + quote + "\n" + item + "\n\n" + head +
            "\nafter\n\n[^n]: a note\n");
  // Laid out to the end first, so that an edit has rows after it to keep.
  page.ed.caret = page.ed.anchor = {1, para.size()};
  page.ed.reveal_caret = true;
  md::ensure_layout(page.lay, page.ed);
  ASSERT_EQ(page.core(1).laid, para.size());
  ASSERT_NO_FATAL_FAILURE(expect_as_fresh(page));
  for (std::size_t i : {1u, 3u, 5u, 6u, 8u}) EXPECT_TRUE(page.core(i).long_rows) << i;
  // Away from the caret, formulas show as boxes, and those taller than the text raise their rows.
  const auto& quote_rows = page.core(5).rows;
  EXPECT_TRUE(std::any_of(quote_rows.begin(), quote_rows.end(), [](const md::CoreRow& r) { return r.h > 25; }));
  EXPECT_TRUE(std::any_of(quote_rows.begin(), quote_rows.end(), [](const md::CoreRow& r) { return r.h == 25; }));
  // Far into it, a keystroke and its undoing lay out a few rows: on varied text the new rows soon
  // meet the old ones again, and the rest are kept.
  page.ed.caret = page.ed.anchor = {1, para.find(" plain ", 50000) + 1};
  for (const char* key : {"", "Backspace"}) {
    if (*key) page.ed.key(page.lay, key, {});
    else page.ed.type_text("w");
    page.ed.reveal_caret = true;
    md::ensure_layout(page.lay, page.ed);
    EXPECT_LE(page.core(1).long_rows->fresh, 12u) << key;
    EXPECT_EQ(page.core(1).laid, page.ed.lines[1].size()) << key;
    ASSERT_NO_FATAL_FAILURE(expect_as_fresh(page));
  }

  const std::vector<std::string> typed = {"x", " ", "*",  "**", "_", "é",    "word ", "  ",
                                          "`", "[", "](", ")",  "$", "[^n]", "~~"};
  md::MdEditor& ed = page.ed;
  // Each step lays the whole page out afresh to compare; a checked build, whose allocations are
  // many times slower, takes fewer steps of the same sequence.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kSteps = 4;
#else
  constexpr int kSteps = 64;
#endif
  for (int step = 0; step < kSteps; ++step) {
    // A long line, the longest most often.
    std::size_t l = 0;
    for (std::size_t i = 0; i < ed.lines.size(); ++i)
      if (ed.lines[i].size() > ed.lines[l].size() || (ed.lines[i].size() > md::kLongLine && rng() % 3 == 0)) l = i;
    const std::string& t = ed.lines[l];
    const std::size_t at = md::text::floor_boundary(t, rng() % (t.size() + 1));
    ed.caret = ed.anchor = {l, at};
    const unsigned op = rng() % 10;
    std::string what;
    if (op < 5) {
      what = at == 0 ? "x" : typed[rng() % typed.size()];
      ed.type_text(what);
    } else if (op < 7) {
      ed.anchor = {l, md::text::floor_boundary(t, std::min(t.size(), at + 1 + rng() % 40))};
      what = "delete";
      ed.key(page.lay, "Backspace", {});
    } else if (op < 8) {
      what = "Enter";
      ed.key(page.lay, "Enter", {});
    } else {
      // Joins this line with the next, or with the one before, unless that is a fence line
      // (whose backticks would make the line one that looks ahead).
      const std::size_t second = l + 2 < ed.lines.size() ? l + 1 : l;
      if (second == 0 || ed.lines[second].find('`') != std::string::npos ||
          ed.lines[second - 1].find('`') != std::string::npos)
        continue;
      what = "join";
      ed.caret = ed.anchor = {second, 0};
      ed.key(page.lay, "Backspace", {});
    }
    ed.reveal_caret = true;
    md::ensure_layout(page.lay, ed);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " at " + std::to_string(at) + " of line " +
                 std::to_string(l));
    ASSERT_NO_FATAL_FAILURE(expect_as_fresh(page));
  }
}

// Far into a long line: painting draws only the rows in view, each from its own runs and
// stops; the caret, a selection over a row's end, a click and ArrowDown find the right places.
TEST(LongLine, FarIntoItPaintCaretSelectionAndPointerUseTheRowsThere) {
  Page page(long_page());
  md::MdEditor& ed = page.ed;
  const md::PageLayout& lay = page.lay;
  const std::string& line = ed.lines[1];
  ed.caret = ed.anchor = {1, 200000};
  ed.reveal_caret = true;
  view_test::RecordingCanvas canvas;
  md::paint(ed, page.lay, canvas, true);
  const float L = md::column_left(ed.view_w);
  const std::size_t cr = md::caret_row(lay, ed.caret);
  const md::Row row = lay.row(cr), next = lay.row(cr + 1);
  const md::LongRow* lr = lay.long_row(cr);
  ASSERT_NE(lr, nullptr);
  const std::string row_text = line.substr(row.start, row.end - row.start);
  const std::string font = page.core(1).long_rows->rows[0]->runs[0].font;

  const auto texts = canvas.named("text");
  EXPECT_LT(texts.size(), 40u);
  const float baseline = row.y - ed.scroll + page.core(1).baseline;
  const auto at_row = std::find_if(texts.begin(), texts.end(), [&](const auto& op) { return op.f[1] == baseline; });
  ASSERT_NE(at_row, texts.end());
  EXPECT_EQ(at_row->s[0], row_text);
  EXPECT_EQ(at_row->f[0], L);
  // The caret stands where the row's text up to it ends.
  const auto carets = canvas.named("caret");
  ASSERT_EQ(carets.size(), 1u);
  const float caret_x = mdt::fonts().shape(font, row_text.substr(0, ed.caret.column - row.start)).width;
  EXPECT_NEAR(carets[0].f[0], std::round(L + caret_x), 1.0f);

  // A selection from inside the row into the next covers the row to its end.
  ed.anchor = {1, row.start + 3};
  ed.caret = {1, next.start + 2};
  view_test::RecordingCanvas sel;
  md::paint(ed, page.lay, sel, true);
  std::vector<doc_test::Op> marks;
  for (const auto& op : sel.named("rect"))
    if (op.s[0] == ed.palette[6]) marks.push_back(op);
  ASSERT_EQ(marks.size(), 2u);
  const float start_x = mdt::fonts().shape(font, row_text.substr(0, 3)).width;
  EXPECT_NEAR(marks[0].f[0], L + start_x, 0.5f);
  EXPECT_NEAR(marks[0].f[0] + marks[0].f[2], L + mdt::fonts().shape(font, row_text).width, 0.5f);
  EXPECT_EQ(marks[1].f[0], L);
  EXPECT_GT(marks[1].f[2], 0.0f);

  // A click finds the byte under it; past the row's end, the row's last character.
  EXPECT_EQ(lay.pos_in_row(cr, caret_x), (md::Pos{1, 200000}));
  EXPECT_EQ(lay.pos_in_row(cr, 5000), (md::Pos{1, row.end - 1}));
  // ArrowDown keeps the x.
  ed.caret = ed.anchor = {1, 200000};
  ed.goal_x.reset();
  ed.key(page.lay, "ArrowDown", {});
  EXPECT_EQ(md::caret_row(lay, ed.caret), cr + 1);
  EXPECT_NEAR(lay.stop_x(1, ed.caret.column), caret_x, 12.0f);
  (void)lr;
}

// Ctrl+End below a long line lays it out to its end, so that the last line and the caret are
// in view; typing there keeps the long line's layout.
TEST(LongLine, CtrlEndBelowItShowsTheCaretAndTypingThereKeepsIt) {
  Page page(long_page());
  md::MdEditor& ed = page.ed;
  ed.key(page.lay, "ArrowDown", Mods{false, false, true});  // Ctrl+End
  md::ensure_layout(page.lay, ed);
  EXPECT_EQ(ed.caret, (md::Pos{3, 0}));
  EXPECT_EQ(page.core(1).laid, ed.lines[1].size());
  const float y = page.lay.line(3).top;
  EXPECT_GE(y, ed.scroll);
  EXPECT_LE(y + 25, ed.scroll + ed.view_h);
  const auto before = page.lay.line(1).core;
  ed.type_text("z");
  md::ensure_layout(page.lay, ed);
  EXPECT_EQ(page.lay.line(1).core, before);
}

// A paste over several lines that changes a long line between short ones, the count of lines
// staying the same, lays the long line out anew rather than keeping the rows of its old text.
TEST(LongLine, APasteOverItAndTheLinesAroundItLaysItOutAnew) {
  Page page(long_page());
  md::MdEditor& ed = page.ed;
  std::string replaced = ed.lines[1];
  replaced.insert(0, "x ");
  ed.anchor = {0, 0};
  ed.caret = {2, ed.lines[2].size()};
  ed.paste("# Lon\n" + replaced + "\nafte");
  ASSERT_EQ(ed.lines.size(), 4u);
  md::ensure_layout(page.lay, ed);
  ASSERT_NO_FATAL_FAILURE(expect_as_fresh(page));
}
