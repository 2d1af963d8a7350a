// A retaining painter draws only the rows whose drawings changed since the frame before; the
// frame must still end up exactly as a painter that draws everything leaves it, and the rows it
// reports as changed must hold every pixel that differs from the frame before.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "render/sk_painter.h"

namespace {

using render::Image;
using render::IRect;

constexpr int kW = 160, kH = 120;

// One drawing of a test scene; the scene starts with an opaque background, as every frame does.
struct Draw {
  enum Kind { Rect, Text, Line, RoundRect, Dashed, Ellipse, Picture, Outline, Copy, Pixmap, Layer } kind = Rect;
  float x = 0, y = 0, w = 10, h = 10;
  std::string color = "#336699";
  std::string text = "Hello";
  bool shadow = false, clipped = false;
  float clip_x = 0, clip_y = 0, clip_w = 50, clip_h = 50;
  float scale = 1;
  uint64_t key = 1;  // Copy: which kept pixels; Layer: the layer's key
};

struct Scene {
  std::vector<Draw> draws;
  render::ImageMap images;                           // "pic", drawn by Picture
  std::map<uint64_t, std::vector<uint32_t>> copies;  // 20 × 10 pixels per key
  render::Image pixmap{8, 8, 0xFF20C020};
  render::Layer layer;
};

void paint(SkPainter& p, Scene& s) {
  p.rect("#fafaf8", 0, 0, kW, kH);
  for (const Draw& d : s.draws) {
    p.transform(d.scale, 0, 0);
    if (d.clipped) p.clip(paint::Rect{d.clip_x, d.clip_y, d.clip_w, d.clip_h});
    // A layer draws nothing outside itself, so no shadow.
    const bool shadow = d.shadow && d.kind != Draw::Layer;
    if (shadow) p.shadow("rgba(0,0,0,0.4)", 6, 2);
    switch (d.kind) {
      case Draw::Rect: p.rect(d.color, d.x, d.y, d.w, d.h); break;
      case Draw::Text: p.text(d.text, "14px sans-serif", d.color, d.x, d.y); break;
      case Draw::Line: p.line(d.color, d.x, d.y, d.x + d.w, d.y + d.h, 2); break;
      case Draw::RoundRect: p.round_rect(d.color, d.x, d.y, d.w, d.h, 4); break;
      case Draw::Dashed: {
        const float dash[] = {3, 2};
        p.stroke_path(round_rect_segs(d.x, d.y, d.w, d.h, 3), d.color, 1.5f, dash);
        break;
      }
      case Draw::Ellipse: p.ellipse(d.color, d.x, d.y, d.w, d.h); break;
      case Draw::Picture: p.image("pic", d.x, d.y, d.w, d.h); break;
      case Draw::Outline: p.stroke_rect(d.color, d.x, d.y, d.w, d.h, 3); break;
      case Draw::Copy: {
        const int x = static_cast<int>(d.x) % (kW - 20), y = static_cast<int>(d.y) % (kH - 10);
        p.put(IRect{x, y, x + 20, y + 10}, s.copies[d.key], d.key);
        break;
      }
      case Draw::Pixmap: p.pixmap(s.pixmap, d.x, d.y, d.w, d.h); break;
      case Draw::Layer:
        p.set_origin(d.x, d.y);
        p.layer(s.layer, d.key, 30, 20, [&] {
          p.rect("white", 0, 0, 30, 20);
          p.text("L", "12px sans-serif", d.color, 4, 14);
        });
        p.set_origin(0, 0);
        break;
    }
    if (shadow) p.shadow("black", 0, 0);
    if (d.clipped) p.clip(std::nullopt);
  }
  p.transform(1, 0, 0);
}

Image fresh(Scene& s, float scale) {
  Image f(static_cast<int>(kW * scale), static_cast<int>(kH * scale));
  render::Layer layer = s.layer;  // the fresh paint must not disturb what the scene keeps
  std::swap(layer, s.layer);
  {
    SkPainter p(f, test_fonts(), s.images, scale);
    paint(p, s);
  }
  std::swap(layer, s.layer);
  return f;
}

Draw random_draw(std::mt19937& rng) {
  auto num = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  static const char* colors[] = {"#336699", "rgba(200,40,40,0.5)", "black", "#e0b000", "rgba(0,120,0,0.3)"};
  static const char* texts[] = {"Hello", "Xin chào", "a", "Typing one more", "ĐẸP"};
  Draw d;
  const int k = std::uniform_int_distribution<int>(0, 40)(rng);
  d.kind = k < 8    ? Draw::Rect
           : k < 16 ? Draw::Text
           : k < 19 ? Draw::Line
           : k < 22 ? Draw::RoundRect
           : k < 24 ? Draw::Dashed
           : k < 27 ? Draw::Ellipse
           : k < 30 ? Draw::Picture
           : k < 33 ? Draw::Outline
           : k < 37 ? Draw::Copy
           : k < 39 ? Draw::Pixmap
                    : Draw::Layer;
  d.x = num(-10, kW), d.y = num(-10, kH), d.w = num(0, 60), d.h = num(0, 30);
  d.color = colors[rng() % 5];
  d.text = texts[rng() % 5];
  d.shadow = rng() % 5 == 0;
  d.clipped = rng() % 4 == 0;
  d.clip_x = num(0, kW), d.clip_y = num(0, kH), d.clip_w = num(0, 80), d.clip_h = num(0, 60);
  d.scale = rng() % 6 == 0 ? 1.5f : 1.0f;
  d.key = 1 + rng() % 3;
  return d;
}

// Changes the scene a little, as an edit, a move or a hover does between two frames.
void change(Scene& s, std::mt19937& rng) {
  const int what = std::uniform_int_distribution<int>(0, 9)(rng);
  if (s.draws.empty() || what == 0) {
    s.draws.insert(s.draws.begin() + static_cast<long>(rng() % (s.draws.size() + 1)), random_draw(rng));
    return;
  }
  Draw& d = s.draws[rng() % s.draws.size()];
  switch (what) {
    case 1: s.draws.erase(s.draws.begin() + static_cast<long>(rng() % s.draws.size())); break;
    case 2: d.y += 3; break;
    case 3: d.x -= 0.5f; break;
    case 4: d.text += "x"; break;
    case 5: d = random_draw(rng); break;
    case 6: {
      // The picture's pixels change under the same name and size.
      for (uint32_t& px : s.images["pic"].px) px ^= 0x00303030;
      break;
    }
    case 7: std::swap(d, s.draws[rng() % s.draws.size()]); break;
    case 8: d.clipped = !d.clipped; break;
    default: break;  // an unchanged frame
  }
}

// Random scenes changed a little between frames, at device scales 1, 2 and 1.25.
TEST(RetainedPainter, EveryFrameEqualsAFreshPaintAndItsChangedRowsHoldEveryDifference) {
  struct Case {
    unsigned seed;
    float scale;
  };
  for (const Case c : {Case{42, 1}, Case{7, 2}, Case{99, 1.25f}}) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    Scene s;
    s.images["pic"] = Image(6, 4, 0xFF804020);
    for (uint64_t k = 1; k <= 3; ++k) {
      s.copies[k].resize(200);
      for (std::size_t i = 0; i < 200; ++i) s.copies[k][i] = 0xFF000000u | uint32_t(k * 0x3F2A11 + i * 0x010203);
    }
    for (int i = 0; i < 8; ++i) s.draws.push_back(random_draw(rng));
    const int w = static_cast<int>(kW * c.scale), h = static_cast<int>(kH * c.scale);
    Image frame(w, h);
    SkRetained kept;
    for (int n = 0; n < 600; ++n) {
      const Image before = frame;
      kept.damage.begin(w, h, n > 0);
      {
        SkPainter p(frame, test_fonts(), s.images, c.scale);
        p.retain(kept);
        paint(p, s);
      }
      const Image want = fresh(s, c.scale);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(frame.px[size_t(i)], want.px[size_t(i)]) << "frame " << n << " at " << i % w << "," << i / w;
      std::vector<bool> changed(static_cast<std::size_t>(h), false);
      for (const IRect& r : kept.damage.changed())
        for (int y = r.t; y < r.b; ++y) changed[static_cast<std::size_t>(y)] = true;
      for (int y = 0; y < h; ++y) {
        if (changed[static_cast<std::size_t>(y)]) continue;
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(frame.px[size_t(y) * w + x], before.px[size_t(y) * w + x]) << "frame " << n << " row " << y;
      }
      change(s, rng);
    }
  }
}

// Thirty lines of text, one of which changes: only its rows are drawn again.
TEST(RetainedPainter, AChangedLineIsTheOnlyThingDrawnAgain) {
  constexpr int kTall = 600;
  render::ImageMap images;
  std::vector<std::string> lines(30, "An ordinary line of words on a page");
  auto paint_lines = [&](SkPainter& p) {
    p.rect("white", 0, 0, kW, kTall);
    for (std::size_t i = 0; i < lines.size(); ++i) p.text(lines[i], "14px sans-serif", "#202020", 4, 16 + 20 * i);
  };
  Image frame(kW, kTall);
  SkRetained kept;
  for (int n = 0; n < 2; ++n) {
    kept.damage.begin(kW, kTall, n > 0);
    SkPainter p(frame, test_fonts(), images, 1);
    p.retain(kept);
    paint_lines(p);
  }
  ASSERT_EQ(kept.damage.changed().size(), 0u);  // the same drawings again: nothing changed
  // A row of another line spoilt behind the painter's back stays spoilt: it is not drawn again.
  for (int x = 0; x < kW; ++x) frame.px[size_t(400) * kW + x] = 0xFFFF00FF;
  lines[10] = "Typed: an ordinary line";
  kept.damage.begin(kW, kTall, true);
  {
    SkPainter p(frame, test_fonts(), images, 1);
    p.retain(kept);
    paint_lines(p);
  }
  const auto rows = kept.damage.changed();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GE(rows[0].t, 16 + 20 * 10 - 20);
  EXPECT_LE(rows[0].b, 16 + 20 * 10 + 8);
  EXPECT_EQ(frame.px[size_t(400) * kW + 3], 0xFFFF00FFu);
  Image want(kW, kTall);
  {
    SkPainter p(want, test_fonts(), images, 1);
    paint_lines(p);
  }
  for (int y = rows[0].t; y < rows[0].b; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(frame.px[size_t(y) * kW + x], want.px[size_t(y) * kW + x]) << y;
}

}  // namespace
