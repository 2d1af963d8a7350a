#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "render/sk_painter.h"

namespace {

using render::Image;
using render::pixel;
using render::Rgba;

constexpr uint32_t kWhite = 0xFFFFFFFF;
const Rgba kWhiteC{255, 255, 255, 255};

struct Canvas {
  Image frame;
  render::ImageMap images;
  SkPainter p;
  explicit Canvas(int w = 100, int h = 100, uint32_t fill = kWhite, float ds = 1)
      : frame(w, h, fill), p(frame, test_fonts(), images, ds) {}
};

bool inked(const Image& im, int x, int y) { return pixel(im, x, y) != kWhiteC; }

int ink_in_row(const Image& im, int y) {
  int n = 0;
  for (int x = 0; x < im.w; ++x) n += inked(im, x, y);
  return n;
}

TEST(SkPainter, RectFillsAndRefusesBadGeometry) {
  Canvas c;
  c.p.rect("red", 10, 10, 20, 20);
  EXPECT_EQ(pixel(c.frame, 15, 15), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 9, 15), kWhiteC);
  EXPECT_EQ(pixel(c.frame, 30, 15), kWhiteC);
  Image before = c.frame;
  c.p.rect("nonsense", 0, 0, 50, 50);
  c.p.rect("transparent", 0, 0, 50, 50);
  c.p.rect("blue", NAN, 0, 50, 50);
  c.p.rect("blue", 0, 0, INFINITY, 50);
  c.p.rect("blue", 0, 0, -5, 50);
  c.p.rect("blue", 1e9f, 1e9f, 10, 10);
  c.p.transform(0, 0, 0);
  c.p.rect("blue", 0, 0, 50, 50);
  c.p.transform(NAN, 0, 0);
  c.p.rect("blue", 0, 0, 50, 50);
  EXPECT_EQ(c.frame.px, before.px);
  // A huge rectangle still fills the frame.
  c.p.transform(1, 0, 0);
  c.p.rect("blue", -1e9f, -1e9f, 2e9f, 2e9f);
  EXPECT_EQ(pixel(c.frame, 0, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(c.frame, 99, 99), (Rgba{0, 0, 255, 255}));
}

TEST(SkPainter, TransformOriginAndDeviceScaleMapPoints) {
  Canvas c(100, 100, kWhite, 2);
  c.p.set_origin(5, c.p.origin_y());
  c.p.transform(2, 3, 0);
  c.p.rect("black", 1, 1, 2, 2);  // device x = (5 + 3 + 2·1)·2 = 20 to 28, y = 4 to 12
  EXPECT_EQ(pixel(c.frame, 20, 4), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 27, 11), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 19, 4), kWhiteC);
  EXPECT_EQ(pixel(c.frame, 28, 4), kWhiteC);
  EXPECT_EQ(pixel(c.frame, 20, 12), kWhiteC);
}

TEST(SkPainter, ShadowLayersAndTheirAlpha) {
  Canvas c(120, 120, 0);
  c.p.shadow("rgba(0,0,0,0.3)", 16, 0);
  c.p.rect("not a colour", 40, 40, 40, 40);
  // Only the widest layer reaches 7 px out: alpha 77 / 6.4 = 12.
  EXPECT_EQ(pixel(c.frame, 33, 60).a, 12);
  // All four layers stack near the edge, and the shadow fills the middle too.
  EXPECT_GT(pixel(c.frame, 39, 60).a, 36);
  EXPECT_GT(pixel(c.frame, 60, 60).a, 36);
  EXPECT_EQ(pixel(c.frame, 20, 60).a, 0);
  // It reaches further below than above.
  EXPECT_EQ(pixel(c.frame, 60, 34).a, 0);
  EXPECT_GT(pixel(c.frame, 60, 86).a, 0);
  // A faint shadow colour still leaves alpha 1 per layer.
  Canvas f(120, 120, 0);
  f.p.shadow("rgba(0,0,0,0.012)", 16, 0);
  f.p.rect("transparent", 40, 40, 40, 40);
  EXPECT_EQ(pixel(f.frame, 33, 60).a, 1);
}

TEST(SkPainter, ShadowStaysUntilClearedAndKeepsScreenSizeUnderZoom) {
  Canvas c(200, 200, 0);
  c.p.shadow("black", 8, 4);
  c.p.rect("red", 20, 20, 10, 10);
  c.p.rect("red", 120, 20, 10, 10);
  EXPECT_GT(pixel(c.frame, 25, 33).a, 0);
  EXPECT_GT(pixel(c.frame, 125, 33).a, 0);
  c.p.shadow("black", 0, 4);
  c.p.rect("red", 20, 120, 10, 10);
  EXPECT_EQ(pixel(c.frame, 25, 133).a, 0);
  // Opaque rectangles over a shadow: the band filling gives the same picture as whole layers.
  Canvas a(200, 200, kWhite), b(200, 200, kWhite);
  a.p.shadow("rgba(0,0,0,0.5)", 12, 3);
  a.p.rect("#336699", 40.3f, 50.6f, 80.2f, 60.1f);
  b.p.shadow("rgba(0,0,0,0.5)", 12, 3);
  b.p.rect("transparent", 40.3f, 50.6f, 80.2f, 60.1f);
  b.p.shadow("black", 0, 0);
  b.p.rect("#336699", 40.3f, 50.6f, 80.2f, 60.1f);
  EXPECT_EQ(a.frame.px, b.frame.px);
  // Zoomed by 2: the rectangle doubles, the shadow's spread does not.
  Canvas z1(300, 300, 0), z2(300, 300, 0);
  z1.p.shadow("black", 16, 0);
  z1.p.rect("transparent", 50, 50, 50, 50);
  z2.p.shadow("black", 16, 0);
  z2.p.transform(2, 0, 0);
  z2.p.rect("transparent", 25, 25, 25, 25);
  EXPECT_EQ(z1.frame.px, z2.frame.px);
}

TEST(SkPainter, ClipMasksShapesButTextUsesWholePixels) {
  Canvas c;
  c.p.clip(paint::Rect{0, 0, 10.5f, 100});
  c.p.transform(2, 50, 0);  // the clip stays where it was mapped
  c.p.transform(1, 0, 0);
  c.p.rect("black", 0, 0, 30, 20);
  EXPECT_EQ(pixel(c.frame, 5, 5), (Rgba{0, 0, 0, 255}));
  Rgba half = pixel(c.frame, 10, 5);
  EXPECT_GT(half.r, 100);
  EXPECT_LT(half.r, 155);
  EXPECT_EQ(pixel(c.frame, 11, 5), kWhiteC);
  // A full block glyph: inside the device clip it draws column 10 at full strength.
  c.p.text("\xE2\x96\x88\xE2\x96\x88", "20px sans-serif", "black", 0, 60);
  EXPECT_EQ(pixel(c.frame, 10, 55), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 11, 55), kWhiteC);
  EXPECT_EQ(c.p.device_clip(), (render::IRect{0, 0, 11, 100}));
  // No clip: everything draws again; a clip with a negative size clips everything.
  c.p.clip(std::nullopt);
  c.p.rect("black", 50, 0, 10, 10);
  EXPECT_EQ(pixel(c.frame, 55, 5), (Rgba{0, 0, 0, 255}));
  c.p.clip(paint::Rect{0, 0, -10, 100});
  Image before = c.frame;
  c.p.rect("red", 0, 0, 100, 100);
  c.p.text("Hello", "20px sans-serif", "red", 0, 80);
  EXPECT_EQ(c.frame.px, before.px);
}

TEST(SkPainter, TextSitsOnItsBaselineAndTransparentTextDrawsNothing) {
  Canvas c;
  c.p.text("HHH", "16px sans-serif", "black", 10, 20);
  EXPECT_GT(ink_in_row(c.frame, 19), 0);
  EXPECT_GT(ink_in_row(c.frame, 10), 0);
  for (int y = 20; y < 100; ++y) EXPECT_EQ(ink_in_row(c.frame, y), 0) << y;
  Image before = c.frame;
  c.p.text("HHH", "16px sans-serif", "transparent", 10, 50);
  c.p.text("HHH", "16px sans-serif", "nonsense", 10, 50);
  c.p.text("HHH", "0px sans-serif", "black", 10, 50);
  EXPECT_EQ(c.frame.px, before.px);
  // Grey text is grey; zoom doubles the glyph height.
  Canvas g(200, 100);
  g.p.text("H", "16px sans-serif", "#808080", 10, 40);
  g.p.transform(2, 0, 0);
  g.p.text("H", "16px sans-serif", "#808080", 50, 40);
  int h1 = 0, h2 = 0;
  for (int y = 0; y < 100; ++y) {
    bool a = false, b = false;
    for (int x = 0; x < 40; ++x) a |= inked(g.frame, x, y);
    for (int x = 90; x < 200; ++x) b |= inked(g.frame, x, y);
    h1 += a;
    h2 += b;
  }
  EXPECT_NEAR(h2, 2 * h1, 2);
}

TEST(SkPainter, TextAcrossTheFrameEdgeDrawsAndTextFarOffIsNotShaped) {
  // Baselines outside the frame whose glyphs still reach into it, also under zoom.
  struct Case {
    const char* text;
    float zoom, y;
    int row;  // a frame row the glyphs must ink
  } cases[] = {{"H", 1, 105, 97}, {"gy", 1, -2, 0}, {"H", 3, 36, 99}};
  for (const Case& k : cases) {
    Canvas c;
    c.p.transform(k.zoom, 0, 0);
    c.p.text(k.text, "16px sans-serif", "black", 10, k.y);
    EXPECT_GT(ink_in_row(c.frame, k.row), 0) << k.text << " at " << k.y;
  }
  Canvas c;
  const size_t before = test_fonts().entries();
  c.p.text("never shaped below", "16px sans-serif", "black", 10, 1000);
  c.p.text("never shaped above", "16px sans-serif", "black", 10, -1000);
  EXPECT_EQ(test_fonts().entries(), before);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(ink_in_row(c.frame, y), 0) << y;
}

TEST(GlyphBlit, CompositesByTheFormula) {
  Image f(4, 1, render::pack({255, 255, 255, 255}));
  GlyphImage mask;
  mask.w = 2;
  mask.h = 1;
  mask.data = {128, 0};
  render::blit_glyph(f, mask, 0, 0, Color{255, 0, 0, 255}, std::nullopt);
  EXPECT_EQ(pixel(f, 0, 0), (Rgba{255, 127, 127, 255}));
  EXPECT_EQ(pixel(f, 1, 0), kWhiteC);
  // Text alpha scales coverage; a transparent destination gains alpha m.
  Image t(1, 1, 0);
  GlyphImage full;
  full.w = full.h = 1;
  full.data = {255};
  render::blit_glyph(t, full, 0, 0, Color{0, 0, 255, 128}, std::nullopt);
  EXPECT_EQ(pixel(t, 0, 0), (Rgba{0, 0, 128, 128}));
  // Colour glyphs keep their own colours whatever the text colour.
  GlyphImage col;
  col.kind = GlyphImage::Color;
  col.w = 2;
  col.h = 1;
  col.data = {0, 255, 0, 128, 9, 9, 9, 0};
  Image w(2, 1, render::pack({255, 255, 255, 255}));
  render::blit_glyph(w, col, 0, 0, Color{128, 128, 128, 255}, std::nullopt);
  EXPECT_EQ(pixel(w, 0, 0), (Rgba{127, 255, 127, 255}));
  EXPECT_EQ(pixel(w, 1, 0), kWhiteC);
  // Three-channel coverage takes the mean; pixels off the frame or outside the clip are skipped.
  GlyphImage sub;
  sub.kind = GlyphImage::SubpixelMask;
  sub.w = 3;
  sub.h = 1;
  sub.data = {255, 255, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  Image s(3, 1, render::pack({255, 255, 255, 255}));
  render::blit_glyph(s, sub, -1, 0, Color{0, 0, 0, 255}, render::IRect{0, 0, 1, 1});
  EXPECT_EQ(pixel(s, 0, 0), (Rgba{170, 170, 170, 255}));
  EXPECT_EQ(pixel(s, 1, 0), kWhiteC);
}

TEST(SkPainter, StrokesLinesAndDashes) {
  Canvas c(100, 60);
  c.p.stroke_rect("black", 10.5f, 10.5f, 20, 20, 1);
  EXPECT_EQ(pixel(c.frame, 10, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 30, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 20, 20), kWhiteC);
  c.p.line("black", 50, 10.5f, 90, 10.5f, 1);
  EXPECT_EQ(pixel(c.frame, 70, 10), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 49, 10), kWhiteC);  // butt caps
  EXPECT_EQ(pixel(c.frame, 90, 10), kWhiteC);
  // A line that runs far off the frame is cut before cairo and still draws its visible part.
  c.p.line("black", -1e8f, 50.5f, 1e8f, 50.5f, 1);
  EXPECT_EQ(pixel(c.frame, 0, 50), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 99, 50), (Rgba{0, 0, 0, 255}));
  std::vector<Seg> l{Seg::move(2, 30), Seg::line(98, 30)};
  const float bad1[] = {8}, bad2[] = {8, 8, 1}, bad3[] = {8, -1}, good[] = {8, 8};
  int row = 30;
  for (auto d : {std::span<const float>(bad1), std::span<const float>(bad2), std::span<const float>(bad3)}) {
    Canvas s(100, 60);
    s.p.stroke_path(l, "black", 2, d);
    EXPECT_EQ(pixel(s.frame, 13, row), (Rgba{0, 0, 0, 255}));
  }
  Canvas s(100, 60);
  s.p.stroke_path(l, "black", 2, good);
  EXPECT_EQ(pixel(s.frame, 6, row), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(s.frame, 13, row), kWhiteC);
  EXPECT_EQ(pixel(s.frame, 22, row), (Rgba{0, 0, 0, 255}));
}

TEST(SkPainter, PathsEllipsesAndRoundRects) {
  Canvas c(100, 100);
  c.p.ellipse("black", 0, 0, 40, 40);
  EXPECT_EQ(pixel(c.frame, 20, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 2, 2), kWhiteC);
  c.p.round_rect("black", 50, 0, 40, 40, 10);
  EXPECT_EQ(pixel(c.frame, 70, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 50, 0), kWhiteC);
  EXPECT_EQ(pixel(c.frame, 70, 0), (Rgba{0, 0, 0, 255}));
  c.p.stroke_round_rect("black", 10, 50, 40, 40, 8, 2);
  EXPECT_EQ(pixel(c.frame, 30, 50), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 30, 70), kWhiteC);
  // A quadratic step and non-zero winding: two overlapping squares of the same direction fill.
  std::vector<Seg> q{Seg::move(60, 60), Seg::quad(80, 40, 99, 60), Seg::line(99, 99), Seg::line(60, 99), Seg::close()};
  c.p.fill_path(q, "red");
  EXPECT_EQ(pixel(c.frame, 80, 80), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 62, 52), kWhiteC);
  Image before = c.frame;
  std::vector<Seg> nan{Seg::move(0, 0), Seg::line(NAN, 5), Seg::line(5, 5)};
  c.p.fill_path(nan, "red");
  c.p.stroke_path(nan, "red", 1);
  EXPECT_EQ(c.frame.px, before.px);
}

TEST(SkPainter, ImagesAndPixmapsScaleIntoTheirRectangle) {
  Canvas c(100, 100);
  Image im(2, 2);
  im.px = {render::pack({255, 0, 0, 255}), render::pack({0, 255, 0, 255}), render::pack({0, 0, 255, 255}),
           render::pack({0, 0, 0, 255})};
  c.images.emplace("pic", im);
  Image before = c.frame;
  EXPECT_FALSE(c.p.image("missing", 0, 0, 50, 50));
  EXPECT_EQ(c.frame.px, before.px);
  EXPECT_TRUE(c.p.image("pic", 500, 500, 20, 20));
  EXPECT_EQ(c.frame.px, before.px);
  EXPECT_TRUE(c.p.image("pic", 10, 10, 40, 40));
  EXPECT_EQ(pixel(c.frame, 12, 12), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 47, 12), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel(c.frame, 12, 47), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(c.frame, 9, 30), kWhiteC);
  Rgba mid = pixel(c.frame, 30, 12);  // bilinear between red and green
  EXPECT_GT(mid.r, 60);
  EXPECT_GT(mid.g, 60);
  c.p.pixmap(im, 60, 60, 20, 20);
  EXPECT_EQ(pixel(c.frame, 61, 61), (Rgba{255, 0, 0, 255}));
  c.p.pixmap(im, 60, 60, 0, 20);  // a zero scale is refused
  c.p.pixmap(Image(), 0, 0, 20, 20);
}

TEST(SkPainter, CaretsAreRecordedNotDrawn) {
  Canvas c;
  Image before = c.frame;
  c.p.caret("black", 10, 10, 2, 16);
  c.p.caret("transparent", 10, 10, 2, 16);
  c.p.caret("black", NAN, 10, 2, 16);
  EXPECT_EQ(c.frame.px, before.px);
  ASSERT_EQ(c.p.marks()->size(), 1u);
  const caret::Mark& m = c.p.marks()->front();
  EXPECT_EQ(m.bounds.l, 9);
  EXPECT_EQ(m.bounds.r, 13);
  // Without a marks list a caret is a rectangle.
  c.p.record_carets(false);
  c.p.caret("black", 50, 50, 2, 10);
  EXPECT_EQ(pixel(c.frame, 50, 55), (Rgba{0, 0, 0, 255}));
}

TEST(SkPainter, LaterDrawingTouchesTheMarks) {
  Canvas c;
  c.p.caret("black", 10, 10, 2, 16);
  c.p.rect("red", 50, 50, 10, 10);  // far away
  EXPECT_TRUE(c.p.marks()->front().covered.empty());
  c.p.rect("white", 0, 0, 11, 100);
  c.p.rect("white", 0, 0, 11, 100);
  ASSERT_EQ(c.p.marks()->front().covered.size(), 1u);  // no duplicates
  EXPECT_EQ(c.p.marks()->front().covered[0], (render::IRect{9, 9, 11, 27}));
  c.p.text("H", "16px sans-serif", "black", 10, 24);
  EXPECT_GE(c.p.marks()->front().covered.size(), 2u);
  auto marks = c.p.take_marks();
  EXPECT_EQ(marks.size(), 1u);
  EXPECT_TRUE(c.p.marks()->empty());
}

// A kept layer is put back only under the same key and placement, confines its drawing to its
// rectangle, leaves the transform its drawing left, and is not kept when it drew a picture.
TEST(SkPainter, LayersPutBackWhatTheyKept) {
  render::Layer kept;
  int draws = 0;
  auto paint = [&](Canvas& c, uint64_t key, const char* color, float ox = 10) {
    c.p.set_origin(ox, 20);
    c.p.layer(kept, key, 50, 40, [&] {
      ++draws;
      c.p.transform(1, 0, 0);
      c.p.rect("white", 0, 0, 50, 40);
      c.p.rect(color, 5, 5, 200, 10);  // runs past the layer's right edge
      c.p.clip(paint::Rect{0, 0, 500, 500});
      c.p.text("Hi", "16px sans-serif", "black", 5, 30);
      c.p.clip(std::nullopt);
      c.p.transform(2, 1, 1);
    });
  };
  Canvas first;
  paint(first, 1, "red");
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(pixel(first.frame, 20, 30), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(first.frame, 70, 30), kWhiteC);  // outside the layer
  EXPECT_TRUE(kept.valid);

  Canvas again(100, 100, 0xFF000000);
  paint(again, 1, "blue");  // same key: the kept pixels, not the new colour
  EXPECT_EQ(draws, 1);
  for (int y = 20; y < 60; ++y)
    for (int x = 10; x < 60; ++x) ASSERT_EQ(pixel(again.frame, x, y), pixel(first.frame, x, y)) << x << "," << y;
  EXPECT_EQ(pixel(again.frame, 5, 5), (Rgba{0, 0, 0, 255}));  // outside the layer: untouched
  EXPECT_EQ(again.p.scale(), 2);

  Canvas moved;
  paint(moved, 1, "blue", 11);  // another placement draws afresh
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(pixel(moved.frame, 20, 30), (Rgba{0, 0, 255, 255}));
  Canvas other;
  paint(other, 2, "red", 11);  // another key draws afresh
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(pixel(other.frame, 20, 30), (Rgba{255, 0, 0, 255}));

  Canvas pic;
  pic.p.layer(kept, 3, 50, 40, [&] { pic.p.image("still loading", 0, 0, 10, 10); });
  EXPECT_FALSE(kept.valid);
}

// A black frame with the 50 x 40 layer kept under `key` put back at (10, 20), which must not draw.
Image put_back(render::Layer& kept, uint64_t key) {
  Canvas c(100, 100, 0xFF000000);
  c.p.set_origin(10, 20);
  int draws = 0;
  c.p.layer(kept, key, 50, 40, [&] { ++draws; });
  EXPECT_EQ(draws, 0);
  c.p.finish();
  return c.frame;
}

// A patch puts back the layer kept under the old key and draws only inside its area (a pixel
// more on each side), keeping the result under the new key; it refuses another key or placement.
TEST(SkPainter, ALayerPatchDrawsOnlyInsideItsArea) {
  render::Layer kept;
  Canvas first;
  first.p.set_origin(10, 20);
  first.p.layer(kept, 1, 50, 40, [&] { first.p.rect("red", 0, 0, 50, 40); });
  auto blue = [](Canvas& c) {
    return [&c] {
      c.p.transform(1, 0, 0);
      c.p.rect("blue", 0, 0, 50, 40);  // the whole layer asked, the area drawn
    };
  };
  Canvas patched(100, 100, 0xFF000000);
  patched.p.set_origin(10, 20);
  EXPECT_FALSE(patched.p.layer_patch(kept, 7, 2, 50, 40, paint::Rect{10, 10, 5, 5}, blue(patched)));
  EXPECT_EQ(pixel(patched.frame, 25, 35), (Rgba{0, 0, 0, 255}));  // refused: nothing drawn
  ASSERT_TRUE(patched.p.layer_patch(kept, 1, 2, 50, 40, paint::Rect{10, 10, 5, 5}, blue(patched)));
  EXPECT_EQ(pixel(patched.frame, 22, 32), (Rgba{0, 0, 255, 255}));  // inside the area
  EXPECT_EQ(pixel(patched.frame, 19, 29), (Rgba{0, 0, 255, 255}));  // the pixel around it
  EXPECT_EQ(pixel(patched.frame, 17, 27), (Rgba{255, 0, 0, 255}));  // the kept layer
  EXPECT_EQ(pixel(patched.frame, 5, 5), (Rgba{0, 0, 0, 255}));      // outside the layer
  // The patched pixels are what is kept now.
  const Image again = put_back(kept, 2);
  EXPECT_EQ(pixel(again, 22, 32), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(again, 40, 50), (Rgba{255, 0, 0, 255}));
  Canvas moved;
  moved.p.set_origin(11, 20);
  EXPECT_FALSE(moved.p.layer_patch(kept, 2, 3, 50, 40, paint::Rect{10, 10, 5, 5}, blue(moved)));
}

// A scroll puts back the layer kept under the old key moved by whole device pixels and draws
// only inside the areas it uncovered, keeping the result under the new key; it refuses another
// key, a move that leaves nothing in place, and no move.
TEST(SkPainter, ALayerScrollMovesTheKeptPixelsAndDrawsTheUncoveredAreas) {
  render::Layer kept;
  Canvas first;
  first.p.set_origin(10, 20);
  first.p.layer(kept, 1, 50, 40, [&] {
    first.p.rect("red", 0, 0, 25, 40);
    first.p.rect("#00ff00", 25, 0, 25, 40);
  });
  const paint::Rect areas[] = {{0, 0, 5, 40}, {0, 37, 50, 3}};  // moved right by 5 and up by 3
  std::vector<paint::Rect> asked;
  auto blue = [&](Canvas& c) {
    return [&c, &asked](const paint::Rect& a) {
      asked.push_back(a);
      c.p.transform(1, 0, 0);
      c.p.rect("blue", 0, 0, 50, 40);  // the whole layer asked, the areas drawn
    };
  };
  Canvas refused(100, 100, 0xFF000000);
  refused.p.set_origin(10, 20);
  EXPECT_FALSE(refused.p.layer_scroll(kept, 7, 2, 50, 40, 5, -3, areas, blue(refused)));
  EXPECT_FALSE(refused.p.layer_scroll(kept, 1, 2, 50, 40, 50, 0, areas, blue(refused)));
  EXPECT_FALSE(refused.p.layer_scroll(kept, 1, 2, 50, 40, 0, 0, areas, blue(refused)));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(pixel(refused.frame, 30, 40), (Rgba{0, 0, 0, 255}));  // refused: nothing drawn

  Canvas moved(100, 100, 0xFF000000);
  moved.p.set_origin(10, 20);
  ASSERT_TRUE(moved.p.layer_scroll(kept, 1, 2, 50, 40, 5, -3, areas, blue(moved)));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(pixel(moved.frame, 11, 30), (Rgba{0, 0, 255, 255}));  // uncovered on the left
  EXPECT_EQ(pixel(moved.frame, 40, 58), (Rgba{0, 0, 255, 255}));  // uncovered at the bottom
  EXPECT_EQ(pixel(moved.frame, 17, 30), (Rgba{255, 0, 0, 255}));  // red, moved right
  EXPECT_EQ(pixel(moved.frame, 38, 30), (Rgba{255, 0, 0, 255}));  // red reaches 5 further
  EXPECT_EQ(pixel(moved.frame, 41, 30), (Rgba{0, 255, 0, 255}));  // then green
  EXPECT_EQ(pixel(moved.frame, 5, 5), (Rgba{0, 0, 0, 255}));      // outside the layer
  // The moved pixels are what is kept now.
  const Image again = put_back(kept, 2);
  for (auto [x, y] : {std::pair{11, 30}, {17, 30}, {38, 30}, {41, 30}, {40, 58}})
    EXPECT_EQ(pixel(again, x, y), pixel(moved.frame, x, y)) << x << ", " << y;
}

// Colour emoji from the system's bitmap font, scaled to the size asked for.
TEST(SkPainter, ColourEmojiKeepTheirColoursInGreyText) {
  const char* noto = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  if (!std::filesystem::exists(noto)) GTEST_SKIP() << "no colour emoji font";
  auto dir = std::filesystem::temp_directory_path() / "vornic-emoji-fonts";
  std::filesystem::create_directories(dir / "fonts");
  std::filesystem::copy_file(noto, dir / "fonts" / "NotoColorEmoji.ttf", std::filesystem::copy_options::skip_existing);
  {
    std::ofstream conf(dir / "fonts.conf");
    conf << "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><dir>"
         << (dir / "fonts").string() << "</dir><cachedir>" << (dir / "cache").string()
         << "</cachedir><alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>"
            "<alias><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias></fontconfig>";
  }
  const char* old = std::getenv("FONTCONFIG_FILE");
  std::string keep = old ? old : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  Fonts fonts;
  if (old) setenv("FONTCONFIG_FILE", keep.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  const Shaped& s = fonts.shape("32px sans-serif", "a\xF0\x9F\x98\x80");
  ASSERT_EQ(s.glyphs.size(), 2u);
  EXPECT_EQ(fonts.family_of(s.glyphs[0].font), "DejaVu Sans");
  EXPECT_TRUE(fonts.is_color(s.glyphs[1].font));
  // Flags, joined sequences and keycaps are one colour glyph each; text-style digits are not.
  for (const char* seq :
       {"\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
        "1\xEF\xB8\x8F\xE2\x83\xA3"}) {
    const Shaped& e = fonts.shape("20px sans-serif", seq);
    ASSERT_EQ(e.glyphs.size(), 1u) << seq;
    EXPECT_TRUE(fonts.is_color(e.glyphs[0].font)) << seq;
    EXPECT_EQ(fonts.stops("20px sans-serif", seq).back(), e.width);
  }
  EXPECT_FALSE(fonts.is_color(fonts.shape("20px sans-serif", "1").glyphs.at(0).font));
  Image frame(120, 60, kWhite);
  render::ImageMap none;
  SkPainter p(frame, fonts, none, 1);
  p.text("\xF0\x9F\x98\x80", "32px sans-serif", "#808080", 10, 40);
  int coloured = 0, top = 60, bottom = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      Rgba q = pixel(frame, x, y);
      if (std::abs(q.r - q.b) > 60) ++coloured;
      if (q != kWhiteC) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  EXPECT_GT(coloured, 50);
  // Scaled from its 109 px strike to about 32 px.
  EXPECT_GT(bottom - top, 24);
  EXPECT_LT(bottom - top, 40);
}

}  // namespace

namespace {

// The blitter's fast paths give exactly the formula's result.
TEST(GlyphBlit, MatchesTheFormulaOnRandomPixels) {
  uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 8;
  };
  for (int round = 0; round < 50; ++round) {
    GlyphImage g;
    g.w = 1 + rnd() % 23;
    g.h = 1 + rnd() % 5;
    g.data.resize(size_t(g.w) * g.h);
    for (auto& c : g.data) c = (rnd() % 3 == 0) ? 0 : uint8_t(rnd());
    Color col{uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), uint8_t(round % 2 ? 255 : rnd())};
    render::Image f(30, 8);
    for (auto& p : f.px) {
      uint32_t a = rnd() & 255;
      uint32_t r = a ? rnd() % (a + 1) : 0, gg = a ? rnd() % (a + 1) : 0, b = a ? rnd() % (a + 1) : 0;
      p = a << 24 | r << 16 | gg << 8 | b;
    }
    render::Image want = f;
    int ox = int(rnd() % 10) - 3, oy = int(rnd() % 5) - 1;
    for (uint32_t y = 0; y < g.h; ++y)
      for (uint32_t x = 0; x < g.w; ++x) {
        int fx = ox + int(x), fy = oy + int(y);
        if (fx < 0 || fy < 0 || fx >= f.w || fy >= f.h) continue;
        uint32_t m = uint32_t(col.a) * g.data[y * g.w + x] / 255;
        if (m == 0) continue;
        Rgba d = pixel(want, fx, fy);
        Rgba o{uint8_t((col.r * m + (255 - m) * d.r) / 255), uint8_t((col.g * m + (255 - m) * d.g) / 255),
               uint8_t((col.b * m + (255 - m) * d.b) / 255), uint8_t(m + (255 - m) * d.a / 255)};
        want.px[size_t(fy) * f.w + fx] = render::pack(o);
      }
    render::blit_glyph(f, g, ox, oy, col, std::nullopt);
    ASSERT_EQ(f.px, want.px) << round;
  }
}

}  // namespace

namespace {

TEST(SkPainter, KeepsDrawingAfterDegenerateGeometry) {
  Canvas c;
  Image im(4, 4, 0xFF00FF00);
  c.p.pixmap(im, 10, 10, 1e-30f, 1e-30f);
  c.p.pixmap(im, 10, 10, 1e30f, 1e-30f);
  c.p.transform(1e-7f, 0, 0);
  c.p.rect("red", 0, 0, 1e8f, 1e8f);
  c.p.transform(1e7f, 0, 0);
  c.p.ellipse("red", 0, 0, 1, 1);
  c.p.transform(1, 0, 0);
  std::vector<Seg> far{Seg::move(-3e7f, 0), Seg::line(3e7f, 50), Seg::line(0, 60), Seg::close()};
  c.p.fill_path(far, "blue");
  c.p.stroke_path(far, "blue", 3);
  c.p.rect("black", 40, 40, 10, 10);
  EXPECT_EQ(pixel(c.frame, 45, 45), (Rgba{0, 0, 0, 255}));
  c.p.text("H", "16px sans-serif", "black", 60, 80);
  EXPECT_GT(ink_in_row(c.frame, 75), 0);
}

TEST(Fonts, MalformedUtf8ShapesWithoutHarm) {
  Fonts& f = test_fonts();
  const char bad[] = "a\xFF\xC3(\xED\xA0\x80\xF4\x90\x80\x80z";
  std::string_view t(bad, sizeof bad - 1);
  const Shaped& s = f.shape("13px sans-serif", t);
  for (const Glyph& g : s.glyphs) EXPECT_LE(g.end, t.size());
  auto st = f.stops("13px sans-serif", t);
  EXPECT_EQ(st.size(), t.size() + 1);  // every malformed byte counts as one character
  EXPECT_EQ(st.back(), s.width);
}

}  // namespace
