#include "store/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "doc-core/utf8.h"

namespace {

using namespace store::text;
using utf8::first_chars;
using utf8::trim;
using utf8::trim_end;
using utf8::trim_start;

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

TEST(Utf8, StepsBackCountsAndTrims) {
  // prev() agrees with next(): a stray or cut-off byte is a character of its own.
  const std::pair<std::string, size_t> back[] = {
      {"a\xC3\xA9", 1},             // whole two-byte character
      {"a\xF0\x9F\x98\x80", 1},     // whole four-byte character
      {"a\x80", 1},                 // lone continuation byte
      {"\xC3\xA9\x80", 2},          // continuation byte after a whole character
      {"a\xE2\x80", 2},             // cut-off sequence: its last byte alone
      {"\x80\x80\x80\x80\x80", 4},  // more continuation bytes than a character holds
  };
  for (const auto& [s, at] : back) EXPECT_EQ(utf8::prev(s, s.size()), at) << s;
  size_t len = 0;
  EXPECT_EQ(utf8::decode("\xC3x", 0, len), -1);  // a malformed byte is -1, one byte long
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(utf8::decode("\xEF\xBF\xBD", 0, len), 0xFFFD);  // a real U+FFFD is kept
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(utf8::count("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
  // Characters split across the eight-byte blocks the count reads at once.
  EXPECT_EQ(utf8::count(std::string(6, 'a') + "\xC3\xA9\xF0\x9F\x98\x80" + std::string(9, '\x80') + "b"), 9u);
  EXPECT_EQ(utf8::count("\x80\x80"), 0u);  // continuation bytes count as nothing
  EXPECT_TRUE(utf8::is_space(0x3000));
  EXPECT_TRUE(utf8::is_space(0x85));
  EXPECT_FALSE(utf8::is_space(0x200B));  // zero-width space
  EXPECT_FALSE(utf8::is_space(0x110000));
  const std::pair<std::string, std::string> trims[] = {
      {" \t\xE3\x80\x80x y\xC2\xA0\n", "x y"},
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"x\xC2", "x\xC2"},                          // a broken character is kept, not misread
      {"\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"},  // an overlong space is no space
      {" \r\n", ""},
  };
  for (const auto& [in, out] : trims) EXPECT_EQ(utf8::trim(in), out) << in;
  EXPECT_EQ(utf8::trim_start("  x "), "x ");
  EXPECT_EQ(utf8::trim_end("  x "), "  x");
  EXPECT_EQ(utf8::ascii_lower("\xC3\x80"
                              "Ab.PNG"),
            "\xC3\x80"
            "ab.png");  // only ASCII capitals change
}

// The caret steps of every editor: a well-formed character is one step, every other byte a step of
// its own, whichever way the caret goes and wherever it lands.
TEST(Utf8, CharacterBoundariesAgreeInBothDirections) {
  struct Case {
    std::string s;
    size_t at, next, prev, floor;
  } cases[] = {
      {"a\xC3\xA9z", 2, 3, 1, 1},        // inside a whole character
      {"\xF0\x9F\x98\x80", 3, 4, 0, 0},  // last continuation byte of four
      {"\xC3\xA9\xA9", 2, 3, 0, 2},      // a stray byte after a whole character
      {"\xE2\x82Z", 1, 2, 0, 1},         // a cut-off sequence: a byte each
      {"\x80\x80", 0, 1, 0, 0},          // continuation bytes with no lead
      {"\xC0\xAF", 1, 2, 0, 1},          // overlong: a byte each
      {"\xED\xA0\x80", 2, 3, 1, 2},      // surrogate: a byte each
      {"\x80\x80\x80\xF0\x9F\x98\x80", 5, 7, 3, 3},
      {"ab", 2, 2, 1, 2},  // the end stays the end
      {"ab", 9, 2, 1, 2},  // past the end counts as the end
      {"ab", 0, 1, 0, 0},  // 0 stays 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::next_boundary(c.s, c.at), c.next) << c.s << " at " << c.at;
    EXPECT_EQ(utf8::prev_boundary(c.s, c.at), c.prev) << c.s << " at " << c.at;
    EXPECT_EQ(utf8::floor_boundary(c.s, c.at), c.floor) << c.s << " at " << c.at;
  }
  // Over any bytes, all three agree with the places that stepping forward from the start reaches.
  const char alphabet[] = {'a', '\x80', '\xA9', '\xBF', '\xC3', '\xC0', '\xE2', '\xED', '\xF0', '\xF4', '\x9F'};
  uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    for (int k = 0; k < 9; ++k) {
      seed = seed * 1103515245u + 12345u;
      s += alphabet[(seed >> 16) % sizeof alphabet];
    }
    std::vector<size_t> reached;
    for (size_t i = 0; i < s.size();) {
      reached.push_back(i);
      utf8::next(s, i);
    }
    reached.push_back(s.size());
    for (size_t i = 0; i <= s.size(); ++i) {
      const auto after = std::upper_bound(reached.begin(), reached.end(), i);
      const size_t floor = after[-1];
      const size_t next = after == reached.end() ? s.size() : *after;
      const size_t prev = floor < i || i == 0 ? floor : after[-2];
      ASSERT_EQ(utf8::floor_boundary(s, i), floor) << testing::PrintToString(s) << " at " << i;
      ASSERT_EQ(utf8::next_boundary(s, i), next) << testing::PrintToString(s) << " at " << i;
      ASSERT_EQ(utf8::prev_boundary(s, i), prev) << testing::PrintToString(s) << " at " << i;
    }
  }
}

// Byte offsets of extended grapheme clusters; one finder serves texts with and without ICU.
TEST(Utf8, GraphemeBoundsInBytes) {
  using B = std::vector<size_t>;
  const std::pair<std::string, B> cases[] = {
      {"", {0}},
      {"a\r\nb", {0, 1, 3, 4}},
      {"\xC3\xA9\r\n", {0, 2, 4}},                                       // CR LF without ICU
      {"e\xCC\x81x", {0, 3, 4}},                                         // combining acute
      {"\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD!", {0, 8, 9}},                  // skin tone, after a pair
      {"\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3\xF0\x9F\x87\xAB", {0, 8, 12}},  // flags pair up
      {"\xE2\x80x\xC0\xAF", {0, 1, 2, 3, 4, 5}},                         // malformed: a byte each
      {"\xE2\x80\xCC\x81", {0, 1, 4}},                                   // a mark joins a stray byte
  };
  utf8::Graphemes finder;
  std::vector<size_t> got;
  for (const auto& [s, want] : cases) {
    finder.bounds(s, got);
    EXPECT_EQ(got, want) << s;
    EXPECT_EQ(utf8::grapheme_bounds(s), want) << s;
  }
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

// The title trims read an overlong, surrogate or cut sequence as no white space and keep it whole.
TEST(Text, MalformedSequencesAreNoSpace) {
  const std::pair<std::string, std::string> trims[] = {
      {" \xC0\xA0x", "\xC0\xA0x"},                       // overlong space
      {"x\xE0\x80\xA0 ", "x\xE0\x80\xA0"},               // overlong space, three bytes
      {"\xF0\x80\x80\xA0x", "\xF0\x80\x80\xA0x"},        // overlong space, four bytes
      {"\xE0\x82\x85\xE2\x80\xA8", "\xE0\x82\x85"},      // overlong next line before a line separator
      {"\xED\xA0\x80 ", "\xED\xA0\x80"},                 // surrogate
      {"\xE2\x80 ", "\xE2\x80"},                         // line separator cut short
      {"\xF8\x80\x80\x80\x80", "\xF8\x80\x80\x80\x80"},  // five-byte form
  };
  for (const auto& [in, out] : trims) {
    EXPECT_EQ(trim(in), out) << in;
    EXPECT_EQ(trim_start(in).size() + trim_end(in).size() - trim(in).size(), in.size()) << in;
  }
  EXPECT_EQ(first_chars("\xC0\xA0\xC3\xA9", 2), "\xC0\xA0");  // each malformed byte counts as one
  EXPECT_EQ(first_chars("\xED\xA0\x80x", 3), "\xED\xA0\x80");
}

}  // namespace
