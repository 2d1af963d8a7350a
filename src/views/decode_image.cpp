/*
 * Turns image file bytes into premultiplied pixels: decode_image recognises the format, runs the
 * given decoder and passes its straight-alpha result to premultiply, which checks the size and
 * scales the colours in place. Failures come back as nullopt.
 */
#include "views/decode_image.h"

#include "md/md_images.h"

namespace shell {

void premultiply_row(uint32_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // 0x80FF0000 has alpha 128, so red becomes 255 × 128 / 255 = 128, giving 0x80800000. A second
    // run would darken it again.
    const uint32_t v = px[i], a = v >> 24;
    if (a == 255) continue;  // opaque pixels stay as they are
    const uint32_t r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
    px[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

std::optional<Image> premultiply(uint32_t width, uint32_t height, std::vector<uint32_t> px) {
  // Widened to 64 bits first, since 65536 × 65536 would wrap to 0.
  if (width == 0 || height == 0 || px.size() != static_cast<uint64_t>(width) * height) return std::nullopt;
  premultiply_row(px.data(), px.size());
  // Decoded sizes stay far below the int range: the decoder refuses more than kImageMaxBytes.
  if (width > (1u << 30) || height > (1u << 30)) return std::nullopt;
  Image im;
  im.w = static_cast<int>(width);
  im.h = static_cast<int>(height);
  im.px = std::move(px);
  return im;
}

std::optional<Image> decode_image(const render::ImageDecoder& decoder, std::span<const uint8_t> bytes) {
  std::string_view type = md::media::sniff(bytes);
  if (type.empty() || !decoder) return std::nullopt;
  // A pixel takes four bytes, so the byte limit becomes 134217728 pixels.
  auto raw = decoder(type, bytes, kImageMaxBytes / 4);
  if (!raw) return std::nullopt;
  return premultiply(raw->w, raw->h, std::move(raw->px));
}

}  // namespace shell
