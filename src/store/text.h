#pragma once
// Small text helpers for titles: lines of UTF-8 text and ASCII letters found regardless of case.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace store::text {

// The pieces between line feeds; a carriage return before a line feed belongs to the ending, and
// a final line feed starts no further line.
std::vector<std::string_view> lines(std::string_view s);

// Joins lines with line feeds between them.
std::string join_lines(const std::vector<std::string>& lines);

// Byte offset of the first occurrence of needle in hay at or after from, comparing ASCII letters
// without regard to case; npos when there is none.
size_t find_ascii_nocase(std::string_view hay, std::string_view needle, size_t from = 0);

}  // namespace store::text
