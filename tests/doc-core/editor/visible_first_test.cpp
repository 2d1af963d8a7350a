// A long document is laid out from the view outward: after any mix of edits, moves, scrolls, page
// keys, clicks and find steps, an editor that leaves the rest to idle steps shows and does exactly
// what one whose rest is settled after every step does, and once its own idle steps finish its page
// count and whole layout are a fresh layout's. Its counts follow every edit as a whole count has
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-core/find.h"
#include "tests/doc-core/editor/fixture.h"
#include "tests/doc-core/editor/steps.h"
#include "tests/doc-core/layout/build.h"

namespace {

using namespace doceditor_test;
using doclayout_test::whole_count;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

void settle_all(Editor& e, FixedMetrics& m) {
  while (e.settle_layout(m, kAll)) {
  }
}

TEST(EditorCounts, EqualAWholeCountAfterRandomEditsInLongDocuments) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Steps g(seed);
    FixedMetrics m;
    Editor e = editor_of(long_doc(g));
    e.fresh(m);
    std::string what;
    for (int step = 0; step < 80; ++step) {
      what += g.act(e, m) + "; ";
      // Counted before or after the next layout, while the rest waits or as it settles.
      switch (g.pick(4)) {
        case 0: break;
        case 1: e.fresh(m); break;
        case 2: e.settle_layout(m, 1 + g.pick(3000)); break;
        default: e.scroll_by(static_cast<float>(g.pick(20000)) - 10000); break;
      }
      ASSERT_EQ(e.stats(), whole_count(e.doc)) << "seed " << seed << " step " << step << ": " << what;
    }
  }
}

// The page number the status line shows: the caret's page when it is in view, else the first page
// in view.
std::uint32_t page_shown(const Editor& e) {
  const layout::Layout& lay = *e.layout;
  const float pitch = lay.page_height * e.zoom + 20;
  const float first = std::max(std::floor((e.scroll - 20) / pitch), 0.0f);
  const float last = std::max(std::floor((e.scroll + e.view_h) / pitch), 0.0f);
  const auto c = lay.caret(e.sel.focus.slot, e.sel.focus.offset, e.sel.affinity);
  if (c && static_cast<float>(c->page) >= first && static_cast<float>(c->page) <= last) return c->page + 1;
  return static_cast<std::uint32_t>(std::min(first, static_cast<float>(lay.pages - 1))) + 1;
}

std::vector<std::string> painted(Editor& e, FixedMetrics& m) {
  RecordingPainter p;
  e.paint(m, p, true);
  std::vector<std::string> out;
  out.reserve(p.ops.size());
  for (const Op& o : p.ops) out.push_back(o.str());
  return out;
}

// One action of the view and the keys as a user makes them, on both editors alike.
std::string view_act(Steps& g, Editor& a, Editor& b, FixedMetrics& m) {
  auto both = [&](auto&& f) {
    f(a);
    f(b);
  };
  switch (g.pick(9)) {
    case 0: {
      const char* key = g.pick(2) ? "PageDown" : "PageUp";
      const KeyMods mods = g.pick(5) == 0 ? shift() : KeyMods{};
      both([&](Editor& e) { e.key(m, key, mods); });
      return key;
    }
    case 1: {
      const char* key = g.pick(3) ? "Home" : "End";
      both([&](Editor& e) { e.key(m, key, KeyMods{false, false, true}); });
      return std::string("command ") + key;
    }
    case 2: {
      const float dy = static_cast<float>(g.pick(12000)) - 6000;
      both([&](Editor& e) { e.scroll_by(dy); });
      return "scroll " + std::to_string(dy);
    }
    case 3: {
      const float x = static_cast<float>(g.pick(900)), y = static_cast<float>(g.pick(800));
      const std::uint32_t clicks = static_cast<std::uint32_t>(1 + g.pick(3));
      both([&](Editor& e) {
        e.pointer_down(m, x, y, false, clicks);
        e.end_drag();
      });
      return "click";
    }
    case 4: {
      const int dir = g.pick(2) ? 1 : -1;
      both([&](Editor& e) {
        e.find_matches = find::find_doc(e.doc, "word1", false, false);
        e.find_step(dir);
      });
      return "find step";
    }
    case 5: {
      const char* key = g.pick(2) ? "ArrowDown" : "ArrowUp";
      both([&](Editor& e) { e.key(m, key, {}); });
      return key;
    }
    default: {
      // Any of the editing actions, the same on both: the generator is replayed for the second.
      Steps replay = g;
      const std::string what = g.act(a, m);
      replay.act(b, m);
      return what;
    }
  }
}

TEST(EditorVisibleFirst, ShowsAndDoesWhatASettledLayoutDoesThroughEditsScrollsAndFind) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Steps g(seed);
    FixedMetrics m;
    std::vector<model::Block> blocks = long_doc(g), more = long_doc(g);
    blocks.insert(blocks.end(), more.begin(), more.end());
    Editor a = editor_of(blocks), b = editor_of(blocks);
    a.view_w = b.view_w = 900;
    a.fresh(m);
    b.fresh(m);
    settle_all(b, m);
    std::string what;
    // Steps at which the editor had laid out part of the document only, and at which the rest
    // still waited to be placed.
    int partial = 0, waiting = 0;
    for (int step = 0; step < 80; ++step) {
      what += view_act(g, a, b, m) + "; ";
      a.fresh(m);
      partial += a.layout_cache->blocks.size() < a.doc.blocks.size();
      waiting += !a.layout_settled();
      settle_all(b, m);
      b.fresh(m);
      const std::string why = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
      ASSERT_EQ(a.doc.blocks, b.doc.blocks) << why;
      ASSERT_EQ(a.sel, b.sel) << why;
      ASSERT_EQ(a.scroll, b.scroll) << why;
      ASSERT_EQ(a.layout->caret(a.sel.focus.slot, a.sel.focus.offset, a.sel.affinity),
                b.layout->caret(b.sel.focus.slot, b.sel.focus.offset, b.sel.affinity))
          << why;
      ASSERT_EQ(page_shown(a), page_shown(b)) << why;
      ASSERT_EQ(painted(a, m), painted(b, m)) << why;
      ASSERT_EQ(a.stats(), b.stats()) << why;
    }
    EXPECT_GT(partial, 12) << "seed " << seed;
    EXPECT_GT(waiting, 8) << "seed " << seed;
    // Once its idle steps finish, the page count and the whole layout are a fresh layout's.
    settle_all(a, m);
    const layout::LayoutPair want = layout::relayout(a.doc, m);
    EXPECT_EQ(a.layout->pages, want.first.pages) << "seed " << seed;
    EXPECT_EQ(b.layout->pages, want.first.pages) << "seed " << seed;
    const layout::LayoutPair whole = a.whole_layout(m);
    EXPECT_EQ(whole.first.lines, want.first.lines) << "seed " << seed;
    EXPECT_EQ(whole.first.decos, want.first.decos) << "seed " << seed;
  }
}

// A selection and find matches over the whole document paint on the pages in view exactly as the
// rectangles of all of them would, wherever the view and the selection's ends are.
TEST(EditorVisibleFirst, LongSelectionsAndMatchesPaintAsWholeOnes) {
  FixedMetrics m;
  Steps g(3);
  Editor e = editor_of(long_doc(g));
  e.view_w = 900;
  e.key(m, "End", KeyMods{false, false, true});
  e.fresh(m);  // every page laid out
  for (int round = 0; round < 40; ++round) {
    const std::size_t slots = e.doc.slot_count();
    const Pos a{g.pick(slots), 0}, b{g.pick(slots), 1};
    e.sel = {a, b, false};
    e.find_matches = find::find_doc(e.doc, "word1", false, false);
    e.find_current = e.find_matches.empty() ? std::nullopt : std::optional(g.pick(e.find_matches.size()));
    e.scroll = static_cast<float>(g.pick(static_cast<std::size_t>(e.max_scroll()) + 1));
    const std::vector<std::string> got = painted(e, m);
    // The same frame from the rectangles of the whole selection and of every match.
    const layout::Layout& lay = *e.layout;
    paint::PaintState st;
    st.focused = e.focused;
    if (!e.sel.collapsed()) st.selection = lay.selection_rects(e.sel.start(), e.sel.end());
    const float pitch = e.pitch();
    const auto first = static_cast<std::uint32_t>(std::floor(std::max(0.0f, (e.scroll - 20) / pitch)));
    const auto last = static_cast<std::uint32_t>(std::floor(std::max(0.0f, (e.scroll + e.view_h) / pitch)));
    for (std::size_t i = 0; i < e.find_matches.size(); ++i) {
      const auto rs = lay.selection_rects(e.find_matches[i].first, e.find_matches[i].second);
      if (std::none_of(rs.begin(), rs.end(), [&](const auto& r) { return r.page >= first && r.page <= last; }))
        continue;
      auto& to = e.find_current == i ? st.current : st.hits;
      to.insert(to.end(), rs.begin(), rs.end());
    }
    RecordingPainter p;
    paint::paint(lay, e.viewport(), p, st, e.theme);
    std::vector<std::string> want;
    for (const Op& o : p.ops) want.push_back(o.str());
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// What a query needs is laid out before it answers, right after the document is opened.
TEST(EditorVisibleFirst, QueriesLayOutWhatTheyNeedFirst) {
  FixedMetrics m;
  std::vector<model::Block> blocks;
  for (int i = 0; i < 3000; ++i) blocks.emplace_back(para("line " + std::to_string(i) + " with some words in it"));
  blocks.emplace_back(para("the needle at the end"));
  Editor e = editor_of(blocks);
  e.fresh(m);
  ASSERT_FALSE(e.layout_settled());
  const layout::LayoutPair want = layout::relayout(e.doc, m);
  auto caret_of = [](const layout::Layout& lay, const editor::Sel& s) {
    return lay.caret(s.focus.slot, s.focus.offset, s.affinity);
  };
  // Find: the match far below is laid out, the caret on it where the whole layout has it.
  e.find_matches = find::find_doc(e.doc, "needle", false, false);
  ASSERT_EQ(e.find_matches.size(), 1u);
  e.find_step(1);
  e.fresh(m);
  EXPECT_EQ(caret_of(*e.layout, e.sel), caret_of(want.first, e.sel));
  // The end of the document: every page before it, so the page count is exact.
  e.key(m, "Home", KeyMods{false, false, true});
  e.key(m, "End", KeyMods{false, false, true});
  e.fresh(m);
  EXPECT_EQ(e.sel.focus, e.doc.end());
  EXPECT_EQ(caret_of(*e.layout, e.sel), caret_of(want.first, e.sel));
  EXPECT_EQ(e.layout->pages, want.first.pages);
  EXPECT_TRUE(e.layout_settled());
}

}  // namespace
