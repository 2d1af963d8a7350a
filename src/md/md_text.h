#pragma once
// UTF-8 steps and the Unicode character classes that page syntax and editing rely on.
// Offsets are bytes into UTF-8 text; a malformed byte counts as one character of its own.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/utf8.h"

namespace md::text {

// Code point starting at byte i (i < s.size()); a malformed byte yields -1.
inline int cp_at(std::string_view s, std::size_t i) {
  std::size_t len;
  return ::utf8::decode(s, i, len);
}
// The character boundaries after, before and at or before a byte.
using ::utf8::floor_boundary;
using ::utf8::next_boundary;
using ::utf8::prev_boundary;

using ::utf8::is_space;     // Unicode White_Space; a malformed byte (-1) is none
bool is_word_char(int cp);  // Unicode Alphabetic or Numeric

// Text without its leading / trailing White_Space characters.
using ::utf8::trim;
using ::utf8::trim_end;
using ::utf8::trim_start;
// Byte length of the leading White_Space run.
inline std::size_t leading_space_len(std::string_view s) { return s.size() - trim_start(s).size(); }

// Splits at line feeds, keeping empty pieces, and removes every trailing carriage return of
// each piece. An empty text gives one empty piece.
std::vector<std::string> split_lines(std::string_view s);
// Removes every trailing carriage return.
std::string_view strip_cr(std::string_view s);

}  // namespace md::text
