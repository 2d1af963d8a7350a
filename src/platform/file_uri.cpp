/*
 * Copies the path to get a terminating zero, and frees GLib's string once it is copied.
 */
#include "platform/file_uri.h"

#include <glib.h>

namespace platform {

std::optional<std::string> file_uri(std::string_view path) {
  std::string p(path);
  gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
  if (!uri) return std::nullopt;
  std::string out(uri);
  g_free(uri);
  return out;
}

}  // namespace platform
