#pragma once
// Image sources of pages: which texts name a local file, which are inline data URLs and which
// are never loaded (web addresses, relative paths), and the bytes of a data URL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace md::media {

struct Path {
  std::string path;  // file system path
  bool operator==(const Path&) const = default;
};
struct Data {
  std::string url;  // the whole "data:" source text
  bool operator==(const Data&) const = default;
};
// Web addresses, relative paths and anything unrecognised: never loaded.
struct Remote {
  bool operator==(const Remote&) const = default;
};
using Src = std::variant<Path, Data, Remote>;

Src classify(std::string_view s);
// The bytes of a data URL: Base64 (standard or URL-safe) or percent-encoded; none for a text
// that is not a data URL or holds bad Base64.
std::optional<std::string> data_bytes(std::string_view s);
// Percent escapes decoded into raw bytes; "+" stays "+".
std::string pct_decode_bytes(std::string_view t);
// Percent escapes decoded, then invalid UTF-8 replaced by U+FFFD.
std::string pct_decode(std::string_view t);
// Cache key of a source: SipHash-1-3 of its bytes followed by 0xFF.
uint64_t key(std::string_view s);

}  // namespace md::media
