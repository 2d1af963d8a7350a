#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "doc-core/layout.h"
#include "tests/doc-core/layout/build.h"
#include "tests/doc-core/layout/gen.h"
#include "tests/support/doc_doubles.h"

namespace {

using namespace doclayout_test;
using namespace doc_test;
using layout::relayout;

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// Layouts agree exactly, apart from vertical differences below 0.01 px that copying tolerates.
void expect_same(const layout::LayoutPair& got, const layout::LayoutPair& want, const std::string& why) {
  const layout::Layout& a = got.first;
  const layout::Layout& b = want.first;
  ASSERT_EQ(a.pages, b.pages) << why;
  ASSERT_EQ(a.lines.size(), b.lines.size()) << why;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    layout::Line x = a.lines[i], y = b.lines[i];
    ASSERT_TRUE(near(x.top, y.top) && near(x.baseline, y.baseline)) << why << " line " << i;
    x.top = y.top;
    x.baseline = y.baseline;
    ASSERT_EQ(x, y) << why << " line " << i;
  }
  ASSERT_EQ(a.decos.size(), b.decos.size()) << why;
  for (std::size_t i = 0; i < a.decos.size(); ++i) {
    layout::Deco x = a.decos[i], y = b.decos[i];
    std::visit(
        [&](auto& v) {
          auto& w = std::get<std::decay_t<decltype(v)>>(y);
          ASSERT_TRUE(near(v.y, w.y)) << why << " deco " << i;
          v.y = w.y;
        },
        x);
    ASSERT_EQ(x, y) << why << " deco " << i;
  }
  const layout::LayoutCache& c = got.second;
  const layout::LayoutCache& d = want.second;
  ASSERT_EQ(c.recs.size(), d.recs.size()) << why;
  for (std::size_t i = 0; i < c.recs.size(); ++i) {
    layout::BlockRec x = c.recs[i];
    ASSERT_TRUE(near(x.y, d.recs[i].y)) << why << " rec " << i;
    x.y = d.recs[i].y;
    ASSERT_EQ(x, d.recs[i]) << why << " rec " << i;
  }
  ASSERT_EQ(c.stats, d.stats) << why;
  ASSERT_EQ(c.numbers, d.numbers) << why;
  ASSERT_EQ(c.blocks, d.blocks) << why;
  ASSERT_EQ(c.tables, d.tables) << why;
}

TEST(Relayout, AfterEditsEqualsAFreshLayout) {
  FixedMetrics m;
  m.images["known"] = layout::Size{300, 120};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Gen g(seed);
    model::Doc d = g.doc(8 + g.pick(30));
    if (seed % 5 == 0) d.page = model::PageSize::Letter;
    layout::LayoutPair cur = relayout(d, m);
    for (int step = 0; step < 30; ++step) {
      std::string what = g.edit(d);
      layout::LayoutPair fresh = relayout(d, m);
      cur = relayout(d, m, std::move(cur));
      expect_same(cur, fresh, "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what);
      if (HasFatalFailure()) return;
      // Line pages never decrease along the sorted lines (painting and hits rely on it).
      for (std::size_t i = 1; i < cur.first.lines.size(); ++i)
        ASSERT_LE(cur.first.lines[i - 1].page, cur.first.lines[i].page);
    }
  }
}

// A long document of plain paragraphs, each two lines wide.
model::Doc long_doc(std::size_t n) {
  model::Doc d;
  for (std::size_t i = 0; i < n; ++i) {
    std::string s;
    for (int w = 0; w < 16; ++w) s += "paragraph" + std::to_string(i) + "word ";
    d.blocks.push_back(para(s));
  }
  return d;
}

// Two relayouts of one document agree bit for bit, down to what they measured.
void expect_identical(const layout::LayoutPair& a, const layout::LayoutPair& b, const std::string& why) {
  ASSERT_EQ(a.first.pages, b.first.pages) << why;
  ASSERT_EQ(a.first.lines, b.first.lines) << why;
  ASSERT_EQ(a.first.decos, b.first.decos) << why;
  ASSERT_EQ(a.second.recs, b.second.recs) << why;
  ASSERT_EQ(a.second.stats, b.second.stats) << why;
  ASSERT_EQ(a.second.numbers, b.second.numbers) << why;
  ASSERT_EQ(a.second.blocks, b.second.blocks) << why;
  ASSERT_EQ(a.second.tables, b.second.tables) << why;
}

// The most a caller can truthfully say: the longest runs of equal blocks at both ends, the
// trailing run not overlapping the leading one.
layout::Unchanged true_unchanged(const model::Doc& was, const model::Doc& now) {
  const std::size_t n = now.blocks.size(), o = was.blocks.size(), mn = std::min(n, o);
  layout::Unchanged u;
  while (u.prefix < mn && now.blocks[u.prefix] == was.blocks[u.prefix]) ++u.prefix;
  while (u.suffix < mn - u.prefix && now.blocks[n - 1 - u.suffix] == was.blocks[o - 1 - u.suffix]) ++u.suffix;
  return u;
}

// A relayout told which blocks stayed gives what one without the hint gives, with the same
// measuring, whether the hint is the whole truth or less of it, and over several edits at once.
TEST(Relayout, HintedEqualsUnhinted) {
  FixedMetrics m;
  m.images["known"] = layout::Size{300, 120};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Gen g(seed + 100);
    model::Doc d = g.doc(8 + g.pick(30));
    if (seed % 5 == 0) d.page = model::PageSize::Letter;
    layout::LayoutPair cur = relayout(d, m);
    for (int step = 0; step < 30; ++step) {
      const model::Doc was = d;
      std::string what;
      const std::size_t edits = g.pick(3) + 1;
      for (std::size_t e = 0; e < edits; ++e) what += g.edit(d) + "; ";
      layout::Unchanged hint = true_unchanged(was, d);
      // Sometimes less than the truth, as an editor that errs on the safe side says it.
      if (g.pick(3) == 0) hint.prefix -= g.pick(hint.prefix + 1);
      if (g.pick(3) == 0) hint.suffix -= g.pick(hint.suffix + 1);
      const std::string why = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
      FixedMetrics mu = m, mh = m;
      mu.width_calls = mh.width_calls = 0;
      layout::LayoutPair plain = relayout(d, mu, cur);
      cur = relayout(d, mh, std::move(cur), hint);
      expect_identical(cur, plain, why);
      if (HasFatalFailure()) return;
      EXPECT_EQ(mh.width_calls, mu.width_calls) << why;
      expect_same(cur, relayout(d, m), why);
      if (HasFatalFailure()) return;
    }
  }
}

// Hints that cannot be true of the document are not trusted: every block is compared.
TEST(Relayout, UnfittingHintsFallBackToComparingEveryBlock) {
  model::Doc d = long_doc(40);
  FixedMetrics m;
  const layout::LayoutPair base = relayout(d, m);
  d.blocks[10].as_para()->runs.back().text += " changed";
  d.blocks[30].as_para()->runs.back().text += " changed";
  struct Case {
    const char* what;
    layout::Unchanged hint;
  };
  const Case cases[] = {
      {"prefix past the end", {41, 0}},
      {"suffix past the end", {0, 41}},
      {"prefix and suffix overlap", {25, 20}},
      {"prefix one too long", {11, 0}},
      {"suffix one too long", {0, 10}},
      {"both ends one too long", {11, 10}},
      {"both edits inside the claimed prefix", {31, 0}},
  };
  FixedMetrics f;
  const layout::LayoutPair want = relayout(d, f);
  for (const Case& c : cases) {
    FixedMetrics mu, mh;
    layout::LayoutPair plain = relayout(d, mu, base);
    layout::LayoutPair got = relayout(d, mh, base, c.hint);
    expect_identical(got, plain, c.what);
    expect_same(got, want, c.what);
    EXPECT_EQ(mh.width_calls, mu.width_calls) << c.what;
  }
  // A true hint touches only the edited stretch, and agrees too.
  FixedMetrics mh;
  expect_same(relayout(d, mh, base, {10, 9}), want, "true hint");
  // An unchanged document with a hint comes back whole.
  model::Doc same = long_doc(40);
  layout::LayoutPair again = relayout(same, mh, base, {40, 0});
  expect_identical(again, base, "unchanged");
}

std::size_t calls_for(const model::Doc& d, std::size_t block) {
  FixedMetrics m;
  model::Doc one = doc_of({d.blocks[block]});
  relayout(one, m);
  return m.width_calls;
}

TEST(Relayout, MeasuresOnlyTheEditedBlocks) {
  model::Doc d = long_doc(400);
  FixedMetrics m;
  layout::LayoutPair cur = relayout(d, m);
  ASSERT_GT(cur.first.pages, 20u);

  struct Case {
    const char* what;
    std::size_t block;
    std::string add;
  };
  const Case cases[] = {
      {"a word in the last paragraph", 399, "x"},
      {"a letter in the first paragraph, same lines", 0, "x"},
      {"a new line in the first paragraph", 0, "\nnew line"},
      {"a letter in a middle paragraph", 200, "x"},
  };
  for (const Case& c : cases) {
    d.blocks[c.block].as_para()->runs.back().text += c.add;
    m.width_calls = 0;
    cur = relayout(d, m, std::move(cur));
    EXPECT_EQ(m.width_calls, calls_for(d, c.block)) << c.what;
    FixedMetrics f;
    expect_same(cur, relayout(d, f), c.what);
  }
  // No change: the same pair comes back without measuring.
  m.width_calls = 0;
  cur = relayout(d, m, std::move(cur));
  EXPECT_EQ(m.width_calls, 0u);
}

// Tables after an edit that moves them, across page breaks, are placed again from what was
// measured before; the result is the layout made from scratch.
TEST(Relayout, MovedTablesAreNotMeasuredAgain) {
  model::Doc d = long_doc(120);
  for (std::size_t at = 110; at >= 10; at -= 10) {
    model::Table t = model::Table::make(3, 2);
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      for (auto& c : t.rows[r])
        c.para = para(r == 1 ? "a cell long enough to wrap onto a second line of its own" : "x");
    t.rows[0][0].rowspan = 2;
    t.rows[1].erase(t.rows[1].begin());
    d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(at), model::Block(std::move(t)));
  }
  FixedMetrics m;
  layout::LayoutPair cur = relayout(d, m);
  ASSERT_GT(cur.first.pages, 8u);
  for (const char* add : {"\nnew line", "\nand\nthree\nmore", ""}) {
    model::Para& first = *d.blocks[0].as_para();
    if (*add) {
      first.runs.back().text += add;
    } else {
      first.runs.back().text.resize(20);  // back to fewer lines than at the start
    }
    m.width_calls = 0;
    cur = relayout(d, m, std::move(cur), {0, d.blocks.size() - 1});
    EXPECT_EQ(m.width_calls, calls_for(d, 0)) << add;
    FixedMetrics f;
    expect_same(cur, relayout(d, f), add);
  }
}

TEST(Relayout, DiscardsUnusablePreviousLayouts) {
  model::Doc d = long_doc(50);
  FixedMetrics m;
  layout::LayoutPair cur = relayout(d, m);
  const std::size_t full = m.width_calls;
  // A new page size lays everything out again.
  d.page = model::PageSize::Letter;
  m.width_calls = 0;
  cur = relayout(d, m, std::move(cur));
  EXPECT_EQ(m.width_calls, full);
  EXPECT_EQ(cur.first.page_width, 816);
  // A cache that does not match its layout is dropped.
  layout::LayoutPair broken = cur;
  broken.first.lines.pop_back();
  d.blocks[3].as_para()->runs.back().text += "x";
  m.width_calls = 0;
  layout::LayoutPair again = relayout(d, m, std::move(broken));
  EXPECT_EQ(m.width_calls, full + 1);
  FixedMetrics f;
  expect_same(again, relayout(d, f), "dropped cache");
}

TEST(Relayout, ChangedListNumbersRenumberLaterMarkers) {
  using model::ListKind;
  model::Doc d = doc_of({list_para("a", ListKind::ordered, 0), para("gap"), list_para("b", ListKind::ordered, 0),
                         list_para("c", ListKind::ordered, 0)});
  FixedMetrics m;
  layout::LayoutPair cur = relayout(d, m);
  // Turning the gap into a list item joins the lists: "b" and "c" become 3 and 4.
  d.blocks[1].as_para()->list = model::ListInfo{ListKind::ordered, 0, false};
  cur = relayout(d, m, std::move(cur));
  std::vector<std::string> texts;
  for (const auto& deco : cur.first.decos)
    if (auto* mk = std::get_if<layout::Marker>(&deco)) texts.push_back(mk->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1.", "2.", "3.", "4."}));
}

}  // namespace
