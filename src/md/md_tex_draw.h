#pragma once
// Drawing of laid-out formulas through a canvas.
#include <span>
#include <string_view>

#include "md/md_tex_layout.h"

namespace render {
class Canvas;
}

namespace md {

// Draws the items with the box's origin (left edge, baseline) at (x, y).
void paint_tex(render::Canvas& painter, std::span<const tex::Item> items, std::string_view color, float x, float y);

}  // namespace md
