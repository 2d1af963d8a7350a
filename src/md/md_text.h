#pragma once
// UTF-8 steps and the Unicode character classes that page syntax and editing rely on.
// Offsets are bytes into UTF-8 text; malformed bytes count as one character each.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace md::text {

// Code point starting at byte i (i < s.size()); a malformed sequence yields a negative value.
int cp_at(std::string_view s, std::size_t i);
// Byte after the character that starts at i (i < s.size()).
std::size_t next_boundary(std::string_view s, std::size_t i);
// Start of the character that ends at i (0 < i <= s.size()).
std::size_t prev_boundary(std::string_view s, std::size_t i);
// The nearest character boundary at or before i (i clamped to the text first).
std::size_t floor_boundary(std::string_view s, std::size_t i);

bool is_space(int cp);      // Unicode White_Space
bool is_word_char(int cp);  // Unicode Alphabetic or Numeric

// Text without its leading / trailing White_Space characters.
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);
// Byte length of the leading White_Space run.
std::size_t leading_space_len(std::string_view s);

// Splits at line feeds, keeping empty pieces, and removes every trailing carriage return of
// each piece. An empty text gives one empty piece.
std::vector<std::string> split_lines(std::string_view s);
// Removes every trailing carriage return.
std::string_view strip_cr(std::string_view s);

}  // namespace md::text
