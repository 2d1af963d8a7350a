// A layout made in parts: after any mix of edits, reaches and idle steps the front is bit for bit
// the start of a whole layout, the parts make the whole, the counts are the document's, and the
// page count is exact once the rest is settled; an edit that leaves the later blocks where they
// lay leaves no idle work behind.
#include <gtest/gtest.h>

#include <limits>

#include "doc-core/layout_rest.h"
#include "tests/doc-core/layout/build.h"
#include "tests/doc-core/layout/gen.h"
#include "tests/support/doc_doubles.h"

namespace {

using namespace doclayout_test;
using namespace doc_test;
using layout::LayoutPair;
using layout::Rest;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// The front holds the first blocks of the whole layout, as it lays them out.
void expect_front(const LayoutPair& front, const LayoutPair& want, const std::string& why) {
  const layout::LayoutCache& c = front.second;
  const layout::LayoutCache& w = want.second;
  const std::size_t n = c.blocks.size();
  ASSERT_LE(n, w.blocks.size()) << why;
  ASSERT_EQ(c.recs.size(), n + 1) << why;
  for (std::size_t i = 0; i <= n; ++i) ASSERT_EQ(c.recs[i], w.recs[i]) << why << " rec " << i;
  const layout::BlockRec& end = w.recs[n];
  ASSERT_EQ(front.first.lines.size(), end.line) << why;
  for (std::size_t i = 0; i < end.line; ++i)
    ASSERT_EQ(front.first.lines[i], want.first.lines[i]) << why << " line " << i;
  ASSERT_EQ(front.first.decos.size(), end.deco) << why;
  for (std::size_t i = 0; i < end.deco; ++i)
    ASSERT_EQ(front.first.decos[i], want.first.decos[i]) << why << " deco " << i;
  ASSERT_EQ(c.tables.size(), end.table) << why;
  for (std::size_t i = 0; i < end.table; ++i) ASSERT_EQ(c.tables[i], w.tables[i]) << why << " table " << i;
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(c.blocks[i], w.blocks[i]) << why << " block " << i;
    ASSERT_EQ(c.numbers[i], w.numbers[i]) << why << " number " << i;
    ASSERT_EQ(c.stats[i], w.stats[i]) << why << " stats " << i;
  }
  ASSERT_EQ(front.first.page_width, want.first.page_width) << why;
  ASSERT_EQ(front.first.page_height, want.first.page_height) << why;
}

// The blocks the rest calls settled lie where the whole layout puts them, and when all are, the
// page count is the whole layout's.
void expect_settled(const LayoutPair& front, const Rest& rest, const LayoutPair& want, const std::string& why) {
  const std::size_t from = front.second.blocks.size();
  for (std::size_t r = 0; r < rest.settled; ++r) {
    const Rest::Entry& e = rest.entries[rest.size() - 1 - r];
    const layout::BlockRec& a = want.second.recs[from + r];
    const layout::BlockRec& b = want.second.recs[from + r + 1];
    ASSERT_TRUE(e.placed) << why << " waiting block " << r;
    ASSERT_EQ(e.at, (layout::FlowAt{a.page, a.slot, a.y})) << why << " waiting block " << r;
    ASSERT_EQ(e.end, (layout::FlowAt{b.page, b.slot, b.y})) << why << " waiting block " << r;
  }
  if (rest.done()) {
    ASSERT_EQ(front.first.pages, want.first.pages) << why;
  }
}

// The blocks two documents share at their start and end, without overlapping.
layout::Unchanged shared_ends(const model::Doc& a, const model::Doc& b) {
  const std::size_t n = std::min(a.blocks.size(), b.blocks.size());
  layout::Unchanged u;
  while (u.prefix < n && a.blocks[u.prefix] == b.blocks[u.prefix]) ++u.prefix;
  while (u.suffix < n - u.prefix &&
         a.blocks[a.blocks.size() - 1 - u.suffix] == b.blocks[b.blocks.size() - 1 - u.suffix])
    ++u.suffix;
  return u;
}

TEST(LayoutRest, AfterEditsReachesAndIdleStepsTheFrontIsTheStartOfTheWholeLayout) {
  FixedMetrics m;
  m.images["known"] = layout::Size{300, 120};
  // Every step compares with a whole layout; a checked build takes fewer seeds.
#if defined(__SANITIZE_ADDRESS__)
  constexpr unsigned kSeeds = 3;
#else
  constexpr unsigned kSeeds = 6;
#endif
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    Gen g(seed);
    model::Doc d = g.doc(100 + g.pick(60));
    if (seed % 4 == 0) d.page = model::PageSize::Letter;
    LayoutPair front;
    Rest rest;
    layout::start(d, front, rest);
    std::string what;
    for (int step = 0; step < 60; ++step) {
      const std::size_t k = g.pick(10);
      if (k < 4) {
        // Edits, told to the parts with the blocks they left alone, fewer of them, or nothing.
        const model::Doc before = d;
        for (std::size_t e = g.pick(3) + 1; e > 0; --e) what += g.edit(d) + ", ";
        layout::Unchanged hint = shared_ends(before, d);
        if (g.pick(3) == 0) hint = {hint.prefix / 2, hint.suffix / 2};
        if (g.pick(4) == 0) hint = {};
        layout::catch_up(d, front, rest, hint);
        what += "catch up; ";
      } else if (k < 7) {
        const std::size_t block = g.pick(d.blocks.size() + 1);
        const auto page = static_cast<std::uint32_t>(g.pick(12));
        layout::extend(d, m, front, rest, {block, page});
        what += "extend to " + std::to_string(block) + "/" + std::to_string(page) + "; ";
      } else {
        layout::settle(d, m, front, rest, g.pick(4) == 0 ? kAll : 1 + g.pick(g.pick(2) ? 40 : 600));
        what += "settle; ";
      }
      const std::string why = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
      const LayoutPair want = layout::relayout(d, m);
      expect_front(front, want, why);
      if (HasFatalFailure()) return;
      ASSERT_EQ(rest.total, whole_count(d)) << why;
      ASSERT_EQ(front.second.blocks.size() + rest.size(), d.blocks.size()) << why;
      expect_settled(front, rest, want, why);
      if (HasFatalFailure()) return;
      if (step % 10 == 9) {
        const LayoutPair all = layout::whole(d, m, front, rest);
        expect_front(all, want, why + " (whole)");
        if (HasFatalFailure()) return;
        ASSERT_EQ(all.second.blocks.size(), d.blocks.size()) << why;
        ASSERT_EQ(all.first.pages, want.first.pages) << why;
      }
    }
  }
}

// Short paragraphs of one line each, many pages of them.
model::Doc lines_doc(std::size_t n) {
  model::Doc d;
  for (std::size_t i = 0; i < n; ++i) d.blocks.push_back(para("line " + std::to_string(i)));
  return d;
}

// A document laid out up to a block, the rest settled behind it.
struct Settled {
  FixedMetrics m;
  model::Doc d = lines_doc(3000);
  LayoutPair front;
  Rest rest;
  explicit Settled(std::size_t block) {
    layout::start(d, front, rest);
    layout::extend(d, m, front, rest, {block, 0});
    while (layout::settle(d, m, front, rest, kAll)) {
    }
  }
};

TEST(LayoutRest, AnEditThatLeavesTheLaterBlocksInPlaceLeavesNoIdleWork) {
  Settled parts(1500);
  auto& [m, d, front, rest] = parts;
  const std::uint32_t pages = front.first.pages;
  ASSERT_EQ(pages, layout::relayout(d, m).first.pages);
  const std::size_t n = d.blocks.size();
  auto redo = [&](layout::Unchanged hint) {
    layout::catch_up(d, front, rest, hint);
    layout::extend(d, m, front, rest, {1500, 0});
  };

  // A letter typed: the block keeps its one line, and everything after it stays settled.
  d.blocks[1500].as_para()->runs[0].text += "x";
  redo({1500, n - 1501});
  EXPECT_TRUE(rest.done());
  EXPECT_EQ(front.first.pages, pages);

  // A block split in two moves every later line down: they wait to be placed again.
  model::Para tail = para("tail");
  d.blocks.insert(d.blocks.begin() + 1501, tail);
  redo({1501, n - 1501});
  EXPECT_FALSE(rest.done());
  // Joined again before any idle step: the later blocks are back where they were placed, which
  // one short step finds out.
  d.blocks.erase(d.blocks.begin() + 1501);
  redo({1501, n - 1501});
  EXPECT_FALSE(layout::settle(d, m, front, rest, layout::kMeasureCost));
  EXPECT_EQ(front.first.pages, pages);
  expect_front(front, layout::relayout(d, m), "joined");
}

// Blocks placed by an idle step that stopped part way are not taken for settled with the older
// ones after them when an edit before them leaves the flow as it was.
TEST(LayoutRest, APartlySettledRestStaysPartlySettledAfterAnEditInFront) {
  Settled parts(1000);
  auto& [m, d, front, rest] = parts;
  // A block inserted among the waiting ones moves every later line; one short idle step places a
  // few of them anew.
  std::size_t n = d.blocks.size();
  d.blocks.insert(d.blocks.begin() + 1010, para("inserted"));
  layout::catch_up(d, front, rest, {1010, n - 1010});
  layout::settle(d, m, front, rest, layout::kMeasureCost + 10);
  ASSERT_FALSE(rest.done());
  // A letter typed in front moves nothing.
  n = d.blocks.size();
  d.blocks[999].as_para()->runs[0].text += "x";
  layout::catch_up(d, front, rest, {999, n - 1000});
  layout::extend(d, m, front, rest, {1000, 0});
  expect_settled(front, rest, layout::relayout(d, m), "typed in front");
  while (layout::settle(d, m, front, rest, kAll)) {
  }
  expect_settled(front, rest, layout::relayout(d, m), "settled");
}

// A document no edit has laid out yet: nothing measured until the front reaches, the page count
// estimated until the rest is settled, then exact.
TEST(LayoutRest, TheFirstReachMeasuresOnlyWhatItNeeds) {
  FixedMetrics m;
  model::Doc d = lines_doc(5000);
  LayoutPair front;
  Rest rest;
  layout::start(d, front, rest);
  EXPECT_EQ(m.width_calls, 0u);
  EXPECT_EQ(rest.total, whole_count(d));
  layout::extend(d, m, front, rest, {0, 1});
  const LayoutPair want = layout::relayout(d, m);
  expect_front(front, want, "first pages");
  EXPECT_LT(front.second.blocks.size(), 200u);
  EXPECT_GT(front.first.pages, 2u);  // an estimate from the pages so far
  while (layout::settle(d, m, front, rest, 4096)) {
  }
  EXPECT_EQ(front.first.pages, want.first.pages);
  EXPECT_LT(front.second.blocks.size(), 200u);  // the front did not grow
}

}  // namespace
