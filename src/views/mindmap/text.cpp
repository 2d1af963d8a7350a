#include "views/mindmap/text.h"

#include <unicode/uchar.h>

namespace views::mindmap::text {

int32_t decode(std::string_view s, size_t i, size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80) return b;
  int n;
  int32_t cp;
  if (b >= 0xC2 && b <= 0xDF) n = 1, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 2, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 3, cp = b & 0x07;
  else return -1;
  if (i + n >= s.size()) return -1;
  for (int k = 1; k <= n; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  len = static_cast<size_t>(n) + 1;
  return cp;
}

bool is_space(int32_t cp) { return cp >= 0 && (cp == ' ' || (cp >= 9 && cp <= 13) || (cp >= 0x80 && u_isUWhiteSpace(cp))); }

bool space_at(std::string_view s, size_t i, size_t& len) {
  if (i >= s.size()) {
    len = 0;
    return false;
  }
  return is_space(decode(s, i, len));
}

namespace {
// Start of the character that ends at byte i (looking back at most four bytes).
size_t prev_start(std::string_view s, size_t i) {
  size_t start = i - 1;
  while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return start;
}
}  // namespace

bool space_before(std::string_view s, size_t i) {
  if (i == 0) return false;
  size_t start = prev_start(s, i);
  size_t len;
  int32_t cp = decode(s, start, len);
  return start + len == i && is_space(cp);
}

std::string_view trim_start(std::string_view s) {
  size_t i = 0, len;
  while (space_at(s, i, len)) i += len;
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && space_before(s, e)) e = prev_start(s, e);
  return s.substr(0, e);
}

}  // namespace views::mindmap::text
