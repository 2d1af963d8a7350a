// What lies under a board point, in stacking order, and where the selection's handles stand.
#include <algorithm>
#include <cmath>

#include "views/board/board_view.h"
#include "views/board/palette.h"
#include "views/board/rel.h"

namespace views::board {

namespace {

bool inside(const doc::Bx& b, Pt p) { return b.x <= p.x && p.x <= b.x + b.w && b.y <= p.y && p.y <= b.y + b.h; }

float seg_dist(Pt p, Pt a, Pt b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from p to a polyline; none without points.
std::optional<float> poly_dist(Pt p, const std::vector<Pt>& pts) {
  if (pts.empty()) return std::nullopt;
  if (pts.size() == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y);
  float d = std::numeric_limits<float>::infinity();
  for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, seg_dist(p, pts[i - 1], pts[i]));
  return d;
}

bool ordinary(const Node& n) {
  std::string ty = n.ty();
  return ty != "draw" && ty != "stamp" && ty != "section" && ty != "diagram" && ty != "connector" &&
         !doc::is_container(n);
}

}  // namespace

std::optional<std::string> BoardView::hit(Fonts& fonts, float px, float py) const {
  const Pt p{px, py};
  const auto& nodes = doc_.nodes;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->ty() == "stamp" && inside(doc::box_of(*it), p)) return it->id();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->ty() != "draw") continue;
    const Json* wv = it->get("width");
    float a = wv && wv->is_number() ? wv->get<float>() + 8 : 16;
    a = std::max(std::max(a, 16.0f), 12 / zoom_);
    float half = a / 2;
    float x = it->x(), y = it->y(), w = it->w(), h = it->h();
    if (px < x - half || px > x + w + half || py < y - half || py > y + h + half) continue;
    std::vector<Pt> pts = points(*it);
    for (Pt& q : pts) q = {q.x + x, q.y + y};
    if (auto d = poly_dist(p, pts); d && *d <= half) return it->id();
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (ordinary(*it) && inside(nbox(fonts, *it), p)) return it->id();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->ty() != "connector") continue;
    auto r = route(*it);
    if (!r) continue;
    if (auto d = poly_dist(p, r->samples); d && *d <= std::max(7 / zoom_, 9.0f)) return it->id();
  }
  geom::Find find = [this](const std::string& id) { return node(id); };
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->ty() != "el") continue;
    std::string el = it->text("el");
    if (el != "seq.actor" && el != "seq.participant") continue;
    const Node* d = geom::diagram_of(find, *it);
    if (!d) continue;
    if (std::fabs(px - (it->x() + it->w() / 2)) <= 8 / std::min(zoom_, 1.0f) && it->y() + it->h() < py &&
        py < d->y() + d->h())
      return it->id();
  }
  const Node* best = nullptr;
  for (const Node& n : nodes)
    if (doc::is_container(n) && inside(doc::box_of(n), p) && (!best || n.w() * n.h() < best->w() * best->h()))
      best = &n;
  if (best) return best->id();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->ty() == "diagram" && inside(doc::box_of(*it), p)) return it->id();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->ty() == "section" && (inside(doc::box_of(*it), p) || inside(section_label(fonts, *it), p)))
      return it->id();
  return std::nullopt;
}

std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> BoardView::handles(
    Fonts& fonts) const {
  std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> out;
  if (read_only_ || selection_.size() != 1 || edit_) return out;
  const Node* n = node(selection_[0]);
  if (!n) return out;
  std::string ty = n->ty();
  if (ty == "draw" || ty == "stamp" || ty == "connector") return out;
  const Json* lv = n->get("locked");
  if (lv && lv->is_boolean() && lv->get<bool>()) return out;
  doc::Bx b = nbox(fonts, *n);
  float l = pan_.x + zoom_ * b.x, t = pan_.y + zoom_ * b.y;
  float r = pan_.x + zoom_ * (b.x + b.w), bt = pan_.y + zoom_ * (b.y + b.h);
  out.first = {{"nw", {l - 3, t - 3}}, {"ne", {r + 3, t - 3}}, {"sw", {l - 3, bt + 3}}, {"se", {r + 3, bt + 3}}};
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
