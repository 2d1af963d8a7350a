// The typed-text filter and UTF-8 checks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"

using shell::strip_controls;

// A C1 control takes two bytes in UTF-8, C2 80 to C2 9F, and U+00A0 is C2 A0, so the lead byte
// alone cannot decide what goes. The row with a NUL passes its length, because a string built from
// the bare literal would end at "a".
TEST(TypedText, RemovesC0DelAndC1ControlsOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\ta\nb", "ab"},
      {"line\r\n", "line"},
      {std::string("a\0b", 3), "ab"},
      {"x\x7Fy", "xy"},
      {"\xC2\x85next\xC2\x9F", "next"},  // U+0085, U+009F
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},  // U+00A0 stays
      {"Tiếng Việt ✓ 😀", "Tiếng Việt ✓ 😀"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_controls(c.in), c.out);
}

TEST(Utf8, ValidatesStrictly) {
  EXPECT_TRUE(utf8::valid("Việt 😀"));
  EXPECT_TRUE(utf8::valid(""));
  EXPECT_FALSE(utf8::valid("\xC3"));              // cut short
  EXPECT_FALSE(utf8::valid("\xC0\xAF"));          // overlong "/"
  // These bytes would decode to U+D800.
  EXPECT_FALSE(utf8::valid("\xED\xA0\x80"));      // surrogate
  // One past the limit: the bytes would decode to U+110000.
  EXPECT_FALSE(utf8::valid("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(utf8::valid("\xFF"));
  EXPECT_TRUE(utf8::valid("\xEF\xBF\xBD"));           // U+FFFD itself
  // The stray byte follows exactly eight ASCII letters, so a check that takes ASCII in blocks must
  // still look at what comes after one.
  EXPECT_FALSE(utf8::valid("abcdefgh\x80ijklmnop"));  // a stray byte after a run of ASCII
}

// Empty text, more than one character and malformed bytes all give nullopt, while a real U+FFFD is
// returned as itself and so cannot be taken for an error.
TEST(Utf8, OnlyCharIsOneWholeCharacter) {
  const std::vector<std::pair<std::string, std::optional<char32_t>>> cases = {
      {"\r", U'\r'},        {"\xEF\x9C\x80", 0xF700}, {"\xEF\xBF\xBD", 0xFFFD},   {"", std::nullopt},
      {"ab", std::nullopt}, {"\xC3", std::nullopt},   {"\xC0\xAF", std::nullopt},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(utf8::only_char(s), want) << s.size();
}
