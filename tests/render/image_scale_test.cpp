// Downscaled copies of pictures: exact sizes, flat colours kept, premultiplied pixels valid at
// hard transparent edges, the fixed-point filter within a step of a plain floating-point one, the
// halvings giving the same picture as a direct reduction, and copies rendered part by part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "render/image_scale.h"

namespace {

TEST(ImageScale, SizesAndFlatColours) {
  render::Image flat(1001, 777, render::pack({40, 80, 120, 255}));
  for (auto [w, h] : {std::pair{1, 1}, {10, 7}, {500, 388}, {1000, 777}, {333, 777}}) {
    render::Image out = render::scaled(flat, w, h);
    ASSERT_EQ(out.w, w);
    ASSERT_EQ(out.h, h);
    for (int y = 0; y < h; y += std::max(1, h / 5))
      for (int x = 0; x < w; x += std::max(1, w / 5))
        EXPECT_EQ(render::pixel(out, x, y), (render::Rgba{40, 80, 120, 255}))
            << w << "x" << h << " at " << x << "," << y;
  }
  EXPECT_TRUE(render::scaled(render::Image(), 10, 10).empty());
  EXPECT_EQ(render::scaled(flat, 0, -3).w, 1);
}

TEST(ImageScale, HardTransparentEdgesStayValidPremultiplied) {
  // Opaque white squares on transparent: the cubic filter's overshoot must not make a colour
  // larger than its alpha.
  render::Image checker(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (((x / 8) + (y / 8)) % 2 == 0) checker.px[static_cast<size_t>(y) * 64 + x] = 0xFFFFFFFFu;
  render::Image out = render::scaled(checker, 24, 24);
  for (uint32_t v : out.px) {
    render::Rgba c = render::unpack(v);
    EXPECT_LE(c.r, c.a);
    EXPECT_LE(c.g, c.a);
    EXPECT_LE(c.b, c.a);
  }
}

TEST(ImageScale, HalvingsMatchADirectReduction) {
  render::Image grad(1200, 900);
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x)
      grad.px[static_cast<size_t>(y) * 1200 + x] =
          render::pack({static_cast<uint8_t>(x * 255 / 1200), static_cast<uint8_t>(y * 255 / 900), 90, 255});
  render::Halvings chain(grad);
  for (auto [w, h] : {std::pair{150, 112}, {400, 300}, {70, 50}, {150, 112}}) {
    render::Image a = chain.scaled(w, h), b = render::scaled(grad, w, h);
    ASSERT_EQ(a.px.size(), b.px.size());
    for (size_t i = 0; i < a.px.size(); ++i) {
      render::Rgba p = render::unpack(a.px[i]), q = render::unpack(b.px[i]);
      ASSERT_LE(std::abs(p.r - q.r), 1);
      ASSERT_LE(std::abs(p.g - q.g), 1);
    }
    // A smooth gradient stays close to the exact average of the area each pixel covers.
    render::Rgba mid = render::pixel(a, w / 2, h / 2);
    const double sx = (w / 2 + 0.5) * 1200.0 / w - 0.5, sy = (h / 2 + 0.5) * 900.0 / h - 0.5;
    EXPECT_NEAR(mid.r, sx * 255 / 1200, 3) << w;  // an odd halving stretches by under 1 %
    EXPECT_NEAR(mid.g, sy * 255 / 900, 3) << w;
  }
}

// Random premultiplied pixels: every channel at most its alpha.
render::Image noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  render::Image im(w, h);
  for (uint32_t& v : im.px) {
    const int a = static_cast<int>(rng() % 256);
    auto c = [&] { return static_cast<uint8_t>(a == 0 ? 0 : rng() % (a + 1)); };
    v = render::pack({c(), c(), c(), static_cast<uint8_t>(a)});
  }
  return im;
}

// The cubic filter written plainly in double precision: Catmull-Rom stretched by the reduction,
// weights normalised over the taps inside the picture, rows then columns, clamped at the end.
std::vector<double> reference(const render::Image& s, int w, int h) {
  auto weights = [](int m, int n) {
    std::vector<std::vector<std::pair<int, double>>> out(n);
    const double scale = double(m) / n, stretch = std::max(scale, 1.0);
    for (int i = 0; i < n; ++i) {
      const double centre = (i + 0.5) * scale - 0.5;
      double sum = 0;
      for (int k = 0; k < m; ++k) {
        const double x = std::fabs((k - centre) / stretch);
        const double v = x < 1   ? 1.5 * x * x * x - 2.5 * x * x + 1
                         : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2
                                 : 0;
        if (x < 2) out[i].push_back({k, v}), sum += v;
      }
      for (auto& [k, v] : out[i]) v /= sum;
    }
    return out;
  };
  const auto wx = weights(s.w, w), wy = weights(s.h, h);
  std::vector<double> across(static_cast<size_t>(w) * s.h * 4), out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < w; ++x)
      for (auto [k, v] : wx[x]) {
        const render::Rgba c = render::pixel(s, k, y);
        const double ch[4] = {double(c.r), double(c.g), double(c.b), double(c.a)};
        for (int j = 0; j < 4; ++j) across[(static_cast<size_t>(y) * w + x) * 4 + j] += v * ch[j];
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (auto [k, v] : wy[y])
        for (int j = 0; j < 4; ++j)
          out[(static_cast<size_t>(y) * w + x) * 4 + j] += v * across[(static_cast<size_t>(k) * w + x) * 4 + j];
  for (size_t i = 0; i < out.size(); i += 4) {
    const double a = std::clamp(out[i + 3], 0.0, 255.0);
    for (int j = 0; j < 3; ++j) out[i + j] = std::clamp(out[i + j], 0.0, a);
    out[i + 3] = a;
  }
  return out;
}

TEST(ImageScale, FixedPointFilterStaysWithinAStepOfThePlainOne) {
  // Reductions under a factor of two in some direction filter the picture itself (no halving),
  // so only the rounding of the fixed-point weights and sums can differ; noise is the hardest case.
  const render::Image pic = noise(210, 150, 7);
  for (auto [w, h] : {std::pair{120, 90}, {209, 37}, {31, 149}, {300, 220}, {1, 1}}) {
    const render::Image out = render::scaled(pic, w, h);
    const std::vector<double> ref = reference(pic, w, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const render::Rgba c = render::pixel(out, x, y);
        const int got[4] = {c.r, c.g, c.b, c.a};
        ASSERT_LE(std::max({c.r, c.g, c.b}), c.a);
        for (int j = 0; j < 4; ++j)
          worst = std::max(worst, static_cast<int>(std::lround(std::fabs(got[j] - ref[(size_t(y) * w + x) * 4 + j]))));
      }
    EXPECT_LE(worst, 1) << w << "x" << h;
  }
}

TEST(ImageScale, CopyRenderedPartByPartMatchesTheWholeOne) {
  const render::Image pic = noise(700, 520, 11);
  const render::Image whole = render::scaled(pic, 333, 241);
  render::Halvings chain(pic);
  render::ScaledCopy copy(chain, 333, 241);
  ASSERT_EQ(copy.image().w, 333);
  ASSERT_EQ(copy.image().h, 241);
  // Rectangles past the edges, single pixels, overlapping runs: each is right once prepared.
  const render::IRect parts[] = {
      {-10, -10, 5, 5}, {100, 50, 101, 51}, {300, 200, 400, 300}, {40, 0, 120, 241}, {90, 30, 150, 70}};
  for (const render::IRect& r : parts) {
    copy.prepare(r);
    for (int y = std::max(r.t, 0); y < std::min(r.b, 241); ++y)
      for (int x = std::max(r.l, 0); x < std::min(r.r, 333); ++x)
        ASSERT_EQ(copy.image().px[size_t(y) * 333 + x], whole.px[size_t(y) * 333 + x]) << x << "," << y;
  }
  copy.prepare({0, 0, 333, 241});
  EXPECT_EQ(copy.image().px, whole.px);

  // Storage handed on from a larger copy gives the same pixels.
  render::ScaledCopy big(chain, 340, 250);
  big.prepare({0, 0, 340, 250});
  render::ScaledCopy again(chain, 333, 241, big.take().px);
  again.prepare({0, 0, 333, 241});
  EXPECT_EQ(again.image().px, whole.px);
  EXPECT_TRUE(big.image().empty());
}

// Halvings made from the rows as they arrive are those made from the whole picture, for odd and
// even sides down to one pixel, so every copy drawn from them is the same.
TEST(ImageScale, HalvingsFromRowsMatchThoseOfTheWholePicture) {
  const std::pair<int, int> sizes[] = {{700, 520}, {37, 23}, {64, 33}, {5, 1}, {1, 5}, {2, 2}, {3, 7}};
  for (auto [w, h] : sizes) {
    const render::Image pic = noise(w, h, 5);
    render::HalvingStream stream(w, h);
    for (int y = 0; y < h; ++y) stream.row(&pic.px[static_cast<size_t>(y) * w]);
    render::Halvings whole(pic), from_rows(w, h, stream.finish());
    for (int tw = 1; tw <= w / 2; tw += std::max(1, w / 7))
      for (int th = 1; th <= h / 2; th += std::max(1, h / 5)) {
        ASSERT_FALSE(from_rows.needs_full(tw, th)) << w << "x" << h << " to " << tw << "x" << th;
        EXPECT_EQ(from_rows.scaled(tw, th).px, whole.scaled(tw, th).px) << w << "x" << h << " to " << tw << "x" << th;
      }
    // Past half the picture the picture itself is the source, which the rows' halvings lack.
    EXPECT_TRUE(from_rows.needs_full(w, h));
    EXPECT_TRUE(from_rows.source_for(w, h).empty());
  }
}

}  // namespace
