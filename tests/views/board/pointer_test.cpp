// Hit testing, pointer scripts (press, moves, release) and the bars.
#include <cmath>

#include "fixture.h"

namespace board_test {
namespace {

// A board at zoom 1 with the board origin at the view's top-left corner.
struct Pointer : Board {
  using Board::Board;
  // With the pan at (0, 0) and zoom 1, view pixels and board units are the same numbers, so the
  // tests can press at the coordinates written in the board source. zoom_at takes a factor about a
  // view point; using the corner keeps the board origin there.
  Pointer(std::string_view src, float zoom) : Board(src) {
    view.set_pan({0, 0});
    if (zoom != 1) view.zoom_at(0, 0, zoom);
  }
  void down(float x, float y, bool shift = false, int clicks = 1) {
    ViewCtx c = ctx();
    view.pointer_down(c, x, y, shift, clicks);
  }
  void move(float x, float y) {
    ViewCtx c = ctx();
    view.pointer_move(c, x, y);
  }
  void up(float x, float y) {
    ViewCtx c = ctx();
    view.pointer_up(c, x, y);
  }
  // The halfway move means the view sees a position between press and release, as with a real
  // pointer. A drag of 5.3 pixels, for instance, arrives as 2.65 and then 5.3, so only the second
  // move passes a limit of three pixels.
  void drag(Pt a, Pt b, bool shift = false) {
    down(a.x, a.y, shift);
    move((a.x + b.x) / 2, (a.y + b.y) / 2);
    move(b.x, b.y);
    up(b.x, b.y);
  }
  Cursor hover(float x, float y) {
    ViewCtx c = ctx();
    return view.hover(c, x, y);
  }
  // Unlike the press, move and release helpers, this takes board coordinates; the zoom matters
  // only for how far from a thin line a point may lie.
  std::optional<std::string> hit(float x, float y) { return view.hit(fonts(), x, y); }
};

TEST(BoardHit, StackingOrder) {
  Pointer b(board_src({
                R"({"id":"sec","type":"section","x":0,"y":100,"w":400,"h":300,"text":"Title","color":"gray"})",
                sticky("on", 50, 150),
                R"({"id":"r1","type":"shape","shape":"rect","x":500,"y":0,"w":100,"h":100})",
                R"({"id":"r2","type":"shape","shape":"rect","x":550,"y":50,"w":100,"h":100})",
                R"({"id":"big","type":"el","el":"bpmn.pool","x":700,"y":0,"w":400,"h":400})",
                R"({"id":"small","type":"el","el":"bpmn.pool","x":750,"y":50,"w":100,"h":100})",
                R"({"id":"pen","type":"draw","x":0,"y":500,"w":100,"h":0,"points":[[0,0],[100,0]]})",
                R"({"id":"fat","type":"draw","x":0,"y":600,"w":100,"h":0,"width":30,"points":[[0,0],[100,0]]})",
                R"({"id":"c","type":"connector","style":"straight","from":{"x":1200,"y":0},"to":{"x":1200,"y":400}})",
            }),
            1);
  // The point (575, 75) lies in both r1 (500 to 600) and r2 (550 to 650), and the later node wins.
  // Lines can be hit from nearby, with the reach measured in pixels: the pen stroke at y 500 is
  // hit 8 away but not 9, while at zoom 0.5 a point 11 away is only 5.5 pixels off and hits. The
  // fat stroke is hit 19 away because half of its width, 15, counts as stroke.
  struct Case {
    float x, y, zoom;
    std::optional<std::string> want;
  } cases[] = {
      {100, 200, 1, "on"},    {20, 380, 1, "sec"},           {20, 90, 1, "sec"},  // the title tab above the box
      {575, 75, 1, "r2"},     {800, 100, 1, "small"},        {1000, 300, 1, "big"},
      {50, 508, 1, "pen"},    {50, 509, 1, std::nullopt},    {50, 511, 0.5f, "pen"},
      {50, 619, 1, "fat"},    {1208, 200, 1, "c"},           {1210, 200, 1, std::nullopt},
      {1210, 200, 0.5f, "c"}, {3000, 3000, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " at " + std::to_string(c.zoom));
    // The cases share one board, so the wanted zoom is divided by the current one to get the
    // factor: going from 0.5 back to 1 needs a factor of 2.
    b.view.zoom_at(0, 0, c.zoom / b.view.zoom());
    EXPECT_EQ(b.hit(c.x, c.y), c.want);
  }
}

TEST(BoardHit, LifelineAndHandles) {
  Pointer b(board_src({
                R"({"id":"d","type":"diagram","x":0,"y":0,"w":600,"h":500,"notation":"sequence"})",
                R"({"id":"u","type":"el","el":"seq.actor","parent":"d","x":100,"y":60,"w":40,"h":60})",
                R"({"id":"t","type":"text","x":300,"y":300,"w":20,"h":28,"text":"hi","auto":true})",
            }),
            1);
  // The actor spans x 100 to 140, so its lifeline runs down at x 120, far below its box that ends
  // at y 120. A point 5 beside the line still belongs to the actor.
  EXPECT_EQ(b.hit(125, 300), "u");
  EXPECT_EQ(b.hit(133, 300), "d");  // 13 beside the line
  EXPECT_EQ(b.hit(125, 500), "d");  // the diagram's bottom edge
  b.view.select({"t"});
  // The first list holds the resize handles and the second the connection handles. A text node can
  // be resized but offers no connection handles.
  auto [resize, connect] = b.view.handles(fonts());
  EXPECT_EQ(resize.size(), 4u);
  EXPECT_TRUE(connect.empty());
  b.view.select({"u"});
  EXPECT_EQ(b.view.handles(fonts()).second.size(), 4u);
  // Resize handles belong to a single selected node, so selecting two removes them.
  b.view.select({"u", "t"});
  EXPECT_TRUE(b.view.handles(fonts()).first.empty());
}

TEST(BoardPointer, MoveNeedsThreePixelsAndIsOneStep) {
  Pointer b(board_src({sticky("a", 10, 10)}), 1);
  std::string loaded = b.view.source();
  // Two pixels stay under the limit, so this press only selects: no change to the document and no
  // undo step.
  b.drag({50, 50}, {52, 50});
  EXPECT_FALSE(b.view.modified());
  EXPECT_EQ(b.view.history().undo_size(), 0u);
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{"a"});
  // The node moves by the whole distance from the press, not just the part after the limit: 10 +
  // 5.3 = 15.3, stored as 15. However many moves a drag has, it adds one undo step.
  b.drag({50, 50}, {55.3f, 50});
  EXPECT_EQ(b.n("a")->x(), 15);
  EXPECT_EQ(b.view.history().undo_size(), 1u);
}

TEST(BoardPointer, MovingASectionTakesWhatLiesInside) {
  Pointer b(board_src({R"({"id":"s","type":"section","x":0,"y":100,"w":400,"h":300,"text":"S","color":"gray"})",
                       sticky("in", 50, 150), sticky("edge", 320, 150)}),
            1);  // "edge" has its centre exactly on the right edge
  // The press at (20, 380) is inside the section but clear of both notes, so it grabs the section.
  // A note goes along when its centre is strictly inside; "edge" is 160 wide, so its centre is at
  // 320 + 80 = 400, on the border, and it stays.
  b.drag({20, 380}, {120, 380});
  EXPECT_EQ(b.n("s")->x(), 100);
  EXPECT_EQ(b.n("in")->x(), 150);
  EXPECT_EQ(b.n("edge")->x(), 320);
}

// The shape cases run into the smallest side of 40: 100 - 80 = 20 and 60 - 50 = 10 both become 40.
// From "nw" the right and bottom edges, 200 and 160, must hold, so the origin becomes (160, 120)
// instead of following the pointer. A sticky note stays square and takes the larger side: 160 - 10
// = 150 beats 160 - 70 = 90.
TEST(BoardPointer, ResizeKeepsTheOppositeCorner) {
  struct Case {
    const char* node;
    const char* handle;
    Pt by;
    doc::Bx want;
  } cases[] = {
      {R"({"id":"a","type":"shape","x":100,"y":100,"w":100,"h":60})", "se", {-80, -50}, {100, 100, 40, 40}},
      {R"({"id":"a","type":"shape","x":100,"y":100,"w":100,"h":60})", "nw", {80, 50}, {160, 120, 40, 40}},
      {R"({"id":"a","type":"sticky","x":100,"y":100,"w":160,"h":160})", "se", {-10, -70}, {100, 100, 150, 150}},
      {R"({"id":"a","type":"sticky","x":100,"y":100,"w":160,"h":160})", "nw", {10, 70}, {110, 110, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.handle);
    Pointer b(board_src({c.node}), 1);
    b.view.select({"a"});
    Pt h;
    // The press point comes from the view's own handle list, so the test follows the handles if
    // their offset from the corner changes.
    for (auto& [name, pt] : b.view.handles(fonts()).first)
      if (name == c.handle) h = pt;
    b.drag(h, {h.x + c.by.x, h.y + c.by.y});
    const Node* n = b.n("a");
    EXPECT_EQ((doc::Bx{n->x(), n->y(), n->w(), n->h()}), c.want);
  }
}

TEST(BoardPointer, MarqueeSelectsWhatLiesInside) {
  Pointer b(board_src({R"({"id":"s","type":"section","x":5,"y":5,"w":100,"h":80,"text":"S","color":"gray"})",
                       R"({"id":"n","type":"sticky","x":10,"y":10,"w":50,"h":50})", sticky("far", 500, 0)}),
            1);
  b.view.select({"far"});
  // The drag runs from bottom left to top right, so the marquee has to put its corners in order
  // first. The section's box, 5 to 105 by 5 to 85, is within the marquee too, yet only the note is
  // selected.
  b.drag({0, 200}, {200, 0});
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{"n"});
  b.view.select({"far"});
  // With shift the marquee adds to the selection, and what was selected before stays first.
  b.drag({0, 200}, {200, 0}, true);
  EXPECT_EQ(b.view.selection(), (std::vector<std::string>{"far", "n"}));
}

TEST(BoardPointer, CreationTools) {
  Pointer b("", 1);
  b.key("r");
  b.drag({100, 100}, {130, 108});  // less than 12 pixels high: a click
  const Node* r = &b.view.doc().nodes.back();
  // A click gives the default size of 200 by 100, centred on the release point: 130 - 100 = 30 and
  // 108 - 50 = 58.
  EXPECT_EQ((doc::Bx{r->x(), r->y(), r->w(), r->h()}), (doc::Bx{30, 58, 200, 100}));
  EXPECT_TRUE(b.view.edit());
  EXPECT_EQ(b.view.tool(), kSelect);
  b.type("Box");
  b.key("Escape");
  EXPECT_EQ(b.view.doc().nodes.back().text("text"), "Box");

  b.key("o");
  // Fifteen pixels each way is enough to count as a drag, so the box starts at the press point,
  // but each side is raised to the minimum of 20.
  b.drag({300, 300}, {315, 315});
  const Node* e = &b.view.doc().nodes.back();
  EXPECT_EQ(e->text("shape"), "ellipse");
  EXPECT_EQ((doc::Bx{e->x(), e->y(), e->w(), e->h()}), (doc::Bx{300, 300, 20, 20}));
  b.key("Escape");

  b.key("f");
  b.down(400, 300);
  b.up(400, 300);
  // A new section goes to the front of the node list, so the nodes already there come after it and
  // are not covered by it.
  const Node& s = b.view.doc().nodes.front();
  EXPECT_EQ(s.ty(), "section");
  EXPECT_EQ(s.text("parent"), "");
  EXPECT_EQ(b.view.doc().nodes.back().text("parent"), s.id());  // the ellipse now lies inside

  b.key("s");
  // The sticky tool acts on the press: the note exists and is being edited before the release.
  b.down(100, 450);
  EXPECT_EQ(b.view.doc().nodes.back().ty(), "sticky");
  EXPECT_TRUE(b.view.edit());
  b.up(100, 450);
}

TEST(BoardPointer, DoubleClicksEditOrCreate) {
  Pointer b(board_src({sticky("a", 0, 0)}), 1);
  b.down(50, 50, false, 2);
  ASSERT_TRUE(b.view.edit());
  EXPECT_EQ(b.view.edit()->id, "a");
  // This second double click is on empty board, outside the note being edited. It ends that edit,
  // creates a node and opens the new node's edit.
  b.down(400, 300, false, 2);
  EXPECT_EQ(b.view.doc().nodes.size(), 2u);
  EXPECT_EQ(b.view.edit()->id, b.view.doc().nodes.back().id());
}

TEST(BoardPointer, HandleClickCopiesBesideAndConnects) {
  Pointer b(board_src({sticky("a", 0, 0)}), 1);
  b.view.select({"a"});
  Pt h;
  for (auto& [side, pt] : b.view.handles(fonts()).second)
    if (side == 'r') h = pt;
  // A press and release without movement on a connection handle makes a copy of the node on that
  // side, plus a connector to it. The note ends at x 160 and the copy starts at 270, leaving a gap
  // of 110.
  b.down(h.x, h.y);
  b.up(h.x, h.y);
  ASSERT_EQ(b.view.doc().nodes.size(), 3u);
  // The copy is placed directly after its original, and the connector comes last.
  const Node& copy = b.view.doc().nodes[1];
  EXPECT_EQ((Pt{copy.x(), copy.y()}), (Pt{270, 0}));
  EXPECT_EQ(copy.text("text"), "");
  const Node& link = b.view.doc().nodes[2];
  EXPECT_EQ(link.end("from"), (End{End::NodeRef, "a", 'r', {}}));
  EXPECT_EQ(link.end("to").id, copy.id());
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{copy.id()});
  ASSERT_TRUE(b.view.edit());
  b.type("next");
  // The first undo takes back the typed text; the second takes back the copy and its connector
  // together, as they are one step.
  b.cmd("undo");
  b.cmd("undo");
  EXPECT_EQ(b.view.doc().nodes.size(), 1u);
}

TEST(BoardPointer, ArrowToolConnectsNodesOrPoints) {
  Pointer b(board_src({sticky("a", 0, 0), sticky("b", 300, 0)}), 1);
  b.key("a");
  // Both ends lie at the centres of the notes, 0 + 80 and 300 + 80, so each end is stored as a
  // reference to a node and not as a point.
  b.drag({80, 80}, {380, 80});
  const Node& link = b.view.doc().nodes.back();
  EXPECT_EQ(link.end("from").id, "a");
  EXPECT_EQ(link.end("to").id, "b");
  EXPECT_EQ(b.view.tool(), kSelect);
  b.key("a");
  // The length is about 14.1 pixels. Since nothing was made, the tool stays active, and the next
  // drag needs no new key press.
  b.drag({100, 300}, {110, 310});  // shorter than 20: nothing
  EXPECT_EQ(b.view.doc().nodes.size(), 3u);
  EXPECT_EQ(b.view.tool(), kArrow);
  // Ends on empty board are stored as points rounded to whole units: 300.6 becomes 301 and 200.2
  // becomes 200.
  b.drag({100.4f, 300.6f}, {200.2f, 400.7f});
  const Node& free = b.view.doc().nodes.back();
  EXPECT_EQ(free.end("from").pt, (Pt{100, 301}));
  EXPECT_EQ(free.end("to").pt, (Pt{200, 401}));
  EXPECT_EQ(free.text("color"), "#5B5B5B");
}

TEST(BoardPointer, PanWithHandOrSpace) {
  Pointer b(board_src({sticky("a", 0, 0)}), 1);
  b.key(" ");
  b.drag({300, 300}, {350, 320});
  EXPECT_EQ(b.view.pan(), (Pt{50, 20}));
  EXPECT_FALSE(b.view.space_pan());
  b.drag({300, 300}, {350, 320});  // the space press lasted one drag: this is a marquee
  EXPECT_EQ(b.view.pan(), (Pt{50, 20}));
}

TEST(BoardPointer, ReadOnlyOnlySelectsAndPans) {
  Pointer b(board_src({sticky("a", 0, 0)}), 1);
  b.view.set_read_only(true);
  b.down(50, 50, false, 2);
  EXPECT_FALSE(b.view.edit());
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{"a"});
  // The release ends the press of the double click, so that the drag below starts as a gesture of
  // its own.
  b.up(50, 50);
  // In a read-only view a drag on empty board pans where it would otherwise draw a marquee, and it
  // clears the selection.
  b.drag({400, 300}, {410, 300});
  EXPECT_TRUE(b.view.selection().empty());
  EXPECT_EQ(b.view.pan(), (Pt{10, 0}));
  EXPECT_FALSE(b.view.modified());
}

TEST(BoardPointer, ClickInsideTheEditPlacesTheCaret) {
  Pointer b(
      board_src({R"({"id":"t","type":"text","x":100,"y":100,"w":20,"h":28,"text":"abcdef","auto":true,"size":20})"}),
      1);
  b.view.start_edit("t", false);
  // The width is measured with the font string of the node's size, so the press lands half a pixel
  // past the "c" whatever font is installed. The nearest caret place is then offset 3.
  float w = fonts().shape("20px sans-serif", "abc").width;
  b.down(100 + w + 0.5f, 110);
  ASSERT_TRUE(b.view.edit());
  EXPECT_EQ(b.view.edit()->caret, 3u);
  b.down(100, 500);  // below the board text, outside: commits
  EXPECT_FALSE(b.view.edit());
}

TEST(BoardPointer, HoverCursors) {
  Pointer b(board_src({sticky("a", 0, 0)}), 1);
  EXPECT_EQ(b.hover(50, 50), Cursor::Move);
  EXPECT_EQ(b.hover(300, 300), Cursor::Arrow);
  b.view.select({"a"});
  // The point is just outside the note's corner, where a resize handle appears only once the note
  // is selected.
  EXPECT_EQ(b.hover(-3, -3), Cursor::Crosshair);
  b.key("h");
  EXPECT_EQ(b.hover(50, 50), Cursor::Hand);
  // The view is 800 by 600, so the tool bar starts at 400 - 164 = 236 and its first button at 242.
  // With 40 to a button, x 410 is 168 further on and falls in button 4.
  EXPECT_EQ(b.hover(410, 560), Cursor::Arrow);  // over the tool bar
  EXPECT_EQ(b.view.hover_ui(), (Ui{Ui::Tool, 4}));
  b.key("v");
  b.view.set_read_only(true);
  EXPECT_EQ(b.hover(50, 50), Cursor::Arrow);
}

TEST(BoardBars, EntriesAndTheirEffects) {
  Pointer b(board_src({R"({"id":"r","type":"shape","shape":"rect","x":200,"y":200,"w":100,"h":60,"color":"blue"})",
                       R"({"id":"q","type":"shape","shape":"rect","x":400,"y":200,"w":100,"h":60})", sticky("s", 0, 0),
                       R"({"id":"c","type":"connector","from":{"node":"r"},"to":{"node":"q"}})"}),
            1);
  // A shape and a sticky note together get no context bar, while two shapes share one.
  b.view.select({"r", "s"});
  EXPECT_TRUE(b.view.ctxbar(fonts()).empty());
  b.view.select({"r", "q"});
  auto bar = b.view.ctxbar(fonts());
  ASSERT_EQ(bar.size(), 15u);
  // Pressing "pink" colours both shapes in one step.
  auto [box, ui] = bar[2];
  EXPECT_EQ(ui, (Ui{Ui::Color, 0, "pink"}));
  // Bar entries act on the press, so no release is sent. The boxes are in view coordinates.
  b.down(box.x + 5, box.y + 5);
  EXPECT_EQ(b.n("r")->text("color"), "pink");
  EXPECT_EQ(b.n("q")->text("color"), "pink");
  EXPECT_EQ(b.view.history().undo_size(), 1u);

  b.view.select({"c"});
  // The bar depends on the selection, so it has to be fetched again after each change of it.
  bar = b.view.ctxbar(fonts());
  ASSERT_EQ(bar.size(), 3u);
  b.down(bar[2].first.x + 1, bar[2].first.y + 1);
  EXPECT_EQ(b.n("c")->text("style"), "elbow");
  // The first entry is the default style, which is stored by removing the key instead of writing a
  // value.
  b.down(bar[0].first.x + 1, bar[0].first.y + 1);
  EXPECT_FALSE(b.n("c")->get("style"));

  b.down(400 - 164 + 6 + 40 * 3 + 10, 600 - 58 + 10);  // the Rectangle tool
  EXPECT_EQ(b.view.tool(), kRect);
  b.down(800 - 176 + 100, 600 - 48 + 10);  // zoom in
  EXPECT_FLOAT_EQ(b.view.zoom(), 1.25f);
  // Read-only mode takes away the tool bar but leaves the zoom group working.
  b.view.set_read_only(true);
  EXPECT_FALSE(b.view.ui_at(fonts(), 400 - 164 + 10, 600 - 58 + 10));
  EXPECT_TRUE(b.view.ui_at(fonts(), 800 - 176 + 10, 600 - 48 + 10));
}

// In a narrow view the tool bar moves left to stay 8 clear of the zoom group, and when even
// that is too little the zoom group stands above the tool bar; the boxes that take presses are
// the ones painted, and wide views keep the centred bar.
TEST(BoardBars, NarrowViewsKeepTheToolBarAndTheZoomGroupApart) {
  struct Case {
    float w, tool_x, zoom_y;
  };
  // The bar is 328 wide and the zoom group starts 176 from the right edge, so the bar's left is
  // the smaller of (w - 328) / 2 and w - 176 - 8 - 328, but at least 8. At 696 both give 184; at
  // 680 the centred 176 gives way to 168; at 520 the second gives exactly 8. At 519 it would be 7,
  // so the zoom group moves up.
  const float h = 600;
  for (Case c : {Case{1280, 476, h - 48}, Case{696, 184, h - 48}, Case{680, 168, h - 48}, Case{600, 88, h - 48},
                 Case{520, 8, h - 48}, Case{519, 8, h - 104}, Case{400, 8, h - 104}, Case{296, 8, h - 104}}) {
    SCOPED_TRACE(c.w);
    Pointer b(board_src({}), 1);
    b.view.resize(c.w, h);
    for (uint8_t i = 0; i < 8; ++i)
      EXPECT_EQ(b.view.ui_at(fonts(), c.tool_x + 6 + 40 * i + 18, h - 58 + 18), (Ui{Ui::Tool, i, ""}));
    const float zx = c.w - 176;
    for (auto [dx, ui] : {std::pair{16.0f, Ui::ZoomOut}, std::pair{64.0f, Ui::Zoom100}, std::pair{112.0f, Ui::ZoomIn},
                          std::pair{144.0f, Ui::Fit}})
      EXPECT_EQ(b.view.ui_at(fonts(), zx + dx, c.zoom_y + 16), (Ui{ui, 0, ""})) << dx;
    // The panels do not meet.
    const bool apart = c.tool_x + 328 <= zx || c.zoom_y + 32 <= h - 64;
    // They may be apart sideways or one above the other. With h 600 the raised group spans 496 to
    // 528 and the tool bar's panel starts at 536, again 8 clear.
    EXPECT_TRUE(apart);
    // Painted where they are hit: the panels' outlines start at their top left corners.
    view_test::RecordingCanvas canvas;
    ViewCtx ctx = b.ctx();
    b.view.paint(ctx, canvas, false);
    // Looks for a filled path by its first point, which lies on the panel's top edge just after
    // the rounded corner: 12 in for the tool bar and 10 in for the zoom group. Comparing floats
    // exactly works here because all the positions are whole numbers.
    auto panel_at = [&](float x, float y) {
      for (const auto& o : canvas.named("fill_path"))
        if (o.f.size() >= 2 && o.f[0] == x && o.f[1] == y) return true;
      return false;
    };
    EXPECT_TRUE(panel_at(c.tool_x + 12, h - 64));
    EXPECT_TRUE(panel_at(zx + 10, c.zoom_y));
  }
  // Viewing mode has no tool bar, so the zoom group keeps its place.
  Pointer ro(board_src({}), 1);
  // At this width the zoom group would be raised if the tool bar were shown.
  ro.view.resize(400, h);
  ro.view.set_read_only(true);
  EXPECT_EQ(ro.view.ui_at(fonts(), 400 - 176 + 16, h - 48 + 16), (Ui{Ui::ZoomOut, 0, ""}));
}

}  // namespace
}  // namespace board_test
