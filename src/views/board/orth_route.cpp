// Orthogonal ("elbow") connector routing: a cheapest path with few bends over a grid of candidate
// lines around the nearby nodes, cached by problem, with a fixed Z or L shape as the fallback.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <queue>

#include "views/board/palette.h"
#include "views/board/route.h"

namespace views::board::geom {

namespace {

// The key is the distance from the box centre to the nearer of the two route ends, and it only
// serves to rank obstacles.
struct Ob {
  float x0, y0, x1, y1, key;
};

// Directions run right, left, down, up, with y growing downwards. Opposites differ only in the
// lowest bit, which reverse() relies on, and indexes below 2 are the horizontal ones, so the order
// can't change alone.
constexpr float kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
// This cap bounds the grid: 3 lines from the ends and the middle plus 2 per obstacle give at most
// 83 lines per axis.
constexpr int kMaxObstacles = 40;

int dir_of(char side) {
  switch (side) {
    case 'r': return 0;
    case 'l': return 1;
    case 'b': return 2;
    case 't': return 3;
    default: return -1;
  }
}

int reverse(int d) { return d ^ 1; }

// Grid lines and the values looked up among them both pass through here, so search() can find a
// line by exact float equality.
float round2(float v) { return std::round(v * 100.0f) / 100.0f; }

// Negative zero compares equal to 0 and gives the same text, so it can't split a cache key. Other
// values get the shortest text that reads back as the same float, so distinct coordinates stay
// distinct.
void put_float(std::string& out, float v) {
  if (v == 0) {
    out += '0';
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

// Picks the boxes that matter for one route: those reaching into a window 400 beyond the two stub
// ends, nearest first. Far boxes drop out here and so don't enter the cache key either.
std::vector<Ob> obstacles(const ObstacleBoxes& boxes, Pt fs, Pt ts) {
  float wl = std::min(fs.x, ts.x) - 400, wr = std::max(fs.x, ts.x) + 400;
  float wt = std::min(fs.y, ts.y) - 400, wb = std::max(fs.y, ts.y) + 400;
  std::vector<Ob> obs;
  for (const doc::Bx& b : boxes.boxes) {
    Ob o{b.x, b.y, b.w, b.h, 0};  // corners, not sizes
    if (o.y0 > wb || o.x0 > wr || o.x1 < wl || o.y1 < wt) continue;
    auto inside = [&](Pt p) { return o.x0 < p.x && p.x < o.x1 && o.y0 < p.y && p.y < o.y1; };
    // A box strictly around a stub end would block the moves out of that point, so it is ignored.
    // The connector's own node normally stays: with its right edge at 100, the grown box ends at
    // 116 and the stub at 124.
    if (inside(fs) || inside(ts)) continue;
    float cx = (o.x0 + o.x1) / 2, cy = (o.y0 + o.y1) / 2;
    o.key = std::min(std::hypot(cx - fs.x, cy - fs.y), std::hypot(cx - ts.x, cy - ts.y));
    // A NaN key would break the ordering that the sort needs.
    if (!std::isfinite(o.key)) continue;
    obs.push_back(o);
  }
  // Equal distances keep node order, so the same input gives the same obstacles and the same cache
  // key.
  std::stable_sort(obs.begin(), obs.end(), [](const Ob& a, const Ob& b) { return a.key < b.key; });
  if (obs.size() > kMaxObstacles) obs.resize(kMaxObstacles);
  return obs;
}

// With routable ends and obstacles no move costs more than about 2e9 and no path has more moves
// than there are states (83 x 83 x 4), so a key stays below 6e16 and never saturates.
uint64_t key_of(double cost) {
  double k = cost * 1000;
  // The negated test also catches NaN. Converting NaN or a value of 2^64 and up to an integer is
  // undefined, hence this check and the next.
  if (!(k > 0)) return 0;
  if (k >= 1.8446744073709552e19) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(k);
}

// Runs Dijkstra over states of x line, y line and travel direction; the direction is part of the
// state because turns cost extra. Returns the points from a to b, or nothing when the goal can't
// be reached.
std::optional<std::vector<Pt>> search(Pt a, Pt b, Pt fs, Pt ts, int fd, int td, float mx, float my,
                                      const std::vector<Ob>& obs) {
  std::vector<float> xs = {round2(fs.x), round2(ts.x), round2(mx)}, ys = {round2(fs.y), round2(ts.y), round2(my)};
  for (auto& o : obs) {
    xs.push_back(round2(o.x0));
    xs.push_back(round2(o.x1));
    ys.push_back(round2(o.y0));
    ys.push_back(round2(o.y1));
  }
  // Sorted, distinct lines make index + 1 the next line over and allow binary search.
  for (auto* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  auto index = [](const std::vector<float>& v, float x) -> int {
    auto it = std::lower_bound(v.begin(), v.end(), x);
    return it != v.end() && *it == x ? static_cast<int>(it - v.begin()) : -1;
  };
  int sx = index(xs, round2(fs.x)), sy = index(ys, round2(fs.y));
  int gx = index(xs, round2(ts.x)), gy = index(ys, round2(ts.y));
  if (sx < 0 || sy < 0 || gx < 0 || gy < 0) return std::nullopt;
  const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  const size_t states = static_cast<size_t>(nx) * ny * 4;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<double> cost(states, kInf);
  std::vector<uint32_t> pred(states, kNone);
  using Entry = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  // Packs a state so that it can be taken apart by division. With ny = 5, line pair (2, 3) and
  // direction 1 give (2 * 5 + 3) * 4 + 1 = 53; then 53 % 4 = 1, 53 / 4 = 13, 13 / 5 = 2 and 13 % 5
  // = 3.
  auto state = [&](int ix, int iy, int d) { return static_cast<uint32_t>((ix * ny + iy) * 4 + d); };
  // An end with a side starts only in its outward direction, and since reversing is barred, the
  // path can't go straight back to the node. A free point starts in all four, so its first move is
  // never charged as a turn.
  for (int d = 0; d < 4; ++d) {
    if (fd >= 0 && d != fd) continue;
    cost[state(sx, sy, d)] = 0;
    heap.push({0, state(sx, sy, d)});
  }
  double best_total = kInf;
  uint32_t best = kNone;
  // Which moves between neighbouring lines pass through an obstacle, worked out once per search:
  // hblock[iy * nx + ix] for the move from line ix to ix + 1 along y line iy, vblock likewise.
  std::vector<char> hblock(static_cast<size_t>(nx) * ny, 0), vblock(static_cast<size_t>(nx) * ny, 0);
  for (auto& o : obs) {
    // Lines strictly inside the box across the move, and the moves that overlap it along.
    auto inside = [](const std::vector<float>& v, float lo, float hi) {
      size_t a = static_cast<size_t>(std::upper_bound(v.begin(), v.end(), lo) - v.begin());
      size_t b = static_cast<size_t>(std::lower_bound(v.begin(), v.end(), hi) - v.begin());
      return std::pair{a, b};
    };
    auto overlapping = [](const std::vector<float>& v, float lo, float hi) {
      // Moves i (from v[i] to v[i + 1]) with v[i + 1] > lo and v[i] < hi.
      size_t a = static_cast<size_t>(std::upper_bound(v.begin(), v.end(), lo) - v.begin());
      a = a == 0 ? 0 : a - 1;
      size_t b = static_cast<size_t>(std::lower_bound(v.begin(), v.end(), hi) - v.begin());
      return std::pair{a, b};
    };
    auto [ry0, ry1] = inside(ys, o.y0, o.y1);
    auto [hx0, hx1] = overlapping(xs, o.x0, o.x1);
    for (size_t iy = ry0; iy < ry1; ++iy)
      for (size_t ix = hx0; ix < hx1 && ix + 1 < static_cast<size_t>(nx); ++ix)
        if (xs[ix + 1] > o.x0 && xs[ix] < o.x1) hblock[iy * nx + ix] = 1;
    auto [rx0, rx1] = inside(xs, o.x0, o.x1);
    auto [vy0, vy1] = overlapping(ys, o.y0, o.y1);
    for (size_t ix = rx0; ix < rx1; ++ix)
      for (size_t iy = vy0; iy < vy1 && iy + 1 < static_cast<size_t>(ny); ++iy)
        if (ys[iy + 1] > o.y0 && ys[iy] < o.y1) vblock[ix * ny + iy] = 1;
  }
  // Taking the lower of the two line indexes lets both directions of a move share one flag.
  auto blocked = [&](int k, int ix, int iy, int jx, int jy) {
    if (k < 2) return hblock[static_cast<size_t>(iy) * nx + std::min(ix, jx)] != 0;
    return vblock[static_cast<size_t>(ix) * ny + std::min(iy, jy)] != 0;
  };
  while (!heap.empty()) {
    auto [key, st] = heap.top();
    heap.pop();
    double c = static_cast<double>(key) / 1000;
    // Skips entries outdated by a cheaper cost, and those that can no longer beat the best
    // arrival. The key was cut to thousandths, so a current entry reads at or just below its
    // stored cost.
    if (c > cost[st] + 0.000001 || c >= best_total) continue;
    int dir = static_cast<int>(st % 4);
    int cell = static_cast<int>(st / 4);
    int ix = cell / ny, iy = cell % ny;
    if (ix == gx && iy == gy) {
      // The last stretch from the stub to b runs opposite to the target's side. For side 'l',
      // arriving rightwards is free, arriving leftwards would mean doubling back and is ruled out,
      // and arriving up or down pays for one more bend.
      double total = c + (td < 0 ? 0 : dir == reverse(td) ? 0 : dir == td ? kInf : 40);
      if (total < best_total) {
        best_total = total;
        best = st;
      }
    }
    float x = xs[ix], y = ys[iy];
    for (int k = 0; k < 4; ++k) {
      if (k == reverse(dir)) continue;
      int jx = ix + static_cast<int>(kDx[k]), jy = iy + static_cast<int>(kDy[k]);
      if (jx < 0 || jy < 0 || jx >= nx || jy >= ny) continue;
      float x2 = xs[jx], y2 = ys[jy];
      bool horizontal = k < 2;
      if (blocked(k, ix, iy, jx, jy)) continue;
      // A bend costs as much as 40 units of length. The small extra pulls the new run towards the
      // middle line, which decides between routes of equal length and bends: a turn onto a run 100
      // away from the middle costs 41.
      double turn = k == dir ? 0 : horizontal ? 40 + 0.01 * std::fabs(y - my) : 40 + 0.01 * std::fabs(x - mx);
      double nc = c + std::fabs(x2 - x) + std::fabs(y2 - y) + turn;
      uint32_t ns = state(jx, jy, k);
      if (nc < cost[ns]) {
        cost[ns] = nc;
        pred[ns] = st;
        heap.push({key_of(nc), ns});
      }
    }
  }
  // Also taken when the goal was reached only in the ruled-out direction, as an infinite total
  // never becomes the best.
  if (best == kNone) return std::nullopt;
  std::vector<Pt> cells;
  for (uint32_t s = best; s != kNone; s = pred[s]) {
    // A path visits each state at most once; a longer walk is a broken chain and gets the fallback.
    if (cells.size() >= states) return std::nullopt;
    int cell = static_cast<int>(s / 4);
    cells.push_back({xs[cell / ny], ys[cell % ny]});
  }
  std::reverse(cells.begin(), cells.end());
  // The true ends go in unrounded around the rounded grid points; the caller merges the straight
  // runs.
  std::vector<Pt> out = {a};
  out.insert(out.end(), cells.begin(), cells.end());
  out.push_back(b);
  return out;
}

// Ignores obstacles. A Z through the middle line joins ends that leave along the same axis, and an
// L with one corner joins the others: from 'r' to 't' the corner is at (ts.x, fs.y). A free start
// leaves along the longer axis.
std::vector<Pt> fallback(Pt a, Pt b, Pt fs, Pt ts, int fd, int td, float mx, float my) {
  bool h = fd >= 0 ? fd < 2 : std::fabs(ts.x - fs.x) >= std::fabs(ts.y - fs.y);
  bool z = td < 0 || (h && td < 2) || (!h && td >= 2);
  std::vector<Pt> out = {a, fs};
  if (z && h) {
    out.push_back({mx, fs.y});
    out.push_back({mx, ts.y});
  } else if (z) {
    out.push_back({fs.x, my});
    out.push_back({ts.x, my});
  } else if (h) {
    out.push_back({ts.x, fs.y});
  } else {
    out.push_back({fs.x, ts.y});
  }
  out.push_back(ts);
  out.push_back(b);
  return out;
}

}  // namespace

// Drops repeated points, then middle points of runs on one x or y, by exact comparison. (0,0),
// (5,0), (9,0), (9,4) becomes (0,0), (9,0), (9,4).
std::vector<Pt> simplify(const std::vector<Pt>& points) {
  std::vector<Pt> dedup;
  for (const Pt& p : points)
    if (dedup.empty() || !(dedup.back() == p)) dedup.push_back(p);
  std::vector<Pt> out;
  for (const Pt& p : dedup) {
    while (out.size() >= 2) {
      const Pt& u = out[out.size() - 2];
      const Pt& v = out.back();
      if ((u.x == v.x && v.x == p.x) || (u.y == v.y && v.y == p.y)) out.pop_back();
      else break;
    }
    out.push_back(p);
  }
  return out;
}

ObstacleBoxes obstacle_boxes(const std::vector<doc::Node>& nodes) {
  ObstacleBoxes out;
  for (const doc::Node& n : nodes) {
    std::string ty = n.ty();
    if (ty == "draw" || ty == "stamp" || ty == "section" || ty == "diagram" || ty == "connector" ||
        doc::is_container(n))
      continue;
    const doc::Json* w = n.get("w");
    const doc::Json* h = n.get("h");
    // The negated comparisons also turn away NaN sizes.
    if (!w || !h || !w->is_number() || !h->is_number() || !(w->get<float>() > 0) || !(h->get<float>() > 0)) continue;
    float x = n.x(), y = n.y();
    // The margin of 16 is smaller than the stub length of 24 in elbow_polyline, so a stub ends
    // outside its own node's box.
    Pt a{x - 16, y - 16}, b{(x + w->get<float>()) + 16, (y + h->get<float>()) + 16};
    // Boxes that are not finite, or too far out to order and cost, take no part.
    if (!routable(a) || !routable(b)) continue;
    // The w and h members carry the right and bottom corner here, which is how obstacles() reads
    // them.
    out.boxes.push_back({a.x, a.y, b.x, b.y});
  }
  return out;
}

std::vector<Pt> elbow_polyline(Pt a, char from_side, Pt b, char to_side, const std::vector<doc::Node>& nodes,
                               RouteCache& cache) {
  return elbow_polyline(a, from_side, b, to_side, obstacle_boxes(nodes), cache);
}

std::vector<Pt> elbow_polyline(Pt a, char from_side, Pt b, char to_side, const ObstacleBoxes& boxes,
                               RouteCache& cache) {
  int fd = dir_of(from_side), td = dir_of(to_side);
  // A stub leads 24 straight out of a sided end before the route may bend; a free point is its own
  // stub.
  Pt fs = fd < 0 ? a : Pt{a.x + kDx[fd] * 24, a.y + kDy[fd] * 24};
  Pt ts = td < 0 ? b : Pt{b.x + kDx[td] * 24, b.y + kDy[td] * 24};
  float mx = (fs.x + ts.x) * 0.5f, my = (fs.y + ts.y) * 0.5f;
  if (!routable(fs) || !routable(ts)) return simplify(fallback(a, b, fs, ts, fd, td, mx, my));
  std::vector<Ob> obs = obstacles(boxes, fs, ts);

  // The key holds all that the result depends on: both ends, their directions and the chosen boxes
  // in order. Stubs and middle lines follow from these. Any new input to search() must be added
  // here, or stale paths would be returned.
  std::string key;
  key.reserve(64 + obs.size() * 40);
  for (auto [p, d, last] : {std::tuple{a, fd, false}, std::tuple{b, td, true}}) {
    put_float(key, p.x);
    key += ',';
    put_float(key, p.y);
    key += ',';
    key += std::to_string(d);
    if (!last) key += ';';
  }
  for (auto& o : obs) {
    const float vals[4] = {o.x0, o.y0, o.x1, o.y1};
    for (int i = 0; i < 4; ++i) {
      key += i == 0 ? ';' : ',';
      put_float(key, vals[i]);
    }
  }
  if (!cache.empty())
    if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto found = search(a, b, fs, ts, fd, td, mx, my, obs);
  std::vector<Pt> path = simplify(found ? *found : fallback(a, b, fs, ts, fd, td, mx, my));
  // The cache is emptied whole instead of evicting single entries, so an insertion here leaves at
  // most kRouteCacheLimit + 1 of them.
  if (cache.size() > kRouteCacheLimit) cache.clear();
  cache.emplace(std::move(key), path);
  return path;
}

}  // namespace views::board::geom
