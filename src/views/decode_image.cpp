#include "views/decode_image.h"

#include "md/md_images.h"
#include "platform/pixbuf_decode.h"

namespace shell {

std::optional<Image> premultiply(uint32_t width, uint32_t height, std::vector<uint32_t> px) {
  if (width == 0 || height == 0 || px.size() != static_cast<uint64_t>(width) * height) return std::nullopt;
  for (uint32_t& v : px) {
    uint32_t a = v >> 24;
    uint32_t r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
    v = a << 24 | r << 16 | g << 8 | b;
  }
  // Decoded sizes stay far below the int range: the decoder refuses more than kImageMaxBytes.
  if (width > (1u << 30) || height > (1u << 30)) return std::nullopt;
  Image im;
  im.w = static_cast<int>(width);
  im.h = static_cast<int>(height);
  im.px = std::move(px);
  return im;
}

std::optional<Image> decode_image(std::span<const uint8_t> bytes) {
  std::string_view type = md::media::sniff(bytes);
  if (type.empty()) return std::nullopt;
  auto raw = platform::pixbuf_decode(type, bytes, kImageMaxBytes / 4);
  if (!raw) return std::nullopt;
  return premultiply(raw->width, raw->height, std::move(raw->px));
}

render::ImageDecoder system_image_decoder() {
  return [](std::string_view type, std::span<const uint8_t> bytes,
            uint64_t max_pixels) -> std::optional<render::StraightImage> {
    auto raw = platform::pixbuf_decode(type, bytes, max_pixels);
    if (!raw) return std::nullopt;
    return render::StraightImage{raw->width, raw->height, std::move(raw->px)};
  };
}

}  // namespace shell
