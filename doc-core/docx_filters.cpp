// The value filters of the Word import: colours and link targets.
#include "doc-core/docx_reader.h"

namespace docx {

bool import_color_ok(std::string_view c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (char ch : c.substr(1))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}

std::optional<std::string> import_link(std::string_view url) {
  for (auto p : {"http://", "https://", "mailto:", "#"})
    if (url.starts_with(p)) return std::string(url);
  return std::nullopt;
}

}  // namespace docx
