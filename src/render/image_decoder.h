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

// Takes a decoded picture row by row, top to bottom, so that no whole copy of it need exist.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, before any row; false refuses the picture and ends the decoding.
  virtual bool start(uint32_t w, uint32_t h) = 0;
  // One row of w pixels with straight alpha, as StraightImage holds them; the row may be changed.
  virtual void row(uint32_t* px) = 0;
};

// Decodes a picture a number of rows at a time, so that the work can be spread over idle steps.
class RowReader {
 public:
  virtual ~RowReader() = default;
  // Gives the sink the picture's size on the first call, then up to `rows` more rows; false on
  // any error (also after some rows were given), when the sink refuses the size, and for a picture
  // of more pixels than allowed. Once it answered false it gives nothing more.
  virtual bool read(uint32_t rows, RowSink& sink) = 0;
  // Every row has been given.
  virtual bool finished() const = 0;
};

// A reader of image bytes of the given type, which must stay in place while it reads, with the
// limits of ImageDecoder; null when there is nothing to read.
using RowDecoder = std::function<std::unique_ptr<RowReader>(std::string_view type, std::span<const uint8_t> bytes,
                                                            uint64_t max_pixels)>;

// Decodes the bytes into the sink at once through the decoder's reader; false on any error.
inline bool decode_rows(const RowDecoder& decoder, std::string_view type, std::span<const uint8_t> bytes,
                        uint64_t max_pixels, RowSink& sink) {
  std::unique_ptr<RowReader> reader = decoder ? decoder(type, bytes, max_pixels) : nullptr;
  return reader && reader->read(UINT32_MAX, sink) && reader->finished();
}

}  // namespace render
