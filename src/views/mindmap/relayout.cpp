// Laying the same tree out again after some ideas' texts changed: those ideas are measured again,
// the branch extents above them are summed again, and the groups on the way down to them are
// placed again, while every other branch is moved as a whole by what its first idea moved.
// Positions before the manual offsets are multiples of 0.5 well inside a float's exact range, so
// a branch moved as a whole lands exactly where placing it afresh puts it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "views/mindmap/measure_idea.h"

namespace views::mindmap {

namespace {

float h_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : parent_depth == 1 ? 8.0f : 5.0f; }
float v_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : 12.0f; }

struct Replace {
  const doc::Map& map;
  Placed& p;
  std::vector<unsigned char>& on_path;  // per node: resized, its extent changed, or above such
  std::vector<size_t>& moved;           // ideas whose place before the offsets changed

  std::span<const size_t> children(size_t i) const {
    return {p.kids.data() + p.kid_at[i], p.kids.data() + p.kid_end[i]};
  }

  void put(size_t k, float x, float y) {
    if (x == p.x0[k] && y == p.y0[k]) return;
    p.x0[k] = x;
    p.y0[k] = y;
    moved.push_back(k);
  }

  // The branch below an idea that moved by (dx, dy) and whose branch did not change inside.
  void carry(size_t c, float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    for (uint32_t k = p.pos[c] + 1; k < p.pos[c] + p.span[c]; ++k) {
      const size_t b = p.pre[k];
      p.x0[b] += dx;
      p.y0[b] += dy;
      moved.push_back(b);
    }
  }

  // A child placed at (x, y): its branch moves with it, or is placed again when it changed.
  template <class Again>
  void place_child(size_t k, float x, float y, Again&& again) {
    const float dx = x - p.x0[k], dy = y - p.y0[k];
    put(k, x, y);
    if (on_path[k]) again();
    else carry(k, dx, dy);
  }

  // The horizontal group of `kids` beside `parent`, as `place::Pl::group` places it.
  void group(size_t parent, std::span<const size_t> kids, int8_t side, float edge_x, float cy) {
    struct Call {
      size_t parent;
      std::span<const size_t> kids;
      float edge_x, cy;
    };
    std::vector<Call> work{{parent, kids, edge_x, cy}};
    while (!work.empty()) {
      Call c = work.back();
      work.pop_back();
      const float gap = h_gap(p.depth[c.parent]);
      float block = 0;
      for (size_t k : c.kids) block += p.ext[k];
      if (!c.kids.empty()) block += gap * static_cast<float>(c.kids.size() - 1);
      float t = c.cy - block / 2;
      for (size_t k : c.kids) {
        const float x = side > 0 ? c.edge_x : c.edge_x - p.w[k];
        const float y = t + p.ext[k] / 2 - p.h[k] / 2;
        const float band = t + p.ext[k] / 2;
        place_child(k, x, y, [&] {
          std::span<const size_t> ch = children(k);
          if (!ch.empty()) work.push_back({k, ch, side > 0 ? x + p.w[k] + 34 : x - 34, band});
        });
        t += p.ext[k] + gap;
      }
    }
  }

  // The rows below an idea in the downward layout, as `place::Pl::put_down` places them.
  void rows(size_t top_idx) {
    std::vector<size_t> work{top_idx};
    while (!work.empty()) {
      const size_t i = work.back();
      work.pop_back();
      std::span<const size_t> ch = children(i);
      if (ch.empty()) continue;
      const bool is_root = i == map.root;
      const float g = is_root ? 22.0f : 12.0f;
      const float cx = p.x0[i] + p.w[i] / 2;
      float sum = 0;
      for (size_t k : ch) sum += p.ext[k];
      float t = cx - (sum + g * static_cast<float>(ch.size() - 1)) / 2;
      const float row = p.y0[i] + p.h[i] + (is_root ? 48.0f : 34.0f);
      for (size_t k : ch) {
        const float kcx = t + p.ext[k] / 2;
        place_child(k, kcx - p.w[k] / 2, row, [&] { work.push_back(k); });
        t += p.ext[k] + g;
      }
    }
  }
};

}  // namespace

bool relayout(const doc::Map& map, Measure& measure, bool dark, bool vi, Layout& out,
              const std::vector<size_t>& edited) {
  Placed& p = out.placed;
  const size_t n = map.nodes.size();
  if (!p.valid || p.flipped || p.layout != map.layout || p.dark != dark || p.vi != vi || out.geos.size() != n ||
      out.inputs.size() != n || out.spots.size() != n || p.w.size() != n || p.pos.size() != n || p.ox.size() != n)
    return false;
  const bool down = map.layout == 2;

  // The edited ideas, measured again where their inputs changed.
  std::vector<size_t> changed, resized;
  for (size_t e : edited) {
    if (e >= n || !out.geos[e]) continue;
    Geo& g = *out.geos[e];
    const doc::Node& node = map.nodes[e];
    // A style may change the kind and the colour of a whole branch.
    if (!(out.inputs[e].style == node.style)) return false;
    const bool root = e == map.root;
    if (same_inputs(out.inputs[e], node, root, g.depth, map.layout, vi, true)) continue;
    Geo fresh = measure_idea(map, e, g.depth, measure, vi);
    fresh.depth = g.depth;
    fresh.color = std::move(g.color);
    fresh.x = g.x;
    fresh.y = g.y;
    fresh.side = g.side;
    g = std::move(fresh);
    out.inputs[e] = inputs_of(node, root, g.depth, map.layout, vi);
    changed.push_back(e);
    if (g.w != p.w[e] || g.h != p.h[e]) resized.push_back(e);
  }
  out.changed_all = false;
  if (resized.empty()) {
    out.changed = std::move(changed);
    return true;
  }

  // Branch extents, from the resized ideas up, deepest first.
  std::vector<unsigned char> on_path(n, 0);
  std::vector<uint32_t> queue;
  for (size_t e : resized) {
    p.w[e] = out.geos[e]->w;
    p.h[e] = out.geos[e]->h;
    queue.push_back(p.pos[e]);
  }
  auto deeper_first = [](uint32_t a, uint32_t b) { return a < b; };
  std::make_heap(queue.begin(), queue.end(), deeper_first);
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), deeper_first);
    const size_t i = p.pre[queue.back()];
    queue.pop_back();
    if (on_path[i]) continue;
    on_path[i] = 1;
    const float self = down ? p.w[i] : p.h[i];
    float ext = self;
    if (p.kid_end[i] > p.kid_at[i]) {
      float sum = 0;
      for (uint32_t k = p.kid_at[i]; k < p.kid_end[i]; ++k) sum += p.ext[p.kids[k]];
      const float gap = down ? v_gap(p.depth[i]) : h_gap(p.depth[i]);
      sum += gap * static_cast<float>(p.kid_end[i] - p.kid_at[i] - 1);
      ext = std::max(self, sum);
    }
    p.ext[i] = ext;
    if (i != map.root && map.nodes[i].parent) {
      queue.push_back(p.pos[*map.nodes[i].parent]);
      std::push_heap(queue.begin(), queue.end(), deeper_first);
    }
  }

  // Placed again from the root down along the changed branches; the others move whole.
  std::vector<size_t> moved;
  Replace r{map, p, on_path, moved};
  const size_t root = map.root;
  std::span<const size_t> kids = r.children(root);
  if (down) {
    r.put(root, 0 - p.w[root] / 2, -p.h[root] / 2);
    r.rows(root);
  } else if (map.layout == 1) {
    r.put(root, 0, -p.h[root] / 2);
    r.group(root, kids, 1, p.w[root] + 60, 0);
  } else {
    r.put(root, -p.w[root] / 2, -p.h[root] / 2);
    float half = 0;
    for (size_t c : kids) half += p.ext[c];
    half /= 2;
    std::vector<size_t> right, left;
    float s = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
      const size_t c = kids[k];
      const bool to_right = k == 0 || s + p.ext[c] / 2 <= half;
      // A branch that changes sides is mirrored, not moved: that is placed whole.
      if ((to_right ? 1 : -1) != p.side0[c]) return false;
      if (to_right) {
        right.push_back(c);
        s += p.ext[c];
      } else {
        left.push_back(c);
      }
    }
    r.group(root, right, 1, p.w[root] / 2 + 60, 0);
    r.group(root, left, -1, -p.w[root] / 2 - 60, 0);
  }

  // The manual offsets of the ideas moved, as `shift` adds them; no branch may need mirroring.
  auto final_x = [&](size_t i) { return static_cast<float>(p.x0[i] + p.ox[i] + p.ax[i]); };
  auto final_y = [&](size_t i) { return static_cast<float>(p.y0[i] + p.oy[i] + p.ay[i]); };
  // The bounds grow with the new boxes; only a box that stood on their edge can shrink them.
  float* bounds = out.bounds;
  bool edge = false;
  auto leaves = [&](const Spot& s) {
    edge = edge || s.x - 30 <= bounds[0] || s.y - 26 <= bounds[1] || s.x + s.w + 30 >= bounds[2] ||
           s.y + s.h + 26 >= bounds[3];
  };
  for (size_t i : moved) {
    Geo& g = *out.geos[i];
    leaves(out.spots[i]);
    g.x = final_x(i);
    g.y = final_y(i);
    out.spots[i].x = g.x;
    out.spots[i].y = g.y;
  }
  for (size_t i : resized) {
    leaves(out.spots[i]);
    out.spots[i].w = p.w[i];
    out.spots[i].h = p.h[i];
    // A resized idea may stay in place while its width moves its centre.
    if (!std::count(moved.begin(), moved.end(), i)) moved.push_back(i);
  }
  if (!down) {
    auto keeps_side = [&](size_t c) {
      const uint32_t q = out.spots[c].parent;
      if (c == root || q == Spot::kNone) return true;
      const float pcx = out.spots[q].x + p.w[q] / 2, cx = out.spots[c].x + p.w[c] / 2;
      return (cx >= pcx ? 1 : -1) == p.side0[c];
    };
    for (size_t i : moved) {
      if (!keeps_side(i)) return false;
      for (size_t c : r.children(i))
        if (!keeps_side(c)) return false;
    }
  }
  for (size_t i : moved)
    if (!(std::fabs(p.x0[i]) < Placed::kExact && std::fabs(p.y0[i]) < Placed::kExact &&
          std::fabs(p.ext[i]) < Placed::kExact))
      p.valid = false;

  const float inf = std::numeric_limits<float>::infinity();
  float b[4] = {inf, inf, -inf, -inf};
  if (!edge) std::copy(bounds, bounds + 4, b);
  for (size_t i : edge ? p.pre : moved) {
    const Spot& g = out.spots[i];
    b[0] = std::min(b[0], g.x - 30);
    b[1] = std::min(b[1], g.y - 26);
    b[2] = std::max(b[2], g.x + g.w + 30);
    b[3] = std::max(b[3], g.y + g.h + 26);
  }
  std::copy(b, b + 4, out.bounds);
  changed.insert(changed.end(), moved.begin(), moved.end());
  out.changed = std::move(changed);
  return true;
}

}  // namespace views::mindmap
