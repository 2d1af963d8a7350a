#include "views/mindmap/layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "views/mindmap/text.h"

namespace views::mindmap {

namespace {

const char* const kLight[9] = {"#a3a29c", "#2a78d6", "#eb6834", "#1baf7a", "#eda100",
                               "#e87ba4", "#008300", "#6250d6", "#e34948"};
const char* const kDark[9] = {"#6f6e69", "#3987e5", "#d95926", "#199e70", "#c98500",
                              "#d55181", "#0ca30c", "#9085e9", "#e66767"};

struct Inset {
  float side, top, bottom;
};

// A "color" setting that names a palette entry: optional "+", decimal digits, below 9.
std::optional<unsigned> palette_index(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string_view v = *s;
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  unsigned long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    if (n > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n < 9 ? std::optional<unsigned>(static_cast<unsigned>(n)) : std::nullopt;
}

std::string size_text(float size) {
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, size);
  return std::string(b, r.ptr);
}

float round_away(float x) { return std::round(x); }

Geo measure_idea(const doc::Map& map, size_t idx, unsigned depth, Measure& measure, bool vi) {
  const doc::Node& n = map.nodes[idx];
  Geo g;
  g.depth = depth;
  const bool is_root = idx == map.root;
  const std::optional<std::string>& sz = n.style.size;
  const bool small = sz && *sz == "s", large = sz && *sz == "l", sized = small || large;
  const float normal = small ? 13 : large ? 18 : 15;
  bool bold = n.style.bold;
  Inset in{};
  if (is_root) {
    g.kind = 0;
    g.size = small ? 17 : large ? 27 : 21;
    bold = true;
    in = {22, 12, 13};
  } else {
    const auto& shape = n.style.shape;
    if (shape) g.kind = *shape == "card" ? 1 : *shape == "pill" ? 3 : *shape == "ul" ? 2 : 4;
    else g.kind = depth == 1 || map.layout == 2 ? 1 : 2;
    g.size = normal;
    switch (g.kind) {
      case 1:
        bold = bold || map.layout != 2;
        in = {14.5f, 8.5f, 9.5f};
        break;
      case 3:
        bold = true;
        in = {14, 6, 7};
        break;
      case 2: {
        bool small_default = !sized && depth >= 3;
        if (small_default) g.size = 14;
        in = {4, 3, small_default ? 5.5f : 6};
        break;
      }
      default: in = {4, 3, 3};
    }
  }
  g.font = (bold ? "bold " : "") + size_text(g.size) + "px sans-serif";
  g.pad_x = in.side;
  g.pad_top = in.top;
  if (n.media) g.badges.push_back("◫");
  if (n.style.link && !n.style.link->empty()) g.badges.push_back("↗");
  if (!n.note.empty()) g.badges.push_back("≡");
  g.has_box = n.task != 2;
  const float extra = (g.has_box ? 23.0f : 0.0f) + 20.0f * static_cast<float>(g.badges.size());
  const float max_w = is_root ? 360 : 250;
  const float wrap = std::max(40.0f, max_w - 2 * in.side - extra);

  float widest = 0;
  if (n.text.empty()) {
    const char* ph = is_root ? (vi ? "Ý chính" : "Main idea") : (vi ? "Ý mới" : "New idea");
    widest = measure.width(g.font, ph);
    g.lines = {{0, 0}};
    g.starts = {0};
    g.stops = {0};
  } else {
    const std::string& t = n.text;
    for (size_t i = 0, len; i < t.size(); i += len) {
      g.starts.push_back(i);
      text::decode(t, i, len);
    }
    g.starts.push_back(t.size());
    const size_t count = g.starts.size() - 1;
    g.stops = measure.stops(g.font, t);
    g.stops.resize(count + 1, g.stops.empty() ? 0.0f : g.stops.back());
    auto blank = [&](size_t c) { return t[g.starts[c]] == ' '; };
    size_t a = 0;
    for (size_t i = 0; i < count; ++i) {
      while (i > a && g.stops[i + 1] - g.stops[a] > wrap) {
        size_t end = i;
        for (size_t c = i; c > a; --c)
          if (blank(c - 1)) {
            end = c;
            break;
          }
        g.lines.push_back({a, end});
        a = end;
      }
    }
    g.lines.push_back({a, count});
    for (auto [f, e] : g.lines) widest = std::max(widest, g.stops[e] - g.stops[f]);
  }
  g.text_w = std::ceil(std::max(widest, g.size / 2));
  g.line_h = round_away(g.size * (is_root ? 1.25f : 1.38f));
  g.w = std::ceil(2 * in.side + g.text_w + extra);
  g.h =
      std::ceil(std::max(static_cast<float>(g.lines.size()) * g.line_h, g.has_box ? 19.0f : 0.0f) + in.top + in.bottom);
  return g;
}

}  // namespace

float Geo::text_x0(size_t line) const {
  float x0 = x + pad_x + (has_box ? 23.0f : 0.0f);
  if (kind == 0) {
    auto [f, e] = lines[line];
    x0 += (text_w - (stops[e] - stops[f])) / 2;
  }
  return x0;
}

size_t Geo::byte_at(float px, float py) const {
  if (lines.empty()) return 0;
  float l = std::floor((py - y - pad_top) / line_h);
  size_t line = l <= 0 || std::isnan(l) ? 0 : std::min(static_cast<size_t>(l), lines.size() - 1);
  auto [f, e] = lines[line];
  const float want = px - text_x0(line);
  size_t best = f;
  float best_d = std::fabs(stops[f] - stops[f] - want);
  for (size_t k = f + 1; k <= e; ++k) {
    float d = std::fabs(stops[k] - stops[f] - want);
    if (d < best_d) best = k, best_d = d;
  }
  return starts[best];
}

std::pair<float, float> Geo::caret_at(size_t byte) const {
  size_t idx = starts.size() - 1;
  for (size_t k = 0; k < starts.size(); ++k)
    if (starts[k] >= byte) {
      idx = k;
      break;
    }
  size_t line = lines.size() - 1;
  for (size_t k = 0; k < lines.size(); ++k)
    if (idx >= lines[k].first && idx < lines[k].second) {
      line = k;
      break;
    }
  return {text_x0(line) + stops[idx] - stops[lines[line].first], y + pad_top + static_cast<float>(line) * line_h};
}

Layout lay_out(const doc::Map& map, Measure& measure, bool dark, bool vi) {
  Layout out;
  const size_t n = map.nodes.size();
  out.geos.assign(n, std::nullopt);
  const char* const* pal = dark ? kDark : kLight;
  struct Entry {
    size_t idx;
    unsigned depth;
    const char* color;
  };
  std::vector<Entry> stack{{map.root, 0, dark ? "#e8e8ea" : "#1f1f1f"}};
  while (!stack.empty()) {
    Entry e = stack.back();
    stack.pop_back();
    const doc::Node& node = map.nodes[e.idx];
    if (e.idx != map.root)
      if (auto p = palette_index(node.style.color)) e.color = pal[*p];
    Geo g = measure_idea(map, e.idx, e.depth, measure, vi);
    g.color = e.color;
    out.geos[e.idx] = std::move(g);
    out.order.push_back(e.idx);
    if (node.folded) continue;
    for (size_t k = node.children.size(); k-- > 0;) {
      const char* c = e.idx == map.root ? pal[1 + k % 8] : e.color;
      stack.push_back({node.children[k], e.depth + 1, c});
    }
  }

  std::vector<place::Size> sizes(n);
  for (size_t i = 0; i < n; ++i)
    if (out.geos[i]) sizes[i] = {out.geos[i]->w, out.geos[i]->h};
  place::Pl pl(map, sizes);
  place::place(pl);

  const float inf = std::numeric_limits<float>::infinity();
  out.bounds[0] = out.bounds[1] = inf;
  out.bounds[2] = out.bounds[3] = -inf;
  for (size_t i : out.order) {
    if (!pl.vis[i]) continue;
    Geo& g = *out.geos[i];
    g.x = pl.x[i];
    g.y = pl.y[i];
    g.side = pl.side[i];
    out.bounds[0] = std::min(out.bounds[0], g.x - 30);
    out.bounds[1] = std::min(out.bounds[1], g.y - 26);
    out.bounds[2] = std::max(out.bounds[2], g.x + g.w + 30);
    out.bounds[3] = std::max(out.bounds[3], g.y + g.h + 26);
  }
  return out;
}

namespace place {

Pl::Pl(const doc::Map& m, const std::vector<Size>& s)
    : map(m),
      sizes(s),
      x(m.nodes.size()),
      y(m.nodes.size()),
      ext(m.nodes.size()),
      side(m.nodes.size(), 1),
      vis(m.nodes.size(), 0),
      depth(m.nodes.size(), 0) {}

void Pl::mark() {
  std::vector<size_t> stack{map.root};
  vis[map.root] = 1;
  depth[map.root] = 0;
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    if (map.nodes[i].folded) continue;
    for (size_t c : map.nodes[i].children) {
      vis[c] = 1;
      depth[c] = depth[i] + 1;
      stack.push_back(c);
    }
  }
}

namespace {

// The visible ideas, each after its parent: children come later in the list than their parent.
std::vector<size_t> top_down(const Pl& pl) {
  std::vector<size_t> out, stack{pl.map.root};
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    out.push_back(i);
    if (!pl.map.nodes[i].folded)
      for (size_t c : pl.map.nodes[i].children) stack.push_back(c);
  }
  return out;
}

float h_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : parent_depth == 1 ? 8.0f : 5.0f; }
float v_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : 12.0f; }

template <class Own, class Gap>
void extents(Pl& pl, Own own, Gap gap) {
  auto list = top_down(pl);
  for (size_t k = list.size(); k-- > 0;) {
    size_t i = list[k];
    const doc::Node& nd = pl.map.nodes[i];
    float self = own(pl.sizes[i]);
    if (nd.folded || nd.children.empty()) {
      pl.ext[i] = self;
      continue;
    }
    float sum = 0;
    for (size_t c : nd.children) sum += pl.ext[c];
    sum += gap(pl.depth[i]) * static_cast<float>(nd.children.size() - 1);
    pl.ext[i] = std::max(self, sum);
  }
}

}  // namespace

void Pl::sh() {
  extents(
      *this, [](const Size& s) { return s.h; }, h_gap);
}

void Pl::sw() {
  extents(
      *this, [](const Size& s) { return s.w; }, v_gap);
}

void Pl::group(size_t parent, const std::vector<size_t>& kids, int8_t sd, float edge_x, float cy) {
  struct Call {
    size_t parent;
    const std::vector<size_t>* kids;
    int8_t side;
    float edge_x, cy;
  };
  std::vector<Call> work{{parent, &kids, sd, edge_x, cy}};
  while (!work.empty()) {
    Call c = work.back();
    work.pop_back();
    const float gap = h_gap(depth[c.parent]);
    float block = 0;
    for (size_t k : *c.kids) block += ext[k];
    if (!c.kids->empty()) block += gap * static_cast<float>(c.kids->size() - 1);
    float t = c.cy - block / 2;
    for (size_t k : *c.kids) {
      const Size& s = sizes[k];
      x[k] = c.side > 0 ? c.edge_x : c.edge_x - s.w;
      y[k] = t + ext[k] / 2 - s.h / 2;
      side[k] = c.side;
      const doc::Node& nd = map.nodes[k];
      if (!nd.folded && !nd.children.empty())
        work.push_back({k, &nd.children, c.side, c.side > 0 ? x[k] + s.w + 34 : x[k] - 34, t + ext[k] / 2});
      t += ext[k] + gap;
    }
  }
}

void Pl::put_down(size_t idx, float cx, float top) {
  struct Call {
    size_t idx;
    float cx, top;
  };
  std::vector<Call> work{{idx, cx, top}};
  while (!work.empty()) {
    Call c = work.back();
    work.pop_back();
    const Size& s = sizes[c.idx];
    x[c.idx] = c.cx - s.w / 2;
    y[c.idx] = c.top;
    side[c.idx] = 0;
    const doc::Node& nd = map.nodes[c.idx];
    if (nd.folded || nd.children.empty()) continue;
    const bool is_root = c.idx == map.root;
    const float g = is_root ? 22.0f : 12.0f;
    float sum = 0;
    for (size_t k : nd.children) sum += ext[k];
    float t = c.cx - (sum + g * static_cast<float>(nd.children.size() - 1)) / 2;
    const float row = y[c.idx] + s.h + (is_root ? 48.0f : 34.0f);
    for (size_t k : nd.children) {
      work.push_back({k, t + ext[k] / 2, row});
      t += ext[k] + g;
    }
  }
}

void Pl::shift() {
  struct Entry {
    size_t idx;
    double ax, ay;
  };
  std::vector<Entry> stack{{map.root, 0, 0}};
  while (!stack.empty()) {
    Entry e = stack.back();
    stack.pop_back();
    const doc::Node& nd = map.nodes[e.idx];
    double ox = nd.offset ? nd.offset->first : 0, oy = nd.offset ? nd.offset->second : 0;
    x[e.idx] = static_cast<float>(x[e.idx] + ox + e.ax);
    y[e.idx] = static_cast<float>(y[e.idx] + oy + e.ay);
    if (nd.folded) continue;
    const bool is_root = e.idx == map.root;
    for (size_t c : nd.children) stack.push_back({c, is_root ? e.ax : e.ax + ox, is_root ? e.ay : e.ay + oy});
  }
}

void Pl::flip() {
  std::vector<size_t> stack{map.root};
  while (!stack.empty()) {
    size_t p = stack.back();
    stack.pop_back();
    const doc::Node& nd = map.nodes[p];
    if (nd.folded) continue;
    const float pcx = x[p] + sizes[p].w / 2;
    for (size_t c : nd.children) {
      const float cx = x[c] + sizes[c].w / 2;
      const int8_t want = cx >= pcx ? 1 : -1;
      if (want != side[c]) {
        for (size_t b : map.all(c)) {
          if (b != c && vis[b]) x[b] = 2 * cx - x[b] - sizes[b].w;
          side[b] = static_cast<int8_t>(-side[b]);
        }
      }
      stack.push_back(c);
    }
  }
}

void place(Pl& pl) {
  pl.mark();
  const doc::Map& m = pl.map;
  const size_t r = m.root;
  const Size rs = pl.sizes[r];
  const doc::Node& root = m.nodes[r];
  static const std::vector<size_t> kNone;
  const std::vector<size_t>& kids = root.folded ? kNone : root.children;
  if (m.layout == 2) {
    pl.sw();
    pl.put_down(r, 0, -rs.h / 2);
  } else if (m.layout == 1) {
    pl.sh();
    pl.x[r] = 0;
    pl.y[r] = -rs.h / 2;
    pl.group(r, kids, 1, rs.w + 60, 0);
  } else {
    pl.sh();
    pl.x[r] = -rs.w / 2;
    pl.y[r] = -rs.h / 2;
    float half = 0;
    for (size_t c : kids) half += pl.ext[c];
    half /= 2;
    std::vector<size_t> right, left;
    float s = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
      size_t c = kids[k];
      if (k == 0 || s + pl.ext[c] / 2 <= half) {
        right.push_back(c);
        s += pl.ext[c];
      } else {
        left.push_back(c);
      }
    }
    pl.group(r, right, 1, rs.w / 2 + 60, 0);
    pl.group(r, left, -1, -rs.w / 2 - 60, 0);
  }
  pl.shift();
  if (m.layout != 2) pl.flip();
}

}  // namespace place

}  // namespace views::mindmap
