#include "views/mindmap/text.h"

#include "doc-core/utf8.h"

namespace views::mindmap::text {

bool space_at(std::string_view s, size_t i, size_t& len) {
  if (i >= s.size()) {
    len = 0;
    return false;
  }
  // A malformed byte reads as -1, which is no White_Space.
  return ::utf8::is_space(static_cast<char32_t>(decode(s, i, len)));
}

bool space_before(std::string_view s, size_t i) {
  if (i == 0) return false;
  size_t j = ::utf8::prev(s, i);
  return ::utf8::is_space(::utf8::next(s, j)) && j == i;
}

}  // namespace views::mindmap::text
