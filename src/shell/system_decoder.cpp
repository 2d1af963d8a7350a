/*
 * Adapts the platform's pixbuf decoding to the interfaces that pages and views expect, and offers
 * a one-call decode built on the same adapter.
 */
#include "shell/system_decoder.h"

#include "platform/pixbuf_decode.h"

namespace shell {

render::ImageDecoder system_image_decoder() {
  return [](std::string_view type, std::span<const uint8_t> bytes,
            uint64_t max_pixels) -> std::optional<render::StraightImage> {
    auto raw = platform::pixbuf_decode(type, bytes, max_pixels);
    if (!raw) return std::nullopt;
    return render::StraightImage{raw->width, raw->height, std::move(raw->px)};
  };
}

render::RowDecoder system_row_decoder() { return platform::pixbuf_row_reader; }

std::optional<Image> decode_image(std::span<const uint8_t> bytes) {
  // Built on the first call and reused afterwards; C++ runs this initialization once even when
  // threads race to it.
  static const render::ImageDecoder decoder = system_image_decoder();
  return decode_image(decoder, bytes);
}

}  // namespace shell
