#pragma once
// Text queries on one paragraph's plain text (the concatenation of its runs' texts): grapheme
// cluster stops and word boundaries. Offsets count characters (Unicode scalar values).
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace edit {

// 0, every inner boundary of the extended grapheme clusters (UAX #29) in order, and the length;
// just {0} for an empty text.
std::vector<std::size_t> grapheme_stops(std::string_view text);
// The maximal run of same-class characters (word characters, whitespace, other) around the
// offset; at or past the end, the run that ends there. (0, 0) for an empty text.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t offset);
// Start of the word before the offset.
std::size_t word_left(std::string_view text, std::size_t offset);
// End of the word after the offset.
std::size_t word_right(std::string_view text, std::size_t offset);
// A letter or digit (Alphabetic, Numeric), the apostrophe or the low line.
bool is_word_char(char32_t c);

}  // namespace edit
