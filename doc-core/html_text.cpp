/*
 * Tests and folds short texts: white space by whole UTF-8 characters, letter case by single ASCII
 * bytes.
 */
#include "doc-core/html_text.h"

#include "doc-core/utf8.h"

namespace html::text {

bool all_space(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size())
    if (!utf8::is_space(utf8::next(s, i))) return false;
  return true;
}

std::string lower_ascii(std::string_view s) { return utf8::ascii_lower(s); }

// Only s is folded, so an upper-case letter in p can never match.
bool starts_with_nocase(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (lower(s[i]) != p[i]) return false;
  return true;
}

}  // namespace html::text
