/*
 * Parses font strings, shapes text and compares glyphs, widths, stops and cache counters with
 * expected values. Tests that use test_fonts() share its caches, so they compare counts with an
 * earlier reading, while tests of the cache bounds make their own Fonts and start from zero.
 * Images follow from shaping: shape gives a Glyph, physical turns it into a pixel position and a
 * key, and glyph_image looks up or renders by that key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "render/font_metrics.h"
#include "render/fonts.h"

namespace {

TEST(ParseFont, Table) {
  struct Case {
    const char* text;
    FontSpec want;
  };
  // The expected values are italic, weight, size and first family. Without a recognised part the
  // weight stays 400 and the size 16, and whatever is not recognised falls into the family: "16pt
  // serif" has no px size, so the whole text becomes the name. Keywords and the unit match in
  // lower case only.
  const Case cases[] = {
      {"13px sans-serif", {false, 400, 13, "sans-serif"}},
      {"bold 16px sans-serif", {false, 700, 16, "sans-serif"}},
      {"bold italic 12px serif", {true, 700, 12, "serif"}},
      {"italic bold 12px serif", {true, 700, 12, "serif"}},
      {"italic bold 12px 'Menlo', monospace", {true, 700, 12, "Menlo"}},
      {"12px", {false, 400, 12, ""}},
      {"bold", {false, 700, 16, ""}},
      {"sans-serif", {false, 400, 16, "sans-serif"}},
      {"16pt serif", {false, 400, 16, "16pt serif"}},
      {"12PX serif", {false, 400, 16, "12PX serif"}},
      {"13px  'Helvetica Neue' , Arial", {false, 400, 13, "Helvetica Neue"}},
      {"  Bold 12px x", {false, 400, 16, "Bold 12px x"}},
      {"px serif", {false, 400, 16, "px serif"}},
      {"1.5e1px \"Serif\"", {false, 400, 15, "Serif"}},
      {"", {false, 400, 16, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_font(c.text), c.want) << c.text;
  // NaN is unequal to itself, so this row cannot go through the table's comparison.
  EXPECT_TRUE(std::isnan(parse_font("nanpx serif").size));
}

TEST(Fonts, GenericNamesAreOursAndOtherNamesMustReallyExist) {
  Fonts& f = test_fonts();
  // Names the family that really supplied the first glyph; at(0) throws if shaping gave none.
  auto family = [&](const char* font) { return f.family_of(f.shape(font, "Ag").glyphs.at(0).font); };
  EXPECT_EQ(family("13px sans-serif"), "DejaVu Sans");
  EXPECT_EQ(family("13px"), "DejaVu Sans");
  EXPECT_EQ(family("13px serif"), "DejaVu Serif");
  EXPECT_EQ(family("13px monospace"), "DejaVu Sans Mono");
  EXPECT_EQ(family("13px Serif"), "DejaVu Sans");  // a name, not the generic family
  EXPECT_EQ(family("13px dejavu serif"), "DejaVu Serif");
  EXPECT_EQ(family("13px 'No Such Font', serif"), "DejaVu Sans");
  // Bold picks the bold face: wider text.
  EXPECT_GT(f.shape("bold 13px sans-serif", "Hello").width, f.shape("13px sans-serif", "Hello").width);
}

TEST(Fonts, ShapesWidthsClustersAndLineBreaks) {
  Fonts& f = test_fonts();
  const Shaped& e = f.shape("13px sans-serif", "");
  EXPECT_TRUE(e.glyphs.empty());
  EXPECT_EQ(e.width, 0);
  // The accented letter takes two bytes, so the three glyphs cover bytes 0 to 1, 1 to 3 and 3 to
  // 4, each end being exclusive.
  const Shaped& s = f.shape("13px sans-serif", "a\xC3\xA9z");
  ASSERT_EQ(s.glyphs.size(), 3u);
  EXPECT_EQ(s.glyphs[1].start, 1u);
  EXPECT_EQ(s.glyphs[1].end, 3u);
  EXPECT_EQ(s.glyphs[2].start, 3u);
  EXPECT_FLOAT_EQ(s.glyphs[2].x, s.glyphs[0].w + s.glyphs[1].w);
  EXPECT_EQ(s.glyphs[0].size, 13);
  // Monospace advances scale with the size.
  float w10 = f.shape("10px monospace", "mmmm").width, w20 = f.shape("20px monospace", "mmmm").width;
  EXPECT_NEAR(w20, 2 * w10, 1e-3);
  // Lines overlap from x = 0 and the width is the last line's.
  const Shaped& two = f.shape("13px sans-serif", "abcdef\nab");
  float ab = f.shape("13px sans-serif", "ab").width;
  EXPECT_FLOAT_EQ(two.width, ab);
  // The line break gives no glyph, leaving 6 + 2, but its byte still counts: the second line
  // starts at byte 7, not 6.
  ASSERT_EQ(two.glyphs.size(), 8u);
  EXPECT_EQ(two.glyphs[6].x, 0);
  EXPECT_EQ(two.glyphs[6].start, 7u);
  // The text ends in a line break, so the last line is empty and the width is 0.
  EXPECT_EQ(f.shape("13px sans-serif", "ab\r\n").width, 0);
}

TEST(Fonts, SizesOfZeroOrLessOrNotFiniteShapeToNothing) {
  Fonts& f = test_fonts();
  for (const char* font : {"0px sans-serif", "-3px serif", "nanpx serif", "infpx serif"}) {
    EXPECT_TRUE(f.shape(font, "abc").glyphs.empty()) << font;
    EXPECT_EQ(f.shape(font, "abc").width, 0) << font;
    // Stops stand before, between and after the characters, so three characters still give four
    // stops even when nothing is shaped.
    EXPECT_EQ(f.stops(font, "abc"), (std::vector<float>{0, 0, 0, 0})) << font;
  }
}

TEST(Fonts, TabsAreFourBlanksAndStopsMapBackToTheText) {
  Fonts& f = test_fonts();
  const char* font = "13px sans-serif";
  // The difference below holds only if neither text was shaped with this font before and the
  // shared cache is not emptied in between.
  size_t before = f.entries();
  float tab = f.shape(font, "a\tb").width;
  EXPECT_FLOAT_EQ(tab, f.shape(font, "a    b").width);
  EXPECT_EQ(f.entries(), before + 2);  // the key keeps the tab
  auto st = f.stops(font, "a\tb");
  ASSERT_EQ(st.size(), 4u);
  float a = f.shape(font, "a").width, four = f.shape(font, "    ").width;
  EXPECT_FLOAT_EQ(st[1], a);
  EXPECT_NEAR(st[2], a + four, 1e-3);
  EXPECT_FLOAT_EQ(st[3], tab);
  // Glyph ranges refer to the three bytes given, not to the six characters left once the tab is
  // widened.
  for (const Glyph& g : f.shape(font, "a\tb").glyphs) EXPECT_LE(g.end, 3u);
  auto lead = f.stops(font, "\t\tx");
  ASSERT_EQ(lead.size(), 4u);
  EXPECT_NEAR(lead[1], four, 1e-3);
  EXPECT_NEAR(lead[2], 2 * four, 1e-3);
}

TEST(Fonts, StopsPerCharacterAndInsideLigatures) {
  Fonts& f = test_fonts();
  EXPECT_EQ(f.stops("13px sans-serif", ""), std::vector<float>{0});
  auto st = f.stops("13px sans-serif", "a\xC3\xA9");
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[0], 0);
  EXPECT_FLOAT_EQ(st[1], f.shape("13px sans-serif", "a").width);
  EXPECT_FLOAT_EQ(st[2], f.shape("13px sans-serif", "a\xC3\xA9").width);
  // DejaVu Serif joins "fi" into one glyph: the stop inside lies half-way through it.
  const Shaped& lig = f.shape("20px serif", "fi");
  // Joining depends on the installed font, so the half-way stop is checked only when a single
  // glyph came back.
  if (lig.glyphs.size() == 1) {
    auto ls = f.stops("20px serif", "fi");
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_FLOAT_EQ(ls[1], lig.glyphs[0].w / 2);
  }
  // Right-to-left text keeps one stop per character and stays within the line.
  auto he = f.stops("13px sans-serif", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  ASSERT_EQ(he.size(), 5u);
  float w = f.shape("13px sans-serif", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D").width;
  for (float x : he) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, w + 1e-3);
  }
  EXPECT_GT(he[0], he[3]);  // the first letter sits on the right
}

TEST(Fonts, PhysicalPositionsUseQuarterPixelBins) {
  Glyph g;
  g.size = 10;
  struct Case {
    float x;
    int32_t px;
    uint8_t bin;
  };
  // x is rounded to the nearest quarter, then split into a whole pixel rounded down and the
  // quarters above it. So 5.9 becomes 6.0, pixel 6 bin 0, and -0.2 becomes -0.25, which is pixel
  // -1 bin 3.
  for (Case c : {Case{5.1f, 5, 0}, Case{5.2f, 5, 1}, Case{5.5f, 5, 2}, Case{5.7f, 5, 3}, Case{5.9f, 6, 0},
                 Case{-0.2f, -1, 3}, Case{-0.1f, 0, 0}, Case{-0.9f, -1, 0}, Case{-1.5f, -2, 2}}) {
    g.x = c.x;
    auto p = g.physical(0, 0, 1);
    EXPECT_EQ(p.x, c.px) << c.x;
    EXPECT_EQ(p.key.x_bin, c.bin) << c.x;
  }
  g.x = 2;
  g.y_offset = 1.5f;
  // The scale applies to the glyph's own position and size but not to the origin: x = 10 + 2 · 2 =
  // 14 and the size is 10 · 2 = 20.
  auto p = g.physical(10, 20.9f, 2);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 17);  // 20.9 − 3, truncated
  EXPECT_EQ(p.key.size, 20);
  EXPECT_EQ(p.key.y_bin, 0);
}

TEST(Fonts, CacheEntryBoundEmptiesWhole) {
  // A fresh instance is needed, since entries left by other tests would shift the moment the bound
  // is reached.
  Fonts f;
  for (size_t i = 0; i < Fonts::kMaxEntries; ++i) f.shape("10px sans-serif", std::to_string(i));
  EXPECT_EQ(f.entries(), Fonts::kMaxEntries);
  // The bound is tested before a new text is added and must be exceeded, so this one is still
  // kept. The next new text finds the cache over the bound, empties it and is stored alone.
  f.shape("10px sans-serif", "x");
  EXPECT_EQ(f.entries(), Fonts::kMaxEntries + 1);
  f.shape("10px sans-serif", "x");  // a hit changes nothing
  EXPECT_EQ(f.entries(), Fonts::kMaxEntries + 1);
  f.shape("10px sans-serif", "y");
  EXPECT_EQ(f.entries(), 1u);
  // The glyph count restarts with the cache and now holds just the one glyph of "y".
  EXPECT_EQ(f.glyph_counter(), 1u);
}

TEST(Fonts, GlyphAndRunCountersAndTheirBounds) {
  Fonts f;
  std::string base(1000, 'a');
  f.shape("10px sans-serif", "ab");
  EXPECT_EQ(f.glyph_counter(), 2u);
  EXPECT_EQ(f.run_counter(), 2u);
  EXPECT_GT(f.run_cache_size(), 0u);
  f.end_frame();
  EXPECT_EQ(f.run_counter(), 0u);
  EXPECT_EQ(f.run_cache_size(), 0u);
  EXPECT_EQ(f.glyph_counter(), 2u);
  // More than 60,000 newly shaped glyphs within a frame empty the run cache at once.
  for (int i = 0; i < 59; ++i) f.shape("10px sans-serif", base + std::to_string(i % 10) + char('A' + i / 10));
  // Every text is 1000 letters plus two that make it unique, so each is newly shaped: 59 · 1002 =
  // 59,118, still under the bound. The next one brings 60,120.
  EXPECT_EQ(f.run_counter(), 59 * 1002u);
  // The two glyphs of "ab" were cleared from the run count by end_frame but stay in the glyph
  // count.
  EXPECT_EQ(f.run_counter(), f.glyph_counter() - 2);
  f.shape("10px sans-serif", base + "zz");
  EXPECT_EQ(f.run_counter(), 0u);
  EXPECT_EQ(f.run_cache_size(), 0u);
  f.end_frame();
  // Past 400,000 glyphs the next new text empties the shaping cache.
  for (int i = 0; f.glyph_counter() <= Fonts::kMaxGlyphs; ++i) f.shape("10px serif", base + std::to_string(i));
  EXPECT_LE(f.run_counter(), Fonts::kMaxRunGlyphs);
  size_t n = f.entries();
  // Texts here hold about a thousand glyphs each, so some 400 entries are present when the glyph
  // bound is passed, well short of the entry bound tested above.
  EXPECT_GT(n, 300u);
  f.shape("10px serif", "fresh");
  EXPECT_EQ(f.entries(), 1u);
  EXPECT_EQ(f.glyph_counter(), 5u);
}

TEST(Fonts, GlyphImagesAreRenderedOncePerKeyAndBlanksHaveNone) {
  Fonts& f = test_fonts();
  const Shaped& s = f.shape("16px sans-serif", "H H");
  ASSERT_EQ(s.glyphs.size(), 3u);
  auto k = s.glyphs[0].physical(0, 0, 1).key;
  const GlyphImage* h = f.glyph_image(k);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, GlyphImage::Mask);
  EXPECT_GT(h->w, 0u);
  EXPECT_GT(h->top, 5);
  size_t n = f.glyph_images();
  // The same pointer shows that the image came from the cache.
  EXPECT_EQ(f.glyph_image(k), h);
  EXPECT_EQ(f.glyph_images(), n);
  EXPECT_EQ(f.glyph_image(s.glyphs[1].physical(0, 0, 1).key), nullptr);
  // A huge size is capped before rendering.
  auto big = s.glyphs[0].physical(0, 0, 100000).key;
  const GlyphImage* b = f.glyph_image(big);
  ASSERT_NE(b, nullptr);
  EXPECT_LE(b->h, static_cast<uint32_t>(Fonts::kMaxGlyphSize));
}

TEST(Fonts, GlyphImageCacheIsBounded) {
  Fonts f;
  const Shaped& s = f.shape("10px sans-serif", "a");
  GlyphKey k = s.glyphs.at(0).physical(0, 0, 1).key;
  // The id runs through 3000 values before the size grows by one, so no key repeats and each
  // request adds an entry.
  for (size_t i = 0; i < Fonts::kMaxGlyphImages; ++i) {
    k.glyph_id = static_cast<uint16_t>(1 + i % 3000);
    k.size = 6.0f + static_cast<float>(i / 3000);
    f.glyph_image(k);
  }
  EXPECT_EQ(f.glyph_images(), Fonts::kMaxGlyphImages);
  // Scale 4 gives size 40, a key that must be new: it finds the cache full, so everything is
  // dropped and it is stored alone.
  EXPECT_NE(f.glyph_image(s.glyphs[0].physical(0, 0, 4).key), nullptr);
  EXPECT_EQ(f.glyph_images(), 1u);
  // The last image asked for before the drop is rendered again, not served from a freed entry.
  f.glyph_image(k);
  // k still holds the loop's last key, so a second entry proves it was rendered anew.
  EXPECT_EQ(f.glyph_images(), 2u);
}

TEST(FontMetrics, MeasuresThroughTheCacheAndSizesImages) {
  render::ImageMap images;
  images.emplace("a.png", render::Image(30, 20));
  FontMetrics m(test_fonts(), images);
  EXPECT_FLOAT_EQ(m.width("13px sans-serif", "Hello"), test_fonts().shape("13px sans-serif", "Hello").width);
  auto sz = m.image("a.png");
  // Stops the test here if the image is unknown, because the next lines dereference the result.
  ASSERT_TRUE(sz);
  EXPECT_EQ(sz->w, 30);
  EXPECT_EQ(sz->h, 20);
  EXPECT_FALSE(m.image("b.png"));
}

}  // namespace
