#pragma once
// Small text helpers shared by the colour and font string readers.
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc-core/utf8.h"

namespace render {

// The code point starting at byte i of UTF-8 text; n receives its length. A malformed sequence
// reads as U+FFFD one byte long.
uint32_t decode_utf8(std::string_view s, size_t i, size_t& n);

// A decimal floating-point number: optional sign, digits with an optional point and fraction,
// an optional exponent, or "inf", "infinity", "nan" in any letter case. The whole text must be it.
std::optional<double> parse_number(std::string_view s);

}  // namespace render
