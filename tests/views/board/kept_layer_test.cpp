// Frames painted over the kept board layer (a drag, a nudge, a change of selection, typing) are
// the frames a whole repaint gives, pixel for pixel, on a board where nodes overlap, connectors
// run between them and around them, and a section, a stamp and a drawing stand near what moves.
#include "fixture.h"
#include "render/sk_painter.h"
#include "tests/support/whole_canvas.h"

namespace board_test {
namespace {

const std::string kBoard = board_src({
    R"({"id":"s","type":"section","x":20,"y":20,"w":260,"h":200,"text":"Area","color":"green"})",
    R"({"id":"a","type":"sticky","x":40,"y":60,"w":120,"h":120,"color":"yellow","text":"Ship the board, then the long tail of notes"})",
    R"({"id":"b","type":"sticky","x":120,"y":130,"w":120,"h":120,"color":"pink","text":"Overlaps the first"})",
    R"({"id":"r","type":"shape","shape":"diamond","x":330,"y":60,"w":140,"h":90,"color":"blue","text":"Ready?"})",
    R"({"id":"q","type":"shape","shape":"rect","x":330,"y":200,"w":60,"h":30,"color":"pink","text":"A shape far too small for all of its words"})",
    R"({"id":"t","type":"text","x":520,"y":60,"w":100,"h":28,"text":"**Note** here","size":18})",
    R"({"id":"st","type":"stamp","x":500,"y":220,"w":48,"h":48,"author":"Someone with a long name"})",
    R"({"id":"d","type":"draw","x":430,"y":300,"w":120,"h":60,"points":[[0,0],[40,50],[90,10],[120,60]]})",
    R"({"id":"c1","type":"connector","from":{"node":"a"},"to":{"node":"r"},"label":"yes"})",
    R"({"id":"c2","type":"connector","style":"elbow","from":{"node":"r","side":"b"},"to":{"node":"t","side":"b"}})",
    R"({"id":"c3","type":"connector","style":"straight","from":{"node":"b"},"to":{"node":"q"}})",
    R"({"id":"c4","type":"connector","style":"elbow","from":{"node":"t","side":"r"},"to":{"node":"d","side":"r"}})",
});

render::Image paint(BoardView& v) {
  static render::ImageMap images;
  render::Image frame(800, 600, 0xff000000);
  SkPainter p(frame, fonts(), images, 1);
  v.paint_all(fonts(), p, false);
  fonts().end_frame();
  return frame;
}

// The view as it is, painted whole (the frame after it is painted whole too).
render::Image whole(BoardView& v) {
  static render::ImageMap images;
  render::Image frame(800, 600, 0xff000000);
  SkPainter p(frame, fonts(), images, 1);
  view_test::WholeCanvas w(p);
  v.paint_all(fonts(), w, false);
  fonts().end_frame();
  return frame;
}

// The pixels of both frames, exactly; the count and the bounds of those that differ tell what
// went wrong.
void expect_same(const render::Image& got, const render::Image& want, const std::string& step) {
  ASSERT_EQ(got.px.size(), want.px.size());
  int off = 0, l = got.w, t = got.h, r = -1, b = -1;
  for (size_t i = 0; i < got.px.size(); ++i) {
    if (got.px[i] == want.px[i]) continue;
    const int x = static_cast<int>(i % static_cast<size_t>(got.w)),
              y = static_cast<int>(i / static_cast<size_t>(got.w));
    ++off, l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  }
  EXPECT_EQ(off, 0) << step << ": pixels differ within (" << l << ", " << t << ") - (" << r << ", " << b << ")";
}

// A frame as the view paints it over its kept layer, and the same frame painted whole.
void check(BoardView& v, const std::string& step) {
  const render::Image got = paint(v);
  expect_same(got, whole(v), step);
}

// The largest difference of a colour channel between two frames, and the pixels that differ.
std::pair<int, int> difference(const render::Image& a, const render::Image& b) {
  int most = 0, off = 0;
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) {
    if (a.px[i] == b.px[i]) continue;
    ++off;
    for (int sh = 0; sh < 32; sh += 8)
      most = std::max(most, std::abs(int(a.px[i] >> sh & 0xff) - int(b.px[i] >> sh & 0xff)));
  }
  return {most, off};
}

TEST(BoardKeptLayer, DragsNudgesAndSelectionPaintWhatAWholeFramePaints) {
  for (float zoom : {1.0f, 0.55f}) {
    Board b(kBoard);
    ViewCtx c = b.ctx();
    paint(b.view);
    b.view.zoom_at(0, 0, zoom / b.view.zoom());
    b.view.set_pan({10, 10});
    paint(b.view);
    auto at = [&](float x, float y) { return std::pair{10 + x * zoom, 10 + y * zoom}; };
    // Drag the sticky under the other one, across the elbow route's neighbourhood.
    auto [px, py] = at(60, 80);
    b.view.pointer_down(c, px, py, false, 1);
    for (int k = 1; k <= 6; ++k) {
      b.view.pointer_move(c, px + 23.0f * static_cast<float>(k), py + 7.0f * static_cast<float>(k));
      check(b.view, "drag step " + std::to_string(k) + " at zoom " + std::to_string(zoom));
    }
    b.view.pointer_up(c, px + 138, py + 42);
    check(b.view, "after the drop");
    // Nudge a shape with arrow keys, then with Shift.
    b.view.select({"r"});
    check(b.view, "selection");
    for (const char* key : {"ArrowDown", "ArrowDown", "ArrowLeft", "ArrowRight"}) {
      b.key(key);
      check(b.view, std::string("nudge ") + key);
    }
    b.key("ArrowUp", Mods{true, false, false});
    check(b.view, "shift nudge");
    // Select a connector (it changes colour), then the text node, and nudge it.
    b.view.select({"c2"});
    check(b.view, "connector selected");
    b.view.select({"t"});
    b.key("ArrowLeft");
    check(b.view, "text nudged");
  }
}

// Typing paints only the edited node again over the kept layer, and each frame is the frame a
// whole repaint gives: notes under and over others, a shape whose text outgrows it, a text node
// that grows, a connector's label, a composition, and edits opened and closed on the way.
TEST(BoardKeptLayer, TypingPaintsWhatAWholeFramePaints) {
  for (float zoom : {1.0f, 0.55f, 0.1f}) {
    Board b(kBoard);
    ViewCtx c = b.ctx();
    paint(b.view);
    b.view.zoom_at(0, 0, zoom / b.view.zoom());
    b.view.set_pan({10, 10});
    paint(b.view);
    const std::string at = " at zoom " + std::to_string(zoom);
    size_t step = 0;
    auto keys = [&](const std::string& what, const std::function<void()>& act) {
      act();
      check(b.view, what + " (step " + std::to_string(step++) + ")" + at);
    };
    for (const char* id : {"a", "b", "r", "q", "t", "c1", "c3"}) {
      keys(std::string("select ") + id, [&] { b.view.select({id}); });
      if (id[0] == 'c') {
        keys("open the label", [&] { b.key("Enter"); });
        keys("compose into the label", [&] { b.view.compose_update(c, "a long composition"); });
        keys("end it", [&] { b.view.compose_end(c, ""); });
      }
      keys(std::string("type into ") + id, [&] { b.type("Wide words wrap"); });
      for (const char* more : {" and", " grow", " past the box"}) keys(more, [&] { b.type(more); });
      keys("backspace", [&] { b.key("Backspace"); });
      keys("compose", [&] { b.view.compose_update(c, "xyz"); });
      keys("compose more", [&] { b.view.compose_update(c, "xyzw"); });
      keys("compose end", [&] { b.view.compose_end(c, "X"); });
      keys("line break", [&] { b.key("Enter"); });
      keys("erase a word", [&] { b.key("Backspace", Mods{false, true, false}); });
      keys("close", [&] { b.key("Escape"); });
    }
    keys("undo", [&] { b.cmd("undo"); });
  }
}

// Moving the camera shapes no text again: every node's text is kept laid out and shaped.
TEST(BoardKeptLayer, APanFrameShapesNoTextAgain) {
  Board b(kBoard);
  paint(b.view);
  b.view.set_pan({10, 10});
  paint(b.view);
  const uint64_t shaped = fonts().glyph_counter();
  for (int k = 0; k < 4; ++k) {
    b.view.scroll_by(k % 2 ? 1.0f : -1.0f, 0);
    paint(b.view);
  }
  EXPECT_EQ(fonts().glyph_counter(), shaped);
}

// Moving the camera by whole pixels moves the kept layer and paints what the move uncovered:
// each frame is the frame a whole repaint gives (but for the shading of edges the view's border
// cuts), across and down, both at once, by a pixel and by many, at several zooms, after a move by
// part of a pixel (painted whole), and with a selection and a nudge between moves.
TEST(BoardKeptLayer, PansPaintWhatAWholeFramePaints) {
  for (float zoom : {1.0f, 0.55f, 2.0f, 0.1f}) {
    Board b(kBoard);
    paint(b.view);
    b.view.zoom_at(0, 0, zoom / b.view.zoom());
    b.view.set_pan({10, 10});
    paint(b.view);
    const std::string at = " at zoom " + std::to_string(zoom);
    const std::pair<float, float> moves[] = {{1, 0},  {-1, 0},    {0, 1},    {0, -1}, {3, -2},  {-7, 5},  {40, 0},
                                             {0, 60}, {-33, -21}, {0.5f, 0}, {-5, 0}, {399, 0}, {0, 301}, {-2, 0}};
    for (size_t k = 0; k < std::size(moves); ++k) {
      b.view.scroll_by(moves[k].first, moves[k].second);
      const render::Image got = paint(b.view);
      const auto [most, off] = difference(got, whole(b.view));
      // cairo shades the edges of a path the view's border cuts a few levels apart for another
      // place of the cut; nothing else may differ.
      EXPECT_LE(most, 16) << "move " << k << at;
      EXPECT_LE(off, 240) << "move " << k << at;
    }
    // A change over the moved layer, then moves again.
    b.view.set_pan({10, 10});
    paint(b.view);
    b.view.select({"a"});
    check(b.view, "selection after the moves" + at);
    b.key("ArrowRight");
    b.view.scroll_by(2, 1);
    check(b.view, "nudge and move" + at);
    b.view.scroll_by(-1, 0);
    check(b.view, "move after the nudge" + at);
  }
}

}  // namespace
}  // namespace board_test
