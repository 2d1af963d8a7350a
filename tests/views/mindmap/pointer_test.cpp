// Pointer scripts on a mind map: selecting, dragging to move and re-parent, panning, fold marks,
// task boxes, double clicks and text selection, hover, and fitting the first frame.
#include <cmath>

#include "rig.h"

using namespace mindmap_test;

TEST(MindmapPointer, DroppingAnIdeaOnAnotherMakesItTheLastChild) {
  Rig r("# R\n- A\n  - A1\n- B %% 40 -10\n  - B1");
  const size_t a = r.find("A"), b = r.find("B"), b1 = r.find("B1");
  r.v->map.nodes[a].folded = true;
  r.v->stale = true;
  const auto from = r.at(b), to = r.at(a);
  r.v->pointer_down(*r.ctx, from.first, from.second, false, 1);
  EXPECT_TRUE(r.v->dragging());
  r.v->pointer_move(*r.ctx, (from.first + to.first) / 2, (from.second + to.second) / 2);
  r.v->pointer_move(*r.ctx, to.first, to.second);
  EXPECT_EQ(r.v->drag.target, a);
  // The ring shows while the idea is over its target.
  auto ring = r.paint().named("stroke_path");
  ASSERT_FALSE(ring.empty());
  EXPECT_EQ(ring.back().s[0], "#2f6fec");
  EXPECT_EQ(ring.back().f.back(), 4);  // dashed 5 on, 4 off
  EXPECT_EQ(ring.back().f[ring.back().f.size() - 2], 5);
  r.v->pointer_up(*r.ctx, to.first, to.second);
  EXPECT_FALSE(r.v->dragging());
  EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n  - B\n    - B1");
  EXPECT_FALSE(r.v->map.nodes[a].folded);
  EXPECT_FALSE(r.v->map.nodes[b].offset);
  EXPECT_EQ(r.v->map.nodes[b1].parent, b);
  EXPECT_TRUE(r.v->take_dirty());
  ASSERT_EQ(r.v->undo.size(), 1u);
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n- B %% 40 -10\n  - B1");
}

TEST(MindmapPointer, DragsThatDoNotDropMoveOrDoNothing) {
  // Less than 6 pixels is a plain click.
  {
    Rig r("# R\n- A");
    const size_t a = r.find("A");
    const auto p = r.at(a);
    r.drag(p, {p.first + 3, p.second + 4});
    EXPECT_EQ(r.v->selected, a);
    EXPECT_FALSE(r.v->map.nodes[a].offset);
    EXPECT_TRUE(r.v->undo.empty());
    EXPECT_FALSE(r.v->take_dirty());
  }
  // Onto its own descendant: no ring, the branch moves by the offset.
  {
    Rig r("# R\n- A\n  - A1");
    const size_t a = r.find("A"), a1 = r.find("A1");
    const auto p = r.at(a), q = r.at(a1);
    const float kid_x = r.v->geo(a1)->x;
    r.v->pointer_down(*r.ctx, p.first, p.second, false, 1);
    for (int k = 1; k <= 4; ++k) r.v->pointer_move(*r.ctx, p.first + (q.first - p.first) * k / 4, p.second);
    EXPECT_FALSE(r.v->drag.target);
    r.v->pointer_up(*r.ctx, q.first, p.second);
    const float dx = (q.first - p.first) / r.v->zoom;
    ASSERT_TRUE(r.v->map.nodes[a].offset);
    EXPECT_FLOAT_EQ(static_cast<float>(r.v->map.nodes[a].offset->first), dx);
    r.paint();
    EXPECT_NEAR(r.v->geo(a1)->x, kid_x + dx, 0.01);
    EXPECT_EQ(r.v->map.nodes[a1].parent, a);
    EXPECT_EQ(r.v->undo.size(), 1u);
    EXPECT_FALSE(r.v->fitted);
    r.keys("<C-z>");
    EXPECT_FALSE(r.v->map.nodes[a].offset);
  }
  // The root moves alone and is never dropped; onto the current parent there is no target.
  {
    Rig r("# R\n- A");
    const size_t a = r.find("A");
    const float ax = r.v->geo(a)->x;
    r.drag(r.at(0), {r.at(0).first, r.at(0).second + 100});
    r.paint();
    EXPECT_EQ(r.text(), "# R %% 0 100\n- A");
    EXPECT_EQ(r.v->geo(a)->x, ax);
    r.drag(r.at(a), r.at(0));
    EXPECT_EQ(r.v->map.nodes[a].parent, 0u);
    EXPECT_TRUE(r.v->map.nodes[a].offset);
  }
}

TEST(MindmapPointer, PressesOnNothingPanAndClearTheSelection) {
  Rig r("# R\n- A");
  r.keys("<@A>");
  const float px = r.v->pan_x, py = r.v->pan_y;
  r.v->pointer_down(*r.ctx, 5, 5, false, 1);
  EXPECT_FALSE(r.v->selected);
  r.v->pointer_move(*r.ctx, 25, 45);
  EXPECT_EQ(r.v->hover(*r.ctx, 25, 45), Cursor::Move);
  r.v->pointer_up(*r.ctx, 25, 45);
  EXPECT_FLOAT_EQ(r.v->pan_x, px + 20);
  EXPECT_FLOAT_EQ(r.v->pan_y, py + 40);
  EXPECT_FALSE(r.v->fitted);
  EXPECT_EQ(r.v->hover(*r.ctx, 5, 5), Cursor::Arrow);
}

TEST(MindmapPointer, DoubleClicksEditAtThePointAndDragsSelectText) {
  Rig r("# R\n- abcdef");
  const size_t a = r.find("abcdef");
  const Geo g = *r.v->geo(a);
  const float x3 = g.text_x0(0) - g.x + g.stops[3] - g.stops[0];
  const float x5 = g.text_x0(0) - g.x + g.stops[5] - g.stops[0];
  const auto p3 = r.at(a, std::pair{x3, g.h / 2}), p5 = r.at(a, std::pair{x5, g.h / 2});
  r.click(p3);
  r.click(p3, 2);
  ASSERT_TRUE(r.v->edit);
  EXPECT_EQ(r.v->edit->caret, 3u);
  EXPECT_EQ(r.v->edit->anchor, 3u);
  EXPECT_EQ(r.v->hover(*r.ctx, p3.first, p3.second), Cursor::Text);
  // Dragging inside the edited idea selects; shift extends; a double click selects everything.
  r.v->pointer_down(*r.ctx, p5.first, p5.second, false, 1);
  r.v->pointer_move(*r.ctx, p3.first, p3.second);
  r.v->pointer_up(*r.ctx, p3.first, p3.second);
  EXPECT_EQ(r.v->edit->anchor, 5u);
  EXPECT_EQ(r.v->edit->caret, 3u);
  r.v->command(*r.ctx, "copy");
  EXPECT_EQ(r.clip.text_, "de");
  r.click(p3);
  r.click(p5, 1, true);
  EXPECT_EQ(r.v->edit->anchor, 3u);
  EXPECT_EQ(r.v->edit->caret, 5u);
  r.v->pointer_down(*r.ctx, p5.first, p5.second, false, 2);
  EXPECT_EQ(r.v->edit->anchor, 0u);
  EXPECT_EQ(r.v->edit->caret, 6u);
  // A press elsewhere ends the edit.
  r.keys("X");
  r.click({3, 3});
  EXPECT_FALSE(r.v->edit);
  EXPECT_EQ(r.text(), "# R\n- X");
  ASSERT_EQ(r.v->undo.size(), 1u);
}

TEST(MindmapPointer, TaskBoxesTickOnlyWhileEditing) {
  Rig r("# R\n- [ ] Task");
  const size_t t = r.find("Task");
  const Geo g = *r.v->geo(t);
  const auto box = r.at(t, std::pair{g.pad_x + 8, g.h / 2});
  EXPECT_EQ(r.v->hover(*r.ctx, box.first, box.second), Cursor::Hand);
  r.click(box);
  EXPECT_EQ(r.text(), "# R\n- [x] Task");
  EXPECT_FALSE(r.v->selected);
  r.click(box);
  EXPECT_EQ(r.text(), "# R\n- [ ] Task");
  EXPECT_EQ(r.v->undo.size(), 2u);
  r.v->set_read_only(true);
  r.click(box);
  EXPECT_EQ(r.text(), "# R\n- [ ] Task");
  EXPECT_EQ(r.v->selected, t);
  EXPECT_FALSE(r.v->dragging());
  r.click(box, 2);
  EXPECT_FALSE(r.v->edit);
}

TEST(MindmapPointer, FoldMarksFoldAndStayReachableFromTheIdea) {
  Rig r("# R\n- A\n  - A1\n  - A2\n    - A3");
  const size_t a = r.find("A");
  const Geo g = *r.v->geo(a);
  const auto idea = r.at(a);
  // The mark shows once the idea is hovered, and stays while the pointer travels onto it.
  EXPECT_EQ(r.v->hover(*r.ctx, idea.first, idea.second), Cursor::Arrow);
  EXPECT_EQ(r.v->hovered, a);
  auto mark = r.v->fold_rect(fonts(), a);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->w, 18);
  EXPECT_EQ(mark->x, g.x + g.w + 6);
  EXPECT_EQ(mark->y, g.y + g.h / 2 - 9);
  const float gap_x = (g.x + g.w + 3) * r.v->zoom + r.v->pan_x;  // between the idea and its mark
  EXPECT_EQ(r.v->hover(*r.ctx, gap_x, idea.second), Cursor::Arrow);
  EXPECT_EQ(r.v->hovered, a);
  const float mx = (mark->x + 9) * r.v->zoom + r.v->pan_x, my = (mark->y + 9) * r.v->zoom + r.v->pan_y;
  EXPECT_EQ(r.v->hover(*r.ctx, mx, my), Cursor::Hand);
  r.click({mx, my});
  EXPECT_TRUE(r.v->map.nodes[a].folded);
  EXPECT_FALSE(r.v->take_dirty());
  EXPECT_TRUE(r.v->undo.empty());
  r.paint();
  EXPECT_FALSE(r.v->geo(r.find("A1")));
  // A folded mark counts the hidden ideas and is wider for long counts.
  mark = r.v->fold_rect(fonts(), a);
  EXPECT_GE(mark->w, 18);
  bool count = false;
  for (const auto& op : r.paint().named("text")) count |= op.s[0] == "3";
  EXPECT_TRUE(count);
  r.v->hover(*r.ctx, 2, 2);
  EXPECT_FALSE(r.v->hovered);
  // The fitted view followed the smaller map: the mark is found where it is now.
  r.click(
      {(mark->x + 9) * r.v->zoom + r.v->pan_x, (mark->y + 9) * r.v->zoom + r.v->pan_y});  // always there when folded
  EXPECT_FALSE(r.v->map.nodes[a].folded);
  // The root has no mark.
  EXPECT_FALSE(r.v->fold_rect(fonts(), 0));
}

TEST(MindmapPointer, TheFirstFrameFitsTheMap) {
  // A small map sits at zoom 1 in the middle of the view.
  Rig small("# R\n- A\n- B");
  const float* b = small.v->lay.bounds;
  EXPECT_EQ(small.v->zoom, 1);
  EXPECT_FLOAT_EQ(small.v->pan_x, 500 - (b[0] + b[2]) / 2);
  EXPECT_FLOAT_EQ(small.v->pan_y, 350 - (b[1] + b[3]) / 2);
  // A very large one at 0.3, on the root across the direction where it does not fit.
  std::string big = "%% layout=right\n# Root";
  for (int i = 0; i < 300; ++i) big += "\n- Idea " + std::to_string(i);
  Rig r(big, 800, 600);
  EXPECT_FLOAT_EQ(r.v->zoom, 0.3f);
  const Geo& root = *r.v->geo(0);
  EXPECT_FLOAT_EQ(r.v->pan_y, 300 - (root.y + root.h / 2) * 0.3f);
  const float* bb = r.v->lay.bounds;
  EXPECT_FLOAT_EQ(r.v->pan_x, 400 - (bb[0] + bb[2]) / 2 * 0.3f);
  // Once the user has moved the view, resizing leaves it alone.
  r.v->scroll_by(0, 50);
  const float py = r.v->pan_y;
  r.v->resize(900, 700);
  EXPECT_EQ(r.v->pan_y, py);
}

TEST(MindmapPointer, TheCaretIsReportedOnScreen) {
  Rig r("# R\n- abc");
  EXPECT_FALSE(r.v->caret_view(*r.ctx));
  r.keys("<@abc><F2><End>");
  const auto cv = r.v->caret_view(*r.ctx);
  ASSERT_TRUE(cv);
  const Geo& g = *r.v->geo(r.find("abc"));
  const auto [cx, cy] = g.caret_at(3);
  EXPECT_FLOAT_EQ(cv->x, cx * r.v->zoom + r.v->pan_x);
  EXPECT_FLOAT_EQ(cv->y, cy * r.v->zoom + r.v->pan_y);
  EXPECT_FLOAT_EQ(cv->h, g.line_h * r.v->zoom);
}

TEST(MindmapPointer, ADragCutShortLeavesNothingHalfDone) {
  Rig r("# R\n- A\n- B");
  const size_t a = r.find("A");
  auto p = r.at(a);
  r.v->pointer_down(*r.ctx, p.first, p.second, false, 1);
  r.v->pointer_move(*r.ctx, p.first + 50, p.second + 40);
  ASSERT_TRUE(r.v->map.nodes[a].offset);
  // Viewing mode puts the idea back.
  r.v->set_read_only(true);
  EXPECT_FALSE(r.v->dragging());
  EXPECT_FALSE(r.v->map.nodes[a].offset);
  EXPECT_FALSE(r.v->take_dirty());
  EXPECT_TRUE(r.v->undo.empty());
  r.v->pointer_up(*r.ctx, p.first + 50, p.second + 40);
  EXPECT_EQ(r.text(), "# R\n- A\n- B");
  // A key that removes the dragged idea ends the drag; the pointer then changes nothing.
  r.v->set_read_only(false);
  p = r.at(a);
  r.v->pointer_down(*r.ctx, p.first, p.second, false, 1);
  r.v->pointer_move(*r.ctx, p.first + 50, p.second + 40);
  r.keys("<Delete>");
  EXPECT_FALSE(r.v->dragging());
  r.v->pointer_move(*r.ctx, p.first + 90, p.second + 40);
  r.v->pointer_up(*r.ctx, p.first + 90, p.second + 40);
  EXPECT_EQ(r.text(), "# R\n- B");
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- A %% 50 40\n- B");
}
