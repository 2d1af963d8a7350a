#include "doc-core/base64.h"

#include <cstdint>

namespace base64 {

std::string encode(std::string_view b) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    const std::uint32_t v =
        std::uint32_t(std::uint8_t(b[i])) << 16 | std::uint32_t(std::uint8_t(b[i + 1])) << 8 | std::uint8_t(b[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (const std::size_t rest = b.size() - i) {
    std::uint32_t v = std::uint32_t(std::uint8_t(b[i])) << 16;
    if (rest == 2) v |= std::uint32_t(std::uint8_t(b[i + 1])) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace base64
