/*
 * Computes the drawn geometry of a connector: path segments, sample points, label position, and
 * the tip with the point it is approached from. Sequence messages take their own branch, where the
 * height comes from the message order. For the rest, connector_route first resolves both ends to
 * points and sides, then builds a straight line, an elbow through the router and its cache, or a
 * cubic curve. An end that is absent or names an unknown node yields no route.
 */
#include "views/board/route.h"

#include <cmath>
#include <cstdlib>

#include "views/board/shapes.h"

namespace views::board::geom {

namespace {

struct Resolved {
  Pt point;
  char side = 0;  // 0 for a free point
};

// Outward unit vectors with y growing downwards; any letter other than l, r or t counts as the
// bottom, as in side_point.
Pt normal_of(char side) {
  switch (side) {
    case 'l': return {-1, 0};
    case 'r': return {1, 0};
    case 't': return {0, -1};
    default: return {0, 1};
  }
}

std::optional<Route> sequence_route(const Find& find, const doc::Node& conn) {
  doc::End fe = conn.end("from"), te = conn.end("to");
  if (fe.kind != doc::End::NodeRef || te.kind != doc::End::NodeRef) return std::nullopt;
  const doc::Node* a = find(fe.id);
  const doc::Node* b = find(te.id);
  if (!a || !b) return std::nullopt;
  const doc::Node* d = a;
  const doc::Node* diagram = nullptr;
  // Climbs from the sending node to its diagram; the limit stops loops among parents.
  for (int k = 0; k < 20 && d; ++k) {
    if (d->ty() == "diagram") {
      diagram = d;
      break;
    }
    const doc::Json* parent = d->get("parent");
    if (!parent || !parent->is_string()) return std::nullopt;
    d = find(parent->get<std::string>());
  }
  if (!diagram) return std::nullopt;
  float offset = 0;
  if (const doc::Json* props = conn.get("props"); props && props->is_object()) {
    auto order = props->find("order");
    if (order != props->end() && order->is_string()) {
      const std::string& s = order->get_ref<const std::string&>();
      char* end = nullptr;
      double v = std::strtod(s.c_str(), &end);
      // Orders that aren't wholly a finite number stay at offset 0, the same row as order 1, and
      // lower values are raised to 1. Order "3" gives 2 * 46 = 92.
      if (!s.empty() && end == s.c_str() + s.size() && std::isfinite(v))
        offset = static_cast<float>((std::max(v, 1.0) - 1) * 46);
    }
  }
  // With the diagram at y 100 and order 3, the message lies at 100 + 68 + 106 + 92 = 366.
  float y = diagram->y() + 68 + 106 + offset;
  float xa = a->x() + a->w() * 0.5f, xb = b->x() + b->w() * 0.5f;
  Route r;
  if (a->id() != b->id()) {
    // Stops 2 short of the target's centre line, on the side the message comes from.
    float tx = xb > xa ? xb - 2 : xb + 2;
    r.points = {{xa, y}, {tx, y}};
    r.tip = {tx, y};
    r.tip_from = {xa, y};
    r.label = {(xa + xb) * 0.5f, y - 13};
  } else {
    // A message to the same node loops out 44 to the right and comes back 24 lower.
    r.points = {{xa, y}, {xa + 44, y}, {xa + 44, y + 24}, {xa + 4, y + 24}};
    r.tip = {xa + 4, y + 24};
    r.tip_from = {xa + 44, y + 24};
    r.label = {xa + 52, y + 12};
  }
  r.segs = poly_segs(r.points);
  r.samples = r.points;
  return r;
}

}  // namespace

Pt center(const doc::Node& n) { return {n.x() + n.w() * 0.5f, n.y() + n.h() * 0.5f}; }

Pt side_point(const doc::Node& n, char side) {
  float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  float cx = x + w * 0.5f, cy = y + h * 0.5f;
  switch (side) {
    case 'l': return {x, cy};
    case 'r': return {x + w, cy};
    case 't': return {cx, y};
    default: return {cx, y + h};
  }
}

// Puts the label halfway along the length, not at the middle point of the list. For (0,0), (10,0),
// (10,30) half the length is 20; the first leg uses 10, and a third of the second leg gives
// (10,10). The point a stands in where the list is too short.
Route polyline_route(std::vector<Pt> pts, Pt a) {
  Route r;
  r.segs = poly_segs(pts);
  r.samples = pts;
  r.tip = pts.empty() ? a : pts.back();
  r.tip_from = pts.size() >= 2 ? pts[pts.size() - 2] : a;
  // Stays in place when the points all coincide, because the loop below skips zero-length legs.
  r.label = pts.empty() ? a : pts.front();
  float total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  float remaining = 0.5f * total;
  for (size_t i = 1; i < pts.size(); ++i) {
    float len = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    if (len >= remaining && len > 0) {
      float t = remaining / len;
      r.label = {pts[i - 1].x + (pts[i].x - pts[i - 1].x) * t, pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t};
      break;
    }
    remaining -= len;
  }
  r.points = std::move(pts);
  return r;
}

std::optional<Route> connector_route(const Find& find, const doc::Node& conn, const std::vector<doc::Node>& nodes,
                                     RouteCache& cache) {
  // The boxes are built on first request, and only the elbow style asks. The optional lives in
  // this frame, so the reference handed out stays valid during the call.
  std::optional<ObstacleBoxes> boxes;
  return connector_route(
      find, conn,
      [&]() -> const ObstacleBoxes& {
        if (!boxes) boxes = obstacle_boxes(nodes);
        return *boxes;
      },
      cache);
}

std::optional<Route> connector_route(const Find& find, const doc::Node& conn,
                                     const std::function<const ObstacleBoxes&()>& obstacles, RouteCache& cache) {
  if (conn.ty() == "connector" && conn.text("rel").starts_with("seq.")) return sequence_route(find, conn);
  doc::End ends[2] = {conn.end("from"), conn.end("to")};
  const doc::Node* owners[2] = {nullptr, nullptr};
  // Both reference points must be known before either side is chosen, as each end looks towards
  // the other.
  Pt refs[2];
  for (int i = 0; i < 2; ++i) {
    if (ends[i].kind == doc::End::None) return std::nullopt;
    if (ends[i].kind == doc::End::NodeRef) {
      owners[i] = find(ends[i].id);
      if (!owners[i]) return std::nullopt;
      refs[i] = center(*owners[i]);
    } else {
      refs[i] = ends[i].pt;
    }
  }
  Resolved res[2];
  for (int i = 0; i < 2; ++i) {
    if (!owners[i]) {
      res[i].point = ends[i].pt;
      continue;
    }
    char side;
    if (ends[i].side) {
      side = *ends[i].side;
    } else {
      Pt c = center(*owners[i]);
      float dx = refs[1 - i].x - c.x, dy = refs[1 - i].y - c.y;
      float w = std::max(owners[i]->w(), 1.0f), h = std::max(owners[i]->h(), 1.0f);
      // Distances are scaled by the node's size, so a wide node prefers top or bottom. At 200 by
      // 50, with the other end 150 right and 60 down, 0.75 loses to 1.2 and the side is 'b'. Ties
      // also go to top or bottom.
      if (std::fabs(dx) / w > std::fabs(dy) / h) side = dx > 0 ? 'r' : 'l';
      else side = dy > 0 ? 'b' : 't';
    }
    res[i].side = side;
    res[i].point = side_point(*owners[i], side);
  }
  Pt a = res[0].point, b = res[1].point;
  std::string style = conn.text("style");
  if (style == "straight") {
    Route r;
    r.segs = {Seg::move(a.x, a.y), Seg::line(b.x, b.y)};
    r.points = {a, b};
    r.samples = {a, b};
    r.tip = b;
    r.tip_from = a;
    r.label = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    return r;
  }
  if (style == "elbow") {
    // Ends that are not finite, or too far out to route (NaN fails the test too), get no route.
    if (!geom::routable(a) || !geom::routable(b)) return std::nullopt;
    return polyline_route(elbow_polyline(a, res[0].side, b, res[1].side, obstacles(), cache), a);
  }
  float L = std::hypot(b.x - a.x, b.y - a.y);
  // Handle length grows with distance but is at least 40: a distance of 260 gives 100, and 52
  // gives 40.
  float H = std::max(L / 2.6f, 40.0f);
  // Avoids dividing zero by zero when the ends coincide; a free end's handle then has no length.
  float div = L == 0 ? 1 : L;
  // A free end has no side, so its handle aims straight at the other end.
  Pt na = owners[0] ? normal_of(res[0].side) : Pt{(b.x - a.x) / div, (b.y - a.y) / div};
  Pt nb = owners[1] ? normal_of(res[1].side) : Pt{(a.x - b.x) / div, (a.y - b.y) / div};
  Pt c1{a.x + na.x * H, a.y + na.y * H}, c2{b.x + nb.x * H, b.y + nb.y * H};
  Route r;
  r.segs = {Seg::move(a.x, a.y), Seg::cubic(c1.x, c1.y, c2.x, c2.y, b.x, b.y)};
  r.points = {a, c1, c2, b};
  // Takes 25 points on the curve, both ends included.
  for (int i = 0; i <= 24; ++i) {
    float t = static_cast<float>(i) / 24, s = 1 - t;
    float k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
    r.samples.push_back({k0 * a.x + k1 * c1.x + k2 * c2.x + k3 * b.x, k0 * a.y + k1 * c1.y + k2 * c2.y + k3 * b.y});
  }
  r.tip = b;
  // A cubic arrives along the line from its second handle, so the head turns with the curve.
  r.tip_from = c2;
  // These weights are the curve's value at t = 0.5, which puts the label on the curve itself.
  r.label = {0.125f * a.x + 0.375f * c1.x + 0.375f * c2.x + 0.125f * b.x,
             0.125f * a.y + 0.375f * c1.y + 0.375f * c2.y + 0.125f * b.y};
  return r;
}

}  // namespace views::board::geom
