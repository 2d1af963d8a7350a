// Drawing laid-out formulas: items land at the box origin in the given colour.
#include <gtest/gtest.h>

#include "fonts_fixture.h"
#include "md/md_tex_draw.h"
#include "render/sk_painter.h"

namespace {

using md::tex::Item;

constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Canvas {
  render::Image frame{200, 100, kWhite};
  render::ImageMap images;
  SkPainter painter{frame, mdmedia_fonts(), images, 1.0f};
  render::Rgba at(int x, int y) const { return render::pixel(frame, x, y); }
  int dark_in(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y).r < 128;
    return n;
  }
};

TEST(MdTexDraw, ItemsLandAtTheOrigin) {
  Canvas c;
  std::vector<Item> items = {
      Item{Item::Rule{0, -10, 10, 10}},
      Item{Item::Path{{Seg::move(20, -5), Seg::line(40, -5)}, 3}},
  };
  md::paint_tex(c.painter, items, "red", 30, 50);
  EXPECT_EQ(c.at(35, 45), (render::Rgba{255, 0, 0, 255}));  // rule over (30..40, 40..50)
  EXPECT_EQ(c.at(35, 52), (render::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(c.at(25, 45), (render::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(c.at(60, 45), (render::Rgba{255, 0, 0, 255}));  // stroke along y = 45 from x = 50 to 70
  EXPECT_EQ(c.at(60, 40), (render::Rgba{255, 255, 255, 255}));
  // A colour that does not parse draws nothing.
  Canvas d;
  md::paint_tex(d.painter, items, "nonsense", 30, 50);
  EXPECT_EQ(d.dark_in(0, 0, 200, 100), 0);
  EXPECT_EQ(d.at(35, 45), (render::Rgba{255, 255, 255, 255}));
}

TEST(MdTexDraw, FormulaPixels) {
  Canvas c;
  const float s = 40;
  md::TexBox b = md::tex::layout("\\frac{a}{b}", true, mdmedia_fonts(), s);
  const float x = 20, y = 60;
  md::paint_tex(c.painter, b.items, "#000000", x, y);
  // The bar on the math axis, 0.25 × s above the baseline, about 2.2 px thick.
  const auto& bar = std::get<Item::Rule>(b.items.back().v);
  int mid = int(x + bar.x + bar.w / 2);
  int row = int(y + bar.y + bar.h / 2);
  EXPECT_LT(c.at(mid, row).r, 40);
  EXPECT_EQ(c.at(mid, int(y + bar.y) - 3), (render::Rgba{255, 255, 255, 255}));
  // Ink of the numerator above the bar and of the denominator below it.
  EXPECT_GT(c.dark_in(int(x), int(y - b.ascent), int(x + b.width), int(y + bar.y) - 1), 10);
  EXPECT_GT(c.dark_in(int(x), int(y + bar.y + bar.h) + 1, int(x + b.width), int(y + b.depth)), 10);
  // Nothing to the left of the box.
  EXPECT_EQ(c.dark_in(0, 0, int(x), 100), 0);

  Canvas r;
  md::TexBox root = md::tex::layout("\\sqrt{x}", false, mdmedia_fonts(), s);
  md::paint_tex(r.painter, root.items, "black", x, y);
  const auto& hook = std::get<Item::Path>(root.items.front().v);
  const Seg& corner = hook.segs[3];
  const Seg& end = hook.segs[4];
  // The bar over the body.
  EXPECT_LT(r.at(int(x + (corner.a[0] + end.a[0]) / 2), int(y + corner.a[1])).r, 80);
}

}  // namespace
