/*
 * Normalises raw path steps into a path with bounds, and replays such a path into cairo.
 * build_path puts a move before drawing steps that lack one and measures the points; append_path
 * relies on that order, since it tracks the current point itself to convert quadratics.
 */
#include "render/path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

int points_of(Seg::Tag t) {
  switch (t) {
    case Seg::Move:
    case Seg::Line: return 1;
    case Seg::Quad: return 2;
    case Seg::Cubic: return 3;
    default: return 0;
  }
}

}  // namespace

std::optional<Path> build_path(std::span<const Seg> steps) {
  Path p;
  p.segs.reserve(steps.size() + 1);
  bool need_move = true;
  float start_x = 0, start_y = 0;
  bool have_start = false;
  for (const Seg& s : steps) {
    switch (s.tag) {
      case Seg::Move:
        // Move, Move, Line keeps the second move alone, so an abandoned start does not stretch the
        // bounds.
        if (!p.segs.empty() && p.segs.back().tag == Seg::Move) p.segs.back() = s;
        else p.segs.push_back(s);
        start_x = s.a[0];
        start_y = s.a[1];
        have_start = true;
        need_move = false;
        break;
      case Seg::Close:
        if (!p.segs.empty() && p.segs.back().tag != Seg::Close) p.segs.push_back(Seg::close());
        need_move = true;
        break;
      case Seg::Line:
      case Seg::Quad:
      case Seg::Cubic:
        // After Move(5,5), Line, Close, a further Line gets a fresh Move(5,5) in front of it.
        if (need_move) {
          p.segs.push_back(have_start ? Seg::move(start_x, start_y) : Seg::move(0, 0));
          have_start = true;
          need_move = false;
        }
        p.segs.push_back(s);
        break;
      default: break;  // an unknown tag adds nothing
    }
  }
  // Two steps include at least one move, so the infinities below are replaced by real coordinates.
  if (p.segs.size() < 2) return std::nullopt;
  float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (const Seg& s : p.segs) {
    for (int i = 0; i < points_of(s.tag); ++i) {
      float x = s.a[2 * i], y = s.a[2 * i + 1];
      if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
      l = std::min(l, x);
      t = std::min(t, y);
      r = std::max(r, x);
      b = std::max(b, y);
    }
  }
  p.left = l;
  p.top = t;
  p.right = r;
  p.bottom = b;
  return p;
}

void append_path(cairo_t* cr, const Path& path) {
  double cx = 0, cy = 0, sx = 0, sy = 0;
  for (const Seg& s : path.segs) {
    switch (s.tag) {
      case Seg::Move:
        cairo_move_to(cr, s.a[0], s.a[1]);
        cx = sx = s.a[0];
        cy = sy = s.a[1];
        break;
      case Seg::Line:
        cairo_line_to(cr, s.a[0], s.a[1]);
        cx = s.a[0];
        cy = s.a[1];
        break;
      case Seg::Quad: {
        double qx = s.a[0], qy = s.a[1], x = s.a[2], y = s.a[3];
        // Each cubic control lies two thirds of the way from an end to the quadratic control: from
        // 0 with control 3 to end 6, they are 2 and 4.
        cairo_curve_to(cr, cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy), x + 2.0 / 3.0 * (qx - x),
                       y + 2.0 / 3.0 * (qy - y), x, y);
        cx = x;
        cy = y;
        break;
      }
      case Seg::Cubic:
        cairo_curve_to(cr, s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5]);
        cx = s.a[4];
        cy = s.a[5];
        break;
      case Seg::Close:
        cairo_close_path(cr);
        // Closing returns the current point to the subpath's start, as in cairo.
        cx = sx;
        cy = sy;
        break;
    }
  }
}
