/*
 * Reads single characters and numbers out of text. A number passes three gates: its sign and the
 * special words are handled here, a scan admits only plain decimal characters, and std::from_chars
 * then computes the value. Input that fails at any gate gives nullopt.
 */
#include "render/text_util.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "doc-core/utf8.h"

namespace render {
namespace {

// Only `a` is lowered, so `b` must already be lower case, as the literals passed here are.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

uint32_t decode_utf8(std::string_view s, size_t i, size_t& n) {
  size_t j = i;
  const char32_t c = utf8::next(s, j);
  // The call moved j past what it read, so the distance from i is the length.
  n = j - i;
  return c;
}

std::optional<double> parse_number(std::string_view s) {
  std::string_view body = s;
  bool neg = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  if (ieq(body, "inf") || ieq(body, "infinity"))
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (ieq(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Only digits, one point, and an exponent: from_chars alone would also take "nan(...)".
  bool digit = false;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.') {
    } else if ((c == 'e' || c == 'E') && digit) {
      // The exponent is left to from_chars: for "1e" it stops before the e, and the end check
      // below refuses the text.
      break;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as a float reader would.
    bool big = false;
    for (char c : body) {
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') {
        big = true;
        break;
      }
      if (c == '.') break;
    }
    size_t e = body.find_first_of("eE");
    if (e != std::string_view::npos) big = body.size() > e + 1 && body[e + 1] != '-';
    v = big ? std::numeric_limits<double>::infinity() : 0.0;
    r.ptr = body.data() + body.size();
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  // Refuses a leftover tail: "1.2.3" passes the scan but is read only up to the second point.
  if (r.ptr != body.data() + body.size()) return std::nullopt;
  return neg ? -v : v;
}

}  // namespace render
