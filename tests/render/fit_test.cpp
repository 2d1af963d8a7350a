// Shortening a label with an ellipsis to the width it may take.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "render/fit.h"

namespace {
// Every character is 10 px wide, whatever its byte length.
float width10(std::string_view s) {
  float n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += 10;
  return n;
}
}  // namespace

TEST(Fit, ShortensByWholeCharactersWithAnEllipsis) {
  struct Case {
    std::string text;
    float max;
    std::string want;
  } cases[] = {
      {"Sidebar", 70, "Sidebar"},    // fits exactly
      {"Sidebar", 69, "Sideb…"},     // 5 characters + ellipsis = 60
      {"Sidebar", 0, "…"},           // nothing fits
      {"Sidebar", 10, "…"},          // only the ellipsis fits
      {"", 0, ""},                   // an empty text stays empty
      {"", -1, "…"},                 // …unless even nothing is too wide
      {"Tiếng Việt", 60, "Tiếng…"},  // multi-byte characters are never split
      {"😀😀😀", 25, "😀…"},
  };
  for (const auto& c : cases) EXPECT_EQ(render::fit_by(width10, c.text, c.max), c.want) << c.text << " " << c.max;
}

TEST(Fit, MeasuresOnlyAShortPrefixOfALongLabel) {
  // A label far longer than what fits is cut as a short one is, measuring only a bounded amount
  // of text however long it is (the bound is the work, not a time).
  size_t measured = 0;
  auto counting = [&](std::string_view s) {
    measured += s.size();
    return width10(s);
  };
  for (size_t n : {200u, 10000u, 1000000u}) {
    std::string name(n, 'x');
    measured = 0;
    EXPECT_EQ(render::fit_by(counting, name, 208), std::string(19, 'x') + "…") << n;
    EXPECT_LT(measured, 4000u) << n;
  }
  // Characters of no width at all: the measured prefix grows until the text ends.
  std::string marks;
  for (int i = 0; i < 3000; ++i) marks += "\xCC\x81";
  EXPECT_EQ(render::fit_by([](std::string_view) { return 0.0f; }, marks, 10), marks);
  // A long text that fits with the ellipsis only near its end still gets the longest prefix.
  std::string many(5000, 'y');
  EXPECT_EQ(render::fit_by(width10, many, 49990), std::string(4998, 'y') + "…");
}

TEST(Fit, MeasuresThroughTheFontsShaping) {
  struct Shaped {
    double width;
  };
  struct Fonts {
    std::vector<std::string> asked;
    Shaped shape(std::string_view font, std::string_view text) {
      asked.push_back(std::string(font));
      return {width10(text)};
    }
  } fonts;
  EXPECT_EQ(render::fit(fonts, "bold 14px sans-serif", "My space", 50), "My s…");
  ASSERT_FALSE(fonts.asked.empty());
  EXPECT_EQ(fonts.asked.front(), "bold 14px sans-serif");
}
