#pragma once
// Small text helpers shared by the HTML writer and readers: UTF-8 stepping, Unicode white space,
// ASCII case folding and cutting a text to a number of characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace html::text {

// The scalar value at byte i, moving i past it; a malformed byte reads as U+FFFD and moves one.
char32_t next_cp(std::string_view s, std::size_t& i);

// Unicode White_Space.
constexpr bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }
// True when every character is Unicode white space (also for the empty text).
bool all_space(std::string_view s);

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
std::string lower_ascii(std::string_view s);
// Whether s begins with the lower-case ASCII text p, ignoring ASCII case in s.
bool starts_with_nocase(std::string_view s, std::string_view p);

// The first n characters of s (all of it when it is shorter).
std::string_view first_chars(std::string_view s, std::size_t n);

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace html::text
