/*
 * Runs css_color over a table of texts, each paired with the colour expected or with std::nullopt
 * where the text must be refused. The loop first compares whether a colour came back at all, then
 * its four channels. A mismatch prints the text, which identifies the failing row.
 */
#include <gtest/gtest.h>

#include "render/color.h"

namespace {

struct Case {
  const char* text;
  std::optional<Color> want;
};

TEST(CssColor, Table) {
  // Colour channels are clamped and cut to whole numbers, while alpha is scaled by 255 and
  // rounded: 12.9 gives 12, but 0.5 gives 127.5 and so 128, and 0.24 gives 61.2 and so 61. Parts
  // that are not numbers are dropped before counting, so "1, x, 2, 3" still supplies three
  // channels.
  const Case cases[] = {
      {"  #FFF  ", Color{255, 255, 255, 255}},
      {"#fff", Color{255, 255, 255, 255}},
      {"#888", Color{136, 136, 136, 255}},
      {"#1f1f1f", Color{31, 31, 31, 255}},
      {"#ffffff80", Color{255, 255, 255, 128}},
      {"#12345", std::nullopt},
      {"#abcd", std::nullopt},
      {"#", std::nullopt},
      {"#ggg", std::nullopt},
      {"#\xC3\xA9\xC3\xA9", std::nullopt},
      {"rgb(300, -5, 12.9)", Color{255, 0, 12, 255}},
      {"rgba(0,0,0,0.5)", Color{0, 0, 0, 128}},
      {"rgba(0,0,0,2)", Color{0, 0, 0, 255}},
      {"rgba(0,0,0,-1)", Color{0, 0, 0, 0}},
      {"rgba(26,115,232,0.24)", Color{26, 115, 232, 61}},
      {"rgb(1, x, 2, 3)", Color{1, 2, 3, 255}},
      {"rgb(1,2)", std::nullopt},
      {"rgb()", std::nullopt},
      {"rgba()", std::nullopt},
      {"rgb( 1 , 2 , 3 )", Color{1, 2, 3, 255}},
      {"rgb(255 0 0)", std::nullopt},
      {"rgb(1,2,3,0.5)", Color{1, 2, 3, 128}},
      {"rgba(1,2,3)", Color{1, 2, 3, 255}},
      {"rgb(50%,1,2,3)", Color{1, 2, 3, 255}},
      {"rgb(nan,1,2,NaN)", Color{0, 1, 2, 0}},
      {"rgb(inf,-Infinity,1e2)", Color{255, 0, 100, 255}},
      {"rgb(+1.5,.5,5.)", Color{1, 0, 5, 255}},
      {"RGB(1,2,3)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"rgb(", std::nullopt},
      {" red ", Color{255, 0, 0, 255}},
      {"\xC2\xA0red\xE3\x80\x80", Color{255, 0, 0, 255}},
      {"GREY", Color{128, 128, 128, 255}},
      {"gray", Color{128, 128, 128, 255}},
      {"green", Color{0, 128, 0, 255}},
      {"orange", Color{255, 165, 0, 255}},
      {"purple", Color{128, 0, 128, 255}},
      {"transparent", Color{0, 0, 0, 0}},
      {"cyan", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = css_color(c.text);
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.text;
    // EXPECT_EQ reports a mismatch but lets the loop go on, so both optionals must be checked
    // before they are dereferenced.
    if (got && c.want) {
      EXPECT_EQ(got->r, c.want->r) << c.text;
      EXPECT_EQ(got->g, c.want->g) << c.text;
      EXPECT_EQ(got->b, c.want->b) << c.text;
      EXPECT_EQ(got->a, c.want->a) << c.text;
    }
  }
}

}  // namespace
