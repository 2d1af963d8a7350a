/*
 * Checks the edits of the mind-map tree directly on the parsed document, with no view involved.
 * Ideas are known by their index in nodes, which parse hands out in outline order, so in the
 * sample R is 0, a 1, a1 2, a2 3, b 4 and c 5. New ideas are appended and removed ones keep their
 * slot, so indices stay valid across edits while the parent and children links define the tree.
 * Each test parses its own maps, edits them, and then reads the links or the Markdown written
 * back.
 */
#include <gtest/gtest.h>

#include "views/mindmap/doc.h"

using namespace views::mindmap::doc;

namespace {
using Idx = std::vector<size_t>;

// Root R with children a (a1, a2) and b, c.
Map sample() { return Map::parse("# R\n- a\n  - a1\n  - a2\n- b\n- c"); }
}  // namespace

TEST(MindmapEdit, All) {
  Map m = sample();
  EXPECT_EQ(m.all(0), (Idx{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(m.all(4), (Idx{4}));
  // The list includes the starting idea itself, so a lone root gives 1 - 1 = 0 descendants.
  EXPECT_EQ(Map::parse("# R").all(0).size() - 1, 0u);
  m.nodes[1].folded = true;
  EXPECT_EQ(m.all(1), (Idx{1, 2, 3}));  // folded branches are listed
}

TEST(MindmapEdit, AddChildAndSibling) {
  Map m = sample();
  m.nodes[4].folded = true;
  // Adding a child unfolds the parent so that the new idea shows. The "[x] " prefix is taken off
  // as a task mark: task is 1 for done, 0 for open and 2 for none.
  size_t k = m.add_child(4, "[x] done");
  EXPECT_FALSE(m.nodes[4].folded);
  EXPECT_EQ(m.nodes[k].task, 1);
  EXPECT_EQ(m.nodes[k].parent, 4u);
  EXPECT_EQ(m.nodes[4].children, (Idx{k}));

  m.nodes[1].folded = true;
  // The order of the calls fixes the indices: the first gives {2, after, 3}, the second puts its
  // idea ahead of 2. Neither unfolds the parent.
  size_t after = m.add_sibling(2, false), before = m.add_sibling(2, true);
  EXPECT_EQ(m.nodes[1].children, (Idx{before, 2, after, 3}));
  EXPECT_TRUE(m.nodes[1].folded);
  EXPECT_EQ(m.nodes[after].task, 2);
  // The root can have no sibling, so the new idea becomes its last child, even when asked to go
  // before.
  size_t top = m.add_sibling(0, true);
  EXPECT_EQ(m.nodes[0].children.back(), top);
}

TEST(MindmapEdit, RemoveSelectsNeighbour) {
  Map m = sample();
  EXPECT_FALSE(m.remove(0));
  // The value returned is the idea to select next: the following sibling, else the one before,
  // else the parent.
  EXPECT_EQ(m.remove(5), 4u);  // last of three: the new last
  Map n = sample();
  EXPECT_EQ(n.remove(4), 5u);  // middle: the one that followed
  Map o = Map::parse("# R\n- a\n  - only");
  EXPECT_EQ(o.remove(2), 1u);  // only child: the parent
  Map p = sample();
  p.remove(1);
  EXPECT_EQ(p.serialize(), "# R\n- b\n- c");
  // Removing a branch only unlinks it; all six slots remain, so the other indices do not shift.
  EXPECT_EQ(p.nodes.size(), 6u);
}

TEST(MindmapEdit, Outdent) {
  Map m = sample();
  EXPECT_FALSE(m.outdent(1));
  EXPECT_FALSE(m.outdent(0));
  m.nodes[2].offset = {5, 5};
  ASSERT_TRUE(m.outdent(2));
  // The idea lands right after its old parent. Children of the root cannot move out further, and
  // unlike reparent, outdent keeps the offset.
  EXPECT_EQ(m.nodes[0].children, (Idx{1, 2, 4, 5}));
  EXPECT_EQ(m.nodes[1].children, (Idx{3}));
  EXPECT_EQ(m.nodes[2].parent, 0u);
  EXPECT_TRUE(m.nodes[2].offset);
}

TEST(MindmapEdit, MoveSib) {
  Map m = sample();
  EXPECT_FALSE(m.move_sib(1, -1));
  EXPECT_FALSE(m.move_sib(5, 1));
  EXPECT_FALSE(m.move_sib(0, 1));
  ASSERT_TRUE(m.move_sib(1, 1));
  EXPECT_EQ(m.nodes[0].children, (Idx{4, 1, 5}));
}

TEST(MindmapEdit, Reparent) {
  Map m = sample();
  EXPECT_FALSE(m.reparent(1, 2));  // into its own branch
  EXPECT_FALSE(m.reparent(1, 1));
  EXPECT_FALSE(m.reparent(1, 0));  // already its parent
  EXPECT_FALSE(m.reparent(0, 4));
  m.nodes[4].folded = true;
  m.nodes[1].offset = {10, 10};
  // The branch moves whole to the end of the target's children. The target unfolds to show it, and
  // the manual offset is dropped.
  ASSERT_TRUE(m.reparent(1, 4));
  EXPECT_EQ(m.nodes[0].children, (Idx{4, 5}));
  EXPECT_EQ(m.nodes[4].children, (Idx{1}));
  EXPECT_FALSE(m.nodes[4].folded);
  EXPECT_FALSE(m.nodes[1].offset);
  EXPECT_EQ(m.serialize(), "# R\n- b\n  - a\n    - a1\n    - a2\n- c");
}

TEST(MindmapEdit, GraftCopiesTheWholeBranch) {
  Map src = Map::parse("# S\n- [ ] x %% 4 5 shape=pill\n  ![p](p.png)\n  n1\n  - y\n  - z");
  src.nodes[1].folded = true;
  Map m = sample();
  m.nodes[5].folded = true;
  size_t k = m.graft(src, 1, 5);
  // The sample fills slots 0 to 5, so the copy starts at 6 and its children follow as 7 and 8.
  // Unlike add_child, graft leaves the target folded.
  EXPECT_EQ(k, 6u);
  EXPECT_TRUE(m.nodes[5].folded);
  const Node& c = m.nodes[k];
  EXPECT_EQ(c.text, "x");
  EXPECT_EQ(c.task, 0);
  EXPECT_TRUE(c.folded);
  EXPECT_EQ(*c.offset, std::make_pair(4.0, 5.0));
  EXPECT_EQ(c.style.shape, "pill");
  EXPECT_EQ(c.note, "n1");
  EXPECT_EQ(c.media->src, "p.png");
  EXPECT_EQ(c.children, (Idx{7, 8}));
  EXPECT_EQ(m.nodes[7].text, "y");
  EXPECT_EQ(m.nodes[8].parent, k);
}

TEST(MindmapEdit, PasteOutline) {
  Map m = sample();
  // Without bullets indentation means nothing: each line becomes a direct child, and "# three"
  // keeps its mark as text.
  auto got = m.paste_outline(4, "one\r\n  two\n# three");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(m.nodes[got[0]].text, "one");
  EXPECT_EQ(m.nodes[got[1]].text, "two");
  EXPECT_EQ(m.nodes[got[2]].text, "# three");
  EXPECT_EQ(m.nodes[4].children, got);

  Map n = sample();
  auto nested = n.paste_outline(5, "- p %% b\n  - q\n    - [x] r\n- s");
  // Only the top ideas are returned, here p and s; q and r hang below p.
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_TRUE(n.nodes[nested[0]].style.bold);
  EXPECT_EQ(n.branch_markdown(5), "- c\n  - p\n    - q\n      - [x] r\n  - s");

  Map f = sample();
  f.nodes[4].folded = true;
  // Blank text must return before the target is unfolded or any node is added.
  EXPECT_TRUE(f.paste_outline(4, "\n  \r\n\n").empty());
  EXPECT_TRUE(f.nodes[4].folded);
  EXPECT_EQ(f.nodes.size(), 6u);
}

TEST(MindmapEdit, BranchMarkdown) {
  Map m =
      Map::parse("%% layout=right\n# [x] R %% 1 2\n- [x] a %% shape=pill link=q\n  ![i](i.png)\n  note\n  - b %% b");
  // Layout, positions, styles and links are dropped, as is the root's own task mark; pictures,
  // notes and the tasks of other ideas stay.
  EXPECT_EQ(m.branch_markdown(0), "# R\n- [x] a\n  ![i](i.png)\n  note\n  - b");
  EXPECT_EQ(m.branch_markdown(1), "- [x] a\n  ![i](i.png)\n  note\n  - b");
  // The branch's first idea is written without indentation, however deep it sits in the map.
  EXPECT_EQ(m.branch_markdown(2), "- b");
}
