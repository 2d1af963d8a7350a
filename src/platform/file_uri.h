#pragma once
// The file:// address of an absolute path, escaped as GLib escapes it.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// None for a relative path or one GLib cannot turn into an address.
std::optional<std::string> file_uri(std::string_view path);

}  // namespace platform
