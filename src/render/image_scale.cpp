#include "render/image_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

// Weights are in 1/2^kWeightBits; the column pass keeps 2^kMidBits steps per channel level.
constexpr int kWeightBits = 14;
constexpr int kMidBits = 6;
constexpr int kMidShift = kWeightBits - kMidBits;
constexpr int kOutShift = kWeightBits + kMidBits;
#if !defined(__SSE2__)
// The byte of a pixel in memory that holds its alpha.
constexpr int kAlphaByte = std::endian::native == std::endian::little ? 3 : 0;
#endif

// The even bytes of a pixel, spread into two 16-bit lanes so that sums of four stay apart.
constexpr uint32_t kEven = 0x00FF00FF;

// Each 2 × 2 block of the rows r0 and r1 (sw pixels) averaged into one pixel of `o` (premultiplied,
// so colours average correctly); an odd last column repeats its edge.
void halve_row(const uint32_t* r0, const uint32_t* r1, int sw, uint32_t* o) {
  const int w = std::max(1, (sw + 1) / 2);
  const int pairs = sw / 2;  // output pixels with two source columns
  auto average = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven) + 0x00020002;
    const uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven) + 0x00020002;
    return ((lo >> 2) & kEven) | ((hi >> 2) & kEven) << 8;
  };
  for (int x = 0; x < pairs; ++x) o[x] = average(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
  if (pairs < w) o[pairs] = average(r0[sw - 1], r0[sw - 1], r1[sw - 1], r1[sw - 1]);
}

// The picture halved each way; an odd last row repeats its edge.
Image halve(const Image& s) {
  const int w = std::max(1, (s.w + 1) / 2), h = std::max(1, (s.h + 1) / 2);
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    halve_row(&s.px[static_cast<size_t>(std::min(2 * y, s.h - 1)) * s.w],
              &s.px[static_cast<size_t>(std::min(2 * y + 1, s.h - 1)) * s.w], s.w, &out.px[static_cast<size_t>(y) * w]);
  return out;
}

double catmull_rom(double x) {
  x = std::fabs(x);
  if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
  if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
  return 0;
}

// The filter for n outputs over m inputs: Catmull-Rom stretched by the reduction, each output's
// weights normalised and then rounded so they sum to exactly one (flat colours stay exact). The
// window is as wide as the widest output needs; windows that would pass an end are moved inside
// and padded with zero weights, so every output reads the same number of inputs.
ScaleTaps taps(int m, int n) {
  ScaleTaps t;
  const double scale = static_cast<double>(m) / n;
  const double stretch = std::max(scale, 1.0), support = 2 * stretch;
  std::vector<int> lo(n), hi(n);
  for (int i = 0; i < n; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    lo[i] = std::max(static_cast<int>(std::ceil(centre - support)), 0);
    hi[i] = std::min(static_cast<int>(std::floor(centre + support)), m - 1);
    t.width = std::max(t.width, hi[i] - lo[i] + 1);
  }
  t.pitch = (t.width + 1) / 2 * 2;
  t.first.resize(n);
  t.weights.assign(static_cast<size_t>(n) * t.pitch, 0);
  std::vector<double> w(t.width);
  for (int i = 0; i < n; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int f = std::min(lo[i], m - t.width);
    double sum = 0;
    for (int k = lo[i]; k <= hi[i]; ++k) sum += w[k - lo[i]] = catmull_rom((k - centre) / stretch);
    int16_t* q = &t.weights[static_cast<size_t>(i) * t.pitch + (lo[i] - f)];
    int total = 0, largest = 0;
    for (int k = 0; k <= hi[i] - lo[i]; ++k) {
      q[k] = static_cast<int16_t>(std::lround(sum != 0 ? w[k] / sum * (1 << kWeightBits) : 0));
      total += q[k];
      if (q[k] > q[largest]) largest = k;
    }
    q[largest] = static_cast<int16_t>(q[largest] + (1 << kWeightBits) - total);
    t.first[i] = f;
  }
  return t;
}

// Two adjacent 16-bit weights as the 32-bit lane a multiply-add instruction reads them from.
int32_t weight_pair(int16_t a, int16_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(a)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16);
}
int16_t low_of(int32_t pair) { return static_cast<int16_t>(pair & 0xFFFF); }
int16_t high_of(int32_t pair) { return static_cast<int16_t>(static_cast<uint32_t>(pair) >> 16); }

// One row at 2^kMidBits steps per level: for each of the n bytes, the sum over the pairs of
// source rows (rows[2j], rows[2j + 1]) of their bytes times the pair's two weights.
void column_pass(const uint8_t* const* rows, const int32_t* pairs, size_t count, size_t n, int16_t* mid) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (kMidShift - 1));
  for (; i + 16 <= n; i += 16) {
    __m128i a0 = half, a1 = half, a2 = half, a3 = half;
    for (size_t j = 0; j < count; ++j) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j] + i));
      const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j + 1] + i));
      const __m128i w = _mm_set1_epi32(pairs[j]);
      // Bytes of the two rows side by side, widened: each 32-bit lane holds one byte of each.
      const __m128i lo = _mm_unpacklo_epi8(p, q), hi = _mm_unpackhi_epi8(p, q);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
    }
    a0 = _mm_srai_epi32(a0, kMidShift);
    a1 = _mm_srai_epi32(a1, kMidShift);
    a2 = _mm_srai_epi32(a2, kMidShift);
    a3 = _mm_srai_epi32(a3, kMidShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i), _mm_packs_epi32(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i + 8), _mm_packs_epi32(a2, a3));
  }
#endif
  for (; i < n; ++i) {
    int32_t a = 1 << (kMidShift - 1);
    for (size_t j = 0; j < count; ++j) a += low_of(pairs[j]) * rows[2 * j][i] + high_of(pairs[j]) * rows[2 * j + 1][i];
    mid[i] = static_cast<int16_t>(a >> kMidShift);
  }
}

// Output pixels [x0, x1) of one row from the column-filtered row `mid`, which starts at source
// column sx0: each pixel's window of taps, rounded and clamped to a valid premultiplied pixel.
void row_pass(const int16_t* mid, const ScaleTaps& t, int sx0, int x0, int x1, uint32_t* out) {
  const int count = t.pitch / 2;
  for (int x = x0; x < x1; ++x) {
    const int16_t* m = mid + static_cast<size_t>(t.first[x] - sx0) * 4;
    const int16_t* w = &t.weights[static_cast<size_t>(x) * t.pitch];
#if defined(__SSE2__)
    __m128i acc = _mm_set1_epi32(1 << (kOutShift - 1));
    for (int j = 0; j < count; ++j) {
      // Two neighbouring pixels' channels interleaved, so each 32-bit lane pairs one channel.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 8 * j));
      int32_t pair;
      std::memcpy(&pair, w + 2 * j, 4);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v)), _mm_set1_epi32(pair)));
    }
    acc = _mm_srai_epi32(acc, kOutShift);
    // Saturated to 0..255, then colours held to at most alpha (premultiplied).
    const __m128i b = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(b));
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_min_epu8(b, _mm_set1_epi8(static_cast<char>(v >> 24)))));
#else
    int32_t c[4];
    for (int j = 0; j < 4; ++j) {
      c[j] = 1 << (kOutShift - 1);
      for (int k = 0; k < 2 * count; ++k) c[j] += w[k] * m[4 * k + j];
      c[j] = std::clamp(c[j] >> kOutShift, 0, 255);
    }
    uint8_t px[4];
    for (int j = 0; j < 4; ++j) px[j] = static_cast<uint8_t>(std::min(c[j], c[kAlphaByte]));
    std::memcpy(&out[x], px, 4);
#endif
  }
}

bool halvable(int lw, int lh, int w, int h) { return lw >= 2 * w && lh >= 2 * h && lw > 1; }

}  // namespace

Image scaled(const Image& src, int w, int h) {
  if (src.empty()) return {};
  Halvings chain(src);
  return chain.scaled(w, h);
}

Halvings::Halvings(int w, int h, std::deque<Image> levels) : w_(w), h_(h), levels_(std::move(levels)) {}

bool Halvings::needs_full(int w, int h) const { return !halvable(w_, h_, w, h); }

const Image& Halvings::source_for(int w, int h) {
  static const Image kNone;
  const Image* from = full_;
  int fw = w_, fh = h_;
  size_t i = 0;
  while (halvable(fw, fh, w, h)) {
    if (i == levels_.size()) {
      if (!from) return kNone;  // made from levels only, which end here
      levels_.push_back(halve(*from));
    }
    from = &levels_[i++];
    fw = from->w;
    fh = from->h;
  }
  return from ? *from : kNone;
}

Image Halvings::scaled(int w, int h) {
  if (w_ <= 0 || h_ <= 0) return {};
  ScaledCopy copy(*this, w, h);
  copy.prepare({0, 0, copy.image().w, copy.image().h});
  return copy.take();
}

ScaledCopy::ScaledCopy(Halvings& from, int w, int h, std::vector<uint32_t> storage)
    : src_(from.source_for(std::max(w, 1), std::max(h, 1))) {
  if (src_.empty()) return;
  img_.w = std::max(w, 1);
  img_.h = std::max(h, 1);
  tx_ = taps(src_.w, img_.w);
  ty_ = taps(src_.h, img_.h);
  // Storage too small would be copied over on growing: a fresh allocation is cheaper.
  if (storage.capacity() >= static_cast<size_t>(img_.w) * static_cast<size_t>(img_.h)) img_.px = std::move(storage);
  img_.px.resize(static_cast<size_t>(img_.w) * static_cast<size_t>(img_.h));
  cols_ = (img_.w + kTile - 1) / kTile;
  rows_ = (img_.h + kTile - 1) / kTile;
  done_.assign(static_cast<size_t>(cols_) * rows_, 0);
}

void ScaledCopy::prepare(IRect r) {
  r = intersect(r, IRect{0, 0, img_.w, img_.h});
  if (r.empty()) return;
  const int c0 = r.l / kTile, c1 = (r.r - 1) / kTile + 1;
  for (int row = r.t / kTile; row <= (r.b - 1) / kTile; ++row) {
    uint8_t* done = &done_[static_cast<size_t>(row) * cols_];
    // Each run of tiles not yet rendered along the row of tiles is rendered at once.
    for (int c = c0; c < c1;) {
      if (done[c]) {
        ++c;
        continue;
      }
      int e = c;
      while (e < c1 && !done[e]) done[e++] = 1;
      render(c * kTile, row * kTile, std::min(e * kTile, img_.w), std::min((row + 1) * kTile, img_.h));
      c = e;
    }
  }
}

Image ScaledCopy::take() {
  Image out;
  std::swap(out, img_);
  done_.clear();
  cols_ = rows_ = 0;
  return out;
}

// Separable cubic resampling of the copy's pixels [x0, x1) × [y0, y1) in fixed point: for each
// output row, the source rows under it are combined column by column into one row kept at
// 2^kMidBits steps per level, unclamped, which is then filtered across into the output pixels.
// Channels are handled as the bytes they are in memory; only alpha's place matters, for the final
// clamp. Taps are taken in pairs, so that one multiply-add instruction applies two of them.
void ScaledCopy::render(int x0, int y0, int x1, int y1) {
  const int sx0 = tx_.first[x0], sx1 = tx_.first[x1 - 1] + tx_.width;
  const size_t n = static_cast<size_t>(sx1 - sx0) * 4, stride = static_cast<size_t>(src_.w) * 4;
  // Room past the end for the zero-weighted partner of an odd last tap.
  std::vector<int16_t> mid(n + 8);
  std::vector<const uint8_t*> rows;
  std::vector<int32_t> pairs;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src_.px.data()) + static_cast<size_t>(sx0) * 4;
  for (int y = y0; y < y1; ++y) {
    // The source rows under this output row, in pairs with their two weights; all-zero pairs
    // (the padding of windows at the picture's ends) are left out.
    rows.clear();
    pairs.clear();
    const int16_t* wy = &ty_.weights[static_cast<size_t>(y) * ty_.pitch];
    const uint8_t* top = bytes + static_cast<size_t>(ty_.first[y]) * stride;
    for (int k = 0; k < ty_.width; k += 2) {
      const int16_t w1 = k + 1 < ty_.width ? wy[k + 1] : 0;
      if (wy[k] == 0 && w1 == 0) continue;
      rows.push_back(top + k * stride);
      rows.push_back(w1 != 0 ? top + (k + 1) * stride : top + k * stride);
      pairs.push_back(weight_pair(wy[k], w1));
    }
    column_pass(rows.data(), pairs.data(), pairs.size(), n, mid.data());
    row_pass(mid.data(), tx_, sx0, x0, x1, &img_.px[static_cast<size_t>(y) * img_.w]);
  }
}

HalvingStream::HalvingStream(int w, int h) {
  int sw = w, sh = h;
  while (sw >= 2 && sh >= 2) {
    Level l;
    l.src_w = sw;
    l.src_h = sh;
    l.img = Image(std::max(1, (sw + 1) / 2), std::max(1, (sh + 1) / 2));
    l.pending.resize(static_cast<size_t>(sw));
    sw = l.img.w;
    sh = l.img.h;
    levels_.push_back(std::move(l));
  }
}

void HalvingStream::push(size_t i, const uint32_t* px) {
  if (i >= levels_.size()) return;
  Level& l = levels_[i];
  if (l.seen >= l.src_h) return;
  const int r = l.seen++;
  if (r % 2 == 0 && r + 1 < l.src_h) {
    std::copy(px, px + l.src_w, l.pending.begin());
    return;
  }
  // An odd row completes its pair; an even last row pairs with itself.
  const uint32_t* r0 = r % 2 == 0 ? px : l.pending.data();
  uint32_t* out = &l.img.px[static_cast<size_t>(r / 2) * l.img.w];
  halve_row(r0, px, l.src_w, out);
  push(i + 1, out);
}

std::deque<Image> HalvingStream::finish() {
  std::deque<Image> out;
  for (Level& l : levels_) out.push_back(std::move(l.img));
  levels_.clear();
  return out;
}

}  // namespace render
