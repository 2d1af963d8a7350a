#pragma once
// Small text helpers: the typed-text filter and UTF-8 checks.
#include <string>
#include <string_view>

namespace shell {

// Typed text with every control character removed: codes below 32 (tab, line feed and carriage
// return included) and 127 to 159 (DEL and the C1 controls). Everything else stays in order.
std::string strip_controls(std::string_view text);

bool valid_utf8(std::string_view s);

// Byte length of the last UTF-8 character of `s` (0 for an empty text).
size_t last_char_len(std::string_view s);

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace shell
