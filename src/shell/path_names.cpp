#include "shell/path_names.h"

#include "doc-core/utf8.h"

namespace shell {

namespace {
std::string checked(std::string_view s) { return utf8::valid(s) ? std::string(s) : std::string(); }
}  // namespace

PathNames path_names(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view stem = name, ext;
  const size_t dot = name.rfind('.');
  // The last dot at the start means the only dot is the first character: no extension then.
  if (dot != std::string_view::npos && dot != 0 && name != "..") {
    stem = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  PathNames out{checked(name), checked(stem), checked(ext)};
  for (char& c : out.ext) c = utf8::ascii_lower(c);
  return out;
}

}  // namespace shell
