// Where the panel lies, and what a point of the window hits in it.
#include <algorithm>
#include <cmath>

#include "overlay/overlay.h"
#include "render/fonts.h"

namespace overlay {

// Painting and hit testing both take their geometry from here, so they agree as long as size and
// state are the same.
Placement Overlay::place(float width, float height) const {
  Placement p;
  p.visible = std::min(shown.size(), kMaxRows);
  const float head = field ? 46 : 6;
  // A list with a field and 3 matches is 102 + 46 + 8 = 156 px high.
  p.h = kRowHeight * static_cast<float>(p.visible) + head + (p.visible > 0 ? 8 : 0);
  if (anchor) {
    p.w = 230;
    // Keeps an 8 px margin. The left and top limits are applied last, so they win when the window
    // is too small.
    p.x = std::max(8.0f, std::min(anchor->x, width - 230 - 8));
    p.y = std::max(8.0f, std::min(anchor->y, height - p.h - 8));
  } else {
    p.w = std::min(600.0f, std::max(280.0f, width - 48));
    p.x = (width - p.w) / 2;
    p.y = std::max(48.0f, 0.12f * height);
    if (prompt()) p.h += 26;
  }
  p.rows_top = p.y + head + (prompt() ? 26 : 0);
  return p;
}

std::optional<size_t> Overlay::row_at(float width, float height, float x, float y) const {
  Placement p = place(width, height);
  if (x < p.x || y < p.y || x > p.x + p.w || y > p.y + p.h) return std::nullopt;
  // Floor, not a plain cast: a point just above the rows gives -1 and is refused, where truncation
  // would give row 0.
  float r = std::floor((y - p.rows_top) / kRowHeight);
  if (r < 0 || r >= static_cast<float>(p.visible)) return std::nullopt;
  // A position in `shown`: with `top` at 3, a point 40 px below `rows_top` gives 4.
  return top + static_cast<size_t>(r);
}

Reply Overlay::click(float width, float height, float x, float y) {
  Placement p = place(width, height);
  if (x < p.x || y < p.y || x > p.x + p.w || y > p.y + p.h) return Reply{Reply::Close};
  if (std::optional<size_t> r = row_at(width, height, x, y)) {
    // `run` reads the selection, so it must be set first.
    sel = *r;
    return run();
  }
  return Reply{Reply::Stay};
}

std::optional<CaretArea> Overlay::caret_view(Fonts& fonts, float width, float height) const {
  if (!field) return std::nullopt;
  Placement p = place(width, height);
  // The font must match the field's font in `paint`. Leaving out the preedit puts the area where
  // the composition starts.
  const float qw = static_cast<float>(fonts.shape("14px sans-serif", query).width);
  return CaretArea{p.x + 18 + qw, p.y + 12 + (prompt() ? 26 : 0), 22};
}

}  // namespace overlay
