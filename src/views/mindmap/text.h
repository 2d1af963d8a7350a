#pragma once
// UTF-8 helpers for the mind map's reading, wrapping and caret placement.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc-core/utf8.h"

namespace views::mindmap::text {

// The character at s[i] and its length; a malformed byte counts as one character of its own and
// reads as -1.
using ::utf8::decode;
// Whether a whitespace character starts at s[i]; its length in `len`.
bool space_at(std::string_view s, size_t i, size_t& len);
// Whether the character ending just before byte i is whitespace.
bool space_before(std::string_view s, size_t i);
using ::utf8::trim;
using ::utf8::trim_end;
using ::utf8::trim_start;

}  // namespace views::mindmap::text
