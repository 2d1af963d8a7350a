/*
 * Checks how a paragraph is broken into lines and how the pieces on them are placed, then how list
 * items are numbered, marked and indented. The paragraph tests build a model::Para, lay it out
 * with FixedMetrics, whose character widths are fixed, and compare the lines and items of the
 * resulting ParaBox with sums done by hand. The metrics object also counts its calls, so a test
 * that passes its own can check how much was measured as well as the result.
 */
#include <gtest/gtest.h>

#include "doc-core/font_css.h"
#include "doc-core/layout_para.h"
#include "tests/doc-core/layout/build.h"
#include "tests/support/doc_doubles.h"

namespace {

using namespace doclayout_test;
using namespace doc_test;
using layout::layout_para;

// 15 pt is 20 px: every character of the fixed metrics advances 10 px.
constexpr float k10 = 15;

// Joins the item texts of each line, so a case can state its breaks as plain strings. A line
// feed's item has empty text and leaves no trace here; tests that care about it look at the items.
std::vector<std::string> line_texts(const layout::ParaBox& b) {
  std::vector<std::string> out;
  for (const auto& l : b.lines) {
    std::string s;
    for (const auto& it : l.items) s += it.text;
    out.push_back(s);
  }
  return out;
}

// Pass m to register images or read the call counts afterwards; without it a fresh local one
// serves this call alone. The text colour and the 15 pt default size are fixed, so tests that need
// others call layout_para directly.
layout::ParaBox lay(const model::Para& p, float width, FixedMetrics* m = nullptr) {
  FixedMetrics local;
  return layout_para(p, m ? *m : local, false, "#1f1f1f", width, k10);
}

TEST(ParaLayout, EmptyParagraphHasOneLineOfTheDefaultHeight) {
  FixedMetrics m;
  layout::ParaBox b = layout_para(model::Para{}, m, false, "#1f1f1f", 602, 11);
  ASSERT_EQ(b.lines.size(), 1u);
  EXPECT_TRUE(b.lines[0].items.empty());
  EXPECT_TRUE(b.lines[0].hard);
  // 11 pt is 14.667 px, and 14.667 * 1.15 = 16.867: with no text to measure, the default size
  // still gives the line its height.
  EXPECT_NEAR(b.lines[0].height, 16.866667f, 1e-4);
  EXPECT_NEAR(b.height, 16.866667f, 1e-4);
  EXPECT_EQ(b.lines[0].start, 0u);
  EXPECT_EQ(b.lines[0].end, 0u);
}

TEST(ParaLayout, LineFeedEndsAHardLineAndLeavesAnEmptyLast) {
  layout::ParaBox b = lay(para("a\n"), 100);
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_TRUE(b.lines[0].hard);
  ASSERT_EQ(b.lines[0].items.size(), 2u);
  // The line feed is an item of its own, with no text but one position, 1 to 2, so the item ranges
  // cover the paragraph without a gap.
  EXPECT_EQ(b.lines[0].items[1].text, "");
  EXPECT_EQ(b.lines[0].items[1].start, 1u);
  EXPECT_EQ(b.lines[0].items[1].end, 2u);
  EXPECT_TRUE(b.lines[1].items.empty());
  EXPECT_EQ(b.lines[1].start, 2u);
  EXPECT_EQ(b.lines[1].end, 2u);
  EXPECT_NEAR(b.lines[1].height, 20 * 1.15f, 1e-4);
  EXPECT_NEAR(b.lines[1].top, b.lines[0].height, 1e-4);
}

TEST(ParaLayout, BreakPositions) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // Only the text before the trailing blank has to fit: "aaa bbb " is 80 px, but without the blank
  // it is 70, so it fits at 70 and breaks at 69. In the "abc" case even the raised width of 8 is
  // below one 10 px character, and each line still takes one grapheme, so breaking always moves
  // forward.
  const Case cases[] = {
      {"aaa bbb ccc", 70, {"aaa bbb ", "ccc"}},  // trailing blank may hang past W
      {"aaa bbb ccc", 69, {"aaa ", "bbb ", "ccc"}},
      {"well-known", 60, {"well-", "known"}},                            // break after a hyphen
      {"a/b/c", 25, {"a/", "b/", "c"}},                                  // and after each slash
      {"\u4E2D\u6587", 15, {"\u4E2D", "\u6587"}},                        // between ideographs
      {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},                    // a long word is cut
      {"abc", 2, {"a", "b", "c"}},                                       // width raised to 8; a grapheme each
      {"e\u0301e\u0301e\u0301", 30, {"e\u0301", "e\u0301", "e\u0301"}},  // never inside a cluster
      {"ab\tcd", 35, {"ab\t", "cd"}},                                    // a tab breaks like a blank
      {"ab  ", 20, {"ab  "}},                                            // blanks never wrap alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_texts(lay(para(c.text), c.width)), c.lines) << c.text;
  }
}

TEST(ParaLayout, OffsetsAndTrailing) {
  layout::ParaBox b = lay(para("ab cd"), 1000);
  ASSERT_EQ(b.lines.size(), 1u);
  const auto& it = b.lines[0].items[0];
  EXPECT_EQ(it.text, "ab ");
  // There is one offset more than there are characters: entry i is the left edge of character i,
  // and the last is the item's width.
  EXPECT_EQ(it.offsets, (std::vector<float>{0, 10, 20, 30}));
  EXPECT_EQ(b.lines[0].items[1].x, 30);
  EXPECT_EQ(b.lines[0].items[1].start, 3u);
  EXPECT_EQ(b.lines[0].items[1].end, 5u);
  // Inside a cluster the offset repeats the one before.
  layout::ParaBox c = lay(para("e\u0301x"), 1000);
  // The combining accent adds its own 10 px, so the cluster is 20 px wide. Index 1 lies inside it
  // and stays at 0, which leaves no separate caret place there.
  EXPECT_EQ(c.lines[0].items[0].offsets, (std::vector<float>{0, 0, 20, 30}));
}

TEST(ParaLayout, Alignment) {
  struct Case {
    model::Align align;
    const char* text;
    float width;
    std::vector<std::vector<float>> xs;  // item x per line
  };
  // Free space is the width less the text without its trailing blank. "aaaa" leaves 60 - 40 = 20,
  // so centre starts at 10 and right at 20. Justified "aa bb" leaves 70 - 50 = 20, all of it given
  // to the one inner blank, which moves "bb" from 30 to 50. In the last case the item at 50 is the
  // line feed.
  const Case cases[] = {
      {model::Align::Left, "aaaa bbbb", 60, {{0}, {0}}},
      {model::Align::Center, "aaaa bbbb", 60, {{10}, {10}}},  // the hanging blank does not count
      {model::Align::Right, "aaaa bbbb", 60, {{20}, {20}}},
      {model::Align::Justify, "aa bb cc dd", 70, {{0, 50}, {0, 30}}},        // last line stays left
      {model::Align::Justify, "abcdefghij", 50, {{0}, {0}}},                 // no blanks: left
      {model::Align::Justify, "aa bb\ncc dd", 100, {{0, 30, 50}, {0, 30}}},  // hard lines: left
  };
  for (const Case& c : cases) {
    model::Para p = para(c.text);
    p.align = c.align;
    layout::ParaBox b = lay(p, c.width);
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(b.lines.size(), c.xs.size()) << c.text;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      std::vector<float> xs;
      for (const auto& it : b.lines[i].items) xs.push_back(it.x);
      EXPECT_EQ(xs, c.xs[i]) << c.text << " line " << i;
      EXPECT_EQ(b.lines[i].x, c.xs[i][0]);
    }
  }
  // The widened piece's last offset grows with it.
  model::Para p = para("aa bb cc dd");
  p.align = model::Align::Justify;
  layout::ParaBox b = lay(p, 70);
  EXPECT_EQ(b.lines[0].items[0].width, 50);
  EXPECT_EQ(b.lines[0].items[0].offsets.back(), 50);
}

TEST(ParaLayout, InlineImages) {
  struct Case {
    std::optional<layout::Size> natural;
    std::optional<std::uint32_t> attr;
    float width;
    float w, h;
  };
  const Case cases[] = {
      {layout::Size{400, 300}, std::nullopt, 200, 200, 150},  // scaled down to the line
      {layout::Size{100, 50}, std::nullopt, 200, 100, 50},
      {layout::Size{400, 300}, 100u, 602, 100, 75},  // width attribute keeps the ratio
      {std::nullopt, std::nullopt, 602, 200, 150},   // unknown source
      {std::nullopt, 80u, 602, 80, 60},              // unknown with a width: 0.75 w
  };
  // Fresh metrics for each case keep a registered image or a call count from carrying over into
  // the next.
  for (const Case& c : cases) {
    FixedMetrics m;
    if (c.natural) m.images["img"] = *c.natural;
    model::Img img{"img", c.attr, ""};
    layout::ParaBox b = lay(para_runs({model::Run::image(img)}), c.width, &m);
    ASSERT_EQ(b.lines.size(), 1u);
    const auto& it = b.lines[0].items.at(0);
    EXPECT_EQ(it.image, std::optional<std::string>("img"));
    EXPECT_FLOAT_EQ(it.image_width, c.w);
    EXPECT_FLOAT_EQ(it.image_height, c.h);
    EXPECT_FLOAT_EQ(it.width, c.w);
    EXPECT_FLOAT_EQ(b.lines[0].ascent, c.h);  // the image sits on the baseline
    EXPECT_FLOAT_EQ(b.lines[0].height, c.h);
    // The size is asked for once, also when the source is unknown or the width attribute is set.
    EXPECT_EQ(m.image_calls, 1u);
    // An image takes one position in the paragraph, like a single character.
    EXPECT_EQ(it.end - it.start, 1u);
  }
}

TEST(ParaLayout, FontsShiftAndSharedBaseline) {
  model::Marks sup;
  sup.sup = true;
  model::Marks big;
  big.size = 20;
  model::Marks link;
  link.link = "https://x.test";
  model::Para p = para_runs({model::Run::text_run("a "), model::Run::text_run("b ", sup),
                             model::Run::text_run("c ", big), model::Run::text_run("d", link)});
  FixedMetrics m;
  layout::ParaBox b = layout_para(p, m, false, "#434343", 1000, 11);
  ASSERT_EQ(b.lines.size(), 1u);
  const auto& items = b.lines[0].items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].font, "14.67px Arial, sans-serif");
  EXPECT_EQ(items[0].color, "#434343");
  // Item sizes are in pixels: 11 pt is 14.667 px, and three quarters of that is 11. The match with
  // the 11 pt default is a coincidence. A negative shift moves the text up.
  EXPECT_NEAR(items[1].size, 11.0f, 1e-4);
  EXPECT_NEAR(items[1].shift, -4.4f, 1e-4);
  EXPECT_EQ(items[2].font, "26.67px Arial, sans-serif");
  // The link colour wins over the paragraph colour passed in, and the underline comes without an
  // underline mark.
  EXPECT_EQ(items[3].color, "#1155cc");
  EXPECT_TRUE(items[3].underline);
  // The 20 pt run decides the line's ascent and descent.
  const float s = 20 * layout::kPtToPx;
  const float half = (s * 1.15f - s * 1.117f) / 2;
  EXPECT_NEAR(b.lines[0].ascent, 0.905f * s + half, 1e-3);
  EXPECT_NEAR(b.lines[0].height, s * 1.15f, 1e-3);
  // Subscript shifts down by a quarter of its size; line height factor applies.
  model::Marks sub;
  sub.sub = true;
  model::Para q = para_runs({model::Run::text_run("x", sub)});
  q.line_height = 2.0f;
  // 16 pt is 21.333 px, reduced to 16 px for the subscript, so the 16 in both checks is pixels: a
  // shift of 4 and a height of 32.
  layout::ParaBox c = layout_para(q, m, false, "#1f1f1f", 100, 16);
  EXPECT_NEAR(c.lines[0].items[0].shift, 0.25f * 16, 1e-4);
  EXPECT_NEAR(c.lines[0].height, 16 * 2.0f, 1e-4);
}

TEST(ParaLayout, LongTokenIsMeasuredInLinearTime) {
  // 20,000 characters without a break: measured cluster by cluster, not prefix by prefix.
  FixedMetrics m;
  layout::ParaBox b = lay(para(std::string(20000, 'a')), 605, &m);
  // Measuring every prefix would add up to about 200 million characters; this bound allows two for
  // each character of the token.
  EXPECT_LE(m.width_chars, 40000u);
  EXPECT_LE(m.width_calls, 20001u);
  // Same breaks as prefix measuring gives: 60 characters per 605 px line.
  ASSERT_EQ(b.lines.size(), 334u);
  // 605 px holds 60 whole characters. 333 full lines reach 19,980, and the last line takes the
  // remaining 20.
  EXPECT_EQ(b.lines[0].end, 60u);
  EXPECT_EQ(b.lines.back().start, 19980u);
  EXPECT_EQ(b.lines.back().end, 20000u);
  // Ordinary words are measured prefix by prefix: one call per grapheme boundary.
  FixedMetrics w;
  lay(para("hello world"), 1000, &w);
  // "hello " has six boundaries, its blank included, and "world" has five.
  EXPECT_EQ(w.width_calls, 11u);
}

TEST(ParaLayout, ListNumbersAndMarkers) {
  using model::ListKind;
  model::Doc d = doc_of({list_para("1", ListKind::ordered, 0), list_para("2", ListKind::ordered, 0),
                         list_para("n", ListKind::bullet, 1), list_para("3", ListKind::ordered, 0), para("plain"),
                         list_para("1", ListKind::ordered, 0), list_para("b", ListKind::bullet, 0),
                         list_para("1", ListKind::ordered, 0), model::Separator{}, list_para("1", ListKind::ordered, 0),
                         list_para("a", ListKind::ordered, 1), list_para("b", ListKind::ordered, 1),
                         list_para("2", ListKind::ordered, 0), list_para("a", ListKind::ordered, 1)});
  // A nested item does not interrupt the outer count (1, 2, then 3 after the bullet). Plain text
  // and a separator get 0 and restart it, and so does another kind at the same level. The final 1
  // shows that a sublist starts over after its parent level moves on.
  EXPECT_EQ(layout::list_numbers(d), (std::vector<std::uint64_t>{1, 2, 1, 3, 0, 1, 1, 1, 0, 1, 1, 2, 2, 1}));

  struct Case {
    ListKind kind;
    std::uint8_t level;
    std::uint64_t n;
    const char* text;
  };
  // Styles repeat every three levels, so bullet level 4 looks like level 1 and ordered level 5
  // like level 2. Letters have no zero digit: 26 is z, 27 is aa, 702 = 26 * 26 + 26 is zz, and 703
  // needs a third letter. A check item has no marker text.
  const Case cases[] = {
      {ListKind::bullet, 0, 1, "\u25CF"}, {ListKind::bullet, 1, 1, "\u25CB"},       {ListKind::bullet, 2, 1, "\u25A0"},
      {ListKind::bullet, 4, 1, "\u25CB"}, {ListKind::ordered, 0, 12, "12."},        {ListKind::ordered, 3, 7, "7."},
      {ListKind::ordered, 1, 1, "a."},    {ListKind::ordered, 1, 26, "z."},         {ListKind::ordered, 1, 27, "aa."},
      {ListKind::ordered, 1, 28, "ab."},  {ListKind::ordered, 1, 702, "zz."},       {ListKind::ordered, 1, 703, "aaa."},
      {ListKind::ordered, 2, 4, "iv."},   {ListKind::ordered, 2, 1994, "mcmxciv."}, {ListKind::ordered, 5, 9, "ix."},
      {ListKind::check, 0, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::marker(c.kind, c.level, c.n), c.text);
}

TEST(ParaLayout, TypeStylesAndListIndent) {
  EXPECT_EQ(layout::type_style(model::PType::H3).color, "#434343");
  // Expected lengths are pixels at 4/3 px per point: 26.667 is 20 pt, 13.333 is 10 pt, 144 is 108
  // pt and 34.667 is 26 pt.
  EXPECT_FLOAT_EQ(layout::type_style(model::PType::H1).space_before, 26.666668f);
  EXPECT_FLOAT_EQ(layout::type_style(model::PType::Pre).inset_right, 13.333334f);
  EXPECT_FLOAT_EQ(layout::list_indent(model::ListInfo{model::ListKind::bullet, 2, false}), 144);
  EXPECT_FLOAT_EQ(layout::list_indent(model::ListInfo{model::ListKind::check, 0, false}), 34.666668f);
  EXPECT_FLOAT_EQ(layout::list_indent(std::nullopt), 0);
}

}  // namespace
