/*
 * Parses path data into placed segments and smooths freehand samples into curves. svg_path first
 * cuts the text into command letters and numbers, then walks them with the current point held in
 * path units; scale and offset are applied as each segment is emitted. Elliptical arcs go through
 * arc, which emits cubics. Malformed text is not reported: characters that fit no token are
 * dropped, and a known command short of numbers ends the parse with the segments built so far.
 */
#include "views/board/svg_path.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace views::board::geom {

namespace {

// is_cmd tells which of the other two fields counts: cmd for a letter, num for a number.
struct Token {
  bool is_cmd = false;
  char cmd = 0;
  float num = 0;
};

// Blanks, commas and other unknown characters only separate tokens. The letters e and E are not
// commands, because they belong to exponents; a stray one is dropped.
std::vector<Token> tokens(std::string_view d) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < d.size()) {
    char c = d[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && c != 'e' && c != 'E') {
      out.push_back({true, c, 0});
      ++i;
    } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      size_t start = i;
      // Tracks whether the number has its point yet, since a second point starts a new number:
      // "1.5.5" gives 1.5 and .5. A sign outside an exponent does the same, so "10-4" gives 10 and
      // -4.
      bool dot = c == '.';
      ++i;
      while (i < d.size()) {
        char k = d[i];
        if (k >= '0' && k <= '9') {
          ++i;
        } else if (k == '.' && !dot) {
          dot = true;
          ++i;
        } else if ((k == 'e' || k == 'E') && i + 1 < d.size()) {
          // The condition above guarantees a character after the e, so reading d[i] for a sign
          // stays in range.
          ++i;
          if (d[i] == '+' || d[i] == '-') ++i;
        } else {
          break;
        }
      }
      // strtof needs terminated text, which a slice of a string_view is not.
      std::string t(d.substr(start, i - start));
      char* end = nullptr;
      float v = std::strtof(t.c_str(), &end);
      // A lone sign or point converts to nothing but still yields a 0, which takes the place of
      // one argument.
      if (end == t.c_str()) v = 0;
      out.push_back({false, 0, v});
    } else {
      ++i;
    }
  }
  return out;
}

// Finds the centre and angles of the arc from its two ends, then cuts it into cubics. The work is
// done in path units and only finished points are placed, so unequal scales stretch the arc
// correctly. The start point is not emitted; the path must already stand there.
void arc(std::vector<Seg>& out, float x0, float y0, float rx, float ry, float phi_deg, bool large, bool sweep, float x1,
         float y1, float ox, float oy, float sx, float sy) {
  auto place = [&](float x, float y) { return std::pair{x * sx + ox, y * sy + oy}; };
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // A flat radius or equal ends define no ellipse and would divide by zero below, so a cubic with
  // its controls on the ends stands in as a straight line.
  if (rx < 1e-6f || ry < 1e-6f || (x0 == x1 && y0 == y1)) {
    auto [ax, ay] = place(x0, y0);
    auto [bx, by] = place(x1, y1);
    out.push_back(Seg::cubic(ax, ay, bx, by, bx, by));
    return;
  }
  float phi = phi_deg * 0.017453292f;
  float cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes.
  float dx = (x0 - x1) / 2, dy = (y0 - y1) / 2;
  float x1p = cp * dx + sp * dy, y1p = -sp * dx + cp * dy;
  float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  // Radii too small to reach both ends grow evenly until they just do: radii of 10 with ends 40
  // apart give lambda = 4, so both become 20.
  if (lambda > 1) {
    float s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  float num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  float den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // When the radii only just fit, rounding can make the quotient slightly negative, and its root
  // would be NaN.
  float f = den == 0 ? 0 : std::sqrt(std::max(0.0f, num / den));
  // Two ellipses pass through both ends; the sign picks the centre that suits the two flags.
  if (large == sweep) f = -f;
  float cxp = f * rx * y1p / ry, cyp = -f * ry * x1p / rx;
  float cx = cp * cxp - sp * cyp + (x0 + x1) / 2, cy = sp * cxp + cp * cyp + (y0 + y1) / 2;
  float ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  float vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  float theta1 = std::atan2(uy, ux);
  float dtheta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  // atan2 gives a turn between minus and plus half a circle, while the sweep flag fixes the
  // direction. A turn of -90 degrees with sweep set becomes 270.
  if (sweep && dtheta < 0) dtheta += 6.2831855f;
  if (!sweep && dtheta > 0) dtheta -= 6.2831855f;
  // Pieces of at most a quarter turn keep the cubics close to the ellipse: 270 degrees gives
  // three. At least one piece avoids dividing by zero.
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (3.14159265f / 2))));
  float delta = dtheta / static_cast<float>(n);
  // Handle length as a share of the derivative, about 0.5523 for a quarter turn. It carries the
  // sign of delta, so the handles point along the direction of travel.
  float k = 1.3333334f * std::tan(delta / 4);
  auto e = [&](float t) {
    float ex = rx * std::cos(t), ey = ry * std::sin(t);
    return std::pair{cp * ex - sp * ey + cx, sp * ex + cp * ey + cy};
  };
  auto de = [&](float t) {
    float ex = -rx * std::sin(t), ey = ry * std::cos(t);
    return std::pair{cp * ex - sp * ey, sp * ex + cp * ey};
  };
  for (int i = 0; i < n; ++i) {
    float a = theta1 + static_cast<float>(i) * delta, b = a + delta;
    auto [pax, pay] = e(a);
    auto [dax, day] = de(a);
    auto [pbx, pby] = e(b);
    auto [dbx, dby] = de(b);
    auto [c1x, c1y] = place(pax + k * dax, pay + k * day);
    auto [c2x, c2y] = place(pbx - k * dbx, pby - k * dby);
    auto [ex, ey] = place(pbx, pby);
    out.push_back(Seg::cubic(c1x, c1y, c2x, c2y, ex, ey));
  }
}

}  // namespace

std::vector<Seg> svg_path(std::string_view d, float ox, float oy, float sx, float sy) {
  std::vector<Token> t = tokens(d);
  std::vector<Seg> out;
  float cx = 0, cy = 0, startx = 0, starty = 0;
  // Numbers before any command letter are read as a move.
  char cmd = 'M';
  size_t i = 0;
  auto px = [&](float x) { return x * sx + ox; };
  auto py = [&](float y) { return y * sy + oy; };
  // Takes n numbers that follow before the next command; false when too few remain.
  auto take = [&](int n, float* v) {
    for (int k = 0; k < n; ++k) {
      if (i + k >= t.size() || t[i + k].is_cmd) return false;
      v[k] = t[i + k].num;
    }
    i += static_cast<size_t>(n);
    return true;
  };
  while (i < t.size()) {
    if (t[i].is_cmd) {
      cmd = t[i].cmd;
      ++i;
      if (cmd == 'Z' || cmd == 'z') {
        // Closing returns the current point to the start of the subpath, from which a following
        // relative command counts.
        out.push_back(Seg::close());
        cx = startx;
        cy = starty;
      }
      continue;
    }
    // Numbers without a letter of their own repeat the last command, so "L 0 0 10 10" draws two
    // lines. A lower-case command counts from the current point.
    bool rel = cmd >= 'a' && cmd <= 'z';
    float bx = rel ? cx : 0, by = rel ? cy : 0;
    float v[7];
    switch (cmd) {
      case 'M':
      case 'm':
        if (!take(2, v)) return out;
        cx = v[0] + bx;
        cy = v[1] + by;
        startx = cx;
        starty = cy;
        out.push_back(Seg::move(px(cx), py(cy)));
        // Further pairs after a move are lines: "M0 0 10 0" is a move and a line.
        cmd = rel ? 'l' : 'L';
        break;
      case 'L':
      case 'l':
        if (!take(2, v)) return out;
        cx = v[0] + bx;
        cy = v[1] + by;
        out.push_back(Seg::line(px(cx), py(cy)));
        break;
      case 'H':
      case 'h':
        if (!take(1, v)) return out;
        cx = v[0] + bx;
        out.push_back(Seg::line(px(cx), py(cy)));
        break;
      case 'V':
      case 'v':
        if (!take(1, v)) return out;
        cy = v[0] + by;
        out.push_back(Seg::line(px(cx), py(cy)));
        break;
      case 'C':
      case 'c':
        if (!take(6, v)) return out;
        out.push_back(
            Seg::cubic(px(v[0] + bx), py(v[1] + by), px(v[2] + bx), py(v[3] + by), px(v[4] + bx), py(v[5] + by)));
        cx = v[4] + bx;
        cy = v[5] + by;
        break;
      case 'Q':
      case 'q':
        if (!take(4, v)) return out;
        out.push_back(Seg::quad(px(v[0] + bx), py(v[1] + by), px(v[2] + bx), py(v[3] + by)));
        cx = v[2] + bx;
        cy = v[3] + by;
        break;
      case 'A':
      case 'a': {
        if (!take(7, v)) return out;
        float ex = v[5] + bx, ey = v[6] + by;
        // Only the end point is relative in the lower-case form; radii, angle and flags are taken
        // as they are.
        arc(out, cx, cy, v[0], v[1], v[2], v[3] != 0, v[4] != 0, ex, ey, ox, oy, sx, sy);
        cx = ex;
        cy = ey;
        break;
      }
      default:
        ++i;  // numbers after an unknown command (or after Z) are skipped one by one
        break;
    }
  }
  return out;
}

std::vector<Seg> smooth_path(const std::vector<doc::Pt>& p, float ox, float oy) {
  std::vector<Seg> out;
  if (p.empty()) return out;
  // With a single sample both ends are the same point, and the extra 0.1 keeps the line from
  // having zero length.
  if (p.size() <= 2) {
    out.push_back(Seg::move(p.front().x + ox, p.front().y + oy));
    out.push_back(Seg::line(p.back().x + ox, p.back().y + oy + 0.1f));
    return out;
  }
  out.push_back(Seg::move(p[0].x + ox, p[0].y + oy));
  // Inner samples serve as control points and the midpoints between them as ends, so neighbouring
  // curves meet without a corner. Samples at x = 0, 10, 20, 30 give curves ending at 15 and 25,
  // then a line to 30.
  for (size_t i = 2; i < p.size(); ++i) {
    const auto& c = p[i - 1];
    float mx = (c.x + p[i].x) / 2, my = (c.y + p[i].y) / 2;
    out.push_back(Seg::quad(c.x + ox, c.y + oy, mx + ox, my + oy));
  }
  out.push_back(Seg::line(p.back().x + ox, p.back().y + oy));
  return out;
}

}  // namespace views::board::geom
