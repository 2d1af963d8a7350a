#pragma once
// Raster images and frames: premultiplied ARGB32 in native byte order (cairo's ARGB32), rows top
// to bottom with a stride of width × 4 bytes. Read channels through `pixel`, never by byte.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace render {

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // w × h pixels, each A << 24 | R << 16 | G << 8 | B

  Image() = default;
  Image(int width, int height, uint32_t fill = 0)
      : w(width > 0 ? width : 0),
        h(height > 0 ? height : 0),
        px(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  bool empty() const { return w <= 0 || h <= 0; }
};

// Premultiplied channels of one pixel.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

inline uint32_t pack(Rgba c) { return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
inline Rgba unpack(uint32_t v) { return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)}; }
inline Rgba pixel(const Image& im, int x, int y) {
  return unpack(im.px[static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)]);
}

// The decoded images of an open document by name.
using ImageMap = std::map<std::string, Image, std::less<>>;

}  // namespace render
