// Downscaled copies of pictures: exact sizes, flat colours kept, premultiplied pixels valid at
// hard transparent edges, and the halvings giving the same picture as a direct reduction.
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
