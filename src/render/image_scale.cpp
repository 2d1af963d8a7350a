#include "render/image_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {
namespace {

// Each 2 × 2 block averaged into one pixel (premultiplied, so colours average correctly); an odd
// last row or column repeats its edge.
Image halve(const Image& s) {
  const int w = std::max(1, (s.w + 1) / 2), h = std::max(1, (s.h + 1) / 2);
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* r0 = &s.px[static_cast<size_t>(std::min(2 * y, s.h - 1)) * s.w];
    const uint32_t* r1 = &s.px[static_cast<size_t>(std::min(2 * y + 1, s.h - 1)) * s.w];
    uint32_t* o = &out.px[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, s.w - 1);
      const uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
      uint32_t v = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t sum = ((a >> sh) & 0xFF) + ((b >> sh) & 0xFF) + ((c >> sh) & 0xFF) + ((d >> sh) & 0xFF) + 2;
        v |= (sum >> 2) << sh;
      }
      o[x] = v;
    }
  }
  return out;
}

float catmull_rom(float x) {
  x = std::fabs(x);
  if (x < 1) return 1.5f * x * x * x - 2.5f * x * x + 1;
  if (x < 2) return -0.5f * x * x * x + 2.5f * x * x - 4 * x + 2;
  return 0;
}

// For each of n output positions over m input positions: the first input index and the weights.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // `width` per output position
  int width = 0;
};

Taps taps(int m, int n) {
  Taps t;
  const float scale = static_cast<float>(m) / static_cast<float>(n);
  const float support = 2 * std::max(scale, 1.0f);
  const float stretch = std::max(scale, 1.0f);
  t.width = static_cast<int>(std::ceil(support)) * 2 + 1;
  t.first.resize(n);
  t.count.resize(n);
  t.weights.assign(static_cast<size_t>(n) * t.width, 0);
  for (int i = 0; i < n; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
    int lo = static_cast<int>(std::ceil(centre - support)), hi = static_cast<int>(std::floor(centre + support));
    lo = std::max(lo, 0);
    hi = std::min(hi, m - 1);
    const int cnt = std::min(hi - lo + 1, t.width);
    float sum = 0;
    float* w = &t.weights[static_cast<size_t>(i) * t.width];
    for (int k = 0; k < cnt; ++k) {
      w[k] = catmull_rom((static_cast<float>(lo + k) - centre) / stretch);
      sum += w[k];
    }
    if (sum != 0)
      for (int k = 0; k < cnt; ++k) w[k] /= sum;
    t.first[i] = lo;
    t.count[i] = std::max(cnt, 0);
  }
  return t;
}

inline uint32_t pack_clamped(float a, float r, float g, float b) {
  auto q = [](float v, float hi) { return static_cast<uint32_t>(std::clamp(v, 0.0f, hi) + 0.5f); };
  const uint32_t A = q(a, 255);
  const float top = static_cast<float>(A);  // premultiplied colours never exceed alpha
  return A << 24 | q(r, top) << 16 | q(g, top) << 8 | q(b, top);
}

// Separable cubic resampling: columns first (the loop runs along whole rows, which the compiler
// vectorises), then rows of the already shortened picture.
Image resample(const Image& s, int w, int h) {
  const Taps tx = taps(s.w, w), ty = taps(s.h, h);
  Image mid(s.w, h);
  std::vector<float> acc(static_cast<size_t>(s.w) * 4);
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* wt = &ty.weights[static_cast<size_t>(y) * ty.width];
    for (int k = 0; k < ty.count[y]; ++k) {
      const uint32_t* row = &s.px[static_cast<size_t>(ty.first[y] + k) * s.w];
      const float f = wt[k];
      float* c = acc.data();
      for (int x = 0; x < s.w; ++x) {
        const uint32_t v = row[x];
        c[4 * x] += f * static_cast<float>(v >> 24);
        c[4 * x + 1] += f * static_cast<float>((v >> 16) & 0xFF);
        c[4 * x + 2] += f * static_cast<float>((v >> 8) & 0xFF);
        c[4 * x + 3] += f * static_cast<float>(v & 0xFF);
      }
    }
    uint32_t* o = &mid.px[static_cast<size_t>(y) * s.w];
    for (int x = 0; x < s.w; ++x) {
      const float* c = &acc[static_cast<size_t>(x) * 4];
      o[x] = pack_clamped(c[0], c[1], c[2], c[3]);
    }
  }
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = &mid.px[static_cast<size_t>(y) * s.w];
    uint32_t* o = &out.px[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      const float* wt = &tx.weights[static_cast<size_t>(x) * tx.width];
      const uint32_t* p = row + tx.first[x];
      float a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < tx.count[x]; ++k) {
        const uint32_t v = p[k];
        a += wt[k] * static_cast<float>(v >> 24);
        r += wt[k] * static_cast<float>((v >> 16) & 0xFF);
        g += wt[k] * static_cast<float>((v >> 8) & 0xFF);
        b += wt[k] * static_cast<float>(v & 0xFF);
      }
      o[x] = pack_clamped(a, r, g, b);
    }
  }
  return out;
}

bool halvable(const Image& level, int w, int h) { return level.w >= 2 * w && level.h >= 2 * h && level.w > 1; }

}  // namespace

Image scaled(const Image& src, int w, int h) {
  if (src.empty()) return {};
  Halvings chain(src);
  return chain.scaled(w, h);
}

Image Halvings::scaled(int w, int h) {
  if (full_.empty()) return {};
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Filter from the smallest halving still at least as large as the target, so the cubic filter
  // spans at most a factor of two.
  const Image* from = &full_;
  size_t i = 0;
  while (halvable(*from, w, h)) {
    if (i == levels_.size()) levels_.push_back(halve(*from));
    from = &levels_[i++];
  }
  return resample(*from, w, h);
}

}  // namespace render
