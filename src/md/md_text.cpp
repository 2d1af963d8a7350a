#include "md/md_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace md::text {

int cp_at(std::string_view s, std::size_t i) {
  int32_t n = static_cast<int32_t>(s.size());
  int32_t k = static_cast<int32_t>(i);
  UChar32 c;
  U8_NEXT(s.data(), k, n, c);
  return c;
}

std::size_t next_boundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  int32_t n = static_cast<int32_t>(s.size());
  int32_t k = static_cast<int32_t>(i);
  U8_FWD_1(s.data(), k, n);
  return static_cast<std::size_t>(k);
}

std::size_t prev_boundary(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  if (i > s.size()) i = s.size();
  int32_t k = static_cast<int32_t>(i);
  U8_BACK_1(reinterpret_cast<const uint8_t*>(s.data()), 0, k);
  return static_cast<std::size_t>(k);
}

std::size_t floor_boundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  int32_t k = static_cast<int32_t>(i);
  U8_SET_CP_START(reinterpret_cast<const uint8_t*>(s.data()), 0, k);
  return static_cast<std::size_t>(k);
}

bool is_space(int cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0d);
  return u_hasBinaryProperty(cp, UCHAR_WHITE_SPACE);
}

bool is_word_char(int cp) {
  if (cp < 0) return false;
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::size_t leading_space_len(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!is_space(b)) break;
      ++i;
      continue;
    }
    if (!is_space(cp_at(s, i))) break;
    i = next_boundary(s, i);
  }
  return i;
}

std::string_view trim_start(std::string_view s) { return s.substr(leading_space_len(s)); }

std::string_view trim_end(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0) {
    std::size_t p = prev_boundary(s, e);
    if (!is_space(cp_at(s, p))) break;
    e = p;
  }
  return s.substr(0, e);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::string_view strip_cr(std::string_view s) {
  while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = s.find('\n', start);
    std::string_view piece = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    out.emplace_back(strip_cr(piece));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace md::text
