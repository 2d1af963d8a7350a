// Board painting: the frame, each node kind and connector kind as exact op lists, and pictures.
#include <cmath>
#include <functional>
#include <sstream>

#include "fixture.h"
#include "render/sk_painter.h"
#include "views/board/rel.h"

namespace board_test {
namespace {

// One op as text: paths by their colour, steps, width and dashes, and the box of their points.
std::string summary(const doc_test::Op& op) {
  std::ostringstream o;
  auto num = [&](float v) {
    // Two decimals hide float noise. A small negative such as -0.001 rounds to minus zero, which
    // would print as "-0", so zero is written plainly.
    float r = std::round(v * 100) / 100;
    o << " " << (r == 0 ? 0 : r);
  };
  o << op.name;
  if (op.name == "fill_path" || op.name == "stroke_path") {
    o << " '" << op.s[0] << "' " << op.s[1];
    // A stroke's numbers start with its width, a fill's with the first coordinate.
    size_t head = op.name == "stroke_path" ? 1 : 0;
    std::vector<float> pts(op.f.begin() + static_cast<ptrdiff_t>(head), op.f.end());
    if (op.name == "stroke_path") {
      num(op.f[0]);
      // Dash lengths follow the coordinates; the steps tell how many coordinates there are.
      size_t coords = 0;
      // A move or line takes one point, Q two and C three; Z takes none. A rounded box,
      // MLCLCLCLCZ, has 2 + 4 x 2 + 4 x 6 = 34 coordinates, so its dashes start at index 35, after
      // the width.
      for (char t : op.s[1]) coords += t == 'M' || t == 'L' ? 2 : t == 'Q' ? 4 : t == 'C' ? 6 : 0;
      for (size_t i = 1 + coords; i < op.f.size(); ++i) {
        o << " dash";
        num(op.f[i]);
      }
      // The dash lengths were copied along with the points and would stretch the box if they
      // stayed.
      pts.resize(coords);
    }
    // The box covers the control points of curves too, so it can be larger than the drawn outline.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
      x0 = std::min(x0, pts[i]), x1 = std::max(x1, pts[i]);
      y0 = std::min(y0, pts[i + 1]), y1 = std::max(y1, pts[i + 1]);
    }
    o << " [";
    num(x0), num(y0), num(x1), num(y1);
    o << " ]";
  } else {
    for (const auto& s : op.s) o << " '" << s << "'";
    for (float v : op.f) num(v);
  }
  return o.str();
}

// The ops drawn in board units: from the camera transform to the marks' end.
std::vector<std::string> board_ops(Board& b, float zoom = 1) {
  view_test::RecordingCanvas canvas;
  ViewCtx c = b.ctx();
  b.view.paint(c, canvas, true);  // the first frame fits; the scene is drawn with a fixed camera
  b.view.set_pan({0, 0});
  // zoom_at takes a factor, not a target, hence the division by the present zoom.
  if (zoom != b.view.zoom()) b.view.zoom_at(0, 0, zoom / b.view.zoom());
  // Forget the fitted frame; only the one with the fixed camera is summarised.
  canvas.ops.clear();
  b.view.paint(c, canvas, true);
  std::vector<std::string> out;
  // A frame sets its first transform for the background and grid, the second for the camera and
  // the third to return to screen units. Only the ops between the second and the third are kept,
  // so coordinates read as board units whatever the zoom.
  int transforms = 0;
  for (const auto& op : canvas.ops) {
    if (op.name == "transform") {
      ++transforms;
      continue;
    }
    if (transforms == 2) out.push_back(summary(op));
  }
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// Checks the parts of a frame that board_ops leaves out: the background, the grid dots and the
// return to screen units for the bars.
TEST(BoardPaint, FrameGridAndTransforms) {
  Board b(board_src({sticky("a", 0, 0)}));
  view_test::RecordingCanvas canvas;
  ViewCtx c = b.ctx();
  b.view.paint(c, canvas, true);
  b.view.set_pan({0, 0});
  canvas.ops.clear();
  b.view.paint(c, canvas, true);
  ASSERT_GE(canvas.ops.size(), 3u);
  EXPECT_EQ(canvas.ops[0].str(), "transform 1 0 0");
  EXPECT_EQ(summary(canvas.ops[1]), "rect '#F5F5F3' 0 0 800 600");
  // Dots are 1.6 wide and centred on grid points 24 apart: the first spans -0.8 to 0.8, the next
  // starts at 24 - 0.8 = 23.2.
  EXPECT_EQ(summary(canvas.ops[2]), "rect '#cfcfd4' -0.8 -0.8 1.6 1.6");
  EXPECT_EQ(summary(canvas.ops[3]), "rect '#cfcfd4' 23.2 -0.8 1.6 1.6");
  EXPECT_EQ(canvas.ops.back().s[0], "#1e1e1e");  // the bars end with the fit entry's corners
  // The last transform must be the identity again, or the bars would move and scale with the
  // board.
  size_t last_transform = 0;
  for (size_t i = 0; i < canvas.ops.size(); ++i)
    if (canvas.ops[i].name == "transform") last_transform = i;
  EXPECT_EQ(canvas.ops[last_transform].str(), "transform 1 0 0");

  b.view.zoom_at(0, 0, 0.3f);
  b.view.set_pan({-10, -10});
  canvas.ops.clear();
  b.view.paint(c, canvas, true);
  // At this zoom 24 units come to 7.2 pixels and the grid uses twice that. The first visible dot
  // is centred at 4.4 and 1 wide, so it starts at 3.9, and the next one 14.4 further on.
  EXPECT_EQ(summary(canvas.ops[2]), "rect '#cfcfd4' 3.9 3.9 1 1");  // spacing 14.4, offset 14.4 - 10
  EXPECT_EQ(summary(canvas.ops[3]), "rect '#cfcfd4' 18.3 3.9 1 1");
}

TEST(BoardPaint, StickyNoteAndSection) {
  Board b(board_src({
      R"({"id":"s","type":"section","x":0,"y":0,"w":300,"h":200,"text":"Plan","color":"green"})",
      R"({"id":"a","type":"sticky","x":20,"y":20,"w":160,"h":160,"color":"pink","text":"Idea","author":"An"})",
  }));
  // Widths are measured with the loaded fonts, so the expected positions follow whatever fonts are
  // pinned.
  float tab = fonts().shape("bold 15px sans-serif", "Plan").width + 20;
  float tw = fonts().shape(font(false, 22), "Idea").width;
  std::vector<std::string> want = {
      "fill_path 'rgba(46,158,79,0.08)' MLCLCLCLCZ [ 0 0 300 200 ]",
      "stroke_path 'rgba(46,158,79,0.4)' MLCLCLCLCZ 1.5 [ 0 0 300 200 ]",
      "fill_path '#2E9E4F' MLCLCLCLCZ [ -1 -30 " + std::to_string(std::round((tab - 1) * 100) / 100).substr(0, 0),
  };
  auto ops = board_ops(b);
  ASSERT_GE(ops.size(), 10u) << joined(ops);
  // The section comes first in full, with fill, outline, tab and title, and the sticky is painted
  // over it.
  EXPECT_EQ(ops[0], want[0]);
  EXPECT_EQ(ops[1], want[1]);
  // The tab's right edge depends on the measured title, so the comparison stops after its upper
  // left corner.
  EXPECT_TRUE(ops[2].starts_with(want[2])) << ops[2];
  EXPECT_EQ(ops[3], "text 'Plan' 'bold 15px sans-serif' '#ffffff' 9 -10.48");
  // Two shadows lie under the paper, which spans 20 to 180. This one is a unit larger on each side
  // and 4 lower: 20 - 1 + 4 = 23 and 180 + 1 + 4 = 185. The next keeps the paper's size and sits
  // 1.5 lower.
  EXPECT_EQ(ops[4], "fill_path 'rgba(0,0,0,0.06)' MLCLCLCLCZ [ 19 23 181 185 ]");
  EXPECT_EQ(ops[5], "fill_path 'rgba(0,0,0,0.08)' MLCLCLCLCZ [ 20 21.5 180 181.5 ]");
  EXPECT_EQ(ops[6], "fill_path '#FFB3CF' MLCLCLCLCZ [ 20 20 180 180 ]");
  // The author line is cut to the paper less 14 on the left and right: 20 + 14 = 34 and 160 - 28 =
  // 132.
  EXPECT_EQ(ops[7], "clip 34 20 132 160");
  EXPECT_EQ(ops[8], "text 'An' '11px sans-serif' 'rgba(0,0,0,0.48)' 34 166.58");
  // The text area is what the padding and the author line leave: 160 - 28 - 1.35 x 11 = 117.15
  // high. Its clip is 2 wider on both sides than the 132 the text is centred in.
  EXPECT_EQ(ops[9], "clip 'none'");
  EXPECT_EQ(ops[10], "clip 32 34 136 117.15");
  // One line of 22 px centred in the free area above the author line.
  float lh = 1.35f * 22, y = 34 + (117.15f - lh) / 2;
  // With lh at 29.7 the line starts at 34 + 87.45 / 2 = 77.725. The baseline is half a line and
  // 0.36 of the font size lower, at about 100.5.
  std::ostringstream text;
  text << "text 'Idea' '22px sans-serif' '#1e1e1e' " << std::round((34 + (132 - tw) / 2) * 100) / 100 << " "
       << std::round((y + lh / 2 + 0.36f * 22) * 100) / 100;
  EXPECT_EQ(ops[11], text.str());
  EXPECT_EQ(ops[12], "clip 'none'");
  EXPECT_EQ(ops.size(), 13u) << joined(ops);
}

// The ends are plain coordinates, so no nodes are needed and every op belongs to a connector, in
// source order. The first takes five ops: line, arrowhead, label box fill, its outline, and the
// text.
TEST(BoardPaint, ConnectorKinds) {
  Board b(board_src({
      R"({"id":"p","type":"connector","style":"straight","from":{"x":0,"y":0},"to":{"x":100,"y":0},"color":"#E0407A","label":"go"})",
      R"({"id":"q","type":"connector","style":"straight","from":{"x":0,"y":100},"to":{"x":100,"y":100},"rel":"class.depend","end":"none"})",
      R"({"id":"n","type":"connector","style":"straight","from":{"x":0,"y":200},"to":{"x":100,"y":200},"end":"none"})",
  }));
  auto ops = board_ops(b);
  std::string all = joined(ops);
  ASSERT_GE(ops.size(), 6u) << all;
  EXPECT_EQ(ops[0], "stroke_path '#E0407A' ML 2.5 [ 0 0 100 0 ]");
  // The head runs through its tip at (100, 0): 13 cos 0.45 = 11.71 back gives x 88.29, and 13 sin
  // 0.45 = 5.65 is the reach to either side.
  EXPECT_EQ(ops[1], "stroke_path '#E0407A' MLL 2.5 [ 88.29 -5.65 100 5.65 ]");  // 13 long at 0.45 rad
  float lw = fonts().shape("bold 14px sans-serif", "go").width;
  // The label box is the text width, at least 8, plus 10 on each side. It is centred on the middle
  // of the line at x 50 and is 26 high.
  float pill = std::max(lw, 8.0f) + 20;
  EXPECT_TRUE(ops[2].starts_with("fill_path '#ffffff' MLCLCLCLCZ")) << ops[2];
  EXPECT_TRUE(ops[3].starts_with("stroke_path '#e1e1e4' MLCLCLCLCZ 1")) << ops[3];
  std::ostringstream box;
  box << "[ " << std::round((50 - pill / 2) * 100) / 100 << " -13 " << std::round((50 + pill / 2) * 100) / 100
      << " 13 ]";
  EXPECT_TRUE(ops[3].ends_with(box.str())) << ops[3] << " " << box.str();
  EXPECT_TRUE(ops[4].starts_with("text 'go' 'bold 14px sans-serif' '#1e1e1e'")) << ops[4];
  // A relation connector is drawn in ink, 2 wide, dashed when its kind says so.
  auto rel = geom::rel_def("class.depend");
  ASSERT_TRUE(rel);
  // Whether to expect dashes is read from the same relation table, so the check follows a change
  // there.
  EXPECT_EQ(ops[5],
            std::string("stroke_path '#1e1e1e' ML 2") + (rel->dashed ? " dash 7 dash 5" : "") + " [ 0 100 100 100 ]");
  // "end" "none" on a plain connector leaves only its line.
  EXPECT_EQ(ops.back(), "stroke_path '#5B5B5B' ML 2.5 [ 0 200 100 200 ]") << all;
}

// Each expected string is looked for anywhere in the joined ops, and many stop before a position
// that depends on font widths. The lifeline starts under the middle of the actor, at x 40 + 40 / 2
// = 60 and y 60 + 60 = 120. The unknown type gets a dashed placeholder that is 40 by 24 although
// its node says 10 by 10, so it stays large enough to see.
TEST(BoardPaint, EveryNodeKindDraws) {
  Board b(board_src({
      R"({"id":"d","type":"diagram","x":0,"y":0,"w":500,"h":300,"notation":"sequence","text":"Flow"})",
      R"({"id":"u","type":"el","el":"seq.actor","parent":"d","x":40,"y":60,"w":40,"h":60,"text":"User"})",
      R"({"id":"pool","type":"el","el":"bpmn.pool","x":600,"y":0,"w":300,"h":200,"text":"Pool"})",
      R"({"id":"t","type":"text","x":0,"y":400,"w":100,"h":28,"text":"- **done**"})",
      R"({"id":"sh","type":"shape","shape":"db","x":200,"y":400,"w":100,"h":80,"text":"DB"})",
      R"({"id":"im","type":"image","x":400,"y":400,"w":100,"h":80,"src":"pics/cat.png"})",
      R"({"id":"tb","type":"table","x":600,"y":400,"w":200,"h":80,"head":true,"cells":[["a","b"],["c"]]})",
      R"({"id":"em","type":"embed","x":0,"y":600,"w":240,"h":64,"text":"Notes","kind":"doc"})",
      R"({"id":"dr","type":"draw","x":300,"y":600,"w":100,"h":50,"kind":"highlighter","color":"#FFE58F","points":[[0,0],[50,50],[100,0]]})",
      R"({"id":"st","type":"stamp","x":500,"y":600,"w":40,"h":40})",
      R"({"id":"odd","type":"gizmo","x":700,"y":600,"w":10,"h":10})",
  }));
  std::string all = joined(board_ops(b));
  for (const char* want : {
           "text 'Sequence' '13px sans-serif' '#777777'",                   // the notation chip
           "stroke_path '#777777' ML 1.5 dash 6 dash 5 [ 60 120 60 284 ]",  // the actor's lifeline
           "text 'User' '13px sans-serif' '#1e1e1e'",                       // label under the actor
           "line '#777777' 630 0 630 200 1.5",                              // the pool's header line
           "text '• done' '20px sans-serif' '#1e1e1e' 0",                   // plain rich text
           "text 'DB' '18px sans-serif' '#1e1e1e'",
           "image 'pics/cat.png' 400 400 100 80",
           "text 'Image · cat.png' '13px sans-serif' '#777777'",
           "text 'a' 'bold 14px sans-serif' '#1e1e1e' 608",
           "text 'c' '14px sans-serif' '#1e1e1e' 608",
           "text 'Vornic item' '12px sans-serif' '#777777' 60",
           "stroke_path 'rgba(255,229,143,0.55)'",
           "text '\xF0\x9F\x91\x8D' '26px sans-serif' '#000000'",
           "stroke_path '#777777' MLCLCLCLCZ 1.2 dash 5 dash 4 [ 700 600 740 624 ]",
           "text 'gizmo' '12px sans-serif' '#777777' 708 618",
       })
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  // Stacking: the pool lies under the diagram's nodes pass, the stamp over the stroke.
  EXPECT_LT(all.find("line '#777777' 630"), all.find("text 'User'"));
  // find gives the first place of each string, so a smaller position means painted earlier and
  // therefore underneath.
  EXPECT_LT(all.find("rgba(255,229,143,0.55)"), all.find("'26px sans-serif'"));
}

TEST(BoardPaint, SelectionPreviewsCaretAndNotices) {
  Board b(board_src({R"({"id":"a","type":"sticky","x":0,"y":0,"w":100,"h":50,"text":""})"}));
  b.view.select({"a"});
  auto ops = board_ops(b, 2);
  // At zoom 2 the outline is 0.8 board units wide and 1 away from the note, which is 1.6 and 2
  // pixels on the screen.
  EXPECT_EQ(ops.back(), "stroke_path '#6E56CF' MLCLCLCLCZ 0.8 [ -1 -1 101 51 ]");

  b.view.start_edit("a", false);
  ops = board_ops(b, 1);
  // The caret must come last among the board ops, so nothing on the board covers it.
  EXPECT_TRUE(ops.back().starts_with("caret '#6E56CF'")) << joined(ops);

  // An object without the board marker counts as unreadable and ends its frame with the notice.
  Board unreadable("{}");
  view_test::RecordingCanvas canvas;
  ViewCtx c = unreadable.ctx();
  unreadable.view.paint(c, canvas, true);
  EXPECT_EQ(canvas.ops.back().str(),
            "text 'Couldn’t read this Whiteboard — view only' '13px sans-serif' '#D0453A' 28 36");

  // Empty source, unlike "{}", is a new board: the hint on how to start takes the place of the
  // notice.
  Board empty;
  canvas.ops.clear();
  ViewCtx ce = empty.ctx();
  empty.view.paint(ce, canvas, true);
  EXPECT_EQ(canvas.ops.back().s[0], "Double-click to add a sticky note · S, R, O, T, A, F pick a tool");
}

TEST(BoardPaint, TextHelpers) {
  EXPECT_EQ(rgba("#6E56CF", 0.14f), "rgba(110,86,207,0.14)");
  // A colour that is not in hex form passes through unchanged.
  EXPECT_EQ(rgba("nope", 0.5f), "nope");
  EXPECT_EQ(plain_rich("- **done**"), "• done");
  // A dash becomes a bullet only at the very start and with a space after it.
  EXPECT_EQ(plain_rich("-x"), "-x");
  EXPECT_EQ(plain_rich(" - x"), " - x");
  // One pair of asterisks is taken out as a bold mark and the odd one stays.
  EXPECT_EQ(plain_rich("***"), "*");
}

// Frames of a view as pixels; text laid out and shaped in one frame is reused by the next.
render::Image frame_of(BoardView& v) {
  // The size matches the 400 x 300 the views in these tests are resized to.
  render::Image frame(400, 300, 0xff000000);
  render::ImageMap images;
  SkPainter p(frame, fonts(), images, 1);
  v.paint_all(fonts(), p, false);
  fonts().end_frame();
  return frame;
}

// The reference picture: a new view has nothing kept from earlier edits. As elsewhere, the first
// frame fits and the pan is set after it.
render::Image fresh_frame(const std::string& src) {
  BoardView v(src, false);
  v.resize(400, 300);
  frame_of(v);
  v.set_pan({0, 0});
  return frame_of(v);
}

// Every comparison is exact: a frame painted from kept text must equal both its predecessor and
// one from a view built anew from the same source.
TEST(BoardPaint, KeptTextFollowsChangesAndDroppedShapes) {
  Board b(board_src({sticky("a", 10, 10), R"({"id":"s","type":"shape","x":200,"y":20,"w":150,"h":90,"text":"one two"})",
                     R"({"id":"t","type":"text","x":20,"y":200,"w":200,"h":28,"text":"- **done** now"})"}));
  b.view.resize(400, 300);
  frame_of(b.view);
  b.view.set_pan({0, 0});
  const render::Image first = frame_of(b.view);
  EXPECT_EQ(frame_of(b.view).px, first.px);
  EXPECT_EQ(fresh_frame(b.view.source()).px, first.px);

  // Shaped results dropped between frames are shaped again, not read from freed memory.
  const std::string filler(5000, 'x');
  // Each filler ends in another number, so none can be answered from an earlier result and the
  // counter keeps rising past the limit. The bound of 200 ends the loop if it never does.
  for (int i = 0; fonts().glyph_counter() <= Fonts::kMaxGlyphs && i < 200; ++i)
    fonts().shape("13px sans-serif", filler + std::to_string(i));
  fonts().shape("13px sans-serif", "after the drop");
  EXPECT_EQ(frame_of(b.view).px, first.px);

  // An edit shows its text while open and the new text once closed; undo brings the old back.
  b.view.start_edit("a", false);
  b.type(" more words");
  b.key("Escape");
  // The fresh view has no selection, so an outline left here would make the pictures differ for
  // the wrong reason.
  b.view.select({});
  const render::Image edited = frame_of(b.view);
  EXPECT_NE(edited.px, first.px);
  EXPECT_EQ(fresh_frame(b.view.source()).px, edited.px);
  b.cmd("undo");
  b.view.select({});
  EXPECT_EQ(frame_of(b.view).px, first.px);
}

// A fresh view of the same source with the same camera and selection.
render::Image fresh_like(const BoardView& v) {
  BoardView f(v.source(), false);
  f.resize(400, 300);
  // This frame fits the camera, so zoom and pan are set only after it; the pan comes last because
  // zooming can shift it.
  frame_of(f);
  // The zoom is reached in a step or two: one factor may miss the exact float.
  for (int i = 0; i < 4 && f.zoom() != v.zoom(); ++i) f.zoom_at(0, 0, v.zoom() / f.zoom());
  // The pixels can only be compared if the zoom is equal to the last bit.
  EXPECT_EQ(f.zoom(), v.zoom());
  f.set_pan(v.pan());
  f.select(v.selection());
  return frame_of(f);
}

// The steps run in order on one view, each starting from what the last left. After each, the frame
// must match a fresh view's, match itself when painted again, and differ from the frame before.
TEST(BoardPaint, KeptFramesMatchFreshViewsThroughEditsAndCameraSteps) {
  Board b(board_src({sticky("a", 10, 10), R"({"id":"s","type":"shape","x":200,"y":20,"w":150,"h":90,"text":"one two"})",
                     R"({"id":"t","type":"text","x":20,"y":200,"w":200,"h":28,"text":"- **done** now"})",
                     R"({"id":"c","type":"connector","from":{"node":"a"},"to":{"node":"s"},"label":"yes"})"}));
  b.view.resize(400, 300);
  frame_of(b.view);
  b.view.set_pan({0, 0});
  // The undo takes back the edit of the shape, and the later undo and redo act on the deletion.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"unchanged", [] {}},
      {"pan", [&] { b.view.scroll_by(7, -3); }},
      {"zoom", [&] { b.view.zoom_at(100, 80, 0.37f); }},
      {"select a connector", [&] { b.view.select({"c"}); }},
      {"move a note", [&] { b.view.select({"a"}), b.view.nudge(13, 0); }},
      {"edit", [&] { b.view.start_edit("s", false), b.type(" three"), b.key("Escape"), b.view.select({}); }},
      {"undo", [&] { b.cmd("undo"); }},
      {"delete", [&] { b.view.select({"t"}), b.key("Delete"); }},
      {"redo after undo", [&] { b.cmd("undo"), b.cmd("redo"); }},
      {"zoom back", [&] { b.view.zoom_at(0, 0, 1 / b.view.zoom()); }},
  };
  render::Image last;
  for (const auto& [name, step] : steps) {
    step();
    const render::Image kept = frame_of(b.view);
    EXPECT_EQ(kept.px, fresh_like(b.view).px) << name;
    EXPECT_EQ(frame_of(b.view).px, kept.px) << name << ": painted again";
    // The first step does nothing, and undo followed by redo ends where it began, so neither has a
    // change to show.
    if (std::string_view(name) != "unchanged" && std::string_view(name) != "redo after undo") {
      EXPECT_NE(kept.px, last.px) << name << ": the step shows";
    }
    last = kept;
  }
}

// Equal pictures would not tell whether text was laid out again, so this compares addresses: the
// same entry and the same glyph buffer mean that b's text was reused.
TEST(BoardPaint, AChangeToOneNodeKeepsTheOthersText) {
  Board b(board_src({sticky("a", 10, 10), sticky("b", 200, 10)}));
  b.view.resize(400, 300);
  frame_of(b.view);
  const PaintedText* kept_b = b.view.kept_painting("b");
  ASSERT_TRUE(kept_b && !kept_b->runs.empty());
  const Glyph* glyphs_b = kept_b->runs[0].glyphs.data();
  const PaintedText* kept_a = b.view.kept_painting("a");
  ASSERT_TRUE(kept_a);
  // The number is copied now because a's entry may be replaced in the repaint; for the same reason
  // it is looked up afresh below.
  const float ax = kept_a->lay->x;

  b.view.select({"a"});
  b.view.nudge(10, 0);
  frame_of(b.view);
  EXPECT_EQ(b.view.kept_painting("b"), kept_b);
  EXPECT_EQ(kept_b->runs[0].glyphs.data(), glyphs_b);
  ASSERT_TRUE(b.view.kept_painting("a"));
  // The nudged note is painted with its text moved by the same 10 units.
  EXPECT_EQ(b.view.kept_painting("a")->lay->x, ax + 10);
}

// Two nodes under one id are each painted with their own text, as if their ids differed.
TEST(BoardPaint, NodesSharingAnIdShowTheirOwnText) {
  // Gives two frames, one after the camera is fixed and one after a small scroll. The second
  // note's text differs from its id, so changing the id alone changes nothing that is drawn.
  auto frames = [](const std::string& second_id) {
    Board b(board_src(
        {sticky("a", 10, 10),
         R"({"id":")" + second_id + R"(","type":"sticky","x":200,"y":10,"w":160,"h":160,"text":"other words"})"}));
    b.view.resize(400, 300);
    frame_of(b.view);
    b.view.set_pan({0, 0});
    std::vector<render::Image> out{frame_of(b.view)};
    b.view.scroll_by(3, 0);  // painted again from what was kept
    out.push_back(frame_of(b.view));
    return out;
  };
  // Text kept by id alone would put one note's words on both; then the shared frames would differ
  // from those with separate ids.
  const auto shared = frames("a"), apart = frames("b");
  EXPECT_EQ(shared[0].px, apart[0].px);
  EXPECT_EQ(shared[1].px, apart[1].px);
}

}  // namespace
}  // namespace board_test
