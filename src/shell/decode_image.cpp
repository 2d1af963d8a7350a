/*
 * Turns the bytes of a picture file into premultiplied pixels. The leading bytes name the format,
 * the platform decoder gives RGBA bytes for it, and these are packed one pixel to a 32-bit word:
 * alpha on top, then red, green and blue. An unknown format, a failed decode or a buffer that does
 * not fit its stated size ends in nullopt.
 */
#include "shell/decode_image.h"

#include <cstring>

#include "platform/pixbuf_decode.h"

namespace shell {

namespace {
bool starts(std::span<const uint8_t> b, std::string_view magic, size_t at = 0) {
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}
}  // namespace

Rgba8 pixel_at(const Image& im, uint32_t x, uint32_t y) {
  uint32_t v = im.px[static_cast<size_t>(y) * im.width + x];
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
          static_cast<uint8_t>(v >> 24)};
}

std::string_view image_type(std::span<const uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts(b, "\x89PNG\r\n\x1A\n"sv)) return "png";
  if (starts(b, "\xFF\xD8\xFF"sv)) return "jpeg";
  if (starts(b, "GIF87a"sv) || starts(b, "GIF89a"sv)) return "gif";
  // RIFF also holds other formats, such as WAV, so the tag at offset 8 decides.
  if (starts(b, "RIFF"sv) && starts(b, "WEBP"sv, 8)) return "webp";
  // The sv suffix keeps the NUL inside these marks; a plain C string would end there.
  if (starts(b, "II*\0"sv) || starts(b, "MM\0*"sv)) return "tiff";
  return {};
}

std::optional<Image> premultiply(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  if (width == 0 || height == 0) return std::nullopt;
  // Widened first: the product of two 32-bit sides can pass 32 bits.
  uint64_t n = static_cast<uint64_t>(width) * height;
  if (rgba.size() != n * 4) return std::nullopt;
  Image im;
  im.width = width;
  im.height = height;
  im.px.resize(static_cast<size_t>(n));
  const uint8_t* s = rgba.data();
  for (size_t i = 0; i < im.px.size(); ++i, s += 4) {
    uint32_t a = s[3];
    // Rounds down: red 200 at alpha 128 is 25600 / 255 = 100.
    uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
    im.px[i] = a << 24 | r << 16 | g << 8 | b;
  }
  return im;
}

std::optional<Image> decode_image(std::span<const uint8_t> bytes) {
  std::string_view type = image_type(bytes);
  if (type.empty()) return std::nullopt;
  // The decoder holds its own copy of the pixels beside ours, so both count against the limit.
  auto raw = platform::pixbuf_decode(type, bytes, kImageMaxBytes / 4);
  if (!raw) return std::nullopt;
  return premultiply(raw->width, raw->height, raw->rgba);
}

}  // namespace shell
