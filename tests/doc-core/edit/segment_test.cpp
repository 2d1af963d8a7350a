/*
 * These tests pin down where a caret may stop in a string and how far word movement goes. Inputs
 * are UTF-8, but the offsets in the results count code points. The functions work on bare strings,
 * without a document.
 */
#include <gtest/gtest.h>

#include "doc-core/edit.h"

using edit::grapheme_stops;
using Stops = std::vector<std::size_t>;

TEST(EditGraphemes, ExtendedClusters) {
  // The expected stops include 0 and the length. The family is five code points, three people and
  // two joiners, so there is no stop between 0 and 5.
  struct Case {
    const char* name;
    std::string text;
    Stops want;
  } cases[] = {
      {"empty", "", {0}},
      {"ascii", "abc", {0, 1, 2, 3}},
      {"crlf", "a\r\nb", {0, 1, 3, 4}},
      {"lone cr lf", "\n\r", {0, 1, 2}},
      {"combining acute", "e\xCC\x81x", {0, 2, 3}},
      {"flag pair", "\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {0, 2, 4}},
      {"family zwj", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", {0, 5, 6}},
      {"skin tone", "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD", {0, 2}},
      {"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", {0, 3}},
      {"object replacement",
       "a\xEF\xBF\xBC"
       "b",
       {0, 1, 2, 3}},
      {"vietnamese", "Vi\xE1\xBB\x87t", {0, 1, 2, 3, 4}},
  };
  for (auto& c : cases) EXPECT_EQ(grapheme_stops(c.text), c.want) << c.name;
}

TEST(EditWords, LeftRightAndAt) {
  EXPECT_EQ(edit::word_left("foo, bar", 8), 5u);
  EXPECT_EQ(edit::word_right("foo, bar", 0), 3u);
  // Movement to the right skips the comma and blank first, then runs to the end of "bar".
  EXPECT_EQ(edit::word_right("foo, bar", 3), 8u);
  EXPECT_EQ(edit::word_left("foo, bar", 5), 0u);
  EXPECT_EQ(edit::word_left("foo", 99), 0u);
  EXPECT_EQ(edit::word_right("foo", 99), 3u);
  EXPECT_EQ(edit::word_left("snake_case it's", 15), 11u);
  EXPECT_EQ(edit::word_left("snake_case", 10), 0u);
  EXPECT_EQ(edit::word_right("  \xC3\xA9t\xC3\xA9 x", 0), 5u);  // été: offsets count characters

  struct Case {
    std::string text;
    std::size_t offset;
    // The pair is start and end of the run holding the character after the offset; "a...b" at 2
    // gives the three dots, 1 to 4.
    std::pair<std::size_t, std::size_t> want;
  } cases[] = {
      {"it's here", 1, {0, 4}},
      {"it's here", 4, {4, 5}},  // the blank
      {"it's here", 9, {5, 9}},  // at the end: the run that ends there
      {"it's here", 50, {5, 9}},
      {"a...b", 2, {1, 4}},
      {"a  b", 1, {1, 3}},
      {"", 0, {0, 0}},
      {"x\xE4\xB8\xAD\xE6\x96\x87 y", 1, {0, 3}},
  };
  for (auto& c : cases) EXPECT_EQ(edit::word_at(c.text, c.offset), c.want) << c.text << " @" << c.offset;
}
