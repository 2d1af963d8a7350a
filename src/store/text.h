#pragma once
// Small text helpers for titles: Unicode white space, lines and character counts on UTF-8 text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace store::text {

// The Unicode White_Space property.
bool is_space(char32_t c);

// Removes white space at the start, the end or both ends; a malformed, overlong or surrogate
// sequence is no white space and stays.
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);

// The first n characters (Unicode scalar values) of s; each malformed byte counts as one.
std::string_view first_chars(std::string_view s, size_t n);

// The pieces between line feeds; a carriage return before a line feed belongs to the ending, and
// a final line feed starts no further line.
std::vector<std::string_view> lines(std::string_view s);

// Joins lines with line feeds between them.
std::string join_lines(const std::vector<std::string>& lines);

// Byte offset of the first occurrence of needle in hay at or after from, comparing ASCII letters
// without regard to case; npos when there is none.
size_t find_ascii_nocase(std::string_view hay, std::string_view needle, size_t from = 0);

}  // namespace store::text
