/*
 * Checks board geometry with small hand-computed layouts: SVG path parsing, shape outlines,
 * connector routes and the heads drawn on relations. Results are turned into short strings of path
 * steps or points so that a whole path can be compared at once. Route tests fill a local board
 * with nodes, build a connector that usually stays outside it, and ask for its route through a
 * lookup by id. That board also owns the route cache, so routes asked of one board share cached
 * elbows while a new board starts empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "views/board/rel.h"
#include "views/board/route.h"
#include "views/board/shapes.h"
#include "views/board/svg_path.h"

using namespace views::board;
using doc::Json;
using doc::Pt;

namespace {

// Path steps as text: "M10,10 L20,20 C... Q... Z", numbers rounded to two decimals.
std::string show(const std::vector<Seg>& segs) {
  // Adding 0.0 turns a negative zero into a plain one, so -0.001 prints as 0 and not as -0.
  auto n = [](float v) {
    char b[32];
    snprintf(b, sizeof b, "%g", std::round(v * 100) / 100 + 0.0);
    return std::string(b);
  };
  std::string out;
  for (auto& s : segs) {
    if (!out.empty()) out += ' ';
    switch (s.tag) {
      case Seg::Move: out += "M" + n(s.a[0]) + "," + n(s.a[1]); break;
      case Seg::Line: out += "L" + n(s.a[0]) + "," + n(s.a[1]); break;
      case Seg::Quad: out += "Q" + n(s.a[0]) + "," + n(s.a[1]) + "," + n(s.a[2]) + "," + n(s.a[3]); break;
      case Seg::Cubic:
        out +=
            "C" + n(s.a[0]) + "," + n(s.a[1]) + "," + n(s.a[2]) + "," + n(s.a[3]) + "," + n(s.a[4]) + "," + n(s.a[5]);
        break;
      case Seg::Close: out += "Z"; break;
    }
  }
  return out;
}

// Minimal stand for the router: it needs a lookup, the list of possible obstacles and a cache that
// outlives one call.
struct Board {
  std::vector<doc::Node> nodes;
  geom::RouteCache cache;
  // The returned function captures this and hands out pointers into nodes, so it must not outlive
  // the board, and a found pointer is good only until the next add. An unknown id gives null.
  geom::Find find() const {
    return [this](const std::string& id) -> const doc::Node* {
      for (auto& n : nodes)
        if (n.id() == id) return &n;
      return nullptr;
    };
  }
  // Use the returned reference at once, as the chained set_str calls do: a further add may move
  // the vector's storage and leave it dangling.
  doc::Node& add(std::string id, float x, float y, float w, float h, std::string type = "shape") {
    nodes.push_back(doc::mk({{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}}));
    return nodes.back();
  }
  std::optional<geom::Route> route(const doc::Node& conn) { return geom::connector_route(find(), conn, nodes, cache); }
};

// Style and rel are set only when given, so an empty argument tests a connector without the member
// rather than one with an empty string.
doc::Node connector(Json from, Json to, std::string style = "", std::string rel = "") {
  doc::Node c = doc::mk({{"id", "c"}, {"type", "connector"}, {"from", from}, {"to", to}});
  if (!style.empty()) c.set_str("style", style);
  if (!rel.empty()) c.set_str("rel", rel);
  return c;
}

// Leaving side out lets the router choose the side itself.
Json ref(std::string id, std::string side = "") {
  Json o = {{"node", id}};
  if (!side.empty()) o["side"] = side;
  return o;
}

std::string pts(const std::vector<Pt>& p) {
  std::string out;
  for (auto& q : p) {
    char b[64];
    snprintf(b, sizeof b, "%s(%g,%g)", out.empty() ? "" : " ", q.x + 0.0, q.y + 0.0);
    out += b;
  }
  return out;
}

}  // namespace

TEST(BoardSvg, PathData) {
  // Extra pairs after M become lines, and z returns the current point to the start, so l0 10 after
  // M5,5 ends at 5,15. A command short of numbers is dropped, and so is S with its numbers. A sign
  // or a second dot starts a new number: 1.5.5 reads as 1.5 and 0.5. Arc flags need separators, so
  // 1120 is one number and that arc is incomplete. A zero radius or equal ends still give one flat
  // cubic.
  std::pair<std::string, std::string> cases[] = {
      {"M10 10 20 20 30 30", "M10,10 L20,20 L30,30"},
      {"m5 5 l10 0 z l0 10", "M5,5 L15,5 Z L5,15"},
      {"M0 0 L10", "M0,0"},
      {"M0 0 A0 10 0 0 1 20 0", "M0,0 C0,0,20,0,20,0"},
      {"M5 5 A10 10 0 0 1 5 5", "M5,5 C5,5,5,5,5,5"},
      {"M0 0 S10 10 20 20 L5 5", "M0,0 L5,5"},
      {"M0 0 A10 10 0 1120 0", "M0,0"},
      {"10-5 1.5.5", "M10,-5 L1.5,0.5"},
      {"M0 0 H5 V7 h1 v1 Q1 2 3 4 c1 1 2 2 3 3", "M0,0 L5,0 L5,7 L6,7 L6,8 Q1,2,3,4 C4,5,5,6,6,7"},
      {"M1e1 2E-1 e", "M10,0.2"},
  };
  for (auto& [d, want] : cases) EXPECT_EQ(show(geom::svg_path(d, 0, 0, 1, 1)), want) << d;
  // Scale is applied before the offset: 10 * 2 + 5 = 25 and 20 * 3 + 6 = 66.
  EXPECT_EQ(show(geom::svg_path("M10 20 L30 40", 5, 6, 2, 3)), "M25,66 L65,126");
}

TEST(BoardSvg, Arcs) {
  auto half = geom::svg_path("M0 0 A10 10 0 0 1 20 0", 0, 0, 1, 1);
  // A half circle takes two cubics after the move, one for each quarter. Entries 4 and 5 of a
  // cubic hold its end point, so the first one ends at the top of the arc.
  ASSERT_EQ(half.size(), 3u);
  EXPECT_NEAR(half[1].a[4], 10, 1e-4);
  EXPECT_NEAR(half[1].a[5], -10, 1e-4);  // sweep 1 bulges to negative y
  EXPECT_NEAR(half[2].a[4], 20, 1e-4);
  auto other = geom::svg_path("M0 0 A10 10 0 0 0 20 0", 0, 0, 1, 1);
  EXPECT_NEAR(other[1].a[5], 10, 1e-4);
  auto scaled = geom::svg_path("M0 0 A1 1 0 0 1 10 0", 0, 0, 1, 1);  // radii too small: half circle of 5
  ASSERT_EQ(scaled.size(), 3u);
  EXPECT_NEAR(scaled[1].a[4], 5, 1e-4);
  EXPECT_NEAR(scaled[1].a[5], -5, 1e-4);
}

TEST(BoardSvg, Freehand) {
  EXPECT_EQ(show(geom::smooth_path({}, 0, 0)), "");
  EXPECT_EQ(show(geom::smooth_path({{3, 4}}, 100, 100)), "M103,104 L103,104.1");
  // Inner points act as control points and the curve ends halfway to the next one: 10,0 and 10,10
  // meet at 10,5. The last point is reached by a straight line.
  EXPECT_EQ(show(geom::smooth_path({{0, 0}, {10, 0}, {10, 10}}, 0, 0)), "M0,0 Q10,0,10,5 L10,10");
}

TEST(BoardShapes, Catalogue) {
  // Names match exactly. The capitalized Rect is unknown and falls back to the same outline as
  // round, with radius 11 instead of 2.
  EXPECT_EQ(show(geom::shape_segs("rect", 0, 0, 100, 50).outline), show(round_rect_segs(0, 0, 100, 50, 2)));
  EXPECT_EQ(show(geom::shape_segs("round", 0, 0, 100, 50).outline), show(round_rect_segs(0, 0, 100, 50, 11)));
  EXPECT_EQ(show(geom::shape_segs("Rect", 0, 0, 100, 50).outline), show(round_rect_segs(0, 0, 100, 50, 11)));
  EXPECT_EQ(show(geom::shape_segs("diamond", 10, 10, 100, 50).outline), "M60,10 L110,35 L60,60 L10,35 Z");
  EXPECT_EQ(show(geom::shape_segs("arrow-r", 0, 0, 100, 40).outline),
            "M0,10 L80,10 L80,0 L100,20 L80,40 L80,30 L0,30 Z");
  // The start height does not simply follow the box: a height of 50 gives 7, but four times that
  // gives 18 rather than 28.
  EXPECT_EQ(geom::shape_segs("db", 0, 0, 100, 200).outline.front(), Seg::move(0, 18));
  EXPECT_EQ(geom::shape_segs("db", 0, 0, 100, 50).outline.front(), Seg::move(0, 7));
  EXPECT_EQ(show(*geom::shape_segs("or", 0, 0, 100, 100).detail), "M50,0 L50,100 M0,50 L100,50");
  EXPECT_EQ(show(*geom::shape_segs("sum", 0, 0, 100, 100).detail), "M14.6,14.6 L85.4,85.4 M85.4,14.6 L14.6,85.4");
  // The screen takes 74 of the 100 units, down to y 94, and the stand fills the rest to 120. The
  // foot reaches 44 to each side of the centre at 110.
  auto monitor = geom::shape_segs("monitor", 10, 20, 200, 100);
  EXPECT_EQ(show(monitor.outline), "M10,20 L210,20 L210,94 L10,94 Z");
  EXPECT_EQ(show(*monitor.detail), "M110,94 L110,120 M66,120 L154,120");
  auto star = geom::shape_segs("star", 0, 0, 100, 100).outline;
  // Ten corners and the closing step make 11.
  ASSERT_EQ(star.size(), 11u);
  EXPECT_NEAR(star[0].a[0], 50, 1e-4);
  EXPECT_NEAR(star[0].a[1], 54 - 100 / 1.85f, 1e-3);
  const char* names[] = {"rect",     "ellipse",  "diamond", "triangle", "tri-down", "pentagon", "octagon",
                         "star",     "cross",    "para",    "trap",     "chevron",  "arrow-r",  "arrow-l",
                         "bubble",   "db",       "cyl-h",   "or",       "sum",      "doc",      "docs",
                         "card",     "prep",     "input",   "delay",    "offpage",  "predef",   "storage",
                         "database", "archive",  "folder",  "file",     "code",     "mail",     "monitor",
                         "chip",     "activity", "cloud",   "chat",     "shield",   "bolt",     ""};
  // The empty name at the end covers the fallback shape. The loop looks at all numbers of a step,
  // including those its tag does not use, so they must be finite as well.
  for (auto name : names) {
    auto s = geom::shape_segs(name, 0, 0, 0, 0);  // a zero box stays well formed
    ASSERT_FALSE(s.outline.empty()) << name;
    EXPECT_EQ(s.outline.front().tag, Seg::Move) << name;
    for (auto& seg : s.outline)
      for (float v : seg.a) EXPECT_TRUE(std::isfinite(v)) << name;
  }
}

TEST(BoardRoutes, StraightCurveAndSides) {
  Board b;
  b.add("a", 0, 0, 100, 50);
  b.add("b", 300, 0, 100, 50);
  b.add("below", 0, 300, 100, 50);
  // Without a side the router picks the facing ones: b lies to the right, so the line leaves a at
  // the middle of its right edge. For the node below, it runs from bottom to top.
  auto side_by_side = b.route(connector(ref("a"), ref("b"), "straight"));
  ASSERT_TRUE(side_by_side);
  EXPECT_EQ(pts(side_by_side->points), "(100,25) (300,25)");
  EXPECT_EQ(side_by_side->label, (Pt{200, 25}));
  auto down = b.route(connector(ref("a"), ref("below"), "straight"));
  EXPECT_EQ(pts(down->points), "(50,50) (50,300)");
  auto weird = b.route(connector(ref("a", "9"), ref("b", "l"), "straight"));
  EXPECT_EQ(weird->points[0], (Pt{50, 50}));  // unknown side letters attach at the bottom
  // A reference to a missing node and a connector lacking its to end both give no route.
  EXPECT_FALSE(b.route(connector(ref("a"), ref("gone"))));
  EXPECT_FALSE(b.route(doc::mk({{"type", "connector"}, {"from", ref("a")}})));

  // Curves: handles of at least 40, and L / 2.6 beyond 104.
  auto near = b.route(connector(Json{{"x", 0}, {"y", 0}}, Json{{"x", 100}, {"y", 0}}));
  ASSERT_TRUE(near);
  EXPECT_EQ(pts(near->points), "(0,0) (40,0) (60,0) (100,0)");
  EXPECT_EQ(near->samples.size(), 25u);
  auto far = b.route(connector(Json{{"x", 0}, {"y", 0}}, Json{{"x", 260}, {"y", 0}}));
  EXPECT_EQ(pts(far->points), "(0,0) (100,0) (160,0) (260,0)");
  // The arrowhead takes its direction from the last handle, not from the start of the curve.
  EXPECT_EQ(far->tip_from, (Pt{160, 0}));
  // With both ends on one spot there is no direction to normalize; the samples must still be
  // finite and stay at the point.
  auto same = b.route(connector(Json{{"x", 5}, {"y", 5}}, Json{{"x", 5}, {"y", 5}}));
  EXPECT_EQ(same->label, (Pt{5, 5}));
  for (auto& s : same->samples) {
    EXPECT_NEAR(s.x, 5, 1e-5);
    EXPECT_NEAR(s.y, 5, 1e-5);
  }
  // A node end whose centre is the other end's point takes the top side.
  auto centre = b.route(connector(ref("a"), Json{{"x", 50}, {"y", 25}}, "straight"));
  EXPECT_EQ(centre->points[0], (Pt{50, 0}));
}

TEST(BoardRoutes, SequenceMessages) {
  Board b;
  b.add("d", 0, 0, 800, 520, "diagram");
  b.add("l1", 50, 10, 100, 40, "el").set_str("parent", "d");
  b.add("l2", 250, 10, 100, 40, "el").set_str("parent", "d");
  b.add("out", 0, 0, 10, 10);
  // The connector is built locally and never joins the board, so these calls do not occupy rows
  // for each other.
  auto msg = [&](std::string from, std::string to, Json order) {
    doc::Node c = connector(ref(from), ref(to), "", "seq.sync");
    c.set("props", {{"order", order}});
    return b.route(c);
  };
  auto r = msg("l1", "l2", "3");
  ASSERT_TRUE(r);
  // Messages run between the centre lines of the two nodes, x 100 and 300, and stop 2 short of the
  // target. The y comes from the order: row 1 is at 174 and row 3 at 266, so rows are 46 apart.
  EXPECT_EQ(pts(r->points), "(100,266) (298,266)");
  EXPECT_EQ(r->label, (Pt{200, 253}));
  EXPECT_EQ(pts(msg("l2", "l1", "3")->points), "(300,266) (102,266)");
  // An order that is not a string is not read: the number 3 lands in row 1.
  EXPECT_EQ(msg("l1", "l2", 3)->points[0].y, 174);
  // A message to itself loops 44 to the right, 24 down and back to 4 short of the line.
  EXPECT_EQ(pts(msg("l1", "l1", "1")->points), "(100,174) (144,174) (144,198) (104,198)");
  // The node out has no diagram above it, so there are no rows to place the message in.
  EXPECT_FALSE(msg("out", "l1", "1"));
  // A new message takes the row after the lowest one, not a row far out of sight.
  b.nodes.push_back(connector(ref("l1"), ref("l2"), "", "seq.sync"));
  b.nodes.back().set("props", {{"order", "2"}});
  b.nodes.push_back(connector(ref("l1"), ref("l2"), "", "seq.reply"));
  b.nodes.back().set("props", {{"order", "999999"}});
  // Rows 2 and 999999 are taken. The huge one is not counted, so the answer is 3 and not 1000000.
  EXPECT_EQ(geom::next_message_order(b.find(), b.nodes, b.nodes[0]), "3");
}

TEST(BoardRoutes, Elbows) {
  {
    Board b;
    b.add("a", 0, 0, 100, 50);
    b.add("b", 300, 0, 100, 50);
    auto r = b.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
    ASSERT_TRUE(r);
    EXPECT_EQ(pts(r->points), "(100,25) (300,25)");
    EXPECT_EQ(r->label, (Pt{200, 25}));
    // The second identical request must find this entry, so the size stays at 1 below.
    EXPECT_EQ(b.cache.size(), 1u);
    auto again = b.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
    EXPECT_EQ(pts(again->points), pts(r->points));
    EXPECT_EQ(b.cache.size(), 1u);
  }
  {
    Board b;
    b.add("a", 0, 0, 100, 50);
    b.add("b", 500, 100, 100, 50);
    auto r = b.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
    ASSERT_TRUE(r);
    // The bend sits halfway between the ends, at (100 + 500) / 2 = 300.
    EXPECT_EQ(pts(r->points), "(100,25) (300,25) (300,125) (500,125)");  // the vertical run on x = mx
    // The label lies halfway along the path: of 500 units, 200 are used by the first run, and 50
    // more down the vertical one give y 75.
    EXPECT_EQ(r->label, (Pt{300, 75}));
  }
  {
    // A node between the ends: the path bends around its box grown by 16.
    Board b;
    b.add("a", 0, 0, 100, 50);
    b.add("b", 400, 0, 100, 50);
    b.add("wall", 200, -100, 50, 250);
    auto r = b.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
    ASSERT_TRUE(r);
    for (size_t i = 1; i < r->points.size(); ++i) {
      Pt p = r->points[i - 1], q = r->points[i];
      // The strict comparisons allow a segment to run along the border of the grown box, 184 to
      // 266 by -116 to 166. Only one passing through its inside counts as a crossing.
      bool crosses = std::max(p.x, q.x) > 184 && std::min(p.x, q.x) < 266 && std::max(p.y, q.y) > -116 &&
                     std::min(p.y, q.y) < 166 && !(p.y == q.y && (p.y <= -116 || p.y >= 166)) &&
                     !(p.x == q.x && (p.x <= 184 || p.x >= 266));
      EXPECT_FALSE(crosses) << pts(r->points);
    }
    // Two points would mean a straight line, and that would go through the wall.
    EXPECT_GT(r->points.size(), 2u);
  }
  {
    // A large node under both ends is no obstacle; a free to end arrives from anywhere.
    Board b;
    b.add("under", -500, -500, 2000, 2000);
    b.add("a", 0, 0, 100, 50);
    auto r = b.route(connector(ref("a", "r"), Json{{"x", 300}, {"y", 200}}, "elbow"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->points.front(), (Pt{100, 25}));
    EXPECT_EQ(r->points.back(), (Pt{300, 200}));
  }
  {
    // Non-finite ends give no route; non-finite obstacles are left out.
    Board b;
    b.add("a", 0, 0, 100, 50);
    b.add("inf", 0, 0, 100, 50).set("x", 1e39);  // beyond float range
    EXPECT_TRUE(b.route(connector(ref("a", "r"), Json{{"x", 300}, {"y", 0}}, "elbow")));
    doc::Node& n = b.add("n", 0, 0, 1, 1);
    // This node is an end of the connector, not just an obstacle, so it cannot be left out and the
    // route fails.
    n.set("x", 1e300);
    EXPECT_FALSE(b.route(connector(ref("n", "r"), Json{{"x", 300}, {"y", 0}}, "elbow")));
  }
  {
    // The cache empties itself when it holds more than 4000 entries.
    Board b;
    // The loop includes 4000 and so stores 4001 entries, one over the limit. The next elbow clears
    // them and then adds its own, leaving one.
    for (int i = 0; i <= 4000; ++i) b.cache["k" + std::to_string(i)] = {};
    b.add("a", 0, 0, 100, 50);
    b.route(connector(ref("a", "r"), Json{{"x", 300}, {"y", 0}}, "elbow"));
    EXPECT_EQ(b.cache.size(), 1u);
  }
  // Repeated points go first to one, and a middle point on a straight run disappears; only real
  // corners remain.
  EXPECT_EQ(pts(geom::simplify({{0, 0}, {0, 0}, {10, 0}, {20, 0}, {20, 5}})), "(0,0) (20,0) (20,5)");
}

TEST(BoardRoutes, ElbowsWithHugeCoordinates) {
  // Finite but huge ends are no routable problem: the connector gets no route, and routing them
  // directly ends with a polyline between the ends.
  for (double far : {1e20, -1e20, 3e9, 1e30}) {
    // Either end may be the huge one: the first connector has it at to, the second at from.
    Board b;
    b.add("a", 0, 0, 100, 50);
    b.add("wall", 200, -100, 50, 250);
    EXPECT_FALSE(b.route(connector(ref("a", "r"), Json{{"x", far}, {"y", far}}, "elbow"))) << far;
    EXPECT_FALSE(b.route(connector(Json{{"x", 0}, {"y", far}}, ref("a", "l"), "elbow"))) << far;
    float f = static_cast<float>(far);
    // Called directly, the router has no way to refuse, so it must still return a path that starts
    // and ends exactly at the given points.
    auto p = geom::elbow_polyline({100, 25}, 'r', {f, f}, 't', b.nodes, b.cache);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), (Pt{100, 25}));
    EXPECT_EQ(p.back(), (Pt{f, f}));
  }
  // A huge obstacle takes no part: the route is the one without it.
  Board plain;
  plain.add("a", 0, 0, 100, 50);
  plain.add("b", 500, 100, 100, 50);
  Board huge = plain;
  // Two ways to be out of range: big has a huge size as well, while far is a small box at a
  // distant position.
  huge.add("big", -1e20f, -1e20f, 1e20f, 2e20f);
  huge.add("far", 2e9f, 0, 10, 10);
  auto want = plain.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
  auto got = huge.route(connector(ref("a", "r"), ref("b", "l"), "elbow"));
  ASSERT_TRUE(want && got);
  EXPECT_EQ(pts(got->points), pts(want->points));
  // Ends just inside the sane range still route normally.
  Board edge;
  edge.add("a", 9e8f, 0, 100, 50);
  auto r = edge.route(connector(ref("a", "r"), Json{{"x", 9e8 + 500}, {"y", 300}}, "elbow"));
  ASSERT_TRUE(r);
  // Floats near 9e8 are 64 apart, so 9e8 + 500 is held as 900000512. The expected value is
  // computed in float too and rounds the same way.
  EXPECT_EQ(r->points.back(), (Pt{9e8f + 500, 300}));
}

TEST(BoardRel, KindsAndHeads) {
  auto compose = geom::rel_def("class.compose");
  ASSERT_TRUE(compose);
  EXPECT_EQ(compose->head, "none");
  EXPECT_EQ(compose->tail, "diamond-fill");
  EXPECT_EQ(geom::rel_def("class.aggregate")->tail, "diamond");
  EXPECT_TRUE(geom::rel_def("c4.uses")->dashed);
  // Relation names match exactly; another case or a trailing space finds nothing.
  EXPECT_FALSE(geom::rel_def("CLASS.INHERIT"));
  EXPECT_FALSE(geom::rel_def("class.inherit "));
  Pt tip{100, 0}, behind{0, 0};
  // The second point only gives the direction. The arrow's base lies 13 behind the tip and 6 to
  // each side.
  EXPECT_EQ(show(geom::rel_head("arrow", tip, behind)->segs), "M100,0 L87,6 L87,-6 Z");
  EXPECT_EQ(geom::rel_head("arrow", tip, behind)->fill, "ink");
  EXPECT_EQ(show(geom::rel_head("triangle", tip, behind)->segs), "M100,0 L84,9 L84,-9 Z");
  EXPECT_EQ(show(geom::rel_head("diamond", tip, behind)->segs), "M100,0 L89,6 L78,0 L89,-6 Z");
  // An unknown head name still draws something, filled like a panel; only none gives no head.
  EXPECT_EQ(geom::rel_head("mystery", tip, behind)->fill, "panel");
  EXPECT_EQ(geom::rel_head("diamond-fill", tip, behind)->fill, "ink");
  auto open = geom::rel_head("open", tip, behind)->segs;
  EXPECT_NEAR(std::hypot(open[0].a[0] - 100, open[0].a[1]), 12, 1e-4);
  EXPECT_FALSE(geom::rel_head("none", tip, behind));
  // Equal points have no direction, and the head then points right, just as it does with the tail
  // at the left.
  EXPECT_EQ(show(geom::rel_head("arrow", tip, tip)->segs), "M100,0 L87,6 L87,-6 Z");

  Board b;
  b.add("d", 0, 0, 10, 10, "diagram");
  std::string parent = "d";
  // Each node is the child of the one before, so nodes[i] sits i levels below the diagram at index
  // 0. The climb through parents gives up at 20.
  for (int i = 0; i < 20; ++i) {
    b.add("n" + std::to_string(i), 0, 0, 1, 1, "el").set_str("parent", parent);
    parent = "n" + std::to_string(i);
  }
  EXPECT_EQ(geom::diagram_of(b.find(), b.nodes[19]), &b.nodes[0]);  // 19 levels below
  EXPECT_EQ(geom::diagram_of(b.find(), b.nodes[20]), nullptr);      // 20 levels below
}
