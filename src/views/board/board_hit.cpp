// What lies under a board point, in stacking order, and where the selection's handles stand.
#include <algorithm>
#include <cmath>

#include "views/board/board_util.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"
#include "views/board/rel.h"

namespace views::board {

namespace {

// Finds the node under a board point and places the selection's handles. hit() goes through the
// kinds in a fixed order: stamps, drawings, ordinary nodes, connectors, sequence lifelines,
// containers, diagrams, sections. Within a kind the node latest in the list wins, except for
// containers, where the smallest does. Lines are tested by the distance to their nearest segment,
// for which seg_dist projects the point and clamps it to the segment's ends; a segment of no
// length counts as a point.
float seg_dist(Pt p, Pt a, Pt b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from p to a polyline; none without points.
std::optional<float> poly_dist(Pt p, const std::vector<Pt>& pts) {
  if (pts.empty()) return std::nullopt;
  // A single point forms no segment, so the loop below would leave the distance infinite.
  if (pts.size() == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y);
  float d = std::numeric_limits<float>::infinity();
  for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, seg_dist(p, pts[i - 1], pts[i]));
  return d;
}

bool ordinary(const NodeGeom& g) {
  using K = NodeGeom::Kind;
  return g.kind != K::Draw && g.kind != K::Stamp && g.kind != K::Section && g.kind != K::Diagram &&
         g.kind != K::Connector && !g.container;
}

}  // namespace

std::optional<std::string> BoardView::hit(Fonts& fonts, float px, float py) const {
  using K = NodeGeom::Kind;
  const Pt p{px, py};
  const auto& nodes = doc_.nodes;
  const auto& gs = geoms();
  const size_t n = nodes.size();
  auto down = [&](auto&& visit) -> std::optional<std::string> {
    // Testing before decrementing lets the unsigned index reach 0 without wrapping, also for an
    // empty board.
    for (size_t k = n; k-- > 0;)
      if (visit(k)) return nodes[k].id();
    return std::nullopt;
  };
  if (auto r = down([&](size_t i) { return gs[i].kind == K::Stamp && inside(gs[i].box, p); })) return r;
  if (auto r = down([&](size_t i) {
        if (gs[i].kind != K::Draw) return false;
        const Node& d = nodes[i];
        const Json* wv = d.get("width");
        // The band around a stroke is its width plus 8, but at least 16 board units and 12 screen
        // pixels. Width 20 gives 28, so 14 to each side; at zoom 0.5 the pixel minimum is 24
        // units.
        float a = wv && wv->is_number() ? wv->get<float>() + 8 : 16;
        a = std::max(std::max(a, 16.0f), 12 / zoom_);
        float half = a / 2;
        const doc::Bx& b = gs[i].box;
        // A cheap box test that spares building the points of strokes far away.
        if (px < b.x - half || px > b.x + b.w + half || py < b.y - half || py > b.y + b.h + half) return false;
        std::vector<Pt> pts = points(d);
        // A stroke's points are relative to the corner of its box.
        for (Pt& q : pts) q = {q.x + b.x, q.y + b.y};
        auto dist = poly_dist(p, pts);
        return dist && *dist <= half;
      }))
    return r;
  if (auto r = down([&](size_t i) { return ordinary(gs[i]) && inside(nbox_at(fonts, i), p); })) return r;
  if (auto r = down([&](size_t i) {
        if (gs[i].kind != K::Connector) return false;
        auto rt = route(nodes[i]);
        if (!rt) return false;
        auto d = poly_dist(p, rt->samples);
        // The reach is 9 board units, or 7 screen pixels when zoomed out further: at zoom 0.5 it
        // is 14 units.
        return d && *d <= std::max(7 / zoom_, 9.0f);
      }))
    return r;
  geom::Find find = [this](const std::string& id) { return node(id); };
  if (auto r = down([&](size_t i) {
        if (gs[i].kind != K::El) return false;
        std::string el = nodes[i].text("el");
        if (el != "seq.actor" && el != "seq.participant") return false;
        const Node* d = geom::diagram_of(find, nodes[i]);
        const doc::Bx& b = gs[i].box;
        // The lifeline runs from below the participant's box to the bottom of its diagram. Its
        // reach is 8 units to each side, widening only below zoom 1: 16 at zoom 0.5.
        return d && std::fabs(px - (b.x + b.w / 2)) <= 8 / std::min(zoom_, 1.0f) && b.y + b.h < py &&
               py < d->y() + d->h();
      }))
    return r;
  const Node* best = nullptr;
  float best_area = 0;
  for (size_t i = 0; i < n; ++i)
    if (gs[i].container && inside(gs[i].box, p)) {
      float area = gs[i].box.w * gs[i].box.h;
      // The smallest area picks the inner one of nested containers; of equal ones the first in the
      // list stays.
      if (!best || area < best_area) best = &nodes[i], best_area = area;
    }
  if (best) return best->id();
  if (auto r = down([&](size_t i) { return gs[i].kind == K::Diagram && inside(gs[i].box, p); })) return r;
  return down([&](size_t i) {
    return gs[i].kind == K::Section && (inside(gs[i].box, p) || inside(section_label(fonts, nodes[i]), p));
  });
}

std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> BoardView::handles(
    Fonts& fonts) const {
  std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> out;
  // Handles belong to exactly one selected node, and not while text is being edited or the board
  // is read-only.
  if (read_only_ || selection_.size() != 1 || edit_) return out;
  const Node* n = node(selection_[0]);
  if (!n) return out;
  std::string ty = n->ty();
  if (ty == "draw" || ty == "stamp" || ty == "connector") return out;
  if (is_locked(*n)) return out;
  doc::Bx b = nbox(fonts, *n);
  // From here on in screen coordinates: with pan 10 and zoom 2, a left edge at 100 stands at 210.
  // The 3 and 20 pixel distances below therefore look the same at every zoom.
  float l = pan_.x + zoom_ * b.x, t = pan_.y + zoom_ * b.y;
  float r = pan_.x + zoom_ * (b.x + b.w), bt = pan_.y + zoom_ * (b.y + b.h);
  out.first = {{"nw", {l - 3, t - 3}}, {"ne", {r + 3, t - 3}}, {"sw", {l - 3, bt + 3}}, {"se", {r + 3, bt + 3}}};
  // Only these kinds also get the four points outside the middle of each side; an "el" node that
  // is a container gets corner handles alone.
  bool connectable = (ty == "el" && !doc::is_container(*n)) || ty == "shape" || ty == "image" || ty == "table" ||
                     ty == "embed" || ty == "sticky";
  if (connectable)
    out.second = {{'t', {(l + r) / 2, t - 20}},
                  {'r', {r + 20, (t + bt) / 2}},
                  {'b', {(l + r) / 2, bt + 20}},
                  {'l', {l - 20, (t + bt) / 2}}};
  return out;
}

}  // namespace views::board
