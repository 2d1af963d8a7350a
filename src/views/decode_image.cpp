#include "views/decode_image.h"

#include <cstring>

#include "platform/pixbuf_decode.h"

namespace shell {

namespace {
bool starts(std::span<const uint8_t> b, std::string_view magic, size_t at = 0) {
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}
}  // namespace

std::string_view image_type(std::span<const uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts(b, "\x89PNG\r\n\x1A\n"sv)) return "png";
  if (starts(b, "\xFF\xD8\xFF"sv)) return "jpeg";
  if (starts(b, "GIF87a"sv) || starts(b, "GIF89a"sv)) return "gif";
  if (starts(b, "RIFF"sv) && starts(b, "WEBP"sv, 8)) return "webp";
  if (starts(b, "II*\0"sv) || starts(b, "MM\0*"sv)) return "tiff";
  return {};
}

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
  std::string_view type = image_type(bytes);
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
