#pragma once
// Base64 (RFC 4648, standard alphabet, with padding).
#include <string>
#include <string_view>

namespace base64 {

std::string encode(std::string_view bytes);

}  // namespace base64
