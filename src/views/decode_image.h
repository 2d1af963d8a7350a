#pragma once
// Image file bytes to pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "render/image.h"
#include "render/image_decoder.h"

namespace shell {

// Decoded pixels are the painter's images: premultiplied ARGB32, rows top to bottom.
using Image = render::Image;
using Rgba8 = render::Rgba;
inline Rgba8 pixel_at(const Image& im, uint32_t x, uint32_t y) {
  return render::pixel(im, static_cast<int>(x), static_cast<int>(y));
}

// The decoder's limit on the pixels it will allocate.
inline constexpr uint64_t kImageMaxBytes = 512ull << 20;

// PNG, JPEG, GIF (first frame), WebP and TIFF, recognised by their leading bytes
// (md::media::sniff) and decoded by `decoder`. None for other formats, damaged data and images
// above the allocation limit.
std::optional<Image> decode_image(const render::ImageDecoder& decoder, std::span<const uint8_t> bytes);

// Straight-alpha pixels (A << 24 | R << 16 | G << 8 | B) made premultiplied in place: each
// colour becomes floor(c × a / 255). None when a side is 0 or the pixel count does not match.
std::optional<Image> premultiply(uint32_t width, uint32_t height, std::vector<uint32_t> px);
// The same for n pixels in place.
void premultiply_row(uint32_t* px, size_t n);

}  // namespace shell
