#include <gtest/gtest.h>

#include <random>

#include "fixture.h"
#include "md/md_fold.h"
#include "md/md_layout.h"
#include "md/md_pointer.h"

using md::MdEditor;
using md::PageLayout;

namespace {

struct Page {
  MdEditor ed;
  PageLayout lay;
  explicit Page(std::string_view src, float w = 800) : ed(src), lay(mdt::fonts(), mdt::test_boxes()) {
    ed.view_w = w;
    ed.view_h = 600;
    md::ensure_layout(lay, ed);
  }
  md::LineLayout line(std::size_t i) const { return lay.line(i); }
};

TEST(PageLayout, EmptyPageHasOneRowAtTheTop) {
  Page p("");
  ASSERT_EQ(p.lay.row_count(), 1u);
  EXPECT_EQ(p.lay.row(0), (md::Row{0, 0, 0, 0, 56, 25}));
  ASSERT_EQ(p.line(0).core->stops.size(), 1u);
  EXPECT_EQ(p.line(0).core->stops[0].x, 0);
}

TEST(PageLayout, ColumnWidthAndLeftEdge) {
  struct Case {
    float view, width, left;
  };
  for (Case c : {Case{800, 624, 88}, Case{400, 304, 48}, Case{100, 80, 48}}) {
    EXPECT_EQ(md::column_width(c.view), c.width) << c.view;
    EXPECT_EQ(md::column_left(c.view), c.left) << c.view;
    Page p("text", c.view);
    EXPECT_EQ(p.lay.layout_w(), c.width);
  }
}

TEST(PageLayout, HeadingMetricsAndGaps) {
  Page first("# Title\nbody");
  EXPECT_EQ(first.line(0).top, 56);
  EXPECT_EQ(first.line(0).core->height, 39);
  EXPECT_EQ(first.line(1).top, 56 + 39);
  struct Case {
    std::string head;
    float gap, height, size;
  };
  for (const Case& c : {Case{"# A", 18, 39, 30}, Case{"## A", 12, 30, 23}, Case{"### A", 12, 25, 19},
                        Case{"#### A", 12, 22, 17}, Case{"###### A", 12, 22, 17}}) {
    Page p("x\n" + c.head + "\ny");
    p.ed.caret = p.ed.anchor = {2, 0};
    md::ensure_layout(p.lay, p.ed);
    EXPECT_EQ(p.line(1).top, 56 + 25 + c.gap) << c.head;
    EXPECT_EQ(p.line(1).core->height, c.height) << c.head;
    EXPECT_EQ(p.line(1).core->size, c.size) << c.head;
  }
  Page code("```\nint x;\n```");
  EXPECT_EQ(code.line(1).core->height, 22);
  EXPECT_EQ(code.line(1).core->runs[0].font, "14px monospace");
  EXPECT_NEAR(Page("plain").line(0).core->baseline, 18.26f, 1e-4);
}

TEST(PageLayout, WrapsAtSpacesAndKeepsAtomsWhole) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  Page p(words + "end", 400);
  const auto& core = *p.line(0).core;
  ASSERT_GT(core.rows.size(), 1u);
  for (std::size_t k = 0; k + 1 < core.rows.size(); ++k) {
    EXPECT_EQ(words[core.rows[k].end - 1], ' ');  // the space stays at the row's end
    EXPECT_EQ(core.rows[k].end, core.rows[k + 1].start);
    EXPECT_LE(md::stop_x_in(core.stops, core.rows[k].end - 1) - core.rows[k].x0, 304.0f);
  }
  EXPECT_EQ(core.height, 25.0f * static_cast<float>(core.rows.size()));
  // A word longer than the column breaks at the character that overflows.
  Page longword(std::string(200, 'm'), 400);
  EXPECT_GT(longword.line(0).core->rows.size(), 1u);
  // Citation atoms are entered and left whole, and never split.
  std::string cites = "intro";
  for (int i = 0; i < 30; ++i) cites += " [^a]";
  Page cp(cites + "\n[^a]: https://x.org", 400);
  cp.ed.caret = cp.ed.anchor = {1, 0};
  md::ensure_layout(cp.lay, cp.ed);
  for (const auto& r : cp.line(0).core->rows) EXPECT_NE(cites[r.start], '^');
}

TEST(PageLayout, LineEndingWithSpaceAtTheEdgeLeavesNoEmptyRow) {
  // Find a text that exactly fills rows, then add a trailing space: rows never end empty.
  for (int n = 10; n < 80; ++n) {
    Page p(std::string(static_cast<std::size_t>(n), 'a') + " ", 100);
    for (const auto& r : p.line(0).core->rows) EXPECT_LT(r.start, r.end) << n;
  }
}

TEST(PageLayout, TablesAndBlocks) {
  Page p(
      "text\n| a | b |\n|---|--:|\n| 1 | 2 |\n$$x^2$$\n$$$$\n![cap](big.png 50)\n![](big.png 50)\n![](small.png)\n"
      "![x](https://e.com/a.png)\n![Doc](vorn://data/0123456789ab)");
  const auto* t = p.line(1).core->block.table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(p.line(1).core->height, 35);
  EXPECT_EQ(p.line(2).core->height, 0);
  EXPECT_EQ(p.line(3).core->height, 35);
  EXPECT_EQ(t->geom, p.line(3).core->block.table()->geom);
  EXPECT_EQ(t->geom->col_x.size(), 3u);
  EXPECT_EQ(t->geom->col_x[1], 48);  // short cells get the 48 px minimum
  ASSERT_TRUE(p.line(4).core->block.math());
  EXPECT_TRUE(p.line(5).core->block.text());  // four dollars alone are text
  const auto* big = p.line(6).core->block.image();
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(big->loaded);
  EXPECT_EQ(big->w, 312);
  EXPECT_EQ(big->h, 156);
  EXPECT_EQ(p.line(6).core->height, 192);
  EXPECT_EQ(p.line(7).core->height, 168);
  EXPECT_EQ(p.line(8).core->block.image()->w, 400);
  EXPECT_EQ(p.line(8).core->block.image()->h, 100);
  EXPECT_FALSE(p.line(9).core->block.image()->loaded);
  EXPECT_EQ(p.line(9).core->height, 64);
  ASSERT_TRUE(p.line(10).core->block.embed());
  EXPECT_EQ(p.line(10).core->height, 64);
  // The caret's line shows its source.
  p.ed.caret = p.ed.anchor = {4, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_TRUE(p.line(4).core->block.text());
  p.ed.caret = p.ed.anchor = {2, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_TRUE(p.line(1).core->block.text());
  EXPECT_TRUE(p.line(3).core->block.text());
}

TEST(PageLayout, WideTableScalesDownButNotBelowForty) {
  std::string head = "|", sep = "|", row = "|";
  for (int i = 0; i < 12; ++i) {
    head += " a long header text |";
    sep += "---|";
    row += " x |";
  }
  Page p("top\n" + head + "\n" + sep + "\n" + row);
  const auto& g = *p.line(1).core->block.table()->geom;
  EXPECT_LE(g.col_x.back(), 624.0f);
  for (std::size_t j = 0; j + 1 < g.col_x.size(); ++j) EXPECT_GE(g.col_x[j + 1] - g.col_x[j], 40.0f);
}

TEST(PageLayout, FoldingHidesSectionsAndCaretUnfolds) {
  Page p("# A\na1\n## B\nb1\n# C\nc1\n# C\nc2");
  auto fold = [&](std::size_t l) {
    EXPECT_TRUE(md::toggle_fold(p.ed, p.lay.analysis(), l));
    md::ensure_layout(p.lay, p.ed);
  };
  fold(2);  // ## B
  EXPECT_TRUE(p.line(3).hidden);
  EXPECT_FALSE(p.line(4).hidden);
  fold(0);  // # A hides to the next level-1 heading
  for (std::size_t i : {1u, 2u, 3u}) EXPECT_TRUE(p.line(i).hidden) << i;
  EXPECT_EQ(p.line(4).top, 56 + 39 + 18);
  fold(0);  // unfolding A shows B still folded
  EXPECT_FALSE(p.line(2).hidden);
  EXPECT_TRUE(p.line(3).hidden);
  fold(6);  // the second "# C" folds alone
  EXPECT_FALSE(p.line(5).hidden);
  EXPECT_TRUE(p.line(7).hidden);
  EXPECT_EQ(p.lay.row(p.line(7).first_row).h, 0);
  // Moving the caret into a folded section unfolds it before the next paint.
  p.ed.caret = p.ed.anchor = {3, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_FALSE(p.line(3).hidden);
  EXPECT_TRUE(p.line(7).hidden);
  // A heading with nothing under it has no section.
  Page q("## A\n## B");
  EXPECT_FALSE(md::toggle_fold(q.ed, q.lay.analysis(), 0));
}

// The pass only reads the editor: the folds the caret opens and the scroll that shows it come
// back in the answer, and the editor takes them when it applies the answer.
TEST(PageLayout, APassAnswersWhatTheEditorThenApplies) {
  std::string text = "# A\n## B\n";
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
  Page p(text);
  ASSERT_TRUE(md::toggle_fold(p.ed, p.lay.analysis(), 1));
  md::ensure_layout(p.lay, p.ed);
  ASSERT_TRUE(p.line(40).hidden);
  p.ed.caret = p.ed.anchor = {50, 2};
  p.ed.reveal_caret = true;
  const auto folded = p.ed.folded;
  const uint64_t gen = p.ed.edit_gen;
  const md::LayoutAnswer a = p.lay.lay_out(p.ed);
  EXPECT_EQ(p.ed.folded, folded);
  EXPECT_EQ(p.ed.edit_gen, gen);
  EXPECT_EQ(p.ed.scroll, 0);
  EXPECT_TRUE(p.ed.reveal_caret);
  EXPECT_EQ(a.unfold, (std::vector<md::HeadingKey>{{"## B", 0}}));
  EXPECT_TRUE(a.revealed);
  EXPECT_FALSE(p.line(40).hidden);  // laid out with the section open
  const md::Row caret_row = p.lay.row(md::caret_row(p.lay, p.ed.caret));
  EXPECT_FLOAT_EQ(a.scroll, caret_row.y + caret_row.h - 600 + 24);
  p.ed.apply(a);
  EXPECT_TRUE(p.ed.folded.empty());
  EXPECT_EQ(p.ed.edit_gen, gen + 1);
  EXPECT_EQ(p.ed.scroll, a.scroll);
  EXPECT_FALSE(p.ed.reveal_caret);
  // Once applied, the next pass has nothing to change and nothing to lay out.
  const uint64_t built = p.lay.cores_built();
  const md::LayoutAnswer again = p.lay.lay_out(p.ed);
  EXPECT_TRUE(again.unfold.empty());
  EXPECT_FALSE(again.revealed);
  EXPECT_EQ(again.scroll, a.scroll);
  EXPECT_EQ(p.lay.cores_built(), built);
}

TEST(PageLayout, SkipsUnchangedPassesAndReusesCachedLines) {
  Page p("# Head\npara one\n- item\n\n| a |\n|---|\n| b |");
  const auto built = p.lay.cores_built();
  md::ensure_layout(p.lay, p.ed);
  EXPECT_EQ(p.lay.cores_built(), built);
  // Moving the caret rebuilds the two lines whose active state changed, once.
  p.ed.caret = p.ed.anchor = {2, 0};
  md::ensure_layout(p.lay, p.ed);
  const auto after_move = p.lay.cores_built();
  EXPECT_EQ(after_move, built + 2);
  p.ed.caret = p.ed.anchor = {0, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_EQ(p.lay.cores_built(), after_move);  // both found in the cache
  // Dark and back: everything once, then the cache serves.
  p.ed.palette = md::dark_palette();
  md::ensure_layout(p.lay, p.ed);
  const auto dark = p.lay.cores_built();
  EXPECT_GT(dark, after_move);
  p.ed.palette = md::light_palette();
  md::ensure_layout(p.lay, p.ed);
  EXPECT_EQ(p.lay.cores_built(), dark);
  EXPECT_LE(p.lay.line_cache_size(), 3 * 7 + 2000u);
}

// The incremental pass must give exactly what a fresh layout of the same text gives.
struct Laid {
  const PageLayout& lay;
};

void expect_same(const Laid& a, const MdEditor& ed) {
  PageLayout fresh(mdt::fonts(), mdt::test_boxes());
  MdEditor copy = ed;
  md::ensure_layout(fresh, copy);
  ASSERT_EQ(a.lay.row_count(), fresh.row_count());
  for (std::size_t i = 0; i < fresh.row_count(); ++i) ASSERT_EQ(a.lay.row(i), fresh.row(i)) << "row " << i;
  ASSERT_EQ(a.lay.line_count(), fresh.line_count());
  for (std::size_t i = 0; i < fresh.line_count(); ++i) {
    const auto x = a.lay.line(i), y = fresh.line(i);
    ASSERT_EQ(x.top, y.top) << i;
    ASSERT_EQ(x.hidden, y.hidden) << i;
    ASSERT_EQ(x.core->kind, y.core->kind) << i;
    ASSERT_EQ(x.core->runs.size(), y.core->runs.size()) << i;
    ASSERT_EQ(x.core->block.v.index(), y.core->block.v.index()) << i;
    ASSERT_EQ(x.core->stops.size(), y.core->stops.size()) << i;
    ASSERT_EQ(x.first_row, y.first_row) << i;
  }
  // Hit testing by page y, on rows and between them, gives the same rows and lines.
  const std::size_t step = std::max<std::size_t>(1, fresh.row_count() / 200);
  for (std::size_t r = 0; r < fresh.row_count(); r += step) {
    const md::Row row = fresh.row(r);
    for (float y : {row.y, row.y + row.h * 0.5f, row.y + row.h}) {
      ASSERT_EQ(a.lay.row_at(y), fresh.row_at(y)) << "y " << y;
      ASSERT_EQ(a.lay.line_from(y), fresh.line_from(y)) << "y " << y;
    }
  }
  ASSERT_EQ(a.lay.row_at(1e9f), fresh.row_at(1e9f));
  const auto &an = a.lay.analysis(), &bn = fresh.analysis();
  EXPECT_EQ(an.kinds, bn.kinds);
  EXPECT_EQ(an.tables, bn.tables);
  EXPECT_EQ(an.table_of, bn.table_of);
  EXPECT_EQ(an.section_end, bn.section_end);
  EXPECT_EQ(an.heading_of, bn.heading_of);
  EXPECT_EQ(an.keys, bn.keys);
  EXPECT_EQ(an.citations, bn.citations);
}

TEST(PageLayout, IncrementalPassesMatchAFreshLayout) {
  const char* pieces[] = {"# Head",
                          "## Sub",
                          "text with [^a] ref",
                          "[^a]: https://a.org",
                          "| a | b |",
                          "|---|---|",
                          "| 1 | 2 |",
                          "```",
                          "code",
                          "- [ ] task",
                          "- [x] done",
                          "> quote",
                          "---",
                          "$$x$$",
                          "",
                          "plain words here",
                          "![cap](big.png)",
                          "![D](vorn://data/0123456789ab)",
                          "|",
                          "# Head"};
  std::mt19937 rng(7);
  std::string src;
  for (int i = 0; i < 60; ++i) src += std::string(pieces[rng() % std::size(pieces)]) + "\n";
  Page p(src, 700);
  for (int step = 0; step < 300; ++step) {
    const std::size_t n = p.ed.lines.size();
    std::size_t l = rng() % n;
    p.ed.caret = p.ed.anchor = {l, p.ed.lines[l].size()};
    switch (rng() % 7) {
      case 0: p.ed.type_text("x"); break;
      case 1: p.ed.type_text("\n"); break;
      case 2: p.ed.key(p.lay, "Backspace", {}); break;
      case 3: p.ed.type_text(std::string("\n") + pieces[rng() % std::size(pieces)]); break;
      case 4:
        p.ed.caret = {l, 0};
        p.ed.key(p.lay, "Backspace", {});
        break;  // joins lines
      case 5:
        if (p.ed.lines[l].starts_with('#')) md::toggle_fold(p.ed, p.lay.analysis(), l);
        break;
      case 6: p.ed.undo(); break;
    }
    md::ensure_layout(p.lay, p.ed);
    ASSERT_NO_FATAL_FAILURE(expect_same({p.lay}, p.ed)) << "step " << step;
  }
}

// Several edits between passes, pastes and deletions over many lines, pages of repeated
// lines, and another layout of the same editor in between: the pass still matches a fresh one.
TEST(PageLayout, PassesAfterSeveralEditsAndAnotherLayoutMatchAFreshLayout) {
  const char* pieces[] = {
      "# Head",  "", "", "text", "text", "| a | b |", "|---|---|", "| 1 | 2 |", "```", "- item", "[^a]: https://a.org",
      "see [^a]"};
  std::mt19937 rng(21);
  std::string src;
  for (int i = 0; i < 80; ++i) src += std::string(pieces[rng() % std::size(pieces)]) + "\n";
  Page p(src, 700);
  for (int step = 0; step < 200; ++step) {
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t n = p.ed.lines.size();
      std::size_t l = rng() % n;
      p.ed.caret = p.ed.anchor = {l, p.ed.lines[l].size()};
      switch (rng() % 6) {
        case 0: p.ed.type_text("x"); break;
        case 1:
          p.ed.paste(std::string(pieces[rng() % std::size(pieces)]) + "\n" + pieces[rng() % std::size(pieces)] + "\n");
          break;
        case 2: {
          std::size_t to = std::min(n - 1, l + rng() % 6);
          p.ed.anchor = {l, 0};
          p.ed.caret = {to, p.ed.lines[to].size()};
          p.ed.key(p.lay, "Backspace", {});
          break;
        }
        case 3: p.ed.type_text("\n"); break;
        case 4:
          p.ed.caret = {l, 0};
          p.ed.key(p.lay, "Backspace", {});
          break;
        case 5: p.ed.undo(); break;
      }
    }
    if (step % 17 == 0) {
      PageLayout other(mdt::fonts(), mdt::test_boxes());
      md::ensure_layout(other, p.ed);  // a second layout of the same editor takes nothing from the first
    }
    md::ensure_layout(p.lay, p.ed);
    ASSERT_NO_FATAL_FAILURE(expect_same({p.lay}, p.ed)) << "step " << step;
  }
}

}  // namespace

namespace {

std::string long_page(int lines, unsigned seed) {
  const char* pieces[] = {
      "# Head",    "## Sub",
      "text",      "",
      "- item",    "| a | b |",
      "|---|---|", "| 1 | 2 |",
      "$$x$$",     "a line long enough to wrap onto a second row at this width, with words and more words",
      "> quote",   "- [ ] task"};
  std::mt19937 rng(seed);
  std::string src;
  for (int i = 0; i < lines; ++i) src += std::string(pieces[rng() % std::size(pieces)]) + "\n";
  return src;
}

// Pages of a few thousand lines span many blocks of the line stack: Enter, joins, typing, pastes
// of hundreds of lines and deletions across blocks split, merge and drop blocks, and every pass
// still gives exactly the rows, tops and hit tests of a fresh layout.
TEST(PageLayout, LongPageEditsAcrossBlocksMatchAFreshLayout) {
  std::mt19937 rng(5);
  const std::string src = long_page(3000, 5);
  Page p(src, 700);
  auto many = [&](int k) { return long_page(k, static_cast<unsigned>(rng())); };
  for (int step = 0; step < 120; ++step) {
    const std::size_t n = p.ed.lines.size();
    const std::size_t l = rng() % n;
    p.ed.caret = p.ed.anchor = {l, p.ed.lines[l].size() / 2};
    switch (step % 6) {
      case 0: p.ed.key(p.lay, "Enter", {}); break;
      case 1:
        p.ed.caret = p.ed.anchor = {l, 0};
        p.ed.key(p.lay, "Backspace", {});
        break;
      case 2: p.ed.type_text("x"); break;
      case 3: p.ed.paste(many(100 + static_cast<int>(rng() % 700))); break;
      case 4: {
        const std::size_t to = std::min(n - 1, l + rng() % 800);
        p.ed.anchor = {l, 0};
        p.ed.caret = {to, p.ed.lines[to].size()};
        p.ed.key(p.lay, "Backspace", {});
        break;
      }
      case 5: p.ed.undo(); break;
    }
    md::ensure_layout(p.lay, p.ed);
    ASSERT_NO_FATAL_FAILURE(expect_same({p.lay}, p.ed)) << "step " << step;
  }
}

// What the view shows of a page laid out in part: the lines from the scroll position to the view's
// bottom, their rows, hit tests there and the caret, all as in a full layout of the same editor.
void expect_same_view(const PageLayout& lay, const MdEditor& ed) {
  PageLayout fresh(mdt::fonts(), mdt::test_boxes());
  MdEditor copy = ed;
  md::ensure_layout(fresh, copy);
  ASSERT_EQ(lay.line_count(), fresh.line_count());
  ASSERT_EQ(lay.line_from(ed.scroll), fresh.line_from(ed.scroll));
  for (std::size_t l = fresh.line_from(ed.scroll); l < fresh.line_count(); ++l) {
    const md::LineLayout x = lay.line(l), y = fresh.line(l);
    ASSERT_TRUE(x.core) << l;
    ASSERT_EQ(x.top, y.top) << l;
    ASSERT_EQ(x.hidden, y.hidden) << l;
    ASSERT_EQ(x.core->stops.size(), y.core->stops.size()) << l;
    ASSERT_EQ(x.first_row, y.first_row) << l;
    ASSERT_EQ(x.end_row, y.end_row) << l;
    for (std::size_t r = y.first_row; r < y.end_row; ++r) {
      ASSERT_EQ(lay.row(r), fresh.row(r)) << "row " << r;
      ASSERT_EQ(lay.row_at(fresh.row(r).y + 1), fresh.row_at(fresh.row(r).y + 1)) << "row " << r;
    }
    if (y.top > ed.scroll + ed.view_h) break;
  }
  EXPECT_EQ(md::caret_xy(lay, ed), md::caret_xy(fresh, copy));
}

// A page shown once: only what the view needs laid out.
struct ViewFirst {
  MdEditor ed;
  PageLayout lay;
  explicit ViewFirst(std::string_view src) : ed(src), lay(mdt::fonts(), mdt::test_boxes()) {
    ed.view_w = 700;
    ed.view_h = 600;
    md::ensure_view(lay, ed);
  }
};

// The first frame lays out only the view's lines; scrolling far down lays out the lines down to
// there; idle steps lay out the rest, and then the page is the full layout's in every line.
TEST(PageLayout, APageLaidOutFromTheViewMatchesTheFullLayout) {
  ViewFirst p(long_page(4000, 3));
  auto& [ed, lay] = p;
  EXPECT_FALSE(lay.complete());
  EXPECT_LT(lay.cores_built(), 200u);
  ASSERT_NO_FATAL_FAILURE(expect_same_view(lay, ed));
  // The waiting lines stand in below the view; the page's end is only estimated yet.
  EXPECT_GT(md::scroll_bottom(lay), ed.scroll + 2 * ed.view_h);
  // A click, and a drag to below the view, hit what they hit on the full layout, and leave the
  // lines further down waiting.
  Page full_click(ed.text(), 700);
  for (auto [x, y] : {std::pair{200.0f, 300.0f}, std::pair{100.0f, 1500.0f}}) {
    md::pointer_down(ed, lay, 200, 300, false, 1);
    md::pointer_move(ed, lay, x, y);
    md::pointer_down(full_click.ed, full_click.lay, 200, 300, false, 1);
    md::pointer_move(full_click.ed, full_click.lay, x, y);
    EXPECT_EQ(ed.caret, full_click.ed.caret) << y;
    ed.end_drag();
    full_click.ed.end_drag();
  }
  EXPECT_FALSE(lay.complete());

  ed.scroll = 30000;
  md::ensure_view(lay, ed);
  EXPECT_FALSE(lay.complete());
  ASSERT_NO_FATAL_FAILURE(expect_same_view(lay, ed));

  int steps = 0;
  while (lay.layout_more(ed, 500)) ++steps;
  EXPECT_GE(steps, 3);
  EXPECT_TRUE(lay.complete());
  md::ensure_view(lay, ed);
  Page full(ed.text(), 700);
  EXPECT_EQ(md::scroll_bottom(lay), md::scroll_bottom(full.lay));
  ASSERT_NO_FATAL_FAILURE(expect_same({lay}, ed));
}

// The caret sent to the end (Ctrl+Down), a click and a pass that needs every line lay out the
// lines they need; edits, a change of colours and of width while lines wait, and idle steps in
// between, still give the full layout's view after every step and its whole page at the end.
TEST(PageLayout, EditsWhileLinesWaitMatchTheFullLayout) {
  ViewFirst p(long_page(3000, 11));
  auto& [ed, lay] = p;
  ASSERT_FALSE(lay.complete());
  ed.key(lay, "ArrowDown", {.command = true});
  ed.reveal_caret = true;
  md::ensure_view(lay, ed);
  EXPECT_TRUE(lay.complete());  // the caret's line is the last: every line above it is laid out
  ASSERT_NO_FATAL_FAILURE(expect_same_view(lay, ed));

  std::mt19937 rng(4);
  for (int step = 0; step < 80; ++step) {
    if (step % 2 == 0) {  // a new width: the pass lays out the view's lines and leaves the rest waiting
      ed.caret = ed.anchor = {rng() % 50, 0};
      ed.scroll = 0;
      ed.view_w = step % 4 ? 700 : 640;
      md::ensure_view(lay, ed);
      ASSERT_FALSE(lay.complete());
    }
    const std::size_t n = ed.lines.size();
    const std::size_t l = std::min(n - 1, ed.caret.line + rng() % 5);
    const int op = static_cast<int>(rng() % 8);
    if (op <= 2 || op == 7) ed.caret = ed.anchor = {l, ed.lines[l].size()};
    switch (op) {
      case 0: ed.type_text("x"); break;
      case 1: ed.type_text("\n"); break;
      case 7:  // an idle step between an edit and the pass that sees it
        ed.type_text("\n# New");
        lay.layout_more(ed, 400);
        break;
      case 2: ed.paste(long_page(50, static_cast<unsigned>(step))); break;
      case 3: lay.layout_more(ed, 400); break;
      case 4: ed.palette = ed.palette == md::dark_palette() ? md::light_palette() : md::dark_palette(); break;
      case 5: ed.scroll += 2000; break;
      case 6: md::pointer_down(ed, lay, 200, 100, false, 1); break;
    }
    md::ensure_view(lay, ed);
    ASSERT_NO_FATAL_FAILURE(expect_same_view(lay, ed)) << "step " << step;
  }
  md::ensure_layout(lay, ed);
  EXPECT_TRUE(lay.complete());
  ASSERT_NO_FATAL_FAILURE(expect_same({lay}, ed));
}

// A page laid out in part against the same page laid out whole: every line from the top down to
// the first one still waiting has the whole layout's place and rows, and that line lies below
// the view and below the caret's and the anchor's lines.
void expect_same_prefix(const PageLayout& lay, const MdEditor& ed, const PageLayout& whole) {
  ASSERT_EQ(lay.line_count(), whole.line_count());
  std::size_t l = 0;
  for (; l < lay.line_count() && lay.line(l).core; ++l) {
    const md::LineLayout x = lay.line(l), y = whole.line(l);
    ASSERT_EQ(x.top, y.top) << l;
    ASSERT_EQ(x.hidden, y.hidden) << l;
    ASSERT_EQ(x.core->stops.size(), y.core->stops.size()) << l;
    ASSERT_EQ(x.first_row, y.first_row) << l;
    ASSERT_EQ(x.end_row, y.end_row) << l;
    for (std::size_t r = y.first_row; r < y.end_row; ++r) ASSERT_EQ(lay.row(r), whole.row(r)) << "row " << r;
  }
  ASSERT_GT(l, std::max(ed.caret.line, ed.anchor.line));
  if (l < lay.line_count()) {
    ASSERT_GT(lay.line(l).top, ed.scroll + ed.view_h);
  }
}

struct KeyCase {
  const char* name;
  Mods mods;
  std::size_t line;  // the caret's line before the key, not scrolled to
};

// The first caret key on a page just shown lays out only the lines it reaches: the caret's line
// and, moving down, as many lines below it as rows it moves, or a view's height for PageDown.
// From a caret far below the view, the move lands where it lands on the page laid out whole.
TEST(PageLayout, TheFirstCaretKeyOnAPageShownInPartLaysOutOnlyWhatItReaches) {
  const std::string src = long_page(4000, 3);
  for (const KeyCase& c : {KeyCase{"ArrowDown", {}, 0}, KeyCase{"ArrowDown", {.shift = true}, 0},
                           KeyCase{"ArrowDown", {.option = true}, 0}, KeyCase{"ArrowUp", {}, 0}, KeyCase{"End", {}, 0},
                           KeyCase{"Home", {.shift = true}, 0}, KeyCase{"ArrowRight", {.command = true}, 0},
                           KeyCase{"PageDown", {}, 0}, KeyCase{"PageDown", {.shift = true}, 300},
                           KeyCase{"ArrowDown", {}, 300}, KeyCase{"PageUp", {}, 300}, KeyCase{"End", {}, 300}}) {
    SCOPED_TRACE(std::string(c.name) + " from line " + std::to_string(c.line));
    ViewFirst p(src);
    Page whole(src, 700);
    for (MdEditor* ed : {&p.ed, &whole.ed}) {
      // In the middle of a line long enough to wrap, when the page has one there.
      std::size_t l = c.line;
      while (l < c.line + 20 && ed->lines[l].size() < 40) ++l;
      ed->caret = ed->anchor = {l, ed->lines[l].size() / 2};
    }
    md::ensure_view(p.lay, p.ed);
    md::ensure_layout(whole.lay, whole.ed);
    const uint64_t built = p.lay.cores_built();
    ASSERT_FALSE(p.lay.complete());
    EXPECT_TRUE(p.ed.key(p.lay, c.name, c.mods));
    EXPECT_TRUE(whole.ed.key(whole.lay, c.name, c.mods));
    EXPECT_FALSE(p.lay.complete());
    // The old and the new caret line and the lines a page of rows reaches.
    EXPECT_LE(p.lay.cores_built(), built + 2 + 21);
    EXPECT_EQ(p.ed.caret, whole.ed.caret);
    EXPECT_EQ(p.ed.anchor, whole.ed.anchor);
    EXPECT_EQ(p.ed.goal_x, whole.ed.goal_x);
    EXPECT_EQ(p.ed.caret_view(p.lay), whole.ed.caret_view(whole.lay));
    md::ensure_view(p.lay, p.ed);
    md::ensure_layout(whole.lay, whole.ed);
    EXPECT_FALSE(p.lay.complete());
    EXPECT_EQ(p.ed.scroll, whole.ed.scroll);
    ASSERT_NO_FATAL_FAILURE(expect_same_prefix(p.lay, p.ed, whole.lay));
  }
}

// Caret keys with and without Shift, clicks, double and triple clicks, shift-clicks, drags below
// the view, wheel steps and idle steps, at random on a long page shown in part: after each, and
// after the frame that follows it, the caret, the selection, the remembered x, the scroll, the
// caret's box and the lines laid out are those of the same page laid out whole, and the lines
// below the view and the caret's reach still wait.
TEST(PageLayout, CaretKeysClicksAndIdleStepsOnAPageShownInPartMatchTheWholeLayout) {
  const std::string src = long_page(3000, 8);
  ViewFirst p(src);
  Page whole(src, 700);
  struct Key {
    const char* name;
    Mods mods;
  };
  const Key keys[] = {{"ArrowDown", {}},
                      {"ArrowUp", {}},
                      {"ArrowDown", {.shift = true}},
                      {"ArrowUp", {.shift = true}},
                      {"ArrowDown", {.option = true}},
                      {"PageDown", {}},
                      {"PageUp", {}},
                      {"PageDown", {.shift = true}},
                      {"PageUp", {.shift = true}},
                      {"Home", {}},
                      {"End", {}},
                      {"End", {.shift = true}},
                      {"ArrowLeft", {.command = true}},
                      {"ArrowRight", {.shift = true, .command = true}},
                      {"ArrowLeft", {}},
                      {"ArrowRight", {.shift = true}},
                      {"ArrowRight", {.option = true}},
                      {"Escape", {}}};
  std::mt19937 rng(12);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int op = static_cast<int>(rng() % 10);
    if (op < 6) {
      // Runs of PageDown carry the caret well past what the first frame laid out.
      const Key& k = step % 50 < 8 ? keys[5] : keys[rng() % std::size(keys)];
      EXPECT_TRUE(p.ed.key(p.lay, k.name, k.mods));
      EXPECT_TRUE(whole.ed.key(whole.lay, k.name, k.mods));
    } else if (op == 6) {
      const float x = static_cast<float>(rng() % 700), y = static_cast<float>(rng() % 640) - 20;
      const bool shift = rng() % 4 == 0;
      const uint32_t clicks = 1 + rng() % 3;
      md::pointer_down(p.ed, p.lay, x, y, shift, clicks);
      md::pointer_down(whole.ed, whole.lay, x, y, shift, clicks);
      if (p.ed.dragging) {
        const float dy = static_cast<float>(rng() % 1500);
        md::pointer_move(p.ed, p.lay, x / 2, dy);
        md::pointer_move(whole.ed, whole.lay, x / 2, dy);
      }
      p.ed.end_drag();
      whole.ed.end_drag();
    } else if (op == 7) {
      const float dy = static_cast<float>(rng() % 2000) - 800;
      p.lay.reach(p.ed, p.ed.scroll + dy + 2 * p.ed.view_h);
      p.ed.scroll_by(p.lay, dy);
      whole.ed.scroll_by(whole.lay, dy);
    } else {
      p.lay.layout_more(p.ed, 1 + rng() % 40);
    }
    ASSERT_EQ(p.ed.caret, whole.ed.caret);
    ASSERT_EQ(p.ed.anchor, whole.ed.anchor);
    ASSERT_EQ(p.ed.goal_x, whole.ed.goal_x);
    ASSERT_EQ(p.ed.scroll, whole.ed.scroll);
    ASSERT_EQ(p.ed.caret_view(p.lay), whole.ed.caret_view(whole.lay));
    // The frame: the view's lines and the caret shown.
    md::ensure_view(p.lay, p.ed);
    md::ensure_layout(whole.lay, whole.ed);
    ASSERT_EQ(p.ed.scroll, whole.ed.scroll);
    ASSERT_EQ(md::caret_xy(p.lay, p.ed), md::caret_xy(whole.lay, whole.ed));
    ASSERT_NO_FATAL_FAILURE(expect_same_prefix(p.lay, p.ed, whole.lay));
    ASSERT_FALSE(p.lay.complete());
  }
}

TEST(PageLayout, LineCoresByKind) {
  Page p("top\n# Title *x*\n- [x] done *it*\n[^a]: https://a.org\nsee [^a]\nmath $\\frac{a}{b}$ here\n$$y$$\n> q");
  const auto& h = *p.line(1).core;
  EXPECT_EQ(h.runs[0].font, "bold 30px sans-serif");
  EXPECT_EQ(h.runs[0].end, 2u);
  EXPECT_EQ(h.runs[0].color, "#b0b0b6");
  EXPECT_EQ(h.runs[1].font, "bold 30px sans-serif");
  // A checked task: the box atom, then dimmed struck text.
  const auto& t = *p.line(2).core;
  ASSERT_TRUE(t.runs[0].atom);
  EXPECT_EQ(t.runs[0].atom->tag, md::Atom::Tag::Check);
  EXPECT_TRUE(t.runs[0].atom->checked);
  EXPECT_EQ(t.runs[0].end, 6u);
  EXPECT_FLOAT_EQ(*t.check_x, 4);
  for (std::size_t k = 1; k < t.runs.size(); ++k) {
    EXPECT_TRUE(t.runs[k].strike);
    EXPECT_EQ(t.runs[k].color, "#b0b0b6");
  }
  // A citation definition shows its number in a pill; the reference uses the same number.
  const auto& d = *p.line(3).core;
  ASSERT_TRUE(d.runs[0].atom);
  EXPECT_EQ(d.runs[0].atom->number, 1u);
  EXPECT_EQ(d.runs[0].end, 6u);
  EXPECT_EQ(p.line(4).core->runs[1].atom->number, 1u);
  // Inline math taller than the text raises the line; display math is a centred block.
  const auto& m = *p.line(5).core;
  const md::TexBox* box = m.runs[1].atom->math.get();
  const float asc = std::max(0.9f * 16, box->ascent + 2), dsc = std::max(0.18f * 16, box->depth + 2);
  EXPECT_EQ(m.height, std::max(25.0f, std::round(0.4f * 16 + asc + dsc)));
  const auto* dm = p.line(6).core->block.math();
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(p.line(6).core->height, std::round(std::max(dm->ascent + dm->depth + 20, 25.0f)));
  EXPECT_EQ(p.line(7).core->runs[0].end, 2u);
  // On the caret's line markers stay source: the task box is text, no check_x.
  p.ed.caret = p.ed.anchor = {2, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_FALSE(p.line(2).core->check_x);
  EXPECT_TRUE(p.line(2).core->runs[1].strike);  // still struck while checked
  p.ed.caret = p.ed.anchor = {3, 0};
  md::ensure_layout(p.lay, p.ed);
  EXPECT_FALSE(p.line(3).core->runs[0].atom);
  EXPECT_EQ(p.line(3).core->runs[0].font, "14.4px sans-serif");
}

TEST(PageLayout, CaretInViewAndScrollClamp) {
  std::string src;
  for (int i = 0; i < 200; ++i) src += "line " + std::to_string(i) + "\n";
  Page p(src);
  p.ed.caret = p.ed.anchor = {150, 0};
  p.ed.reveal_caret = true;
  md::ensure_layout(p.lay, p.ed);
  const auto box = md::caret_xy(p.lay, p.ed);
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(p.ed.scroll, box->y + box->h - 600 + 24);
  p.ed.scroll = 1e6;
  p.ed.caret = p.ed.anchor = {150, 2};  // same line: the pass is skipped but the scroll still clamps
  p.ed.reveal_caret = true;
  md::ensure_layout(p.lay, p.ed);
  EXPECT_LE(p.ed.scroll, box->y + 24);
}

}  // namespace
