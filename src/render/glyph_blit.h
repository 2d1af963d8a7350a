#pragma once
// The text compositor: glyph images blended straight into the frame with integer arithmetic.
#include <optional>

#include "render/color.h"
#include "render/fonts.h"
#include "render/geom.h"
#include "render/image.h"

namespace render {
// Composites one glyph image into the frame with its top-left corner at (x, y), limited to the
// frame and to the clip.
void blit_glyph(Image& frame, const GlyphImage& g, int32_t x, int32_t y, Color color, std::optional<IRect> clip);
}  // namespace render
