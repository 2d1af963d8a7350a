#pragma once
// UTF-8 encoding and checked decoding, shared by the readers of outside text.
#include <string>
#include <string_view>

namespace utf8 {

// Appends one character; surrogates and values past U+10FFFF become U+FFFD.
void append(std::string& out, char32_t c);
// Decodes the character at byte i and moves i past it. A malformed or overlong sequence, a
// surrogate or a truncated tail reads as U+FFFD one byte long.
char32_t next(std::string_view s, size_t& i);
// The text with every malformed sequence replaced by U+FFFD.
std::string lossy(std::string_view s);

}  // namespace utf8
