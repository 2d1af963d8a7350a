#include "render/glyph_blit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace render {

namespace {

// x / 255 truncated, exact for 0 ≤ x ≤ 255 × 255.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// One destination pixel: channels (s × m + (255 − m) × d) / 255, alpha m + (255 − m) × da / 255.
// With m = 0 this leaves the pixel as it was, so no branch is needed.
inline uint32_t over(uint32_t d, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t m) {
  uint32_t k = 255 - m;
  uint32_t r = div255(sr * m + k * ((d >> 16) & 255));
  uint32_t g = div255(sg * m + k * ((d >> 8) & 255));
  uint32_t b = div255(sb * m + k * (d & 255));
  uint32_t a = m + div255(k * (d >> 24));
  return a << 24 | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Four pixels at once, the same arithmetic as `over` in 16-bit lanes (every product and sum stays
// below 65,536, and the division by 255 is exact there).
inline __m128i div255_16(__m128i x) {
  __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

void mask_row_sse2(uint32_t* dst, const uint8_t* cov, size_t n, uint32_t ta, uint32_t tr, uint32_t tg, uint32_t tb,
                   size_t& done) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  // Source lanes in memory order: blue, green, red, and 255 for alpha.
  const __m128i src = _mm_set_epi16(255, short(tr), short(tg), short(tb), 255, short(tr), short(tg), short(tb));
  const __m128i alpha = _mm_set1_epi16(short(ta));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t c4;
    std::memcpy(&c4, cov + i, 4);
    if (c4 == 0) continue;
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(c4));
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);  // each coverage byte four times
    __m128i m_lo = _mm_unpacklo_epi8(c, zero), m_hi = _mm_unpackhi_epi8(c, zero);
    if (ta != 255) {
      m_lo = div255_16(_mm_mullo_epi16(m_lo, alpha));
      m_hi = div255_16(_mm_mullo_epi16(m_hi, alpha));
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    __m128i r_lo =
        div255_16(_mm_add_epi16(_mm_mullo_epi16(src, m_lo), _mm_mullo_epi16(_mm_sub_epi16(c255, m_lo), d_lo)));
    __m128i r_hi =
        div255_16(_mm_add_epi16(_mm_mullo_epi16(src, m_hi), _mm_mullo_epi16(_mm_sub_epi16(c255, m_hi), d_hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(r_lo, r_hi));
  }
  done = i;
}
#endif

}  // namespace

void blit_glyph(Image& frame, const GlyphImage& g, int32_t x, int32_t y, Color color, std::optional<IRect> clip) {
  IRect area{0, 0, frame.w, frame.h};
  if (clip) area = intersect(area, *clip);
  int64_t x0 = std::max<int64_t>(x, area.l), y0 = std::max<int64_t>(y, area.t);
  int64_t x1 = std::min<int64_t>(int64_t(x) + g.w, area.r), y1 = std::min<int64_t>(int64_t(y) + g.h, area.b);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t need = size_t(g.w) * g.h * (g.kind == GlyphImage::Mask ? 1 : 4);
  if (g.data.size() < need) return;
  const uint32_t ta = color.a, tr = color.r, tg = color.g, tb = color.b;
  const size_t n = size_t(x1 - x0);
  for (int64_t py = y0; py < y1; ++py) {
    uint32_t* dst = &frame.px[size_t(py) * size_t(frame.w) + size_t(x0)];
    size_t first = size_t(py - y) * g.w + size_t(x0 - x);
    switch (g.kind) {
      case GlyphImage::Mask: {
        const uint8_t* c = &g.data[first];
        size_t i = 0;
#if defined(__SSE2__)
        mask_row_sse2(dst, c, n, ta, tr, tg, tb, i);
#endif
        // The rows of small glyphs are drawn here. No coverage leaves a pixel as it was, and full
        // coverage of an opaque colour replaces it: `over` gives exactly that.
        const uint32_t solid = 0xFF000000u | tr << 16 | tg << 8 | tb;
        for (; i < n; ++i) {
          const uint32_t m = c[i];
          if (m == 0) continue;
          dst[i] = m == 255 && ta == 255 ? solid : over(dst[i], tr, tg, tb, ta * m / 255);
        }
        break;
      }
      case GlyphImage::SubpixelMask: {
        const uint8_t* p = &g.data[first * 4];
        for (size_t i = 0; i < n; ++i) {
          uint32_t c = (uint32_t(p[i * 4]) + p[i * 4 + 1] + p[i * 4 + 2]) / 3;
          dst[i] = over(dst[i], tr, tg, tb, ta * c / 255);
        }
        break;
      }
      case GlyphImage::Color: {
        const uint8_t* p = &g.data[first * 4];
        for (size_t i = 0; i < n; ++i) dst[i] = over(dst[i], p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]);
        break;
      }
    }
  }
}

}  // namespace render
