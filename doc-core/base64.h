#pragma once
// Base64 (RFC 4648, standard alphabet, with padding).
#include <optional>
#include <string>
#include <string_view>

namespace base64 {

std::string encode(std::string_view bytes);
// The bytes of a base64 text as a web page's data address holds it: ASCII white space is
// skipped and the padding may be left out; any other character, a "=" that is not padding at
// the end, and a length that leaves one character over give none.
std::optional<std::string> decode(std::string_view text);

}  // namespace base64
