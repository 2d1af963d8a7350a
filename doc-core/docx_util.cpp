#include "doc-core/docx_util.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace docx {

namespace {
// Byte length of a Unicode White_Space character at s[i], 0 when there is none.
size_t ws_at(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (b == 0xE2 && at(1) == 0x80 &&
      ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return 3;
  if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}
}  // namespace

std::string_view trim_ws(std::string_view s) {
  size_t a = 0;
  while (a < s.size()) {
    size_t n = ws_at(s, a);
    if (!n) break;
    a += n;
  }
  size_t b = s.size();
  while (b > a) {
    size_t k = b - 1;
    while (k > a && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    if (ws_at(s, k) != b - k) break;
    b = k;
  }
  return s.substr(a, b - a);
}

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
    if (v > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(v);
}

int64_t round_sat(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  if (r <= static_cast<double>(lo)) return lo;
  if (r >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(r);
}

}  // namespace docx
