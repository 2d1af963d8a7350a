#include "store/text.h"

#include <gtest/gtest.h>

#include "doc-core/utf8.h"

namespace {

using namespace store::text;

TEST(Utf8, WellFormedAndMalformedTexts) {
  const std::string ascii(20, 'a');
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {ascii, true},
      {ascii + "\xC3\xA9" + ascii, true},  // é after an 8-byte run
      {"\xF0\x9F\x98\x80", true},          // U+1F600
      {ascii + "\xC3", false},             // cut short at the end
      {ascii + "\xFF" + ascii, false},     // never valid
      {"\xC0\xAF", false},                 // overlong
      {"\xED\xA0\x80", false},             // surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"abcdefg\x80", false},              // lone continuation after a short run
  };
  for (const auto& [s, ok] : cases) EXPECT_EQ(utf8::valid(s), ok) << s.size();
}

TEST(Text, TrimLinesAndCharacterCounts) {
  EXPECT_EQ(trim(" \t\xC2\xA0x y\xE2\x80\xA8\n"), "x y");
  EXPECT_EQ(trim("\xE2\x80\x8B"
                 "x"),
            "\xE2\x80\x8B"
            "x");                         // zero-width space is no white space
  EXPECT_EQ(trim_end("x\xC3"), "x\xC3");  // a broken character is kept, not misread
  EXPECT_EQ(first_chars("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(first_chars("ab", 5), "ab");
  using V = std::vector<std::string_view>;
  EXPECT_EQ(lines("a\r\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(lines("a\n\nb\r"), (V{"a", "", "b\r"}));
  EXPECT_EQ(lines("\n"), (V{""}));
  EXPECT_EQ(lines(""), V{});
  EXPECT_EQ(find_ascii_nocase("x<TiTlE>", "<title"), 1u);
  EXPECT_EQ(find_ascii_nocase("<tit", "<title"), std::string_view::npos);
}

}  // namespace
