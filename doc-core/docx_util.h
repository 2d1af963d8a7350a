#pragma once
// Small text helpers shared by the Word import and export.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc-core/utf8.h"

namespace docx {

using utf8::ascii_lower;
// Decimal floating point: optional sign, digits, optional fraction and exponent; the whole text.
std::optional<double> parse_float(std::string_view s);
// Optional "+", then decimal digits only, at most 255.
std::optional<uint8_t> parse_u8(std::string_view s);
// Nearest integer, halves away from zero, saturating; 0 for a value that is not a number.
int64_t round_sat(double v, int64_t lo, int64_t hi);
inline int32_t round32(double v) { return static_cast<int32_t>(round_sat(v, INT32_MIN, INT32_MAX)); }

}  // namespace docx
