// TeX math layout: spacing, scripts, fractions, roots, delimiters and accents as box geometry.
// Widths come from the pinned fonts; every expectation is written in terms of them.
#include <gtest/gtest.h>

#include <cmath>

#include "fonts_fixture.h"
#include "md/md_tex_layout.h"

namespace {

using md::TexBox;
using md::tex::font_for;
using md::tex::Item;
using md::tex::layout;

// An absolute tolerance in pixels. Expected positions are sums of several rounded floats, which
// may differ from the layout's own sums by more than EXPECT_FLOAT_EQ accepts.
constexpr float kEps = 1e-3f;

// Measures with the same fonts that lay passes to the layout, so the expectations follow the
// font's real widths instead of fixed numbers.
float w(const std::string& font, std::string_view text) { return mdmedia_fonts().shape(font, text).width; }

TexBox lay(std::string_view f, bool display, float s) { return layout(f, display, mdmedia_fonts(), s); }

// Returns copies, so callers can pass a temporary box. Rules and paths are skipped and the order
// is kept, which means an index here is not an index into the box's items.
std::vector<Item::Glyph> glyphs(const TexBox& b) {
  std::vector<Item::Glyph> out;
  for (const auto& it : b.items)
    if (auto* g = std::get_if<Item::Glyph>(&it.v)) out.push_back(*g);
  return out;
}
// Each match adds a bool as 0 or 1. T has to be one of the kinds an Item can hold, or this does
// not compile.
template <class T>
std::size_t count(const TexBox& b) {
  std::size_t n = 0;
  for (const auto& it : b.items) n += std::holds_alternative<T>(it.v);
  return n;
}
// The result points into gs, so the vector must outlive it. With repeated texts the first one
// wins. A missing text gives null, which callers must rule out before using the pointer.
const Item::Glyph* find(const std::vector<Item::Glyph>& gs, std::string_view text) {
  for (const auto& g : gs)
    if (g.text == text) return &g;
  return nullptr;
}

// Style 0 is italic, 1 upright and 2 bold. In float, 0.7 × 18 lands just under 12.6 and the string
// shows it. Expected font strings must therefore be built with the same arithmetic as the layout,
// not from a rounded size.
TEST(MdTexLayout, FontStrings) {
  EXPECT_EQ(font_for(0, 18), "italic 18px serif");
  EXPECT_EQ(font_for(1, 16.8f), "16.8px serif");
  EXPECT_EQ(font_for(2, 16), "bold 16px serif");
  EXPECT_EQ(font_for(1, 0.7f * 18), "12.599999px serif");
}

// At 20 px this is 14.4 up and 4.4 down. The factors 0.72 and 0.22 return in the tests below as
// the ascent and depth of ordinary glyphs, whatever the letter.
TEST(MdTexLayout, EmptyFormulaHasTheHeightOfAGlyph) {
  TexBox b = lay("", false, 20);
  EXPECT_TRUE(b.items.empty());
  EXPECT_FLOAT_EQ(b.width, 0);
  EXPECT_FLOAT_EQ(b.ascent, 0.72f * 20);
  EXPECT_FLOAT_EQ(b.depth, 0.22f * 20);
}

// Horizontal positions of the glyphs of simple rows, with the space between atom classes.
TEST(MdTexLayout, SpacingBetweenAtoms) {
  // Spaces in units of the font size: at 16 px thin is 2.67, medium 3.56 and thick 4.44.
  const float med = 2.0f / 9, thick = 5.0f / 18, thin = 1.0f / 6;
  auto it = [](float s) { return font_for(0, s); };
  auto up = [](float s) { return font_for(1, s); };
  struct Case {
    std::string tex;
    float size;
    std::vector<float> xs;  // expected x of each glyph in order
  };
  const float s = 16;
  float a = w(it(s), "a"), plus = w(up(s), "+"), eq = w(up(s), "="), comma = w(up(s), ",");
  float sin = w(up(s), "sin"), x = w(it(s), "x"), lp = w(up(s), "(");
  // At 12 px the plus stands without medium spaces, so that row needs widths measured at its own
  // size and nothing added between them.
  float a12 = w(it(12), "a"), plus12 = w(up(12), "+");
  // A plus with nothing before it, or right after a relation, acts as a sign and gets no medium
  // space. A comma has space after it but none before. A function name gets a thin space before a
  // letter but none before an opening parenthesis. The negative space is not clamped: x starts at
  // -16 / 6, about -2.67.
  const std::vector<Case> cases = {
      {"a+b", s, {0, a + med * s, a + med * s + plus + med * s}},
      {"a+b", 12, {0, a12, a12 + plus12}},
      {"+a", s, {0, plus}},
      {"a=+b", s, {0, a + thick * s, a + thick * s + eq + thick * s, a + thick * s + eq + thick * s + plus}},
      {"a,b", s, {0, a, a + comma + thin * s}},
      {"\\sin x", s, {0, sin + thin * s}},
      {"\\sin(x)", s, {0, sin, sin + lp, sin + lp + x}},
      {"x\\sin", s, {0, x + thin * s}},
      {"\\!x", s, {-s / 6}},
      {"a\\quad a", s, {0, a + s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tex + " @" + std::to_string(c.size));
    auto gs = glyphs(lay(c.tex, false, c.size));
    // The counts must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(gs.size(), c.xs.size());
    for (std::size_t i = 0; i < gs.size(); ++i) {
      EXPECT_NEAR(gs[i].x, c.xs[i], kEps) << i;
      EXPECT_FLOAT_EQ(gs[i].y, 0);
    }
  }
  // A trailing space counts in the width.
  EXPECT_NEAR(lay("a\\,", false, s).width, a + thin * s, kEps);
}

TEST(MdTexLayout, BigOperatorsAndLimits) {
  const float s = 18;
  // Display: limits above and below, centred on the widest of the three.
  TexBox d = lay("\\sum_{i=1}^n", true, s);
  auto gs = glyphs(d);
  const auto* op = find(gs, "∑");
  ASSERT_TRUE(op);
  float S = s * 1.6f;
  EXPECT_EQ(op->font, font_for(1, S));
  // y grows downward, so a positive dy lowers the operator. With s = 18, S is 28.8 and dy = 8.64 -
  // 4.5 = 4.14. The point 0.3 × S above the operator's baseline then lies at 4.14 - 8.64 = -4.5,
  // which is the axis, 0.25 × s above the formula's baseline.
  float dy = 0.3f * S - 0.25f * s;
  EXPECT_NEAR(op->y, dy, kEps);
  const auto* n = find(gs, "n");
  const auto* i = find(gs, "i");
  ASSERT_TRUE(n && i);
  EXPECT_LT(n->y, op->y);
  EXPECT_GT(i->y, op->y);
  float ss = 0.7f * s;
  float opw = w(font_for(1, S), "∑"), nw = w(font_for(0, ss), "n");
  float W = d.width;
  // The lower limit "i=1" may be wider than the operator, so the width is checked as a lower bound
  // and the centring below is computed from the actual box width.
  EXPECT_GE(W, opw - kEps);
  EXPECT_NEAR(op->x, (W - opw) / 2, kEps);
  EXPECT_NEAR(n->x, (W - nw) / 2, kEps);
  // n sits 0.12 × s above the operator's box: its depth ends there.
  float op_ascent = 0.8f * S - dy;
  // In numbers: op_ascent is 23.04 - 4.14 = 18.9, the gap is 2.16, so the lower edge of n lies at
  // -21.06.
  EXPECT_NEAR(n->y + 0.22f * ss, -op_ascent - 0.12f * s, kEps);

  // Inline: scripts to the right.
  auto in = glyphs(lay("\\sum_{i=1}^n", false, s));
  const auto* op2 = find(in, "∑");
  ASSERT_TRUE(op2);
  EXPECT_EQ(op2->font, font_for(1, s * 1.15f));
  float opw2 = w(font_for(1, s * 1.15f), "∑");
  // Both scripts start at the same x. The operator is upright, so its superscript does not get the
  // larger offset that follows an italic letter.
  EXPECT_NEAR(find(in, "n")->x, opw2 + 0.02f * s, kEps);
  EXPECT_NEAR(find(in, "i")->x, opw2 + 0.02f * s, kEps);

  // Integrals keep their scripts to the right in both styles.
  for (bool display : {true, false}) {
    // The style still changes the size of the sign, 36 px in display and 23.4 px inline, even
    // though the scripts stay at the right.
    auto g = glyphs(lay("\\int_0^1", display, s));
    const auto* in_op = find(g, "∫");
    ASSERT_TRUE(in_op);
    float IS = s * (display ? 2.0f : 1.3f);
    EXPECT_EQ(in_op->font, font_for(1, IS));
    float iw = w(font_for(1, IS), "∫");
    EXPECT_NEAR(find(g, "1")->x, iw + 0.02f * s, kEps);
    EXPECT_NEAR(find(g, "0")->x, iw + 0.02f * s, kEps);
  }

  // \lim puts its limit below in display style only.
  auto lim = glyphs(lay("\\lim_{x\\to0}", true, s));
  ASSERT_TRUE(find(lim, "lim") && find(lim, "x"));
  EXPECT_GT(find(lim, "x")->y, 0);
  // Inline, the limit becomes an ordinary subscript. Its first glyph, x, starts 0.02 × s after the
  // upright name.
  auto lim_in = glyphs(lay("\\lim_{x\\to0}", false, s));
  EXPECT_NEAR(find(lim_in, "x")->x, w(font_for(1, s), "lim") + 0.02f * s, kEps);
}

// Sizes at 16 px: scripts are set at 11.2. For the raise, 0.4 × s gives 6.4 and the other term
// gives 11.52 - 0.6 × 8.064 = 6.68, so the second one decides here.
TEST(MdTexLayout, Scripts) {
  const float s = 16, ss = 0.7f * 16;
  // The superscript of an italic letter sits 0.06 × size after it, otherwise 0.02 × size.
  auto g = glyphs(lay("x^2", false, s));
  float xw = w(font_for(0, s), "x");
  EXPECT_NEAR(g[1].x, xw + 0.06f * s, kEps);
  EXPECT_EQ(g[1].font, font_for(1, ss));
  TexBox b = lay("x^2", false, s);
  // The box ends 0.04 × s, or 0.64 px, after the script, so whatever follows does not touch it.
  EXPECT_NEAR(b.width, xw + 0.06f * s + w(font_for(1, ss), "2") + 0.04f * s, kEps);
  auto r = glyphs(lay("\\mathrm{x}^2", false, s));
  EXPECT_NEAR(r[1].x, w(font_for(1, s), "x") + 0.02f * s, kEps);
  // Raise: max(0.4 × s, base ascent − 0.6 × script ascent).
  EXPECT_NEAR(g[1].y, -std::max(0.4f * s, 0.72f * s - 0.6f * 0.72f * ss), kEps);

  // Scripts of a 9 px formula are set at 7 px, the minimum.
  EXPECT_EQ(glyphs(lay("x^2", false, 9))[1].font, "7px serif");

  // Both scripts: they move apart until 0.12 × s separates them.
  auto both = glyphs(lay("x_1^2", false, s));
  const auto* sup = find(both, "2");
  const auto* sub = find(both, "1");
  ASSERT_TRUE(sup && sub);
  // The top edge of the subscript minus the bottom edge of the superscript. Since y grows
  // downward, a positive value means free space between them, here 1.92 px.
  float gap = (sub->y - 0.72f * ss) - (sup->y + 0.22f * ss);
  EXPECT_NEAR(gap, 0.12f * s, kEps);
  // The subscript starts 0.32 px after the italic letter while the superscript starts 0.96 px
  // after it, so the two are not aligned on the left.
  EXPECT_NEAR(sub->x, xw + 0.02f * s, kEps);
}

TEST(MdTexLayout, Fractions) {
  const float s = 16;
  // Inline parts at max(0.78 × s, 8); display parts at the full size.
  TexBox in = lay("\\frac{a}{b}", false, s);
  auto g = glyphs(in);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].font, font_for(0, 0.78f * s));
  EXPECT_EQ(glyphs(lay("\\frac{a}{b}", true, s))[0].font, font_for(0, s));
  EXPECT_EQ(glyphs(lay("\\frac{a}{b}", false, 9))[0].font, font_for(0, 8));
  ASSERT_EQ(count<Item::Rule>(in), 1u);
  // The bar is put in after both parts, so it is the last item. The numerator comes before the
  // denominator, which gives g[0] and g[1] their meaning below.
  const auto& bar = std::get<Item::Rule>(in.items.back().v);
  // With s = 16, fs is 12.48, pad 1.92 and axis 4. The thickness would be 0.88 and is raised to
  // the minimum of 1.
  float fs = 0.78f * s, pad = 0.12f * s, t = std::max(0.055f * s, 1.0f), axis = 0.25f * s;
  float W = std::max(w(font_for(0, fs), "a"), w(font_for(0, fs), "b")) + 2 * pad;
  // The bar is W - 1.92 wide and starts at 0.96, so it leaves half a pad free on each side within
  // W.
  EXPECT_NEAR(bar.x, pad / 2, kEps);
  EXPECT_NEAR(bar.y, -axis - t / 2, kEps);
  EXPECT_NEAR(bar.w, W - pad, kEps);
  EXPECT_NEAR(bar.h, t, kEps);
  EXPECT_NEAR(in.width, W + 0.08f * s, kEps);
  // Numerator above the bar with a gap of 0.14 × s below its depth; denominator below.
  EXPECT_NEAR(g[0].y + 0.22f * fs, -axis - t / 2 - 0.14f * s, kEps);
  // The top of the denominator lies at -4 + 0.5 + 2.24 = -1.26, still above the baseline, because
  // the bar sits on the axis and not on the baseline.
  EXPECT_NEAR(g[1].y - 0.72f * fs, -axis + t / 2 + 0.14f * s, kEps);
  // Added from the baseline up: 4 to the axis, 0.5 half bar, 2.24 gap, then the numerator's 2.75
  // depth and 8.99 ascent, about 18.47.
  EXPECT_NEAR(in.ascent, axis + t / 2 + 0.14f * s + 0.22f * fs + 0.72f * fs, kEps);

  // A binomial has no bar and, taller than 1.25 × s, path parentheses.
  TexBox bi = lay("\\binom{n}{k}", false, s);
  EXPECT_EQ(count<Item::Rule>(bi), 0u);
  EXPECT_EQ(count<Item::Path>(bi), 2u);
  // The left parenthesis is the first item: one move and one quadratic curve. Its stroke would be
  // 0.96 and is raised to 1.
  const auto& lp = std::get<Item::Path>(bi.items.front().v);
  ASSERT_EQ(lp.segs.size(), 2u);
  EXPECT_EQ(lp.segs[1].tag, Seg::Quad);
  EXPECT_NEAR(lp.width, std::max(0.06f * s, 1.0f), kEps);
}

TEST(MdTexLayout, Delimiters) {
  const float s = 16;
  // Around a single x the parentheses stay glyphs (0.94 × s ≤ 1.25 × s).
  TexBox g = lay("\\left( x \\right)", false, s);
  auto gs = glyphs(g);
  ASSERT_EQ(gs.size(), 3u);
  EXPECT_EQ(gs[0].text, "(");
  // A glyph delimiter takes its own width plus 0.64 px. For the left one that extra lies between
  // the parenthesis and the body.
  float lw = w(font_for(1, s), "(") + 0.04f * s;
  EXPECT_NEAR(gs[1].x, lw, kEps);
  EXPECT_NEAR(g.width, lw + w(font_for(0, s), "x") + w(font_for(1, s), ")") + 0.04f * s, kEps);
  // Around a fraction they become curves reaching 0.06 × s past the body.
  TexBox f = lay("\\left( \\frac{a}{b} \\right)", true, s);
  ASSERT_EQ(count<Item::Path>(f), 2u);
  // The body is laid out once more by itself, to have its extents for comparison with the grown
  // curves.
  TexBox body = lay("\\frac{a}{b}", true, s);
  const auto& p = std::get<Item::Path>(f.items.front().v);
  EXPECT_NEAR(p.segs[0].a[1], -body.ascent - 0.06f * s, kEps);
  // A quad step stores its control point first and its end point second, so a[3] is the y where
  // the curve ends.
  EXPECT_NEAR(p.segs[1].a[3], body.depth + 0.06f * s, kEps);
  EXPECT_NEAR(f.ascent, body.ascent + 0.06f * s, kEps);
  // No delimiter: an empty box 0.08 × s wide.
  TexBox e = lay("\\left. x \\right.", false, s);
  EXPECT_NEAR(e.width, 0.16f * s + w(font_for(0, s), "x"), kEps);
  EXPECT_NEAR(glyphs(e)[0].x, 0.08f * s, kEps);

  // Step shapes of the grown delimiters, by their count of steps and kinds.
  struct Shape {
    std::string tex;
    std::vector<Seg::Tag> tags;
  };
  // The fraction is tall enough to make each of these delimiters grow. Only the kinds of steps are
  // compared, not their coordinates. The double bar has a second move because it is two separate
  // strokes, and the ceiling has one line fewer than the full bracket.
  const std::vector<Shape> shapes = {
      {"[", {Seg::Move, Seg::Line, Seg::Line, Seg::Line}},
      {"]", {Seg::Move, Seg::Line, Seg::Line, Seg::Line}},
      {"\\lceil", {Seg::Move, Seg::Line, Seg::Line}},
      {"\\rfloor", {Seg::Move, Seg::Line, Seg::Line}},
      {"\\{", {Seg::Move, Seg::Cubic, Seg::Cubic}},
      {"\\rbrace", {Seg::Move, Seg::Cubic, Seg::Cubic}},
      {"\\langle", {Seg::Move, Seg::Line, Seg::Line}},
      {"\\|", {Seg::Move, Seg::Line, Seg::Move, Seg::Line}},
      {"|", {Seg::Move, Seg::Line}},
      {"/", {Seg::Move, Seg::Line}},
  };
  for (const auto& sh : shapes) {
    SCOPED_TRACE(sh.tex);
    TexBox b = lay("\\left" + sh.tex + " \\frac{a}{b} \\right.", true, s);
    // front() on an empty vector is undefined, so this has to stop the test first. The delimiter
    // is the front item because it is put in before the body.
    ASSERT_FALSE(b.items.empty());
    const auto* path = std::get_if<Item::Path>(&b.items.front().v);
    ASSERT_TRUE(path);
    std::vector<Seg::Tag> tags;
    for (const auto& seg : path->segs) tags.push_back(seg.tag);
    EXPECT_EQ(tags, sh.tags);
  }
}

TEST(MdTexLayout, Roots) {
  const float s = 16;
  TexBox r = lay("\\sqrt{x}", false, s);
  ASSERT_EQ(count<Item::Path>(r), 1u);
  const auto& p = std::get<Item::Path>(r.items.front().v);
  ASSERT_EQ(p.segs.size(), 5u);
  // With s = 16, H is 16.96. The hook is the smaller of 8.8 and 10.18, at least 7.2, hence 8.8.
  // The top of the radical is at -13.44.
  float H = 0.72f * s + 0.22f * s + 0.12f * s;
  float hook = std::max(std::min(0.55f * s, 0.6f * H), 0.45f * s);
  float top = -(0.72f * s + 0.12f * s);
  float xw = w(font_for(0, s), "x");
  EXPECT_NEAR(p.segs[0].a[0], 0, kEps);
  EXPECT_NEAR(p.segs[3].a[0], hook, kEps);
  EXPECT_NEAR(p.segs[3].a[1], top, kEps);
  // After the corner at 8.8 the bar runs over the body and 1.6 px more. The body itself starts 0.8
  // px past the corner, and the box ends 2.56 px plus the body's width past it.
  EXPECT_NEAR(p.segs[4].a[0], hook + xw + 0.1f * s, kEps);
  EXPECT_NEAR(glyphs(r)[0].x, hook + 0.05f * s, kEps);
  EXPECT_NEAR(r.width, hook + xw + 0.16f * s, kEps);
  // The bar's thickness, 0.96 raised to 1, is added above its line: 1 + 13.44 = 14.44.
  EXPECT_NEAR(r.ascent, std::max(0.06f * s, 1.0f) - top, kEps);

  // A small index sits in the hook; a wide one pushes the radical right.
  TexBox i3 = lay("\\sqrt[3]{x}", false, s);
  auto g3 = glyphs(i3);
  ASSERT_EQ(g3.size(), 2u);
  float is = std::max(0.55f * s, 7.0f);
  EXPECT_EQ(g3[0].font, font_for(1, is));
  float w3 = w(font_for(1, is), "3");
  // 45 % of the hook is 3.96 px. An index up to that width leaves the radical at 0; a wider one
  // pushes it right by the excess.
  float shift3 = std::max(w3 - 0.45f * hook, 0.0f);
  EXPECT_NEAR(g3[0].x + w3, shift3 + 0.45f * hook, kEps);  // its right edge 45 % into the hook
  EXPECT_NEAR(std::get<Item::Path>(i3.items[1].v).segs[0].a[0], shift3, kEps);
  EXPECT_LT(g3[0].y, 0);
  TexBox wide = lay("\\sqrt[abcdef]{x}", false, s);
  // Six index letters come first as separate items, so the radical is item 6; with the single
  // digit above it was item 1. The index is wider than 3.96 px, so the shift needs no clamping to
  // 0. iw measures the letters as one run and has to equal their widths set one after another.
  const auto& wp = std::get<Item::Path>(wide.items[6].v);
  float iw = w(font_for(0, is), "abcdef");
  EXPECT_NEAR(wp.segs[0].a[0], iw - 0.45f * hook, kEps);
}

TEST(MdTexLayout, Accents) {
  const float s = 16;
  TexBox u = lay("\\underline{x}", false, s);
  ASSERT_EQ(count<Item::Rule>(u), 1u);
  const auto& rule = std::get<Item::Rule>(u.items.back().v);
  // The rule starts at 3.52 + 0.96 = 4.48 below the baseline, while the reported depth stays 3.52.
  // Callers that stack boxes by depth do not see the rule.
  EXPECT_NEAR(rule.y, 0.22f * s + 0.06f * s, kEps);
  EXPECT_NEAR(rule.w, w(font_for(0, s), "x"), kEps);
  EXPECT_NEAR(u.depth, 0.22f * s, kEps);  // the rule lies below the box's depth
  // An accent adds 0.26 × s, here 4.16, to the ascent even when its mark is below the body.
  EXPECT_NEAR(u.ascent, 0.72f * s + 0.26f * s, kEps);
  EXPECT_EQ(count<Item::Rule>(lay("\\bar x", false, s)), 1u);
  EXPECT_EQ(count<Item::Rule>(lay("\\dot x", false, s)), 1u);
  EXPECT_EQ(count<Item::Rule>(lay("\\ddot x", false, s)), 2u);
  EXPECT_EQ(count<Item::Path>(lay("\\hat x", false, s)), 1u);
  EXPECT_EQ(count<Item::Path>(lay("\\tilde x", false, s)), 1u);
  TexBox v = lay("\\vec x", false, s);
  ASSERT_EQ(count<Item::Path>(v), 1u);
  EXPECT_EQ(std::get<Item::Path>(v.items.back().v).segs.size(), 5u);
  // A dot is a square of 0.09 × s centred over the body.
  TexBox dotted = lay("\\dot x", false, s);
  const auto& dot = std::get<Item::Rule>(dotted.items.back().v);
  EXPECT_NEAR(dot.w, 0.09f * s, kEps);
  // The dot's centre is 0.8 px to the right of the middle of the letter.
  EXPECT_NEAR(dot.x + dot.w / 2, 0.5f * w(font_for(0, s), "x") + 0.05f * s, kEps);
}

TEST(MdTexLayout, BoxesMoveTheirItems) {
  // Each coordinate pair must move, control points included. The closing step has no point to
  // move, and the stroke width is a size, not a position, so it stays 2.
  Item p{Item::Path{{Seg::move(1, 2), Seg::quad(3, 4, 5, 6), Seg::cubic(1, 1, 2, 2, 3, 3), Seg::close()}, 2}};
  Item m = p.moved(10, 20);
  const auto& segs = std::get<Item::Path>(m.v).segs;
  EXPECT_EQ(segs[0], Seg::move(11, 22));
  EXPECT_EQ(segs[1], Seg::quad(13, 24, 15, 26));
  EXPECT_EQ(segs[2], Seg::cubic(11, 21, 12, 22, 13, 23));
  EXPECT_EQ(segs[3], Seg::close());
  EXPECT_EQ(std::get<Item::Path>(m.v).width, 2);
  Item r{Item::Rule{1, 2, 3, 4}};
  // The first two numbers of a rule are its position and move; width and height stay 3 and 4.
  EXPECT_EQ(r.moved(1, 1), (Item{Item::Rule{2, 3, 3, 4}}));

  TexBox a;
  a.width = 5;
  a.ascent = 3;
  a.depth = 1;
  TexBox b;
  b.items = {Item{Item::Glyph{"x", "16px serif", 0, 0}}};
  b.ascent = 4;
  b.depth = 2;
  // Placing b at y = -2 lifts it: its top is 4 + 2 = 6 above the baseline, more than 3, and its
  // bottom 2 - 2 = 0 below, less than 1. So the ascent grows to 6 and the depth stays 1. put
  // leaves the width alone; whoever builds a row has to set it.
  a.put(std::move(b), 7, -2);
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.ascent, 6);
  EXPECT_EQ(a.depth, 1);
  EXPECT_EQ(std::get<Item::Glyph>(a.items[0].v).x, 7);
  // Extents that are not numbers must leave the parent's untouched, otherwise one such child would
  // spoil the geometry of the boxes around it.
  TexBox nan;
  nan.ascent = NAN;
  nan.depth = NAN;
  a.put(std::move(nan), 0, 0);
  EXPECT_EQ(a.ascent, 6);
  EXPECT_EQ(a.depth, 1);
}

// The first call fills the fonts' store and its result is dropped. Other tests may have filled it
// already, so the absolute count means nothing; it just must not grow during the second call. The
// width check at the end rules out a second call that did no work.
TEST(MdTexLayout, RepeatedLayoutShapesNothingNew) {
  const char* f = "\\sum_{i=1}^n \\frac{x_i^2}{\\sqrt{1+\\alpha}} \\le \\left( \\int_0^1 f \\right)";
  lay(f, true, 18);
  std::size_t entries = mdmedia_fonts().entries();
  TexBox again = lay(f, true, 18);
  EXPECT_EQ(mdmedia_fonts().entries(), entries);
  EXPECT_GT(again.width, 0);
}

TEST(MdTexLayout, DeepTreesAreBounded) {
  // Deep input from text is bounded by the parser; a deeper tree made by hand is cut off.
  std::string deep(5000, '{');
  // The y after the braces sits outside the nesting, so the width is positive even if the deep
  // part were dropped.
  EXPECT_GT(lay(deep + "x" + std::string(5000, '}') + "y", false, 16).width, 0);
  md::tex::Node n = md::tex::Node::Sym{"x", 0, 0};
  // Each turn wraps the tree built so far in one more group. Made by hand, it bypasses the
  // parser's bound and is handed straight to Lay, whose own limit must then hold: the letter at
  // the bottom leaves no item.
  for (int i = 0; i < 2000; ++i) n = md::tex::Node(md::tex::Node::Group{{std::move(n)}});
  TexBox b = md::tex::Lay(mdmedia_fonts()).node(n, false, 16);
  EXPECT_TRUE(b.items.empty());
  EXPECT_TRUE(std::isfinite(b.width));
}

}  // namespace

namespace {

// Random token soup, malformed UTF-8 included: every formula parses and lays out into a box
// with finite extents.
TEST(MdTexLayout, RandomInputLaysOutFinitely) {
  // Tokens are joined without separators, so they can fuse: "\\sum" followed by "x" reads as one
  // command name. Many of them open something that may stay open, and two are broken UTF-8: a lone
  // \xFF and a three-byte character cut after two.
  const std::vector<std::string> tokens = {"\\frac",
                                           "{",
                                           "}",
                                           "^",
                                           "_",
                                           "\\left(",
                                           "\\right)",
                                           "\\left.",
                                           "\\right",
                                           "\\sqrt[",
                                           "]",
                                           "\\sqrt",
                                           "x",
                                           "2",
                                           "'",
                                           "\\text{",
                                           "\\",
                                           "\\mathbb",
                                           "\\mathbf",
                                           "&",
                                           "\\\\",
                                           "é",
                                           "\xFF",
                                           "\xE2\x82",
                                           "\\sum",
                                           "\\int",
                                           "\\lim",
                                           "\\binom",
                                           "\\hat",
                                           "\\underline",
                                           "\\vec",
                                           "\\color{",
                                           "\\begin{",
                                           "+",
                                           "-",
                                           "=",
                                           ",",
                                           "\\!",
                                           "\\quad",
                                           " ",
                                           "\\alpha",
                                           "\\foo",
                                           "\\operatorname{",
                                           "\\big",
                                           "\\left\\{",
                                           "\\right\\rangle",
                                           "\\tilde",
                                           "\\ddot"};
  // The fixed seed gives the same formulas in each run, so a failure can be repeated.
  uint32_t seed = 7;
  auto next = [&] {
    // Unsigned arithmetic wraps around modulo 2^32 by definition, which the generator relies on.
    // The lowest bits of such a generator repeat after short periods, so the shift drops eight of
    // them before the remainders are taken. From seed 7 the first call returns 13397077, and
    // modulo 40 the first formula gets 37 tokens.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int i = 0; i < 1500; ++i) {
    std::string f;
    // The length runs from 0 to 39, so the empty formula can come up too.
    int n = int(next() % 40);
    for (int k = 0; k < n; ++k) f += tokens[next() % tokens.size()];
    SCOPED_TRACE(f);
    for (bool display : {false, true}) {
      TexBox b = lay(f, display, display ? 18.0f : 16.8f);
      ASSERT_TRUE(std::isfinite(b.width) && std::isfinite(b.ascent) && std::isfinite(b.depth));
      for (const auto& it : b.items) {
        // The box extents can be finite while a single step is not, so path coordinates are
        // checked too. Glyphs and rules are passed over here.
        const auto* p = std::get_if<Item::Path>(&it.v);
        if (!p) continue;
        for (const auto& seg : p->segs)
          for (float v : seg.a) ASSERT_TRUE(std::isfinite(v));
      }
    }
  }
}

}  // namespace
