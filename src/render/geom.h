#pragma once
// Device geometry shared by the painter and the caret patches.
#include <cstdint>

namespace render {

// Maps a point p to (sx × p.x + tx, sy × p.y + ty): the painter's device transform.
struct Transform {
  float sx = 1, sy = 1, tx = 0, ty = 0;
};

// Float rectangle by its edges.
struct FRect {
  float l = 0, t = 0, r = 0, b = 0;
  bool operator==(const FRect&) const = default;
};

// Integer rectangle by its edges, right and bottom exclusive.
struct IRect {
  int32_t l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return r <= l || b <= t; }
  bool operator==(const IRect&) const = default;
};

inline IRect intersect(IRect a, IRect b) {
  return {a.l > b.l ? a.l : b.l, a.t > b.t ? a.t : b.t, a.r < b.r ? a.r : b.r, a.b < b.b ? a.b : b.b};
}

}  // namespace render
