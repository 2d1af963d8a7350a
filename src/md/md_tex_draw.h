#pragma once
// Drawing of laid-out formulas through the raster painter.
#include <span>
#include <string_view>

#include "md/md_tex_layout.h"

class SkPainter;

namespace md {

// Draws the items with the box's origin (left edge, baseline) at (x, y).
void paint_tex(SkPainter& painter, std::span<const tex::Item> items, std::string_view color, float x, float y);

}  // namespace md
