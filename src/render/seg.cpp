/*
 * Builds closed outlines for rounded rectangles and ellipses from lines and cubics, one cubic per
 * quarter turn, with the controls placed at 0.5523 of the radius to follow the arc closely.
 */
#include "render/seg.h"

#include <algorithm>

std::vector<Seg> round_rect_segs(float x, float y, float w, float h, float radius) {
  // The radius is cut to half the shorter side and to at least zero: 10 × 4 with radius 8 gives 2,
  // so opposite corners meet without crossing.
  float r = std::max(0.0f, std::min({radius, w / 2, h / 2}));
  float k = 0.5523f * r;
  float right = x + w, bottom = y + h;
  return {
      Seg::move(x + r, y),
      Seg::line(right - r, y),
      Seg::cubic(right - r + k, y, right, y + r - k, right, y + r),
      Seg::line(right, bottom - r),
      Seg::cubic(right, bottom - r + k, right - r + k, bottom, right - r, bottom),
      Seg::line(x + r, bottom),
      Seg::cubic(x + r - k, bottom, x, bottom - r + k, x, bottom - r),
      Seg::line(x, y + r),
      Seg::cubic(x, y + r - k, x + r - k, y, x + r, y),
      Seg::close(),
  };
}

std::vector<Seg> ellipse_segs(float x, float y, float w, float h) {
  float rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry, k = 0.5523f;
  return {
      Seg::move(cx + rx, cy),
      Seg::cubic(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry),
      Seg::cubic(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy),
      Seg::cubic(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry),
      Seg::cubic(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy),
      Seg::close(),
  };
}
