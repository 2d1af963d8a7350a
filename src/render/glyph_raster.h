#pragma once
// Renders glyph images: outlines through FreeType at quarter-pixel offsets (light hinting),
// colour glyphs as straight RGBA, fixed-size colour bitmap strikes scaled to the size asked for.
#include "render/font_face.h"
#include "render/fonts.h"

namespace render {

// False for a blank glyph or one that cannot be rendered. Sizes above Fonts::kMaxGlyphSize are
// rendered at that size.
bool render_glyph(Face& face, const GlyphKey& key, GlyphImage& img);

}  // namespace render
