/*
 * Checks that a blinking caret can be shown by swapping a small patch of pixels instead of
 * painting the frame again. The painter records caret marks and what is later painted over them;
 * build turns the marks and the finished frame into one patch with a lit and a dark version, and
 * compose lays either over the frame. The marks must be taken before the painter is destroyed, and
 * the patch is built after that. The tests use small frames whose pixel values can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "render/caret.h"
#include "render/sk_painter.h"

namespace {

using render::Image;
using render::pixel;
using render::Rgba;

constexpr uint32_t kWhite = 0xFFFFFFFF;
const Rgba kWhiteC{255, 255, 255, 255};
const Rgba kBlackC{0, 0, 0, 255};

// The painter keeps working on frame and images, so both are declared before it and outlive it.
struct Frame {
  Image frame;
  render::ImageMap images;
  std::optional<SkPainter> p;
  explicit Frame(int w = 100, int h = 60, float ds = 1) : frame(w, h, kWhite) {
    p.emplace(frame, test_fonts(), images, ds);
  }
  // Ends the painting: the marks are taken while the painter exists, and it is destroyed before
  // build reads the frame. No further drawing is possible after this.
  std::optional<caret::Blink> done() {
    auto marks = p->take_marks();
    p.reset();
    return caret::build(frame, marks);
  }
};

// Takes frame coordinates and turns them into an index in the patch, which is stored row by row.
// With patch {19, 9, 6, 22}, pixel (21, 20) is 11 * 6 + 2 = 68. The point must lie inside the
// patch.
Rgba at(const caret::Blink& b, const std::vector<uint32_t>& px, int x, int y) {
  return render::unpack(px[size_t(y - b.patch.y) * b.patch.w + size_t(x - b.patch.x)]);
}

TEST(CaretMark, BoundsAndCoveredRectangles) {
  // At scale 2 the caret spans 20.5 to 23.5 across and 10 to 40 down; one device pixel of margin
  // on each side gives 19.5 to 24.5 and 9 to 41.
  auto m = caret::Mark::make(Color{0, 0, 0, 255}, {10.25f, 5, 11.75f, 20}, {2, 2, 0, 0}, std::nullopt);
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->bounds.l, 19.5f);
  EXPECT_FLOAT_EQ(m->bounds.r, 24.5f);
  m->touch(0, 0, 19.5f, 100);  // only touches the edge: no area
  EXPECT_TRUE(m->covered.empty());
  m->touch(20.2f, 0, 21.5f, 100);
  // The same rectangle again adds no second entry. It is rounded outward from 20.2..21.5 to 20..22
  // and cut to the mark's height, 9 to 41.
  m->touch(20.2f, 0, 21.5f, 100);
  ASSERT_EQ(m->covered.size(), 1u);
  EXPECT_EQ(m->covered[0], (render::IRect{20, 9, 22, 41}));
  // An infinite scale gives no usable bounds, so no mark is made.
  EXPECT_FALSE(caret::Mark::make(Color{}, {0, 0, 1, 1}, {INFINITY, 1, 0, 0}, std::nullopt));
}

TEST(CaretBuild, PatchSpansTheGrownDeviceBounds) {
  Frame f(100, 60, 2);
  f.p->caret("black", 10.25f, 5, 1.5f, 10);
  auto b = f.done();
  ASSERT_TRUE(b);
  // The grown bounds 19.5..24.5 round outward to 19..25, hence a width of 6; downward 9..31 gives
  // 22.
  EXPECT_EQ(b->patch, (caret::Patch{19, 9, 6, 22}));
  EXPECT_EQ(at(*b, b->lit, 21, 20), kBlackC);
  EXPECT_EQ(at(*b, b->dark, 21, 20), kWhiteC);
  // The caret begins at 20.5, so it covers half of this pixel and black over white gives a middle
  // grey.
  Rgba edge = at(*b, b->lit, 20, 20);  // half covered
  EXPECT_GT(edge.r, 100);
  EXPECT_LT(edge.r, 155);
  EXPECT_EQ(at(*b, b->lit, 19, 20), kWhiteC);
  // The dark version is the frame as painted, so the frame itself contains no caret.
  EXPECT_EQ(b->dark, caret::copy_out(f.frame, b->patch));
}

TEST(CaretBuild, CoveredClippedAndOffFrameCarets) {
  {
    Frame f;
    f.p->caret("black", 10, 10, 2, 20);
    f.p->rect("#eeeeee", 0, 0, 50, 50);  // an overlay over the caret
    EXPECT_FALSE(f.done());
  }
  {
    Frame f;
    f.p->caret("black", 10, 10, 2, 20);
    // The lit patch must not draw the caret over the popup: row 15 keeps the popup's colour, and
    // row 25 shows the caret.
    f.p->rect("#eeeeee", 0, 0, 50, 20);  // a popup over its top half
    auto b = f.done();
    ASSERT_TRUE(b);
    EXPECT_EQ(at(*b, b->lit, 10, 25), kBlackC);
    EXPECT_EQ(at(*b, b->lit, 10, 15), (Rgba{0xee, 0xee, 0xee, 255}));
  }
  {
    Frame f;
    f.p->clip(paint::Rect{0, 0, 100, 20});
    f.p->caret("black", 10, 10, 2, 20);
    auto b = f.done();
    ASSERT_TRUE(b);
    // The caret would reach down to 30, but the clip ends the patch at row 20.
    EXPECT_EQ(b->patch.y + static_cast<int>(b->patch.h), 20);
  }
  {
    Frame f;
    f.p->caret("black", 10, -100, 2, 20);
    f.p->caret("black", 500, 10, 2, 20);
    EXPECT_FALSE(f.done());
  }
  {
    Frame f;
    f.p->caret("black", 5, 5, 2, 10);
    f.p->caret("red", 80, 40, 2, 10);
    auto b = f.done();
    ASSERT_TRUE(b);
    // Two carets share one patch that encloses both: from 4 to 83 across and from 4 to 51 down.
    // Pixels between them keep the frame's colour.
    EXPECT_EQ(b->patch, (caret::Patch{4, 4, 79, 47}));
    EXPECT_EQ(at(*b, b->lit, 5, 10), kBlackC);
    EXPECT_EQ(at(*b, b->lit, 81, 45), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(*b, b->lit, 40, 30), kWhiteC);
  }
  EXPECT_FALSE(caret::build(Image(10, 10), {}));
}

TEST(CaretCopy, OutAndInRoundTripAndCheckBounds) {
  Image f(8, 6);
  // Each pixel holds its own index, so a copied value tells where it came from: row 1, column 2 is
  // 8 + 2 = 10.
  for (size_t i = 0; i < f.px.size(); ++i) f.px[i] = static_cast<uint32_t>(i);
  auto out = caret::copy_out(f, {2, 1, 3, 2});
  EXPECT_EQ(out, (std::vector<uint32_t>{10, 11, 12, 18, 19, 20}));
  Image g(8, 6);
  EXPECT_TRUE(caret::copy_in(g, {2, 1, 3, 2}, out));
  EXPECT_EQ(caret::copy_out(g, {2, 1, 3, 2}), out);
  // Index 9 lies just left of the patch and must stay untouched.
  EXPECT_EQ(g.px[9], 0u);
  // A patch without rows needs no pixels and succeeds.
  EXPECT_TRUE(caret::copy_in(g, {0, 0, 5, 0}, {}));
  // Outside the frame or too few pixels: refused, nothing written.
  Image before = g;
  EXPECT_TRUE(caret::copy_out(f, {6, 0, 3, 1}).empty());
  EXPECT_TRUE(caret::copy_out(f, {-1, 0, 1, 1}).empty());
  // Two rows from row 5 would pass the frame's height of 6. The next call needs 8 pixels where out
  // has 6.
  EXPECT_FALSE(caret::copy_in(g, {0, 5, 1, 2}, out));
  EXPECT_FALSE(caret::copy_in(g, {0, 0, 4, 2}, out));
  // Adding the width to this x does not fit in an int, so the bounds check must not let the sum
  // wrap round to a small number.
  EXPECT_FALSE(caret::copy_in(g, {2147483647, 0, 2, 1}, out));
  EXPECT_EQ(g.px, before.px);
}

TEST(CaretCompose, ShowsTheLitOrTheDarkPatchOverTheFrame) {
  Frame f;
  f.p->rect("blue", 0, 0, 100, 5);
  f.p->caret("black", 10, 10, 2, 20);
  auto b = f.done();
  ASSERT_TRUE(b);
  Image lit = caret::compose(f.frame, &*b, true);
  Image dark = caret::compose(f.frame, &*b, false);
  EXPECT_EQ(dark.px, f.frame.px);
  EXPECT_EQ(pixel(lit, 10, 20), kBlackC);
  EXPECT_EQ(pixel(lit, 50, 2), (Rgba{0, 0, 255, 255}));
  for (int y = 0; y < lit.h; ++y)
    for (int x = 0; x < lit.w; ++x) {
      // Outside the patch the lit image has to equal the frame exactly, or a blink would disturb
      // other content.
      bool in =
          x >= b->patch.x && x < b->patch.x + int(b->patch.w) && y >= b->patch.y && y < b->patch.y + int(b->patch.h);
      if (!in) {
        ASSERT_EQ(pixel(lit, x, y), pixel(f.frame, x, y));
      }
    }
  // Without a caret the frame comes back unchanged, even when the lit state is asked for.
  EXPECT_EQ(caret::compose(f.frame, nullptr, true).px, f.frame.px);
}

}  // namespace
