// Image sizes from the first bytes of PNG, JPEG, GIF, WebP and TIFF data.
#include <cstring>

#include "md/md_images.h"

namespace md::media {

namespace {

bool starts(std::span<const uint8_t> b, std::string_view magic, std::size_t at = 0) {
  // The size is tested first, so memcmp stays within the data.
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le24(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

std::optional<ImageSize> sized(uint32_t w, uint32_t h) {
  // A zero dimension counts as an unknown size.
  if (w == 0 || h == 0) return std::nullopt;
  return ImageSize{w, h};
}

std::optional<ImageSize> png(std::span<const uint8_t> b) {
  // The IHDR type stands at byte 12, followed by big-endian width and height at 16 and 20.
  if (b.size() < 24 || !starts(b, "IHDR", 12)) return std::nullopt;
  return sized(be32(&b[16]), be32(&b[20]));
}

std::optional<ImageSize> jpeg(std::span<const uint8_t> b) {
  // Starts after the two-byte start-of-image marker, then walks from segment to segment until a
  // frame header turns up.
  std::size_t i = 2;
  while (i + 1 < b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    while (i < b.size() && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= b.size()) return std::nullopt;
    uint8_t m = b[i++];
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
    if (m == 0xD9 || m == 0xDA) return std::nullopt;      // end of image, start of scan
    if (i + 2 > b.size()) return std::nullopt;
    uint32_t len = be16(&b[i]);
    // The length includes its own two bytes, so adding it to i reaches the next marker. A smaller
    // value would leave i inside the length field.
    if (len < 2) return std::nullopt;
    // C4, C8 and CC lie in the frame header range but are not frame headers.
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (i + 7 > b.size()) return std::nullopt;
      // The length and a precision byte come first, then height before width.
      return sized(be16(&b[i + 5]), be16(&b[i + 3]));
    }
    i += len;
  }
  return std::nullopt;
}

std::optional<ImageSize> gif(std::span<const uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  return sized(le16(&b[6]), le16(&b[8]));
}

std::optional<ImageSize> webp(std::span<const uint8_t> b) {
  if (b.size() < 30) return std::nullopt;
  if (starts(b, "VP8 ", 12)) {
    if (b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A) return std::nullopt;
    // Each dimension is the low 14 bits; the upper two hold a scaling hint.
    return sized(le16(&b[26]) & 0x3FFF, le16(&b[28]) & 0x3FFF);
  }
  if (starts(b, "VP8L", 12)) {
    if (b[20] != 0x2F) return std::nullopt;
    uint32_t v = le32(&b[21]);
    // Both dimensions are stored less one in 14 bits each, width lowest: a stored 99 means 100.
    return sized((v & 0x3FFF) + 1, ((v >> 14) & 0x3FFF) + 1);
  }
  if (starts(b, "VP8X", 12)) return sized(le24(&b[24]) + 1, le24(&b[27]) + 1);
  return std::nullopt;
}

std::optional<ImageSize> tiff(std::span<const uint8_t> b) {
  // Can be read before the size test because header_size calls this only after sniff has matched
  // four bytes.
  bool le = b[0] == 'I';
  auto u16 = [&](std::size_t at) { return le ? le16(&b[at]) : be16(&b[at]); };
  auto u32 = [&](std::size_t at) { return le ? le32(&b[at]) : be32(&b[at]); };
  if (b.size() < 8) return std::nullopt;
  // 64 bits keep the sums below from wrapping when the offset is near the 32-bit limit.
  uint64_t ifd = u32(4);
  if (ifd + 2 > b.size()) return std::nullopt;
  uint32_t n = u16(ifd);
  uint32_t w = 0, h = 0;
  for (uint32_t k = 0; k < n; ++k) {
    uint64_t e = ifd + 2 + 12ull * k;
    if (e + 12 > b.size()) return std::nullopt;
    uint32_t tag = u16(e), type = u16(e + 2);
    // A type 3 value is 16 bits wide and sits at the start of the value field; type 4 fills all
    // 32. Another type gives 0, which sized turns into no size.
    uint32_t v = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : 0;
    // Tags 256 and 257 are the image's width and height.
    if (tag == 256) w = v;
    if (tag == 257) h = v;
  }
  return sized(w, h);
}

}  // namespace

std::string_view sniff(std::span<const uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts(b, "\x89PNG\r\n\x1A\n"sv)) return "png";
  if (starts(b, "\xFF\xD8\xFF"sv)) return "jpeg";
  if (starts(b, "GIF87a"sv) || starts(b, "GIF89a"sv)) return "gif";
  // The four bytes between the two words are the RIFF size, which is not compared.
  if (starts(b, "RIFF"sv) && starts(b, "WEBP"sv, 8)) return "webp";
  // The sv suffix keeps the zero byte inside these literals; as plain C strings they would end
  // there and "MM" alone would match.
  if (starts(b, "II*\0"sv) || starts(b, "MM\0*"sv)) return "tiff";
  return {};
}

std::optional<ImageSize> header_size(std::span<const uint8_t> b) {
  std::string_view t = sniff(b);
  if (t == "png") return png(b);
  if (t == "jpeg") return jpeg(b);
  if (t == "gif") return gif(b);
  if (t == "webp") return webp(b);
  if (t == "tiff") return tiff(b);
  return std::nullopt;
}

}  // namespace md::media
