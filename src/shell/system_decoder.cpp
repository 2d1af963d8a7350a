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
  // The platform's reader, its rows passed on to the caller's sink.
  class Reader final : public render::RowReader {
   public:
    explicit Reader(std::unique_ptr<platform::RowReader> r) : r_(std::move(r)) {}
    bool read(uint32_t rows, render::RowSink& sink) override {
      struct Pass final : platform::RowSink {
        render::RowSink& to;
        explicit Pass(render::RowSink& s) : to(s) {}
        bool start(uint32_t w, uint32_t h) override { return to.start(w, h); }
        void row(uint32_t* px) override { to.row(px); }
      } pass(sink);
      return r_->read(rows, pass);
    }
    bool finished() const override { return r_->finished(); }

   private:
    std::unique_ptr<platform::RowReader> r_;
  };
  return [](std::string_view type, std::span<const uint8_t> bytes,
            uint64_t max_pixels) -> std::unique_ptr<render::RowReader> {
    std::unique_ptr<platform::RowReader> r = platform::pixbuf_row_reader(type, bytes, max_pixels);
    if (!r) return nullptr;
    return std::make_unique<Reader>(std::move(r));
  };
}

std::optional<Image> decode_image(std::span<const uint8_t> bytes) {
  static const render::ImageDecoder decoder = system_image_decoder();
  return decode_image(decoder, bytes);
}

}  // namespace shell
