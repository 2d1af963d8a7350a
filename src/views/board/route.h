#pragma once
// Connector geometry: straight, curved, elbow (routed around nodes) and sequence-message routes.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/seg.h"
#include "views/board/doc.h"

namespace views::board::geom {

using doc::Pt;

struct Route {
  std::vector<Seg> segs;
  std::vector<Pt> points;
  std::vector<Pt> samples;
  Pt tip;
  Pt tip_from;
  Pt label;
};

// The view's id lookup.
using Find = std::function<const doc::Node*(const std::string& id)>;
// Elbow routes already computed, by problem key; owned by the view.
using RouteCache = std::unordered_map<std::string, std::vector<Pt>>;
inline constexpr size_t kRouteCacheLimit = 4000;

// The boxes that elbow routes go around, each widened by the routing margin and stored as its
// corners (x0, y0, x1, y1); a view may keep them while its nodes stay as they are.
struct ObstacleBoxes {
  std::vector<doc::Bx> boxes;
};
ObstacleBoxes obstacle_boxes(const std::vector<doc::Node>& nodes);

std::optional<Route> connector_route(const Find& find, const doc::Node& conn, const std::vector<doc::Node>& nodes,
                                     RouteCache& cache);
// The same with the obstacles already gathered; called with none only for routes that need none.
std::optional<Route> connector_route(const Find& find, const doc::Node& conn,
                                     const std::function<const ObstacleBoxes&()>& obstacles, RouteCache& cache);
Pt side_point(const doc::Node& node, char side);
Pt center(const doc::Node& node);

// Largest coordinate magnitude an elbow route works with. Beyond it float lines a grid apart are
// no longer distinct enough to order and to cost, so such ends and obstacles count as non-finite.
inline constexpr float kMaxRouteCoord = 1e9f;
inline bool routable(Pt p) { return std::fabs(p.x) <= kMaxRouteCoord && std::fabs(p.y) <= kMaxRouteCoord; }

// Orthogonal routing between two resolved ends (side 0 for a free end); ends that are not
// `routable` get the fixed fallback shape without a search.
std::vector<Pt> elbow_polyline(Pt a, char from_side, Pt b, char to_side, const std::vector<doc::Node>& nodes,
                               RouteCache& cache);
std::vector<Pt> elbow_polyline(Pt a, char from_side, Pt b, char to_side, const ObstacleBoxes& boxes, RouteCache& cache);
std::vector<Pt> simplify(const std::vector<Pt>& points);
// The route of a polyline: segments, points, samples, tip and a label at half its length.
Route polyline_route(std::vector<Pt> points, Pt a);

}  // namespace views::board::geom
