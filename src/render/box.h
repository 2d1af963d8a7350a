#pragma once
// Rectangles by corner and size (x, y, w, h), of whichever record a view keeps them in: what is
// empty, the box around two, a box grown on every side, and whether two overlap.
#include <algorithm>

namespace render {

template <class R>
bool box_empty(const R& r) {
  return !(r.w > 0) || !(r.h > 0);
}

// Grows `to` to cover `r`; an empty box adds nothing and is replaced by what is added to it.
template <class R>
void box_join(R& to, const R& r) {
  if (box_empty(r)) return;
  if (box_empty(to)) {
    to = r;
    return;
  }
  const float l = std::min(to.x, r.x), t = std::min(to.y, r.y);
  const float right = std::max(to.x + to.w, r.x + r.w), bottom = std::max(to.y + to.h, r.y + r.h);
  to = {l, t, right - l, bottom - t};
}

template <class R>
R box_grown(const R& r, float by) {
  return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

template <class R>
bool box_overlaps(const R& a, const R& b) {
  return !box_empty(a) && !box_empty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace render
