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

render::RowDecoder system_row_decoder() {
  return [](std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels, render::RowSink& sink) {
    struct Pass final : platform::RowSink {
      render::RowSink& to;
      explicit Pass(render::RowSink& s) : to(s) {}
      bool start(uint32_t w, uint32_t h) override { return to.start(w, h); }
      void row(uint32_t* px) override { to.row(px); }
    } pass(sink);
    return platform::pixbuf_decode_rows(type, bytes, max_pixels, pass);
  };
}

std::optional<Image> decode_image(std::span<const uint8_t> bytes) {
  static const render::ImageDecoder decoder = system_image_decoder();
  return decode_image(decoder, bytes);
}

}  // namespace shell
