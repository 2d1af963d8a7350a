/*
 * Splits text into line views and joins them again, and scans for ASCII text without regard to
 * case. The views that lines returns point into the caller's text, which must outlive them.
 */
#include "store/text.h"

#include "doc-core/utf8.h"

namespace store::text {

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t lf = s.find('\n', start);
    if (lf == std::string_view::npos) {
      out.push_back(s.substr(start));
      break;
    }
    // The lf > start test keeps the look back inside this line. In "a\r\nb" lf is 2 and the line
    // ends at 1.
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
