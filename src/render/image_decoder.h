#pragma once
// The shape of an image decoder: the platform provides one and the shell hands it to whoever
// decodes pictures, so that painting code never reaches the platform itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/row_reader.h"

namespace render {

// Decoded pixels with straight (not premultiplied) alpha: w × h values A << 24 | R << 16 |
// G << 8 | B, rows top to bottom.
struct StraightImage {
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> px;
};

// Decodes image bytes of the given type ("png", "jpeg", "gif", "webp", "tiff"); none on any
// error or when the image has more than max_pixels pixels (refused before decoding it).
using ImageDecoder = std::function<std::optional<StraightImage>(std::string_view type, std::span<const uint8_t> bytes,
                                                                uint64_t max_pixels)>;

// A reader of image bytes of the given type, which must stay in place while it reads, with the
// limits of ImageDecoder; null when there is nothing to read.
using RowDecoder = std::function<std::unique_ptr<base::RowReader>(std::string_view type, std::span<const uint8_t> bytes,
                                                                  uint64_t max_pixels)>;

// Decodes the bytes into the sink at once through the decoder's reader; false on any error.
inline bool decode_rows(const RowDecoder& decoder, std::string_view type, std::span<const uint8_t> bytes,
                        uint64_t max_pixels, base::RowSink& sink) {
  std::unique_ptr<base::RowReader> reader = decoder ? decoder(type, bytes, max_pixels) : nullptr;
  return reader && reader->read(UINT32_MAX, sink) && reader->finished();
}

}  // namespace render
