#include "store/text.h"

#include <cstdint>
#include <cstring>

#include "doc-core/utf8.h"

namespace store::text {
namespace {

// Decodes the character at i and moves i past it; a malformed byte reads as one U+FFFD.
char32_t next(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xfffd;
  }
  char32_t c = b & (0x7f >> len);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    c = (c << 6) | (cb & 0x3f);
  }
  i += len;
  return c;
}

}  // namespace

bool is_space(char32_t c) { return utf8::is_space(c); }

std::string_view trim_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    if (!is_space(next(s, j))) break;
    i = j;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  size_t j = s.size();
  while (j > 0) {
    size_t i = j - 1;
    while (i > 0 && j - i < 4 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
    size_t k = i;
    char32_t c = next(s, k);
    if (k != j || !is_space(c)) break;
    j = i;
  }
  return s.substr(0, j);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::string_view first_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) next(s, i);
  return s.substr(0, i);
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t lf = s.find('\n', start);
    if (lf == std::string_view::npos) {
      out.push_back(s.substr(start));
      break;
    }
    size_t end = lf > start && s[lf - 1] == '\r' ? lf - 1 : lf;
    out.push_back(s.substr(start, end - start));
    start = lf + 1;
  }
  return out;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

size_t find_ascii_nocase(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && utf8::ascii_lower(hay[i + k]) == utf8::ascii_lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace store::text
