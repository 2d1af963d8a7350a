/*
 * Turns bytes into base64 text and back, both ways through a 32-bit integer used as a bit buffer.
 * Encoding takes three bytes at a time and pads the last group. Decoding first counts digits and
 * padding to reject impossible lengths, then makes a second pass that gathers six bits per digit
 * and emits a byte whenever eight are there.
 */
#include "doc-core/base64.h"

#include <array>
#include <cstdint>

namespace base64 {

std::string encode(std::string_view b) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    // The casts through uint8_t matter where char is signed: a byte of 0x80 or more would
    // otherwise extend its sign over the other two.
    const std::uint32_t v =
        std::uint32_t(std::uint8_t(b[i])) << 16 | std::uint32_t(std::uint8_t(b[i + 1])) << 8 | std::uint8_t(b[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One byte left gives two digits and "==", two give three and "=": "M" (0x4D) becomes digits 19
  // and 16, "TQ==".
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

std::optional<std::string> decode(std::string_view text) {
  static constexpr std::array<std::int8_t, 256> kValue = [] {
    std::array<std::int8_t, 256> v{};
    v.fill(-1);
    for (int i = 0; i < 26; ++i) v['A' + i] = std::int8_t(i), v['a' + i] = std::int8_t(26 + i);
    for (int i = 0; i < 10; ++i) v['0' + i] = std::int8_t(52 + i);
    v['+'] = 62;
    v['/'] = 63;
    return v;
  }();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::size_t digits = 0;
  for (char c : text)
    if (!space(c)) ++digits;
  // Padding counts only at the very end of a text whose length it completes to a multiple of four.
  std::size_t pad = 0;
  for (std::size_t i = text.size(); i > 0 && pad < 3; --i) {
    const char c = text[i - 1];
    if (space(c)) continue;
    if (c != '=') break;
    ++pad;
  }
  // `digits` still includes the padding here, so "TQ==" passes and "TQ=" fails, while "TQ" has no
  // padding to check.
  if (pad > 2 || (pad > 0 && digits % 4 != 0)) return std::nullopt;
  digits -= pad;
  // A single digit left over holds six bits, too few for a byte.
  if (digits % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(digits / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t taken = 0;
  for (char c : text) {
    if (space(c)) continue;
    if (taken == digits) break;  // the padding
    const std::int8_t v = kValue[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    ++taken;
    // `acc` is never cleared: older bits shift out of the top, and the mask below keeps just the
    // eight wanted.
    acc = acc << 6 | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace base64
