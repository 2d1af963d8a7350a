/*
 * Turns a shape name and a box into path segments for an outline and, for some names, separate
 * detail strokes. shape_segs compares the name in turn with the shapes built from fractions of the
 * box, the two cylinders whose path text is written from the box size, and the table of outlines
 * on a 100 by 100 grid; a name that matches none gets a rounded rectangle. Corner lists go through
 * poly, which adds the box position but does not scale, while path texts go through svg_path,
 * which can do both. No state is kept between calls.
 */
#include "views/board/shapes.h"

#include <cmath>
#include <string>

#include "views/board/svg_path.h"

namespace views::board::geom {

namespace {

// min() that ignores an operand that is not a number.
float fmin_num(float a, float b) {
  // std::min alone would depend on the operand order: with NaN first it returns NaN, with NaN
  // second it returns the number. Two NaN operands still give NaN.
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

// One table entry, with path data on the 100 by 100 grid. An empty detail means the shape has an
// outline only. The views point at string literals, so they stay valid for the whole run.
struct UnitShape {
  std::string_view name, outline, detail;
};

// Coordinates are per cent of the box, so (20, 0) in a box 200 wide lies 40 right of its left
// edge. Control points may leave the grid while the curve stays inside: the database lid runs from
// y 12 to y 12 with controls at -4, and its middle is (12 + 3 * -4 + 3 * -4 + 12) / 8 = 0. Names
// tested earlier in shape_segs take precedence over entries here.
constexpr UnitShape kUnit[] = {
    {"doc", "M0 0 L100 0 L100 84 C80 72 64 72 50 86 C36 100 18 98 0 88 Z", ""},
    {"docs", "M0 18 L86 18 L86 88 C70 80 58 80 44 90 C30 100 14 100 0 94 Z",
     "M7 18 L7 9 L93 9 L93 82 L86 82 M14 9 L14 0 L100 0 L100 74 L93 74"},
    {"card", "M20 0 L100 0 L100 100 L0 100 L0 20 Z", ""},
    {"prep", "M18 0 L82 0 L100 50 L82 100 L18 100 L0 50 Z", ""},
    {"input", "M0 30 L100 0 L100 100 L0 100 Z", ""},
    {"delay", "M0 0 L55 0 C80 0 100 22 100 50 C100 78 80 100 55 100 L0 100 Z", ""},
    {"offpage", "M0 0 L100 0 L100 62 L50 100 L0 62 Z", ""},
    {"predef", "M0 0 L100 0 L100 100 L0 100 Z", "M12 0 L12 100 M88 0 L88 100"},
    {"storage", "M0 0 L100 0 L100 100 L0 100 Z", "M16 0 L16 100 M0 20 L100 20"},
    {"database", "M0 12 C0 -4 100 -4 100 12 L100 88 C100 104 0 104 0 88 Z",
     "M0 12 C0 28 100 28 100 12 M0 40 C0 56 100 56 100 40 M0 68 C0 84 100 84 100 68"},
    {"archive", "M0 0 L100 0 L100 28 L94 28 L94 100 L6 100 L6 28 L0 28 Z", "M6 28 L94 28 M38 48 L62 48"},
    {"folder", "M0 0 L38 0 L48 14 L100 14 L100 100 L0 100 Z", "M0 14 L48 14"},
    {"file", "M0 0 L70 0 L100 30 L100 100 L0 100 Z", "M70 0 L70 30 L100 30 M18 52 L82 52 M18 68 L82 68 M18 84 L60 84"},
    {"code", "M0 0 L100 0 L100 100 L0 100 Z", "M38 32 L22 50 L38 68 M62 32 L78 50 L62 68"},
    {"mail", "M0 10 L100 10 L100 90 L0 90 Z", "M0 10 L50 56 L100 10"},
    {"monitor", "M0 0 L100 0 L100 74 L0 74 Z", "M50 74 L50 100 M28 100 L72 100"},
    {"chip", "M18 18 L82 18 L82 82 L18 82 Z",
     "M36 36 L64 36 L64 64 L36 64 Z M34 0 L34 18 M50 0 L50 18 M66 0 L66 18 M34 82 L34 100 M50 82 L50 100 M66 82 L66 "
     "100 M0 34 L18 34 M0 50 L18 50 M0 66 L18 66 M82 34 L100 34 M82 50 L100 50 M82 66 L100 66"},
    {"activity",
     "M8 0 L92 0 C96 0 100 4 100 8 L100 92 C100 96 96 100 92 100 L8 100 C4 100 0 96 0 92 L0 8 C0 4 4 0 8 0 Z",
     "M14 54 L32 54 L42 30 L58 76 L68 54 L86 54"},
    {"cloud",
     "M25 90 C10 90 0 78 0 64 C0 50 10 40 24 40 C26 20 42 8 58 8 C76 8 88 22 90 38 C97 42 100 52 100 62 C100 78 88 90 "
     "74 90 Z",
     ""},
    {"chat",
     "M10 0 L90 0 C96 0 100 4 100 10 L100 68 C100 74 96 78 90 78 L40 78 L18 100 L22 78 L10 78 C4 78 0 74 0 68 L0 10 C0 "
     "4 4 0 10 0 Z",
     ""},
    {"shield", "M50 0 L95 15 L95 50 C95 75 75 92 50 100 C25 92 5 75 5 50 L5 15 Z", ""},
    {"bolt", "M58 0 L10 58 L46 58 L38 100 L90 40 L54 40 Z", ""},
};

// Shortest decimal of a float, for path texts built from a box size.
std::string f(float v) { return doc::plain_number(static_cast<double>(v)); }

}  // namespace

// Four cubics, one per quarter turn. Each control point lies 27.615 from its end point, which is
// the radius 50 times 0.5523, the usual factor for a quarter circle.
std::string_view circ() {
  return "M50 0 C77.615 0 100 22.385 100 50 C100 77.615 77.615 100 50 100 C22.385 100 0 77.615 0 50 C0 22.385 22.385 "
         "0 50 0 Z";
}

// The points must already be in the units of the result, since only an offset is added. An empty
// list still yields a lone close step.
std::vector<Seg> poly(const std::vector<doc::Pt>& points, float x, float y) {
  std::vector<Seg> out;
  for (size_t i = 0; i < points.size(); ++i)
    out.push_back(i ? Seg::line(points[i].x + x, points[i].y + y) : Seg::move(points[i].x + x, points[i].y + y));
  out.push_back(Seg::close());
  return out;
}

// An empty list gives an empty result and a single point gives a move with no line.
std::vector<Seg> poly_segs(const std::vector<doc::Pt>& points) {
  std::vector<Seg> out;
  for (size_t i = 0; i < points.size(); ++i)
    out.push_back(i ? Seg::line(points[i].x, points[i].y) : Seg::move(points[i].x, points[i].y));
  return out;
}

ShapeSegs shape_segs(std::string_view name, float x, float y, float w, float h) {
  // Stretches the grid to the box, each axis by itself: with w = 200 and h = 50, grid point (50,
  // 50) lands 100 right of and 25 below the box corner.
  auto unit = [&](std::string_view d) { return svg_path(d, x, y, w / 100, h / 100); };
  auto P = [&](std::vector<doc::Pt> pts) { return ShapeSegs{poly(pts, x, y), std::nullopt}; };
  if (name == "rect") return {round_rect_segs(x, y, w, h, 2), std::nullopt};
  if (name == "ellipse") return {ellipse_segs(x, y, w, h), std::nullopt};
  if (name == "diamond") return P({{0.5f * w, 0}, {w, 0.5f * h}, {0.5f * w, h}, {0, 0.5f * h}});
  if (name == "triangle") return P({{0.5f * w, 0}, {w, h}, {0, h}});
  if (name == "tri-down") return P({{0, 0}, {w, 0}, {0.5f * w, h}});
  if (name == "pentagon") return P({{0.5f * w, 0}, {w, 0.38f * h}, {0.81f * w, h}, {0.19f * w, h}, {0, 0.38f * h}});
  if (name == "octagon") {
    // Cutting 29% off both ends of a side leaves 42% straight. In a square the slanted edge is
    // 0.29 * 1.414 = 41% of the side, so the octagon looks regular.
    float c = 0.29f;
    return P({{c * w, 0},
              {w - c * w, 0},
              {w, c * h},
              {w, h - c * h},
              {w - c * w, h},
              {c * w, h},
              {0, h - c * h},
              {0, c * h}});
  }
  if (name == "star") {
    std::vector<doc::Pt> pts;
    // Ten corners 36 degrees apart, starting straight up at minus a quarter turn. Even ones are
    // the tips, odd ones the inner corners at 0.42 of the radius.
    for (int i = 0; i < 10; ++i) {
      float angle = static_cast<float>(i) * 3.14159265f / 5 - 1.5707964f;
      float r = i % 2 == 0 ? 1.0f : 0.42f;
      // A five-pointed star reaches less far down than up, so its centre sits at 0.54 of the
      // height and the vertical radius is h / 1.85. The top tip then falls at about 0 and the two
      // lower tips at about 0.98 of the height.
      pts.push_back({std::cos(angle) * w * r * 0.5f + 0.5f * w, std::sin(angle) * h * r / 1.85f + 0.54f * h});
    }
    return P(pts);
  }
  if (name == "cross") {
    float a = 0.32f;
    return P({{a * w, 0},
              {w - a * w, 0},
              {w - a * w, a * h},
              {w, a * h},
              {w, h - a * h},
              {w - a * w, h - a * h},
              {w - a * w, h},
              {a * w, h},
              {a * w, h - a * h},
              {0, h - a * h},
              {0, a * h},
              {a * w, a * h}});
  }
  if (name == "para") {
    // The slant is bounded by the height so that a long flat box keeps steep sides: 200 by 40
    // gives min(44, 20) = 20.
    float s = fmin_num(0.22f * w, 0.5f * h);
    return P({{s, 0}, {w, 0}, {w - s, h}, {0, h}});
  }
  if (name == "trap") {
    // The wide edge is at the top. Both insets together take at most 44% of the width, so the
    // bottom edge cannot vanish.
    float s = fmin_num(0.22f * w, 0.5f * h);
    return P({{0, 0}, {w, 0}, {w - s, h}, {s, h}});
  }
  if (name == "chevron") {
    // The tip and the notch share the depth d, so equal chevrons fit into each other. A 100 by 60
    // box gives min(24, 30) = 24.
    float d = fmin_num(0.4f * h, 0.3f * w);
    return P({{0, 0}, {w - d, 0}, {w, 0.5f * h}, {w - d, h}, {0, h}, {d, 0.5f * h}});
  }
  if (name == "arrow-r") {
    // k is the length of the head, and the shaft fills the middle half of the height. A 100 by 40
    // box gives k = min(20, 45) = 20, so the shaft ends at 80.
    float k = fmin_num(0.5f * h, 0.45f * w);
    return P({{0, 0.25f * h},
              {w - k, 0.25f * h},
              {w - k, 0},
              {w, 0.5f * h},
              {w - k, h},
              {w - k, 0.75f * h},
              {0, 0.75f * h}});
  }
  if (name == "arrow-l") {
    float k = fmin_num(0.5f * h, 0.45f * w);
    return P({{w, 0.25f * h}, {k, 0.25f * h}, {k, 0}, {0, 0.5f * h}, {k, h}, {k, 0.75f * h}, {w, 0.75f * h}});
  }
  if (name == "bubble")
    return P({{0, 0},
              {w, 0},
              {w, 0.78f * h},
              {0.38f * w, 0.78f * h},
              {0.2f * w, h},
              {0.22f * w, 0.78f * h},
              {0, 0.78f * h}});
  if (name == "db") {
    // The path is written in real box units, hence the scale of 1 below. That lets the cap stop
    // growing: a height of 100 gives ry = 14, while 200 would give 28 and is held at 18.
    float ry = std::min(0.14f * h, 18.0f), rx = w / 2;
    std::string o = "M 0 " + f(ry) + " A " + f(rx) + " " + f(ry) + " 0 0 1 " + f(w) + " " + f(ry) + " V " + f(h - ry) +
                    " A " + f(rx) + " " + f(ry) + " 0 0 1 0 " + f(h - ry) + " Z";
    // The same ends as the lid's arc but with the other sweep, which draws the lower half of the
    // ellipse as the front rim.
    std::string d = "M 0 " + f(ry) + " A " + f(rx) + " " + f(ry) + " 0 0 0 " + f(w) + " " + f(ry);
    return {svg_path(o, x, y, 1, 1), svg_path(d, x, y, 1, 1)};
  }
  if (name == "cyl-h") {
    // The db shape laid on its side, with the visible rim at the right end curving back into the
    // body.
    float rx = std::min(0.14f * w, 18.0f), ry = h / 2;
    std::string o = "M " + f(rx) + " 0 H " + f(w - rx) + " A " + f(rx) + " " + f(ry) + " 0 0 1 " + f(w - rx) + " " +
                    f(h) + " H " + f(rx) + " A " + f(rx) + " " + f(ry) + " 0 0 1 " + f(rx) + " 0 Z";
    std::string d = "M " + f(w - rx) + " 0 A " + f(rx) + " " + f(ry) + " 0 0 0 " + f(w - rx) + " " + f(h);
    return {svg_path(o, x, y, 1, 1), svg_path(d, x, y, 1, 1)};
  }
  if (name == "or") return {unit(circ()), unit("M50 0 L50 100 M0 50 L100 50")};
  // The diagonals stop on the circle: 50 - 50 * 0.7071 is about 14.6.
  if (name == "sum") return {unit(circ()), unit("M14.6 14.6 L85.4 85.4 M85.4 14.6 L14.6 85.4")};
  // An empty detail text becomes no detail at all, not an empty path.
  for (auto& s : kUnit)
    if (s.name == name) return {unit(s.outline), s.detail.empty() ? std::nullopt : std::optional(unit(s.detail))};
  // Any name not matched above, an empty one included, ends here. The last argument grows with the
  // height up to 18: 11 for a height of 50, 18 for 100.
  return {round_rect_segs(x, y, w, h, std::min(0.22f * h, 18.0f)), std::nullopt};
}

}  // namespace views::board::geom
