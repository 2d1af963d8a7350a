#pragma once
// The shape of an image decoder: the platform provides one and the shell hands it to whoever
// decodes pictures, so that painting code never reaches the platform itself.
#include <cstdint>
#include <functional>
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

}  // namespace render
