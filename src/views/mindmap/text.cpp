#include "views/mindmap/text.h"

#include <unicode/uchar.h>

#include "doc-core/utf8.h"

namespace views::mindmap::text {

int32_t decode(std::string_view s, size_t i, size_t& len) {
  size_t j = i;
  char32_t c = ::utf8::next(s, j);
  len = j - i;
  // A malformed byte reads as a one-byte U+FFFD; a real U+FFFD takes three.
  return c == 0xFFFD && len == 1 ? -1 : static_cast<int32_t>(c);
}

bool is_space(int32_t cp) {
  return cp >= 0 && (cp == ' ' || (cp >= 9 && cp <= 13) || (cp >= 0x80 && u_isUWhiteSpace(cp)));
}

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
