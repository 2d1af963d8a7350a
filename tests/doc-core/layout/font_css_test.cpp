#include <gtest/gtest.h>

#include "doc-core/font_css.h"

namespace {

using layout::font_css;

model::Marks marks(bool bold, bool italic, std::optional<float> pt, std::optional<std::string> family, bool sup = false,
                   bool code = false) {
  model::Marks m;
  m.bold = bold;
  m.italic = italic;
  m.size = pt;
  m.font = std::move(family);
  m.sup = sup;
  m.code = code;
  return m;
}

TEST(FontCss, StringsAndSizes) {
  struct Case {
    model::Marks m;
    bool mono, bold;
    float base;
    const char* css;
    float size;
  };
  const float body = 11 * layout::kPtToPx;
  const Case cases[] = {
      {{}, false, false, body, "14.67px Arial, sans-serif", 14.666667f},
      {marks(true, true, 20.0f, "Georgia"), false, false, body, "italic bold 26.67px Georgia, Arial, sans-serif",
       26.666668f},
      {marks(false, false, std::nullopt, std::nullopt, true, true), false, false, body, "11px 'Courier New', monospace",
       11.0f},
      // A size of 0 pt still replaces the base size.
      {marks(false, false, 0.0f, std::nullopt), false, false, body, "0px Arial, sans-serif", 0},
      // Family names go in unchanged, commas and quotes included.
      {marks(false, false, std::nullopt, "\"My, Font\""), false, false, 16, "16px \"My, Font\", Arial, sans-serif", 16},
      // code wins over a family; italic and bold still apply to monospace.
      {marks(true, true, std::nullopt, "Georgia", false, true), false, false, 16,
       "italic bold 16px 'Courier New', monospace", 16},
      // The monospace flag of code blocks and the bold flag of header cells.
      {{}, true, false, 10 * layout::kPtToPx, "13.33px 'Courier New', monospace", 13.333334f},
      {{}, false, true, body, "bold 14.67px Arial, sans-serif", 14.666667f},
      // Superscript at 12 pt: 12 x 4/3 x 0.75 rounds to a whole 12.
      {marks(false, false, 12.0f, std::nullopt, true), false, false, body, "12px Arial, sans-serif", 12},
  };
  for (const Case& c : cases) {
    layout::FontCss f = font_css(c.m, c.mono, c.bold, c.base);
    EXPECT_EQ(f.css, c.css);
    EXPECT_NEAR(f.size, c.size, 1e-4) << c.css;
  }
}

TEST(FontCss, NumberWriter) {
  using layout::detail::css_num;
  const std::pair<double, const char*> cases[] = {
      {3.0, "3"},           {2.5, "2.5"},         {0.125, "0.13"},
      {-0.125, "-0.13"},    {-0.001, "0"},        {1e15, "1000000000000000"},
      {1.0 / 0.0, "0"},     {14.666667, "14.67"}, {0.3, "0.3"},
      {26.666668, "26.67"}, {-7, "-7"},           {0.01, "0.01"},
  };
  for (auto [x, s] : cases) EXPECT_EQ(css_num(x), s) << x;
}

}  // namespace
