/*
 * Turns one glyph key into pixels for the glyph image cache. Scalable faces are sized, slanted and
 * shifted, loaded, emboldened and rasterised by FreeType; faces with only fixed strikes go to the
 * strike path, which resamples a colour bitmap through cairo. Both work through the face's single
 * glyph slot, which the next load overwrites, so the pixels are copied into the image before
 * returning. Colour pixels leave with straight alpha, although FreeType and cairo hold them
 * premultiplied.
 */
#include "render/glyph_raster.h"

#include FT_SYNTHESIS_H
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace render {
namespace {

// Divides each colour by alpha, rounded to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. The cap at 255 matters when a channel exceeds its alpha, and zero alpha returns early to
// avoid dividing by zero.
void unpremultiply(unsigned r, unsigned g, unsigned b, unsigned a, uint8_t* out) {
  if (a == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = static_cast<uint8_t>(std::min(255u, (r * 255 + a / 2) / a));
  out[1] = static_cast<uint8_t>(std::min(255u, (g * 255 + a / 2) / a));
  out[2] = static_cast<uint8_t>(std::min(255u, (b * 255 + a / 2) / a));
  out[3] = static_cast<uint8_t>(a);
}

bool take_bitmap(FT_GlyphSlot slot, GlyphImage& img) {
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0) return false;
  img.left = slot->bitmap_left;
  img.top = slot->bitmap_top;
  img.w = bm.width;
  img.h = bm.rows;
  int pitch = bm.pitch;
  auto row = [&](unsigned y) {
    // A negative pitch means the bottom row comes first in memory, so row 0 is the last one
    // stored.
    return pitch >= 0 ? bm.buffer + size_t(y) * size_t(pitch) : bm.buffer + size_t(bm.rows - 1 - y) * size_t(-pitch);
  };
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
      img.kind = GlyphImage::Mask;
      img.data.resize(size_t(img.w) * img.h);
      for (unsigned y = 0; y < img.h; ++y) std::memcpy(&img.data[size_t(y) * img.w], row(y), img.w);
      return true;
    case FT_PIXEL_MODE_MONO:
      img.kind = GlyphImage::Mask;
      img.data.resize(size_t(img.w) * img.h);
      // Eight pixels share a byte, leftmost in the highest bit: x = 10 reads byte 1 with mask
      // 0x20.
      for (unsigned y = 0; y < img.h; ++y)
        for (unsigned x = 0; x < img.w; ++x)
          img.data[size_t(y) * img.w + x] = (row(y)[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      return true;
    case FT_PIXEL_MODE_BGRA:
      img.kind = GlyphImage::Color;
      img.data.resize(size_t(img.w) * img.h * 4);
      for (unsigned y = 0; y < img.h; ++y)
        for (unsigned x = 0; x < img.w; ++x) {
          const unsigned char* p = row(y) + x * 4;
          unpremultiply(p[2], p[1], p[0], p[3], &img.data[(size_t(y) * img.w + x) * 4]);
        }
      return true;
    default: return false;
  }
}

// Fixed-size colour bitmap fonts: take the nearest strike and scale it to the size asked for.
bool render_strike(Face& face, const GlyphKey& key, float size, GlyphImage& img) {
  FT_Face f = face.ft;
  if (f->num_fixed_sizes <= 0) return false;
  int best = 0;
  for (int i = 1; i < f->num_fixed_sizes; ++i) {
    double have = f->available_sizes[i].y_ppem / 64.0, cur = f->available_sizes[best].y_ppem / 64.0;
    // Below the wanted size any larger strike wins; from there on only a smaller one that still
    // reaches it. For size 30, strikes 20, 64, 32 end at 32, so enlarging happens only when every
    // strike is too small.
    bool better = (cur < size) ? have > cur : (have >= size && have < cur);
    if (better) best = i;
  }
  if (FT_Select_Size(f, best) != 0) return false;
  if (FT_Load_Glyph(f, key.glyph_id, FT_LOAD_COLOR) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) return take_bitmap(slot, img);
  if (bm.width == 0 || bm.rows == 0 || bm.pitch <= 0) return false;
  double ppem = f->available_sizes[best].y_ppem / 64.0;
  if (!(ppem > 0)) return false;
  double k = size / ppem;
  double left = slot->bitmap_left * k + key.x_bin * 0.25, top = slot->bitmap_top * k;
  // Rounding outwards keeps partly covered edge pixels. With left = 1.75 and a scaled width of 5,
  // L is 1 and W is ceil(5.75) = 6; the lost 0.75 returns as the translation below.
  int L = static_cast<int>(std::floor(left)), T = static_cast<int>(std::ceil(top));
  int W = static_cast<int>(std::ceil(left - L + bm.width * k)), H = static_cast<int>(std::ceil(T - top + bm.rows * k));
  if (W <= 0 || H <= 0) return false;
  // FreeType's BGRA is premultiplied B, G, R, A bytes: cairo's ARGB32 on little-endian.
  std::vector<uint32_t> src(size_t(bm.width) * bm.rows);
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      const unsigned char* p = bm.buffer + size_t(y) * size_t(bm.pitch) + x * 4;
      src[size_t(y) * bm.width + x] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  std::vector<uint32_t> dst(size_t(W) * size_t(H), 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(src.data()),
                                                           CAIRO_FORMAT_ARGB32, static_cast<int>(bm.width),
                                                           static_cast<int>(bm.rows), static_cast<int>(bm.width * 4));
  cairo_surface_t* d = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(dst.data()),
                                                           CAIRO_FORMAT_ARGB32, W, H, W * 4);
  cairo_t* cr = cairo_create(d);
  cairo_translate(cr, left - L, T - top);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, bm.width, bm.rows);
  cairo_fill(cr);
  // The context holds references to both surfaces, so it goes first; destroying the target then
  // finishes its drawing before dst is read.
  cairo_destroy(cr);
  cairo_surface_destroy(d);
  cairo_surface_destroy(s);
  img.left = L;
  img.top = T;
  img.w = static_cast<uint32_t>(W);
  img.h = static_cast<uint32_t>(H);
  img.kind = GlyphImage::Color;
  img.data.resize(size_t(W) * size_t(H) * 4);
  for (size_t i = 0; i < dst.size(); ++i) {
    uint32_t v = dst[i];
    unpremultiply((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24, &img.data[i * 4]);
  }
  return true;
}

}  // namespace

bool render_glyph(Face& face, const GlyphKey& key, GlyphImage& img) {
  if (!face.ft) return false;
  float size = key.size;
  // Written as a negation so that NaN is refused too.
  if (!(size > 0) || !std::isfinite(size)) return false;
  size = std::min(size, Fonts::kMaxGlyphSize);
  FT_Face ft_face = face.ft;
  if (!FT_IS_SCALABLE(ft_face)) return render_strike(face, key, size, img);
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 12.5 px becomes 800.
  if (FT_Set_Char_Size(ft_face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0)), 72, 72) != 0) return false;
  FT_Matrix slant{0x10000, 0x0366A, 0, 0x10000};
  // In 1/64 px: bin 3 shifts the outline by 48, or 0.75 px.
  FT_Vector delta{key.x_bin * 16, 0};
  FT_Set_Transform(ft_face, (key.flags & kFakeItalic) ? &slant : nullptr, &delta);
  FT_Int32 load = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
  if (face.color) load |= FT_LOAD_COLOR;
  FT_Error e = FT_Load_Glyph(ft_face, key.glyph_id, load);
  // The transform stays with the face, so it is cleared even when loading failed; otherwise later
  // loads would inherit the slant and shift.
  FT_Set_Transform(ft_face, nullptr, nullptr);
  if (e != 0) return false;
  FT_GlyphSlot slot = ft_face->glyph;
  // Emboldening changes the outline, so it must precede rasterising.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && (key.flags & kFakeBold)) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  return take_bitmap(slot, img);
}

}  // namespace render
