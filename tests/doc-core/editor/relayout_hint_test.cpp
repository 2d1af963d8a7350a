// The editor tells relayout and its undo snapshots which blocks its edits left alone: the hint it
// gives, that the layouts it keeps after any mix of edits equal a layout made from scratch, and
// that undo and redo after such a mix step through states the document really had.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/doc-core/editor/fixture.h"
#include "tests/doc-core/editor/steps.h"

namespace {

using namespace doceditor_test;

std::vector<model::Block> paras(std::size_t n) {
  std::vector<model::Block> out;
  for (std::size_t i = 0; i < n; ++i) out.emplace_back(para("paragraph " + std::to_string(i) + " text"));
  return out;
}

TEST(EditorRelayoutHint, TextEditsNameTheirBlocks) {
  FixedMetrics m;
  Editor e = editor_of(paras(20));
  e.fresh(m);
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{})) << "nothing changed: no hint";
  e.move_to({10, 3}, false, false, false);
  e.type_text("x");
  // Its block and one on either side may have changed.
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{9, 8}));
  // Edits before the next layout add up.
  e.move_to({14, 0}, false, false, false);
  e.type_text("y");
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{9, 4}));
  e.fresh(m);
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{}));

  // Backspace joining block 10 to block 9 reaches one block back.
  e.move_to({10, 0}, false, false, false);
  ASSERT_TRUE(e.key(m, "Backspace", {}));
  EXPECT_EQ(e.doc.blocks.size(), 19u);
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{9, 8}));
  e.fresh(m);
  // A line feed splits the block; the blocks after it are the old ones.
  e.move_to({0, 2}, false, false, false);
  ASSERT_TRUE(e.key(m, "Enter", {}));
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{0, 17}));
  e.fresh(m);

  // Formatting names the blocks of the selection.
  e.move_to({5, 0}, false, false, false);
  e.move_to({6, 2}, false, true, false);
  ASSERT_TRUE(e.command("bold", ""));
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{4, 12}));
  e.fresh(m);

  // Pasting and cutting name the blocks of the selection too.
  std::size_t had = e.doc.blocks.size();
  e.move_to({3, 1}, false, false, false);
  e.paste("<p>a</p><p>b</p>", "");
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{2, had - 5}));
  e.fresh(m);
  had = e.doc.blocks.size();
  e.move_to({3, 0}, false, false, false);
  e.move_to({4, 1}, false, true, false);
  ASSERT_TRUE(e.cut());
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{2, had - 6}));
  e.fresh(m);

  // A change that does not say which blocks it touched voids the hint.
  e.move_to({5, 0}, false, false, false);
  e.type_text("z");
  ASSERT_TRUE(e.command("title", "Renamed"));
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{}));
  e.fresh(m);
  e.type_text("w");
  // Undo names the blocks it restored (the one "w" was typed into), within what the typing itself
  // named for the layout not yet made.
  const std::size_t typed = e.doc.slot_at(e.sel.focus.slot)->block;
  e.undo();
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{typed - 1, e.doc.blocks.size() - 2 - typed}));
  // So does a change to `doc` made from outside that bumps the version.
  e.fresh(m);
  e.type_text("v");
  e.doc.blocks[18].as_para()->runs[0].text += "!";
  ++e.version;
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{}));
}

TEST(EditorRelayoutHint, NoSuffixWhenTheDocumentDoesNotEndWithAParagraph) {
  // A deletion across blocks may append a paragraph after a last table.
  FixedMetrics m;
  std::vector<model::Block> blocks = paras(6);
  blocks.push_back(table_of({{"a", "b"}}));
  Editor e = editor_of(std::move(blocks));
  e.fresh(m);
  // Typing appends nothing: the blocks after the typed one's neighbour are named unchanged.
  e.move_to({2, 1}, false, false, false);
  e.type_text("x");
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{1, 3}));
  e.fresh(m);
  e.move_to({1, 2}, false, false, false);
  e.move_to({2, 2}, false, true, false);
  ASSERT_TRUE(e.key(m, "Delete", {}));
  EXPECT_EQ(e.layout_hint(), (layout::Unchanged{0, 0}));
  e.fresh(m);
  EXPECT_EQ(e.layout_cache->blocks, e.doc.blocks);
}

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// The first lines and decorations of a layout agree with those of another, apart from vertical
// differences below 0.01 px that copying the unmoved rest tolerates.
void expect_front(const layout::Layout& a, const layout::Layout& want, std::size_t lines, std::size_t decos,
                  const std::string& why, std::size_t from_line = 0, std::size_t from_deco = 0) {
  ASSERT_LE(lines, want.lines.size()) << why;
  for (std::size_t i = from_line; i < lines; ++i) {
    layout::Line x = a.lines[i];
    const layout::Line& y = want.lines[i];
    ASSERT_TRUE(near(x.top, y.top) && near(x.baseline, y.baseline)) << why << " line " << i;
    x.top = y.top;
    x.baseline = y.baseline;
    ASSERT_EQ(x, y) << why << " line " << i;
  }
  ASSERT_LE(decos, want.decos.size()) << why;
  for (std::size_t i = from_deco; i < decos; ++i) {
    layout::Deco x = a.decos[i];
    std::visit(
        [&](auto& v) {
          const auto& w = std::get<std::decay_t<decltype(v)>>(want.decos[i]);
          ASSERT_TRUE(near(v.y, w.y)) << why << " deco " << i;
          v.y = w.y;
        },
        x);
    ASSERT_EQ(x, want.decos[i]) << why << " deco " << i;
  }
}

// The layout the editor holds is the front of one made from scratch, and (unless `front_only`)
// with the blocks it keeps waiting makes all of it: lines, decorations, pages, and a cache that
// holds the document's blocks.
void expect_fresh_layout(const Editor& e, const std::string& why, bool front_only = false) {
  ASSERT_TRUE(e.layout && e.layout_cache) << why;
  FixedMetrics f;
  const layout::LayoutPair want = layout::relayout(e.doc, f);
  expect_front(*e.layout, want.first, e.layout->lines.size(), e.layout->decos.size(), why + " (front)");
  if (::testing::Test::HasFatalFailure() || front_only) return;
  const layout::LayoutPair whole = e.whole_layout(f);
  const layout::Layout& a = whole.first;
  ASSERT_EQ(a.pages, want.first.pages) << why;
  ASSERT_EQ(a.lines.size(), want.first.lines.size()) << why;
  ASSERT_EQ(a.decos.size(), want.first.decos.size()) << why;
  // The whole one starts with the front, compared above.
  expect_front(a, want.first, a.lines.size(), a.decos.size(), why, e.layout->lines.size(), e.layout->decos.size());
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(whole.second.blocks, e.doc.blocks) << why;
  ASSERT_EQ(whole.second.numbers, want.second.numbers) << why;
  ASSERT_EQ(whole.second.stats, want.second.stats) << why;
  ASSERT_EQ(whole.second.tables, want.second.tables) << why;
}

// Random actions on the document, each layout after them compared with a fresh one.
void expect_layouts_fresh(unsigned seed, Steps& g, std::vector<model::Block> blocks, int steps) {
  FixedMetrics m;
  Editor e = editor_of(std::move(blocks));
  e.view_w = 900;
  e.fresh(m);
  std::string what;
  for (int step = 0; step < steps; ++step) {
    what += g.act(e, m) + "; ";
    // Sometimes several actions before the next layout.
    if (g.pick(3) == 0) continue;
    e.fresh(m);
    // Sometimes an idle step places some of the blocks after the layout.
    if (g.pick(2) == 0) e.settle_layout(m, 1 + g.pick(8000));
    // The whole layout at every other step, which keeps a checked build's run short.
    expect_fresh_layout(e, "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what,
                        step % 2 == 1);
    if (::testing::Test::HasFatalFailure()) return;
    what.clear();
  }
}

TEST(EditorRelayoutHint, LayoutsAfterRandomEditsEqualFreshOnes) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    Steps g(seed);
    expect_layouts_fresh(seed, g, g.doc(), 80);
    if (HasFatalFailure()) return;
  }
}

// The same over many pages, where an edit that changes a height moves every later line and page
// break, lists and tables included, and undo moves them back.
TEST(EditorRelayoutHint, LayoutsAfterRandomEditsInLongDocumentsEqualFreshOnes) {
  // Every step lays a long document out afresh to compare; a checked build takes fewer seeds.
#if defined(__SANITIZE_ADDRESS__)
  constexpr unsigned kSeeds = 3;
#else
  constexpr unsigned kSeeds = 8;
#endif
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    Steps g(seed);
    std::vector<model::Block> blocks = long_doc(g);
    expect_layouts_fresh(seed, g, std::move(blocks), 60);
    if (HasFatalFailure()) return;
  }
}

// Random edits on the document, then every redo and undo gives a state the document had, in
// order, and the layout after them equals a fresh one.
void expect_undo_steps_back(unsigned seed, Steps& g, std::vector<model::Block> blocks) {
  FixedMetrics m;
  Editor e = editor_of(std::move(blocks));
  e.fresh(m);
  std::vector<std::vector<model::Block>> seen = {e.doc.blocks};
  std::string what;
  for (int step = 0; step < 60; ++step) {
    what += g.act(e, m) + "; ";
    seen.push_back(e.doc.blocks);
    // A snapshot holds the document exactly.
    ASSERT_TRUE(e.snapshot().same_blocks(e.doc)) << "seed " << seed << ": " << what;
    if (g.pick(2) == 0) e.fresh(m);
  }
  // Redo first, so that the undo steps reach from the newest state: every redo gives a state the
  // document had.
  auto redo_all = [&] {
    while (e.can_redo()) {
      e.redo();
      ASSERT_NE(std::find(seen.begin(), seen.end(), e.doc.blocks), seen.end()) << "seed " << seed << ": " << what;
    }
  };
  redo_all();
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<model::Block> top = e.doc.blocks;
  // Every undo gives a state the document had earlier than the one before it; all of them lead
  // back to the start, and redo back to the newest.
  std::size_t at = seen.size() - 1;
  while (at > 0 && seen[at] != top) --at;
  while (e.can_undo()) {
    e.undo();
    while (at > 0 && seen[at] != e.doc.blocks) --at;
    ASSERT_EQ(seen[at], e.doc.blocks) << "seed " << seed << ": " << what;
    e.fresh(m);
  }
  EXPECT_EQ(e.doc.blocks, seen.front()) << "seed " << seed << ": " << what;
  redo_all();
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(e.doc.blocks, top) << "seed " << seed << ": " << what;
  e.fresh(m);
  expect_fresh_layout(e, "seed " + std::to_string(seed) + " after undo and redo: " + what);
}

TEST(EditorUndoSharing, UndoAndRedoAfterRandomEditsGiveEarlierStates) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    Steps g(seed);
    expect_undo_steps_back(seed, g, g.doc());
    if (HasFatalFailure()) return;
  }
}

// The same on documents long enough that the undo steps hold their blocks in many chunks, with
// edits anywhere in them: steps still hold exactly their own states after later edits.
TEST(EditorUndoSharing, UndoAndRedoInLongDocumentsGiveEarlierStates) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    Steps g(seed);
    std::vector<model::Block> blocks = long_doc(g);
    expect_undo_steps_back(seed, g, std::move(blocks));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
