// Colour texts and image sizes for the Word export.
#include <cmath>
#include <cstdlib>

#include "doc-core/docx.h"
#include "doc-core/docx_util.h"

namespace docx {

namespace {

// Lower case is enough here because hex() lowers the whole text first.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The five-character cap keeps v at 99999 or less, so it cannot overflow. Leading zeros count
// towards the cap: "00255" passes, "000255" does not.
std::optional<unsigned> parse_u16(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return v;
}

// Neither this nor le() checks bounds: the caller must know that at + n stays within b.
uint32_t be(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

uint32_t le(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

// Gives six upper-case digits without the "#", the form WordprocessingML attributes take. Nothing
// means the text was not understood or is fully transparent, and callers then write no colour.
std::optional<std::string> hex(std::string_view color) {
  std::string s = ascii_lower(utf8::trim(color));
  if (s.empty()) return std::nullopt;
  std::string six;
  if (s[0] == '#') {
    if (s.size() == 4 || s.size() == 5) {
      // The short form doubles each digit, so "#1af" becomes "11AAFF". A fourth digit is alpha and
      // is dropped.
      for (int i = 1; i <= 3; ++i) six += std::string(2, s[i]);
    } else if (s.size() == 7 || s.size() == 9) {
      six = s.substr(1, 6);
    } else {
      return std::nullopt;
    }
    for (char c : six)
      if (!is_hex_digit(c)) return std::nullopt;
    for (char& c : six)
      if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    return six;
  }
  // Doubles as a flag and as the length of the prefix to skip.
  size_t open = s.starts_with("rgba(") ? 5 : s.starts_with("rgb(") ? 4 : 0;
  if (open && s.back() == ')') {
    std::vector<std::string> pieces;
    std::string_view inner = std::string_view(s).substr(open, s.size() - open - 1);
    size_t start = 0;
    while (true) {
      size_t comma = inner.find(',', start);
      pieces.emplace_back(
          utf8::trim(inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    // Only an alpha of exactly zero matters; a half-transparent colour is written as opaque.
    if (pieces.size() == 4) {
      if (auto a = parse_float(pieces[3]); a && *a == 0) return std::nullopt;
    }
    std::vector<unsigned> vals;
    // Values above 255 are clamped. A piece that is not a whole number, such as "50%", adds
    // nothing, so the count below falls short and the colour is refused.
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i)
      if (auto v = parse_u16(pieces[i])) vals.push_back(std::min(*v, 255u));
    if (vals.size() != 3) return std::nullopt;
    static const char* digits = "0123456789ABCDEF";
    for (unsigned v : vals) {
      six += digits[v >> 4];
      six += digits[v & 15];
    }
    return six;
  }
  static const std::pair<const char*, const char*> names[] = {
      {"red", "FF0000"},    {"black", "000000"},   {"white", "FFFFFF"},   {"green", "008000"},  {"olive", "808000"},
      {"brown", "A52A2A"},  {"yellow", "FFFF00"},  {"orange", "FFA500"},  {"purple", "800080"}, {"silver", "C0C0C0"},
      {"maroon", "800000"}, {"fuchsia", "FF00FF"}, {"magenta", "FF00FF"}, {"lime", "00FF00"},   {"blue", "0000FF"},
      {"gray", "808080"},   {"grey", "808080"},    {"navy", "000080"},    {"teal", "008080"},   {"aqua", "00FFFF"},
      {"cyan", "00FFFF"},   {"pink", "FFC0CB"}};
  for (auto [n, v] : names)
    if (s == n) return std::string(v);
  return std::nullopt;
}

// Reads the pixel size as (width, height) from the header without decoding the picture. Each
// format checks the length before touching its fixed offsets, and a short or unknown file gives
// nothing.
std::optional<std::pair<uint32_t, uint32_t>> image_size(std::string_view b) {
  size_t n = b.size();
  if (n < 4) return std::nullopt;
  if (n >= 8 && b.starts_with("\x89PNG\r\n\x1a\n")) {
    if (n < 24) return std::nullopt;
    return std::pair{be(b, 16, 4), be(b, 20, 4)};
  }
  if (b.starts_with("GIF8")) {
    if (n < 10) return std::nullopt;
    return std::pair{le(b, 6, 2), le(b, 8, 2)};
  }
  if (n >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") {
    if (n < 16 || b.substr(12, 3) != "VP8") return std::nullopt;
    char k = b[15];
    if (k == ' ') {
      if (n < 30) return std::nullopt;
      // The size takes the low 14 bits of each field; the top two hold a scaling hint.
      return std::pair{le(b, 26, 2) & 0x3FFF, le(b, 28, 2) & 0x3FFF};
    }
    if (k == 'L') {
      if (n < 25) return std::nullopt;
      // Width and height sit in consecutive 14-bit fields, each stored as one less than the real
      // value.
      uint32_t d = le(b, 21, 4);
      return std::pair{(d & 0x3FFF) + 1, ((d >> 14) & 0x3FFF) + 1};
    }
    if (k == 'X') {
      if (n < 30) return std::nullopt;
      return std::pair{le(b, 24, 3) + 1, le(b, 27, 3) + 1};
    }
    return std::nullopt;
  }
  if (n >= 12 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
    size_t i = 2;
    // The furthest byte read below is i + 8, so this bound covers a whole frame header.
    while (i + 9 < n) {
      if (static_cast<unsigned char>(b[i]) != 0xFF) {
        ++i;
        continue;
      }
      unsigned m = static_cast<unsigned char>(b[i + 1]);
      // C4, C8 and CC fall inside the range but are not frame headers, so they carry no size.
      bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
      // JPEG stores the height first, hence the swapped offsets.
      if (sof) return std::pair{be(b, i + 7, 2), be(b, i + 5, 2)};
      // These markers stand alone with no length field; reading one would jump to a wrong place.
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
        i += 2;
      } else {
        // The segment length counts its own two bytes, so adding 2 for the marker lands on the
        // next marker.
        i += 2 + be(b, i + 2, 2);
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace docx
