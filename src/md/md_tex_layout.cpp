/*
 * Turns a formula into one flat list of glyphs, rules and strokes. layout parses the text and
 * hands the nodes to Lay::list, which sets atoms side by side; Lay::node picks the builder for
 * each kind, and the builders recurse through it for their parts. A builder measures its child
 * boxes first and then moves their items into its own box, so coordinates are final once the
 * outermost box returns. Up is negative y, while ascent counts upwards and depth downwards from
 * the baseline. The counter depth_ is shared by the calls on one Lay and bounds the recursion.
 */
#include "md/md_tex_layout.h"

#include <algorithm>
#include <charconv>

#include "render/fonts.h"

namespace md {

// Width is left alone, so callers set it themselves. Moving up adds to ascent and takes from
// depth: with dy = -5, a box of ascent 7 and depth 2 asks for ascent 12 and depth -3.
void TexBox::put(TexBox&& other, float dx, float dy) {
  // The whole vector can be taken over only when nothing has to be shifted and no earlier items
  // would be lost.
  if (items.empty() && dx == 0 && dy == 0) {
    items = std::move(other.items);
  } else {
    items.reserve(items.size() + other.items.size());
    for (tex::Item& it : other.items) {
      it.shift(dx, dy);
      items.push_back(std::move(it));
    }
  }
  // Written as comparisons so that a not-a-number value keeps the box's own extent.
  float a = other.ascent - dy, d = other.depth + dy;
  if (a > ascent) ascent = a;
  if (d > depth) depth = d;
}

}  // namespace md

namespace md::tex {

namespace {

// In ems: 3, 4 and 5 eighteenths, the widths of TeX's thin, medium and thick spaces.
constexpr float kThin = 1.0f / 6, kMedium = 2.0f / 9, kThick = 5.0f / 18;

struct DepthGuard {
  std::size_t& d;
  explicit DepthGuard(std::size_t& depth) : d(depth) { ++d; }
  ~DepthGuard() { --d; }
};

// Scripts take the class of their innermost base, so x^2 is spaced like x. Kinds without a class
// of their own, such as fractions and groups, count as ordinary.
uint8_t class_of(const Node& n) {
  const Node* p = &n;
  while (const auto* s = p->as<Node::Scripts>()) p = &*s->base;
  if (p->is<Node::BigOp>() || p->is<Node::Func>()) return Op;
  if (const auto* s = p->as<Node::Sym>()) return s->cls;
  return Ord;
}

// Space in ems between atoms of classes p and c; the first matching rule decides.
float space_between(uint8_t p, uint8_t c) {
  if (p == Bin || c == Bin) return kMedium;
  if (c == Rel) return (p == Rel || p == Open) ? 0 : kThick;
  if (c == Close || c == Punct) return p == Punct ? kThin : 0;
  // Here c can no longer be Bin, Rel, Close or Punct, as the rules above have returned for those.
  switch (p) {
    case Ord: return c == Op ? kThin : 0;
    case Op: return c == Open ? 0 : kThin;
    case Rel: return kThick;
    case Open: return 0;
    case Close: return c == Op ? kThin : 0;
    case Punct: return kThin;
    default: return 0;
  }
}

void add(std::vector<Item>& items, Item it) { items.push_back(std::move(it)); }
Item path(std::vector<Seg> segs, float width) { return Item{Item::Path{std::move(segs), width}}; }
Item rule(float x, float y, float w, float h) { return Item{Item::Rule{x, y, w, h}}; }

}  // namespace

Item Item::moved(float dx, float dy) const {
  Item out = *this;
  out.shift(dx, dy);
  return out;
}

void Item::shift(float dx, float dy) {
  if (auto* g = std::get_if<Glyph>(&v)) {
    g->x += dx;
    g->y += dy;
  } else if (auto* r = std::get_if<Rule>(&v)) {
    r->x += dx;
    r->y += dy;
  } else if (auto* p = std::get_if<Path>(&v)) {
    for (Seg& s : p->segs) {
      // The number of (x, y) pairs that the step uses in its coordinate array; other tags have
      // nothing to move.
      int points = s.tag == Seg::Move || s.tag == Seg::Line ? 1 : s.tag == Seg::Quad ? 2 : s.tag == Seg::Cubic ? 3 : 0;
      for (int i = 0; i < points; ++i) {
        s.a[2 * i] += dx;
        s.a[2 * i + 1] += dy;
      }
    }
  }
}

std::string font_for(uint8_t style, float size) {
  std::string f = style == Italic ? "italic " : style == Bold ? "bold " : "";
  char buf[64];
  // to_chars ignores the locale, so the decimal mark is a point, and the fixed format keeps
  // exponents out of the font string: 12.6f gives "12.6".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, size, std::chars_format::fixed);
  f.append(buf, ec == std::errc() ? p : buf);
  f += "px serif";
  return f;
}

float Lay::width_of(const std::string& font, std::string_view text) {
  if (text.empty()) return 0;
  return fonts_.shape(font, text).width;
}

TexBox Lay::glyph(std::string_view text, uint8_t style, float s) {
  TexBox b;
  std::string font = font_for(style, s);
  b.width = width_of(font, text);
  b.items.push_back(Item{Item::Glyph{std::string(text), std::move(font), 0, 0}});
  // The extent follows from the size alone, not from the shape, so glyphs of one size line up: at
  // 18 it is 12.96 up and 3.96 down.
  b.ascent = 0.72f * s;
  b.depth = 0.22f * s;
  return b;
}

TexBox Lay::list(const NodeList& nodes, bool display, float s) {
  TexBox row;
  // Starting from one glyph's extent gives an empty or low row the normal height.
  row.ascent = 0.72f * s;
  row.depth = 0.22f * s;
  float x = 0;
  std::optional<uint8_t> prev;
  for (const Node& n : nodes) {
    if (const auto* sp = n.as<Node::Space>()) {
      // prev is kept, so the spacing between the atoms on either side is still added on top. A
      // negative em moves x back.
      x += sp->em * s;
      continue;
    }
    uint8_t c = class_of(n);
    // A binary sign without a left operand is a plain sign: the minus in "-a" or "a=-b" becomes
    // Ord and gets no medium space after it.
    if (c == Bin && (!prev || *prev == Op || *prev == Bin || *prev == Rel || *prev == Open || *prev == Punct)) c = Ord;
    if (prev) {
      // Small sizes drop the space around Bin and Rel, which keeps scripts compact. "a+b" at 18
      // has 4 on each side of the plus, at 12 none; the space around operators and punctuation
      // stays.
      bool tight = s < 13 && (*prev == Bin || *prev == Rel || c == Bin || c == Rel);
      if (!tight) x += space_between(*prev, c) * s;
    }
    TexBox b = node(n, display, s);
    float w = b.width;
    row.put(std::move(b), x, 0);
    x += w;
    prev = c;
  }
  row.width = x;
  return row;
}

TexBox Lay::node(const Node& n, bool display, float s) {
  DepthGuard guard(depth_);
  // Builders reach their children through node, so this one check bounds the whole recursion. The
  // empty box has zero size, and parents place it like any other.
  if (depth_ > kMaxLayoutDepth) return {};
  return std::visit(
      [&](const auto& v) -> TexBox {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Node::Sym>) {
          return glyph(v.text, v.style, s);
        } else if constexpr (std::is_same_v<T, Node::Group>) {
          return list(v.items, display, s);
        } else if constexpr (std::is_same_v<T, Node::Func>) {
          return glyph(v.name, Upright, s);
        } else if constexpr (std::is_same_v<T, Node::Text>) {
          return glyph(v.text, Upright, s);
        } else if constexpr (std::is_same_v<T, Node::Space>) {
          // Spaces within a list are handled there; this case serves one that stands alone, such
          // as the numerator of "\frac~b".
          TexBox b;
          b.width = v.em * s;
          return b;
        } else if constexpr (std::is_same_v<T, Node::BigOp>) {
          float S = v.integral ? (display ? s * 2.0f : s * 1.3f) : (display ? s * 1.6f : s * 1.15f);
          std::string font = font_for(Upright, S);
          TexBox b;
          b.width = width_of(font, v.text);
          // Lowers the enlarged glyph so that its middle, 0.3 S above its own baseline, lands 0.25
          // s above the row's, the height at which frac centres its bar. A display sum at s = 18
          // has S = 28.8 and dy = 4.14.
          float dy = 0.3f * S - 0.25f * s;
          b.items.push_back(Item{Item::Glyph{v.text, std::move(font), 0, dy}});
          b.ascent = 0.8f * S - dy;
          b.depth = 0.2f * S + dy;
          return b;
        } else if constexpr (std::is_same_v<T, Node::Scripts>) {
          return scripts(v, display, s);
        } else if constexpr (std::is_same_v<T, Node::Frac>) {
          return frac(v, display, s);
        } else if constexpr (std::is_same_v<T, Node::Sqrt>) {
          return sqrt(v, display, s);
        } else if constexpr (std::is_same_v<T, Node::LeftRight>) {
          TexBox body = node(*v.body, display, s);
          // Both sides get the body's extent, so they match in height even if their shapes differ.
          TexBox l = delim_box(v.left, s, body.ascent, body.depth, body.ascent + body.depth);
          TexBox r = delim_box(v.right, s, body.ascent, body.depth, body.ascent + body.depth);
          float lw = l.width, bw = body.width, rw = r.width;
          TexBox b;
          b.put(std::move(l), 0, 0);
          b.put(std::move(body), lw, 0);
          b.put(std::move(r), lw + bw, 0);
          b.width = lw + bw + rw;
          return b;
        } else {
          return accent(v, display, s);
        }
      },
      n.v);
}

TexBox Lay::scripts(const Node::Scripts& n, bool display, float s) {
  TexBox base = node(*n.base, display, s);
  // Each script level shrinks to 0.7 but not below 7, so from 18 the sizes run 12.6, 8.82, 7, 7.
  float ss = std::max(0.7f * s, 7.0f);
  std::optional<TexBox> P, Q;
  if (n.sup) P = node(**n.sup, false, ss);
  if (n.sub) Q = node(**n.sub, false, ss);

  const auto* op = n.base->as<Node::BigOp>();
  const auto* fn = n.base->as<Node::Func>();
  // Scripts go above and below only in display mode, for big operators other than integrals and
  // for functions flagged for it. Otherwise they sit to the right of the base.
  bool limits = display && ((op && !op->integral) || (fn && fn->limits));
  if (limits) {
    // The widest of the three boxes sets the width and the others are centred in it.
    float W = std::max({base.width, P ? P->width : 0.0f, Q ? Q->width : 0.0f});
    float g = 0.12f * s;
    float ba = base.ascent, bd = base.depth, bw = base.width;
    TexBox b;
    b.width = W;
    b.put(std::move(base), (W - bw) / 2, 0);
    if (P) {
      float pw = P->width, pd = P->depth;
      // Raised by the script's own depth as well, so its bottom edge, not its baseline, clears the
      // base by g.
      b.put(std::move(*P), (W - pw) / 2, -ba - g - pd);
    }
    if (Q) {
      float qw = Q->width, qa = Q->ascent;
      b.put(std::move(*Q), (W - qw) / 2, bd + g + qa);
    }
    return b;
  }

  TexBox b;
  b.items = std::move(base.items);
  b.width = base.width;
  b.ascent = std::max(base.ascent, 0.0f);
  b.depth = std::max(base.depth, 0.0f);
  const auto* sym = n.base->as<Node::Sym>();
  // An italic base leans right at the top, so the superscript starts a little further out than the
  // subscript.
  float k = sym && sym->style == Italic ? 0.06f : 0.02f;
  float sup_x = base.width + k * s, sub_x = base.width + 0.02f * s;
  float u = 0, v = 0;
  // u is how far the superscript's baseline rises and v how far the subscript's drops. Both have a
  // minimum in terms of s and grow with a tall or deep base.
  if (P) u = std::max(0.4f * s, base.ascent - 0.6f * P->ascent);
  if (Q) v = std::max(0.18f * s, base.depth + 0.25f * Q->ascent - 0.1f * s);
  if (P && Q) {
    // The clear space between the superscript's bottom and the subscript's top; any shortage is
    // split evenly. For "x_i^2" at 18, u = 7.52 and v = 4.43 leave 0.10 where 2.16 is wanted, so
    // each moves out by 1.03.
    float gap = (u - P->depth) - (Q->ascent - v);
    if (gap < 0.12f * s) {
      float grow = (0.12f * s - gap) / 2;
      u += grow;
      v += grow;
    }
  }
  float w = base.width;
  if (P) {
    w = std::max(w, sup_x + P->width);
    b.put(std::move(*P), sup_x, -u);
  }
  if (Q) {
    w = std::max(w, sub_x + Q->width);
    b.put(std::move(*Q), sub_x, v);
  }
  b.width = w + 0.04f * s;
  return b;
}

TexBox Lay::frac(const Node::Frac& n, bool display, float s) {
  // A display fraction keeps the full size, but its parts are laid out with display off, so a
  // fraction inside it shrinks: 18 outside, 14.04 inside.
  float fs = display ? s : std::max(0.78f * s, 8.0f);
  TexBox N = node(*n.num, false, fs);
  TexBox D = node(*n.den, false, fs);
  float pad = 0.12f * s;
  float W = std::max(N.width, D.width) + 2 * pad;
  float gap = 0.14f * s, t = std::max(0.055f * s, 1.0f), a = 0.25f * s;
  TexBox b;
  float nw = N.width, nd = N.depth, dw = D.width, da = D.ascent;
  // The numerator's lowest edge ends one gap above the bar and the denominator's highest edge one
  // gap below it; a is the height of the bar's middle above the baseline.
  b.put(std::move(N), (W - nw) / 2, -a - t / 2 - gap - nd);
  b.put(std::move(D), (W - dw) / 2, -a + t / 2 + gap + da);
  // Without the rule, as in binomials, the parts keep the same spacing.
  if (n.rule) add(b.items, rule(pad / 2, -a - t / 2, W - pad, t));
  b.width = W + 0.08f * s;
  return b;
}

TexBox Lay::sqrt(const Node::Sqrt& n, bool display, float s) {
  TexBox B = node(*n.body, display, s);
  // top is the y of the bar over the body, H the height from there to the body's bottom. The
  // sign's width w follows H but stays between 0.45 s and 0.55 s.
  float top = -(B.ascent + 0.12f * s);
  float H = B.ascent + B.depth + 0.12f * s;
  float w = std::max(std::min(0.55f * s, 0.6f * H), 0.45f * s);
  TexBox b;
  float shift = 0;
  if (n.index) {
    TexBox I = node(**n.index, false, std::max(0.55f * s, 7.0f));
    // The index ends 0.45 w into the sign. If it is wider than that, the sign moves right by the
    // excess: with w = 9.9 and an index 7 wide, shift is 2.545 and the index starts at 0.
    shift = std::max(I.width - 0.45f * w, 0.0f);
    float iw = I.width;
    b.put(std::move(I), shift + 0.45f * w - iw, top + 0.35f * H);
  }
  float stroke = std::max(0.06f * s, 1.0f);
  add(b.items, path({Seg::move(shift, B.depth - 0.42f * H), Seg::line(shift + 0.22f * w, B.depth - 0.5f * H),
                     Seg::line(shift + 0.55f * w, B.depth), Seg::line(shift + w, top),
                     Seg::line(shift + w + B.width + 0.1f * s, top)},
                    stroke));
  float bw = B.width, bd = B.depth;
  b.put(std::move(B), shift + w + 0.05f * s, 0);
  // Items appended with add do not grow the box as put does, so the bar's reach is counted here.
  b.ascent = std::max(b.ascent, stroke - top);
  b.depth = std::max(b.depth, bd);
  b.width = shift + w + bw + 0.16f * s;
  return b;
}

// Empty text gives just a narrow gap. Up to 1.25 s tall the font's own glyph is used, so "(x)" at
// 18, 16.92 tall against a limit of 22.5, keeps glyph parentheses; anything taller is stroked to
// fit the body.
TexBox Lay::delim_box(std::string_view text, float s, float ba, float bd, float h) {
  if (text.empty()) {
    TexBox b;
    b.width = 0.08f * s;
    return b;
  }
  if (h <= 1.25f * s) {
    TexBox b = glyph(text, Upright, s);
    b.width += 0.04f * s;
    return b;
  }
  float f = 0.08f * s;
  // Strokes reach 0.06 s past the body at both ends. The width grows with the height up to half of
  // s.
  float top = -ba - 0.06f * s, bottom = bd + 0.06f * s;
  float w = std::min(0.05f * (bottom - top) + 0.22f * s, 0.5f * s);
  float right = f + w, mid = (top + bottom) / 2;
  float x3 = f + 0.3f * w, x7 = f + 0.7f * w;
  std::vector<Seg> p;
  if (text == "(") {
    // A quadratic curve goes only halfway towards its control point, so the point lies left of f
    // for the middle of the curve to reach f + 0.35 w.
    p = {Seg::move(right, top), Seg::quad(f - 0.3f * w, mid, right, bottom)};
  } else if (text == ")") {
    p = {Seg::move(f, top), Seg::quad(f + 1.3f * w, mid, f, bottom)};
  } else if (text == "[") {
    p = {Seg::move(right, top), Seg::line(x3, top), Seg::line(x3, bottom), Seg::line(right, bottom)};
  } else if (text == "]") {
    p = {Seg::move(f, top), Seg::line(x7, top), Seg::line(x7, bottom), Seg::line(f, bottom)};
  } else if (text == "\xE2\x8C\x88") {  // ⌈
    p = {Seg::move(right, top), Seg::line(x3, top), Seg::line(x3, bottom)};
  } else if (text == "\xE2\x8C\x8A") {  // ⌊
    p = {Seg::move(x3, top), Seg::line(x3, bottom), Seg::line(right, bottom)};
  } else if (text == "\xE2\x8C\x89") {  // ⌉
    p = {Seg::move(f, top), Seg::line(x7, top), Seg::line(x7, bottom)};
  } else if (text == "\xE2\x8C\x8B") {  // ⌋
    p = {Seg::move(x7, top), Seg::line(x7, bottom), Seg::line(f, bottom)};
  } else if (text == "{") {
    p = {Seg::move(right, top), Seg::cubic(f, top, right, mid, f, mid),
         Seg::cubic(right, mid, f, bottom, right, bottom)};
  } else if (text == "}") {
    p = {Seg::move(f, top), Seg::cubic(right, top, f, mid, right, mid), Seg::cubic(f, mid, right, bottom, f, bottom)};
  } else if (text == "\xE2\x9F\xA8") {  // ⟨
    p = {Seg::move(right, top), Seg::line(f, mid), Seg::line(right, bottom)};
  } else if (text == "\xE2\x9F\xA9") {  // ⟩
    p = {Seg::move(f, top), Seg::line(right, mid), Seg::line(f, bottom)};
  } else if (text == "\xE2\x80\x96") {  // ‖
    p = {Seg::move(x3, top), Seg::line(x3, bottom), Seg::move(x7, top), Seg::line(x7, bottom)};
  } else {
    // Other text, "|" included, becomes a single vertical stroke.
    p = {Seg::move(f + 0.5f * w, top), Seg::line(f + 0.5f * w, bottom)};
  }
  TexBox b;
  b.items.push_back(path(std::move(p), std::max(0.06f * s, 1.0f)));
  b.width = 2 * f + w;
  b.ascent = -top;
  b.depth = bottom;
  return b;
}

// The body's items keep their places and the mark is added around them. A mark name not listed
// here draws nothing.
TexBox Lay::accent(const Node::Accent& n, bool display, float s) {
  TexBox B = node(*n.body, display, s);
  TexBox b;
  b.items = std::move(B.items);
  b.width = B.width;
  b.ascent = std::max(B.ascent, 0.0f);
  b.depth = std::max(B.depth, 0.0f);
  float t = std::max(0.055f * s, 1.0f);
  // The mark's centre is nudged to the right of the body's middle, and y lies 0.12 s above the
  // body's top.
  float top = -B.ascent, cx = 0.5f * B.width + 0.05f * s, y = top - 0.12f * s;
  const std::string& m = n.mark;
  if (m == "bar") {
    add(b.items, rule(0.1f * B.width, y, 0.8f * B.width + 0.05f * s, t));
  } else if (m == "hat") {
    add(b.items, path({Seg::move(cx - 0.2f * s, top - 0.04f * s), Seg::line(cx, top - 0.2f * s),
                       Seg::line(cx + 0.2f * s, top - 0.04f * s)},
                      t));
  } else if (m == "vec") {
    // The arrow is at least 0.4 s long, so over a narrow body it sticks out on both sides.
    float xl = std::min(0.1f * B.width, cx - 0.2f * s), xr = std::max(0.9f * B.width + 0.05f * s, cx + 0.2f * s);
    add(b.items, path({Seg::move(xl, y), Seg::line(xr, y), Seg::move(xr - 0.12f * s, y - 0.08f * s), Seg::line(xr, y),
                       Seg::line(xr - 0.12f * s, y + 0.08f * s)},
                      t));
  } else if (m == "tilde") {
    add(b.items, path({Seg::move(cx - 0.2f * s, y + 0.03f * s), Seg::cubic(cx - 0.08f * s, y - 0.1f * s, cx + 0.08f * s,
                                                                           y + 0.1f * s, cx + 0.2f * s, y - 0.03f * s)},
                      t));
  } else if (m == "dot" || m == "ddot") {
    float d = 0.09f * s;
    auto dot = [&](float x) { add(b.items, rule(x - d / 2, y - d / 2, d, d)); };
    if (m == "dot") {
      dot(cx);
    } else {
      dot(cx - 0.12f * s);
      dot(cx + 0.12f * s);
    }
  } else if (m == "under") {
    add(b.items, rule(0, B.depth + 0.06f * s, B.width, t));
  }
  // add leaves the extent alone, so a fixed 0.26 s is reserved above the body; the tip of a hat
  // reaches 0.2 s.
  b.ascent = std::max(b.ascent, B.ascent + 0.26f * s);
  return b;
}

TexBox layout(std::string_view formula, bool display, Fonts& fonts, float size) {
  NodeList nodes = parse(formula);
  // A new Lay for each formula starts the nesting count at zero.
  return Lay(fonts).list(nodes, display, size);
}

}  // namespace md::tex
