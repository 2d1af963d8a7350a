#pragma once
// Small text helpers shared by the HTML writer and readers: Unicode white space trimmed and tested,
// ASCII case folding and cutting a text to a number of characters.
#include <cstddef>
#include <string>
#include <string_view>

#include "doc-core/utf8.h"

namespace html::text {

using utf8::trim;
using utf8::trim_end;
using utf8::trim_start;
// True when every character is Unicode white space (also for the empty text).
bool all_space(std::string_view s);

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
std::string lower_ascii(std::string_view s);
// Whether s begins with the lower-case ASCII text p, ignoring ASCII case in s.
bool starts_with_nocase(std::string_view s, std::string_view p);

// The first n characters of s (all of it when it is shorter).
using utf8::first_chars;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace html::text
