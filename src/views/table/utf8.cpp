#include "views/table/utf8.h"

#include <unicode/uchar.h>

#include "doc-core/utf8.h"

namespace views::table::model::utf8 {

int32_t decode(std::string_view s, size_t i, size_t& len) {
  size_t j = i;
  char32_t c = ::utf8::next(s, j);
  len = j - i;
  // A malformed byte reads as a one-byte U+FFFD; a real U+FFFD takes three.
  return c == 0xFFFD && len == 1 ? -1 : static_cast<int32_t>(c);
}

void append(std::string& out, int32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view trim(std::string_view s) {
  size_t a = 0;
  while (a < s.size()) {
    size_t len;
    int32_t cp = decode(s, a, len);
    if (cp < 0 || !u_isUWhiteSpace(cp)) break;
    a += len;
  }
  size_t b = s.size();
  while (b > a) {
    size_t start = b - 1;
    while (start > a && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t len;
    int32_t cp = decode(s, start, len);
    if (cp < 0 || start + len != b || !u_isUWhiteSpace(cp)) break;
    b = start;
  }
  return s.substr(a, b - a);
}

std::string_view prefix_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    size_t len;
    decode(s, i, len);
    i += len;
  }
  return s.substr(0, i);
}

int32_t lower_into(int32_t cp, int32_t out[3]) {
  // The only unconditional full lower-case mapping that differs from the simple one.
  if (cp == 0x130) {
    out[0] = 'i';
    out[1] = 0x307;
    return 2;
  }
  out[0] = u_tolower(cp);
  return 1;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len;
    int32_t cp = decode(s, i, len);
    if (cp < 0) {
      out += s[i];
    } else {
      int32_t m[3];
      for (int32_t k = 0, n = lower_into(cp, m); k < n; ++k) append(out, m[k]);
    }
    i += len;
  }
  return out;
}

}  // namespace views::table::model::utf8
