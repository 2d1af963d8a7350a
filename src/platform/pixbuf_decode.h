#pragma once
// Image decoding through gdk-pixbuf, with the loader named by the caller (never sniffed).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/row_reader.h"

namespace platform {

// width × height pixels A << 24 | R << 16 | G << 8 | B, 8 bits a channel, straight (not
// premultiplied) alpha, rows top to bottom.
struct RawImage {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> px;
};

// A reader of `bytes` of `type`, which must stay in place while it reads, with the limits of
// pixbuf_decode. A PNG is decoded by libpng with the conversions of gdk-pixbuf's PNG loader, row by
// row into the row the sink takes (an interlaced one whole first, pass by pass); every other
// picture is fed to gdk-pixbuf's loader a piece at a time, then handed over row by row.
std::unique_ptr<base::RowReader> pixbuf_row_reader(std::string_view type, std::span<const uint8_t> bytes,
                                                   uint64_t max_pixels);

// Decodes `bytes` of `type` into the sink at once, as pixbuf_row_reader does.
bool pixbuf_decode_rows(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels,
                        base::RowSink& sink);

// Decodes `bytes` of `type` ("png", "jpeg", "gif", "webp", "tiff") as pixbuf_decode_rows does;
// an animation gives its first frame. None on any error, when the loader is missing, and when
// the image has more than `max_pixels` pixels (refused before its pixels are allocated).
std::optional<RawImage> pixbuf_decode(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels);

// Encodes pixels with a gdk-pixbuf saver ("png", "jpeg", "tiff", "webp" …); none when the
// saver is missing or fails. Used to make test images.
std::optional<std::vector<uint8_t>> pixbuf_encode(std::string_view type, const RawImage& image);

}  // namespace platform
