/*
 * Turns text from a document into numbers and numbers into bounded integers. The parsers take a
 * text whole or return nothing, so no half-read value reaches the caller.
 */
#include "doc-core/docx_util.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace docx {

// The grammar is checked by hand because strtod alone would also take leading spaces, hex, "inf"
// and trailing text. "5." and ".5" pass; "." and "1e" do not.
std::optional<double> parse_float(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++exp;
    if (!exp) return std::nullopt;
    i = j;
  }
  if (i != s.size()) return std::nullopt;
  return std::strtod(std::string(s).c_str(), nullptr);
}

std::optional<uint8_t> parse_u8(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps v small enough that it cannot wrap, however long the text.
    if (v > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(v);
}

int64_t round_sat(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  // The bounds are compared as doubles before the cast, since casting an out-of-range double is
  // undefined.
  if (r <= static_cast<double>(lo)) return lo;
  if (r >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(r);
}

}  // namespace docx
