/*
 * Classifies word characters, with ICU deciding beyond ASCII, and cuts text into lines.
 */
#include "md/md_text.h"

#include <unicode/uchar.h>

namespace md::text {

bool is_word_char(int cp) {
  if (cp < 0) return false;
  // Setting bit 0x20 folds capitals onto small letters, so one range test covers both; '_' becomes
  // 0x7F and stays out.
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view strip_cr(std::string_view s) {
  while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = s.find('\n', start);
    // "a\r\nb\n" gives "a", "b" and an empty last piece.
    std::string_view piece = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    out.emplace_back(strip_cr(piece));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace md::text
