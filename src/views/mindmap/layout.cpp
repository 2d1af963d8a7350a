/*
 * Turns the tree of ideas into boxes with positions, sizes and colours. `lay_out` walks the
 * unfolded ideas, measures those whose kept inputs no longer match, and hands the sizes to
 * `place::place`. That marks the visible ideas parent first, adds up the room each branch needs
 * from the leaves upwards, assigns positions from the root downwards, and then applies manual
 * offsets and side changes. The results are copied into the layout before `keep_placement` moves
 * the working arrays out, so that step has to come last.
 */
#include "views/mindmap/layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "views/mindmap/measure_idea.h"
#include "views/mindmap/text.h"

namespace views::mindmap {

namespace {

// Children of the root take entries 1 to 8 in turn; entry 0 is reached only by a colour setting of
// 0.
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
    // Stops before `n * 10 + 9` could overflow. Leading zeros are accepted, so "007" names entry
    // 7.
    if (n > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n < 9 ? std::optional<unsigned>(static_cast<unsigned>(n)) : std::nullopt;
}

// `to_chars` writes the shortest form without regard to the locale: 21 gives "21", so the font
// string has no stray decimals or commas.
std::string size_text(float size) {
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, size);
  return std::string(b, r.ptr);
}

float round_away(float x) { return std::round(x); }

// The most lines an idea shows: taller than any window at the smallest zoom. The text past them
// stays in the idea but is neither measured nor drawn, so that a huge idea opens in bounded time
// and memory.
constexpr size_t kMaxLines = 500;
// Texts up to this many bytes are measured whole; a longer one is measured from its start, in a
// piece that doubles until it holds the lines shown.
constexpr size_t kWholeText = 64 * 1024;

// The first `bytes` bytes of the text, backed off to a character start.
std::string_view head_of(std::string_view t, size_t bytes) {
  // Also guards the loop below, which reads `t[bytes]` and needs it to lie inside the text.
  if (bytes >= t.size()) return t;
  while (bytes > 0 && (static_cast<unsigned char>(t[bytes]) & 0xC0) == 0x80) --bytes;
  return t.substr(0, bytes);
}

// Fills the idea's character starts, stops and lines from a non-empty text at the wrap width.
// With more than kMaxLines lines, the lines after those and their characters are left out.
void wrap_text(Geo& g, std::string_view text, float wrap, Measure& measure) {
  // A text of 100000 bytes is tried at 16384, 32768 and 65536 bytes, then whole. The loop ends
  // when the line limit is reached or the piece is the entire text.
  for (size_t want = text.size() <= kWholeText ? text.size() : kWholeText / 4;; want *= 2) {
    const std::string_view t = head_of(text, want);
    g.starts.clear();
    g.lines.clear();
    for (size_t i = 0, len; i < t.size(); i += len) {
      g.starts.push_back(i);
      text::decode(t, i, len);
    }
    // One extra start marks the end of the text, so a line's end index is valid in both `starts`
    // and `stops`.
    g.starts.push_back(t.size());
    const size_t count = g.starts.size() - 1;
    g.stops = measure.stops(g.font, t);
    // Forces one stop per start however many the measurer returned, repeating the last one if
    // there were too few.
    g.stops.resize(count + 1, g.stops.empty() ? 0.0f : g.stops.back());
    auto blank = [&](size_t c) { return t[g.starts[c]] == ' '; };
    size_t a = 0;
    bool full = false;
    for (size_t i = 0; i < count && !full; ++i) {
      // Breaks after the last space that fits, or before character `i` when the line has none; `i
      // > a` leaves at least one character on a line. With characters 10 wide and a wrap of 40,
      // "ab cdef" overflows at "d", breaks after the space and gives {0, 3} and {3, 7}. It loops
      // because the rest may still be too wide.
      while (i > a && g.stops[i + 1] - g.stops[a] > wrap) {
        size_t end = i;
        for (size_t c = i; c > a; --c)
          if (blank(c - 1)) {
            end = c;
            break;
          }
        g.lines.push_back({a, end});
        a = end;
        if (g.lines.size() == kMaxLines) {
          full = true;
          break;
        }
      }
    }
    if (full) {
      // The shown part ends with the last line.
      g.starts.resize(a + 1);
      // `a` is the end of the last line kept, so entry `a` itself must remain.
      g.stops.resize(a + 1);
      return;
    }
    // In a partial piece the leftover characters are not yet a line, as more text follows; a
    // larger piece is tried instead.
    if (t.size() == text.size()) {
      g.lines.push_back({a, count});
      return;
    }
  }
}

// The connector style a line setting names: 0 curve, 1 straight, 2 elbow.
uint8_t line_of(const std::optional<std::string>& s) {
  if (!s || s->empty()) return 0;
  return *s == "straight" ? 1 : *s == "elbow" ? 2 : 0;
}

}  // namespace

// Works out font, padding, wrapped lines and box size. Position, side and colour are left to
// `lay_out`. Whatever this reads from the idea or the map has to be covered by `same_inputs` as
// well, or a stale measurement is reused.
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
    // A shape name other than these three gives kind 4. With no shape set, the root's children,
    // and other ideas in the downward layout, get kind 1, the rest kind 2.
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
        // Ideas from depth 3 on are a little smaller, unless a size "s" or "l" is set.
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
  // The task box and badges take their room from the text. A kind 1 idea with a box and one badge
  // wraps at 250 - 29 - 43 = 178. The floor of 40 keeps some room for text.
  const float wrap = std::max(40.0f, max_w - 2 * in.side - extra);

  float widest = 0;
  if (n.text.empty()) {
    const char* ph = is_root ? (vi ? "Ý chính" : "Main idea") : (vi ? "Ý mới" : "New idea");
    // An empty idea is as wide as its placeholder, yet its one line holds no characters, so the
    // caret has only byte 0 to stand on.
    widest = measure.width(g.font, ph);
    g.lines = {{0, 0}};
    g.starts = {0};
    g.stops = {0};
  } else {
    wrap_text(g, n.text, wrap, measure);
    for (auto [f, e] : g.lines) widest = std::max(widest, g.stops[e] - g.stops[f]);
  }
  g.text_w = std::ceil(std::max(widest, g.size / 2));
  g.line_h = round_away(g.size * (is_root ? 1.25f : 1.38f));
  g.w = std::ceil(2 * in.side + g.text_w + extra);
  // Two lines at size 15 in kind 1: the line height is 20.7 rounded to 21, so the box is 42 + 8.5
  // + 9.5 = 60 high. A task box needs at least 19 inside the padding.
  g.h =
      std::ceil(std::max(static_cast<float>(g.lines.size()) * g.line_h, g.has_box ? 19.0f : 0.0f) + in.top + in.bottom);
  return g;
}

// Only kind 0 centres its lines within the text width; other kinds start at the left padding,
// after any task box.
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
  // A point above the text, or a NaN, picks the first line, and one below it the last.
  size_t line = l <= 0 || std::isnan(l) ? 0 : std::min(static_cast<size_t>(l), lines.size() - 1);
  auto [f, e] = lines[line];
  const float want = px - text_x0(line);
  size_t best = f;
  float best_d = std::fabs(stops[f] - stops[f] - want);
  // Picks the nearest character edge, the line's end included; at equal distance the earlier edge
  // stays.
  for (size_t k = f + 1; k <= e; ++k) {
    float d = std::fabs(stops[k] - stops[f] - want);
    if (d < best_d) best = k, best_d = d;
  }
  return starts[best];
}

// A byte inside a character moves to the next character start, and one past the last start goes to
// that start.
std::pair<float, float> Geo::caret_at(size_t byte) const {
  size_t idx = starts.size() - 1;
  for (size_t k = 0; k < starts.size(); ++k)
    if (starts[k] >= byte) {
      idx = k;
      break;
    }
  size_t line = lines.size() - 1;
  // Line ranges are half open, so a caret at a wrap point shows at the start of the following
  // line. With lines {0, 3} and {3, 7}, index 3 is on the second; index 7 matches neither and
  // keeps the default, the last line.
  for (size_t k = 0; k < lines.size(); ++k)
    if (idx >= lines[k].first && idx < lines[k].second) {
      line = k;
      break;
    }
  return {text_x0(line) + stops[idx] - stops[lines[line].first], y + pad_top + static_cast<float>(line) * line_h};
}

// Depth is capped at 3 because measuring only tells apart 1, 2 and "3 or more" below the root.
// Without `compare_text` the caller vouches that text and style are unchanged, which spares
// comparing long strings.
bool same_inputs(const Measured& m, const doc::Node& n, bool root, unsigned depth, uint8_t layout, bool vi,
                 bool compare_text) {
  return m.root == root && m.depth == std::min(depth, 3u) && m.layout == layout && m.vi == vi && m.task == n.task &&
         m.media == n.media.has_value() && m.note == !n.note.empty() &&
         (!compare_text || (m.text == n.text && m.style == n.style));
}

Measured inputs_of(const doc::Node& n, bool root, unsigned depth, uint8_t layout, bool vi) {
  // The cap on depth must equal the one in `same_inputs`, or deep ideas would be measured again on
  // each layout.
  return {n.task, n.media.has_value(), !n.note.empty(), root, vi, layout, std::min(depth, 3u), n.text, n.style};
}

Layout lay_out(const doc::Map& map, Measure& measure, bool dark, bool vi) {
  Layout out;
  lay_out(map, measure, dark, vi, out);
  return out;
}

void lay_out(const doc::Map& map, Measure& measure, bool dark, bool vi, Layout& out, const std::vector<size_t>* edited,
             bool same_tree) {
  // Tried only when the caller states that the tree is the same and names the edited ideas; if it
  // returns false, the map is laid out whole below.
  if (same_tree && edited && relayout(map, measure, dark, vi, out, *edited)) return;
  const size_t n = map.nodes.size();
  // Per node: 1 walked, 2 its text and style are to be compared.
  std::vector<unsigned char> seen(n, edited ? 0 : 2);
  // Without a list of edits, each idea's text and style are compared.
  if (edited)
    for (size_t i : *edited)
      if (i < n) seen[i] = 2;
  // Resizing keeps the earlier measurements, which the walk below may reuse.
  out.geos.resize(n);
  out.inputs.resize(n);
  out.spots.assign(n, Spot{});
  out.order.clear();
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
    // Written into the entry, so the idea's own colour is also what its children inherit.
    if (e.idx != map.root)
      if (auto p = palette_index(node.style.color)) e.color = pal[*p];
    const bool root = e.idx == map.root;
    std::optional<Geo>& slot = out.geos[e.idx];
    if (!slot || !same_inputs(out.inputs[e.idx], node, root, e.depth, map.layout, vi, seen[e.idx] == 2)) {
      slot = measure_idea(map, e.idx, e.depth, measure, vi);
      out.inputs[e.idx] = inputs_of(node, root, e.depth, map.layout, vi);
    }
    // Set even on a reused measurement: its inputs hold only the capped depth, and a colour may
    // change without a new measurement.
    slot->depth = e.depth;
    slot->color = e.color;
    seen[e.idx] = 1;
    out.order.push_back(e.idx);
    // Parents come first in the walk: the style of their connectors is known.
    Spot& spot = out.spots[e.idx];
    if (!root && node.parent) spot.parent = static_cast<uint32_t>(*node.parent);
    const auto& line = node.style.line;
    spot.line = line && !line->empty() ? line_of(line) : spot.parent != Spot::kNone ? out.spots[spot.parent].line : 0;
    if (node.folded) continue;
    for (size_t k = node.children.size(); k-- > 0;) {
      // The colour follows the child's position: the first child of the root gets entry 1, the
      // eighth entry 8, the ninth entry 1 again.
      const char* c = root ? pal[1 + k % 8] : e.color;
      stack.push_back({node.children[k], e.depth + 1, c});
    }
  }
  // Ideas the walk did not reach, being inside a folded branch or unlinked from the tree, lose
  // their measurements.
  for (size_t i = 0; i < n; ++i)
    if (seen[i] != 1 && out.geos[i]) {
      out.geos[i].reset();
      out.inputs[i] = {};
    }

  std::vector<place::Size> sizes(n);
  for (size_t i : out.order) sizes[i] = {out.geos[i]->w, out.geos[i]->h};
  place::Pl pl(map, sizes);
  place::place(pl);

  const float inf = std::numeric_limits<float>::infinity();
  out.bounds[0] = out.bounds[1] = inf;
  out.bounds[2] = out.bounds[3] = -inf;
  for (size_t i : out.order) {
    Geo& g = *out.geos[i];
    Spot& s = out.spots[i];
    s.w = g.w;
    s.h = g.h;
    if (!pl.vis[i]) {
      g.x = g.y = 0;
      g.side = 1;
      continue;
    }
    s.x = g.x = pl.x[i];
    s.y = g.y = pl.y[i];
    g.side = pl.side[i];
    // The bounds leave a margin of 30 at the sides and 26 above and below each box.
    out.bounds[0] = std::min(out.bounds[0], g.x - 30);
    out.bounds[1] = std::min(out.bounds[1], g.y - 26);
    out.bounds[2] = std::max(out.bounds[2], g.x + g.w + 30);
    out.bounds[3] = std::max(out.bounds[3], g.y + g.h + 26);
  }
  // After a full layout any position may differ, so the flag stands in for a list.
  out.changed.clear();
  out.changed_all = true;
  keep_placement(pl, sizes, dark, vi, out.placed);
}

// Takes the arrays out of `pl`, which is no use for placing afterwards. The range test at the end
// is written as a negation so that a NaN, which fails each comparison, also clears `valid`.
void keep_placement(place::Pl& pl, const std::vector<place::Size>& sizes, bool dark, bool vi, Placed& out) {
  out.valid = true;
  out.flipped = pl.flipped;
  out.layout = pl.map.layout;
  out.dark = dark;
  out.vi = vi;
  out.pre = std::move(pl.pre);
  out.kids = std::move(pl.kids);
  out.kid_at = std::move(pl.kid_at);
  out.kid_end = std::move(pl.kid_end);
  out.pos = std::move(pl.pos);
  out.span = std::move(pl.span);
  out.depth = std::move(pl.depth);
  out.ext = std::move(pl.ext);
  out.x0 = std::move(pl.x0);
  out.y0 = std::move(pl.y0);
  out.side0 = std::move(pl.side0);
  out.ax = std::move(pl.ax);
  out.ay = std::move(pl.ay);
  out.w.resize(sizes.size());
  out.h.resize(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) out.w[i] = sizes[i].w, out.h[i] = sizes[i].h;
  out.ox = std::move(pl.ox);
  out.oy = std::move(pl.oy);
  // Far out, halves are no longer exact: such a map is always placed whole.
  for (size_t i : out.pre)
    if (!(std::fabs(out.x0[i]) < Placed::kExact && std::fabs(out.y0[i]) < Placed::kExact &&
          std::fabs(out.ext[i]) < Placed::kExact))
      out.valid = false;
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
      depth(m.nodes.size(), 0),
      kid_at(m.nodes.size(), 0),
      kid_end(m.nodes.size(), 0),
      pos(m.nodes.size(), 0),
      span(m.nodes.size(), 0) {}

// Lists the visible ideas parent first, so a branch is one unbroken run of `pre`, from `pos` for
// `span` entries. For a root R with children A and B, and A1 under A, `pre` is R, A, A1, B; A has
// position 1 and span 2. `flip` relies on this.
void Pl::mark() {
  pre.clear();
  kids.clear();
  std::vector<size_t> stack{map.root};
  vis[map.root] = 1;
  depth[map.root] = 0;
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    pos[i] = static_cast<uint32_t>(pre.size());
    pre.push_back(i);
    kid_at[i] = kid_end[i] = static_cast<uint32_t>(kids.size());
    // A folded idea keeps the empty child range set just above, so later passes treat it as a
    // leaf.
    if (map.nodes[i].folded) continue;
    const auto& ch = map.nodes[i].children;
    kids.insert(kids.end(), ch.begin(), ch.end());
    kid_end[i] = static_cast<uint32_t>(kids.size());
    for (size_t c : ch) {
      vis[c] = 1;
      depth[c] = depth[i] + 1;
    }
    stack.insert(stack.end(), ch.rbegin(), ch.rend());
  }
  // Backwards, so that the children's spans are final before their parent adds them up.
  for (size_t k = pre.size(); k-- > 0;) {
    const size_t i = pre[k];
    uint32_t n = 1;
    for (size_t c : children(i)) n += span[c];
    span[i] = n;
  }
}

namespace {

float h_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : parent_depth == 1 ? 8.0f : 5.0f; }
// `put_down` uses the same gaps, 22 under the root and 12 elsewhere. They have to agree, or rows
// would not fit the room reserved for them.
float v_gap(unsigned parent_depth) { return parent_depth == 0 ? 22.0f : 12.0f; }

// Children come later in `pre` than their parent, so going backwards finds them measured.
template <class Own, class Gap>
void extents(Pl& pl, Own own, Gap gap) {
  for (size_t k = pl.pre.size(); k-- > 0;) {
    size_t i = pl.pre[k];
    float self = own(pl.sizes[i]);
    std::span<const size_t> ch = pl.children(i);
    // Leaves return early, which also keeps `ch.size() - 1` below from wrapping round.
    if (ch.empty()) {
      pl.ext[i] = self;
      continue;
    }
    float sum = 0;
    for (size_t c : ch) sum += pl.ext[c];
    sum += gap(pl.depth[i]) * static_cast<float>(ch.size() - 1);
    // The larger of the idea itself and its children's block. Three children of 30 under an idea
    // at depth 1 need 90 + 2 * 8 = 106, even if the idea is only 40 high.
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

// Stacks the children in a column centred on `cy`, each in a band as high as its branch. Extents
// of 30 and 50 under the root make a block of 30 + 22 + 50 = 102; around 0, the bands run from -51
// to -21 and from 1 to 51. `sh` must have run first.
void Pl::group(size_t parent, std::span<const size_t> first, int8_t sd, float edge_x, float cy) {
  struct Call {
    size_t parent;
    std::span<const size_t> kids;
    int8_t side;
    float edge_x, cy;
  };
  std::vector<Call> work{{parent, first, sd, edge_x, cy}};
  while (!work.empty()) {
    Call c = work.back();
    work.pop_back();
    const float gap = h_gap(depth[c.parent]);
    float block = 0;
    for (size_t k : c.kids) block += ext[k];
    if (!c.kids.empty()) block += gap * static_cast<float>(c.kids.size() - 1);
    float t = c.cy - block / 2;
    for (size_t k : c.kids) {
      const Size& s = sizes[k];
      // `edge_x` is the side facing the parent: the left edge of boxes on the right, the right
      // edge of boxes on the left.
      x[k] = c.side > 0 ? c.edge_x : c.edge_x - s.w;
      y[k] = t + ext[k] / 2 - s.h / 2;
      side[k] = c.side;
      std::span<const size_t> ch = children(k);
      // The next column starts 34 beyond this box, centred on the same band, so the branch stays
      // within its room.
      if (!ch.empty()) work.push_back({k, ch, c.side, c.side > 0 ? x[k] + s.w + 34 : x[k] - 34, t + ext[k] / 2});
      t += ext[k] + gap;
    }
  }
}

// The downward layout: each idea is centred on `cx` with its children in a row beneath. The
// extents are widths here, so `sw` must have run first.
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
    std::span<const size_t> ch = children(c.idx);
    if (ch.empty()) continue;
    const bool is_root = c.idx == map.root;
    const float g = is_root ? 22.0f : 12.0f;
    float sum = 0;
    for (size_t k : ch) sum += ext[k];
    float t = c.cx - (sum + g * static_cast<float>(ch.size() - 1)) / 2;
    // Siblings share one top edge, whatever their own heights.
    const float row = y[c.idx] + s.h + (is_root ? 48.0f : 34.0f);
    for (size_t k : ch) {
      work.push_back({k, t + ext[k] / 2, row});
      t += ext[k] + g;
    }
  }
}

void Pl::shift() {
  // What each idea's branch is moved by: the offsets of the ideas above it, the root's excepted.
  ax.assign(map.nodes.size(), 0);
  ay.assign(map.nodes.size(), 0);
  ox.assign(map.nodes.size(), 0);
  oy.assign(map.nodes.size(), 0);
  for (size_t i : pre) {
    const doc::Node& nd = map.nodes[i];
    const double ox = this->ox[i] = nd.offset ? nd.offset->first : 0;
    const double oy = this->oy[i] = nd.offset ? nd.offset->second : 0;
    x[i] = static_cast<float>(x[i] + ox + ax[i]);
    y[i] = static_cast<float>(y[i] + oy + ay[i]);
    const bool is_root = i == map.root;
    for (size_t c : children(i)) {
      // The root's offset moves its own box only. Below it offsets add up: if A is moved by 10 and
      // its child B by 5, B and B's children end up 15 from their computed places.
      ax[c] = is_root ? ax[i] : ax[i] + ox;
      ay[c] = is_root ? ay[i] : ay[i] + oy;
    }
  }
}

void Pl::flip() {
  // Parents come first, so each idea is judged where its ancestors' flips have put it.
  for (size_t p : pre) {
    const float pcx = x[p] + sizes[p].w / 2;
    for (size_t c : children(p)) {
      const float cx = x[c] + sizes[c].w / 2;
      // A child centred exactly on its parent counts as right.
      const int8_t want = cx >= pcx ? 1 : -1;
      if (want == side[c]) continue;
      flipped = true;
      for (uint32_t k = pos[c]; k < pos[c] + span[c]; ++k) {
        const size_t b = pre[k];
        // Mirrors the box about the child's centre. With `cx` 100, a box from 134 to 154 gets x =
        // 200 - 134 - 20 = 46 and ends at 66. The child itself keeps its place.
        if (b != c) x[b] = 2 * cx - x[b] - sizes[b].w;
        side[b] = static_cast<int8_t>(-side[b]);
      }
    }
  }
}

// The order is fixed: marking fills the lists the other steps walk, extents come before positions,
// and offsets before flips, which judge the final centres.
void place(Pl& pl) {
  pl.mark();
  const doc::Map& m = pl.map;
  const size_t r = m.root;
  const Size rs = pl.sizes[r];
  std::span<const size_t> kids = pl.children(r);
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
      // Fills the right side until a child's middle would pass half the total. Four extents of 40
      // give a half of 80: the second is tested at 60 and stays right, the third at 100 goes left.
      // The first goes right whatever its size, and a small child may still go right after a
      // larger one went left.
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
  // Saved before offsets and flips, so `x0`, `y0` and `side0` hold the purely computed placement.
  pl.x0 = pl.x;
  pl.y0 = pl.y;
  pl.side0 = pl.side;
  pl.shift();
  // The downward layout has side 0 throughout, which has no left or right to change.
  if (m.layout != 2) pl.flip();
}

}  // namespace place

}  // namespace views::mindmap
