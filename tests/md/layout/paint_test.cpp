#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "fixture.h"
#include "md/md_layout.h"
#include "md/md_paint.h"
#include "render/sk_painter.h"

namespace {

constexpr float L = 88;  // column left edge in an 800 px view

struct Shot {
  md::MdEditor ed;
  md::PageLayout lay;
  render::Image frame{800, 600};
  render::ImageMap images;
  std::vector<caret::Mark> marks;
  explicit Shot(std::string_view src, std::optional<md::Pos> caret = std::nullopt, bool dark = false)
      : ed(src), lay(mdt::fonts(), mdt::test_boxes()) {
    ed.view_w = 800;
    ed.view_h = 600;
    if (dark) ed.palette = md::dark_palette();
    if (caret) ed.caret = ed.anchor = *caret;
    draw();
  }
  void draw(bool caret_flag = true) {
    frame = render::Image(800, 600);
    SkPainter p(frame, mdt::fonts(), images, 1);
    md::paint(ed, lay, p, caret_flag);
    marks = p.take_marks();
    mdt::fonts().end_frame();
  }
  render::Rgba at(float x, float y) const { return render::pixel(frame, static_cast<int>(x), static_cast<int>(y)); }
  float top(std::size_t l) const { return lay.line(l).top - ed.scroll; }
  // Whether any pixel of the rectangle is close to the colour.
  bool any(float x, float y, float w, float h, const char* color) const {
    Color c = *css_color(color);
    for (int yy = static_cast<int>(y); yy < static_cast<int>(y + h); ++yy)
      for (int xx = static_cast<int>(x); xx < static_cast<int>(x + w); ++xx) {
        render::Rgba p = render::pixel(frame, xx, yy);
        if (std::abs(p.r - c.r) < 24 && std::abs(p.g - c.g) < 24 && std::abs(p.b - c.b) < 24) return true;
      }
    return false;
  }
};

render::Rgba rgb(const char* s) {
  Color c = *css_color(s);
  return {c.r, c.g, c.b, 255};
}

TEST(PagePaint, EmptyPageBackgroundAndCaret) {
  Shot s("");
  EXPECT_EQ(s.at(5, 5), rgb("#ffffff"));
  ASSERT_EQ(s.marks.size(), 1u);
  EXPECT_EQ(s.marks[0].rect.l, L);
  EXPECT_EQ(s.marks[0].rect.t, 59);
  EXPECT_FLOAT_EQ(s.marks[0].rect.r - s.marks[0].rect.l, 1.5f);
  EXPECT_EQ(s.marks[0].rect.b - s.marks[0].rect.t, 19);
  // No caret unfocused, read-only, with a selection, or without the caret flag.
  s.ed.focused = false;
  s.draw();
  EXPECT_TRUE(s.marks.empty());
  s.ed.focused = true;
  s.draw(false);
  EXPECT_TRUE(s.marks.empty());
  s.ed.read_only = true;
  s.draw();
  EXPECT_TRUE(s.marks.empty());
}

TEST(PagePaint, LineKindsInLightAndDark) {
  const std::string src =
      "top\n```\ncode\n```\n> quoted\n---\n- [x] done\n- [ ] todo\n| a | b |\n|---|---|\n| 1 | 2 |\n"
      "![Doc](vorn://data/0123456789ab)\n![pic](https://e.com/a.png)\nplain text";
  for (bool dark : {false, true}) {
    Shot s(src, md::Pos{0, 0}, dark);
    const md::Palette& pal = s.ed.palette;
    EXPECT_EQ(s.at(5, 5), rgb(pal[0].c_str())) << dark;
    EXPECT_EQ(s.at(L - 8, s.top(2) + 3), rgb(pal[3].c_str())) << "code background";
    EXPECT_EQ(s.at(L - 13, s.top(4) + 10), rgb(pal[4].c_str())) << "quote bar";
    EXPECT_TRUE(s.any(L + 300, s.top(5) + 11, 1, 4, pal[4].c_str())) << "rule";
    // The checked box is filled blue with a white mark; the open box is outlined.
    const auto* done = s.lay.line(6).core.get();
    const float k = std::round(0.95f * 16), bx = L + done->runs[0].w - k - 0.4f * 16;
    const float mid = s.top(6) + 12.5f;
    EXPECT_EQ(s.at(bx + 2, mid - 4), rgb(pal[5].c_str())) << "checked box";
    EXPECT_TRUE(s.any(bx, mid - k / 2, k, k, "#ffffff")) << "check mark";
    EXPECT_TRUE(s.any(bx, s.top(7) + 12.5f - 1, 2, 2, pal[2].c_str())) << "open box outline";
    EXPECT_EQ(s.at(bx + k / 2, s.top(7) + 12.5f), rgb(pal[0].c_str())) << "open box inside";
    // The checked item's text is dimmed and struck through.
    EXPECT_TRUE(s.any(L + 40, s.top(6) + 4, 30, 18, pal[2].c_str()));
    // Table: header background and grid lines.
    EXPECT_EQ(s.at(L + 5, s.top(8) + 5), rgb(pal[3].c_str())) << "header";
    EXPECT_EQ(s.at(L + 20, s.top(8)), rgb(pal[11].c_str())) << "top border";
    EXPECT_EQ(s.at(L, s.top(10) + 10), rgb(pal[11].c_str())) << "column edge";
    EXPECT_EQ(s.at(L + 5, s.top(10) + 5), rgb(pal[0].c_str())) << "body row";
    // Embed card: card background, the kind's icon colour, the title in the text colour.
    const float et = s.top(11) + 6;
    EXPECT_EQ(s.at(L + 200, et + 4), rgb(pal[10].c_str())) << "card";
    EXPECT_EQ(s.at(L + 14, et + 14), rgb("#2f9e6e")) << "icon";
    EXPECT_TRUE(s.any(L + 54, et + 10, 40, 14, pal[1].c_str())) << "title";
    // Remote image: the placeholder card with its icon.
    const float pt = s.top(12) + 4;
    EXPECT_EQ(s.at(L + 300, pt + 4), rgb(pal[10].c_str())) << "placeholder";
    EXPECT_TRUE(s.any(L + 14, pt + 17, 26, 22, pal[2].c_str())) << "placeholder icon";
    // Plain text shows ink near its baseline.
    EXPECT_TRUE(s.any(L, s.top(13) + 6, 60, 14, pal[1].c_str())) << "text";
  }
}

TEST(PagePaint, SelectionHighlightsRowsAndLineBreaks) {
  Shot s("alpha beta\ngamma\ndelta");
  s.ed.anchor = {0, 6};
  s.ed.caret = {2, 0};
  s.draw();
  EXPECT_TRUE(s.marks.empty());
  const render::Rgba bg = rgb("#ffffff");
  const float x_end0 = L + s.lay.stop_x(0, 10);
  EXPECT_EQ(s.at(L + 2, s.top(0) + 2), bg);                   // before the selection
  EXPECT_NE(s.at(L + s.lay.stop_x(0, 7), s.top(0) + 2), bg);  // selected
  EXPECT_NE(s.at(x_end0 + 3, s.top(0) + 2), bg);              // 6 px past the end for the line break
  EXPECT_EQ(s.at(x_end0 + 9, s.top(0) + 2), bg);
  EXPECT_NE(s.at(L + 1, s.top(1) + 2), bg);  // the whole middle line
  EXPECT_EQ(s.at(L + 2, s.top(2) + 2), bg);  // ends at the start of the last line
}

TEST(PagePaint, FoldMarkersAndFoldedPill) {
  Shot s("top\n## Head\nbody\n## Next");
  const md::Palette& pal = s.ed.palette;
  const auto& c = *s.lay.line(1).core;
  const float py = s.top(1) + c.baseline - 0.33f * c.size;
  EXPECT_EQ(s.at(L - 16, py - 2), rgb(pal[4].c_str())) << "open marker";
  EXPECT_EQ(s.at(L - 30 + 2, py), rgb(pal[0].c_str()));
  s.ed.folded.insert({"## Head", 0});
  ++s.ed.edit_gen;
  s.draw();
  EXPECT_EQ(s.at(L - 17, py), rgb(pal[2].c_str())) << "folded marker";
  const float pill = L + s.lay.stop_x(1, 7) + 10;
  EXPECT_EQ(s.at(pill + 3, py + 4), rgb(pal[8].c_str())) << "pill";
  EXPECT_TRUE(s.lay.line(2).hidden);
  // The heading without lines under it has no marker.
  EXPECT_EQ(s.at(L - 16, s.top(3) + 10), rgb(pal[0].c_str()));
}

TEST(PagePaint, ComposingUnderline) {
  Shot s("abc");
  s.ed.composing = md::Composing{0, 1, 2};
  s.draw();
  const auto& c = *s.lay.line(0).core;
  const float y = s.top(0) + c.baseline + 3;
  auto inked = [&](float x) {
    for (int yy = static_cast<int>(y) - 1; yy <= static_cast<int>(y) + 1; ++yy)
      if (render::pixel(s.frame, static_cast<int>(x), yy).r < 160) return true;
    return false;
  };
  EXPECT_TRUE(inked(L + (s.lay.stop_x(0, 1) + s.lay.stop_x(0, 3)) * 0.5f));
  EXPECT_FALSE(inked(L + s.lay.stop_x(0, 3) + 3));
}

}  // namespace
