#pragma once
// UTF-8 helpers for the mind map's reading, wrapping and caret placement.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace views::mindmap::text {

// The character at s[i] and its length; a malformed byte counts as one character of its own.
int32_t decode(std::string_view s, size_t i, size_t& len);
// Unicode White_Space.
bool is_space(int32_t cp);
// Whether a whitespace character starts at s[i]; its length in `len`.
bool space_at(std::string_view s, size_t i, size_t& len);
// Whether the character ending just before byte i is whitespace.
bool space_before(std::string_view s, size_t i);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

}  // namespace views::mindmap::text
