#pragma once
// SVG path data and freehand strokes as path steps.
#include <string_view>
#include <vector>

#include "render/seg.h"
#include "views/board/doc.h"

namespace views::board::geom {

// Every point (px, py) of the path data lands on (px * sx + ox, py * sy + oy).
std::vector<Seg> svg_path(std::string_view d, float ox, float oy, float sx, float sy);
// A freehand stroke smoothed through the midpoints of its samples.
std::vector<Seg> smooth_path(const std::vector<doc::Pt>& points, float ox, float oy);

}  // namespace views::board::geom
