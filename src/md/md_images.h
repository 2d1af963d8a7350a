#pragma once
// A page's image caches: the natural size and the decoded, downscaled pixels of each image
// source. Sources are read once per cache lifetime; failures are cached too. Only local files
// and data URLs are read; nothing is fetched over the network.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/image.h"
#include "render/image_decoder.h"

namespace md {

struct ImageSize {
  uint32_t w = 0, h = 0;
  bool operator==(const ImageSize&) const = default;
};

// Decoded pixels shared with the painter; stays valid after the cache lets it go.
using Pixmap = std::shared_ptr<const render::Image>;

namespace media {

// Limits on what is read and decoded.
inline constexpr uint64_t kMaxFileBytes = 256ull << 20;  // files and data URL payloads
inline constexpr uint64_t kMaxPixels = 64ull << 20;      // natural size, checked before decoding
inline constexpr uint32_t kMaxSide = 2048;               // cached images are scaled to fit
inline constexpr std::size_t kMaxPixmaps = 256;          // more entries empty the pixel cache
inline constexpr uint64_t kMaxPixmapBytes = 1ull << 30;  // so does this many bytes of pixels

using Rgba = render::StraightImage;
// The decoder a page is given; without one, images are measured from their headers but never
// decoded.
using Decoder = render::ImageDecoder;

// The format that the leading bytes show: "png", "jpeg", "gif", "webp", "tiff"; empty otherwise.
std::string_view sniff(std::span<const uint8_t> bytes);
// Width and height from an image's header (the five formats, by leading bytes); none when the
// header is incomplete or not understood.
std::optional<ImageSize> header_size(std::span<const uint8_t> bytes);
// Reads a regular file of at most max_bytes, or only its first `prefix` bytes; none for
// anything else (directories, pipes, devices, larger files) or on any error.
std::optional<std::vector<uint8_t>> read_file(const std::string& path, uint64_t max_bytes,
                                              std::size_t prefix = SIZE_MAX);
// How much of a file is read first for its size.
inline constexpr std::size_t kHeaderBytes = 1 << 20;
// Fits w × h into kMaxSide × kMaxSide keeping the aspect ratio (unchanged when it fits).
ImageSize fit_size(uint32_t w, uint32_t h);
// Averaging downscale to the fitted size, then premultiplication (in place when the image
// fits). Empty for a 0 size or a pixel buffer of the wrong length.
render::Image to_pixmap(Rgba im);

}  // namespace media

struct Media {
  explicit Media(media::Decoder decoder = {});

  // Natural size by source key; absent for failures. Never emptied.
  std::unordered_map<uint64_t, std::optional<ImageSize>> size_cache;
  // Decoded images by source key; null for failures. Emptied before a new entry is added
  // when it holds more than kMaxPixmaps entries, or when the new image would take its pixels
  // past max_pixmap_bytes.
  std::unordered_map<uint64_t, Pixmap> pixmap_cache;
  uint64_t max_pixmap_bytes = media::kMaxPixmapBytes;

  std::optional<ImageSize> dims(std::string_view src);
  Pixmap pixmap(std::string_view src);

  // Bytes of pixels held by pixmap_cache.
  uint64_t pixmap_bytes() const { return pixmap_bytes_; }
  // Files and data URLs read so far (for tests).
  uint64_t reads() const { return reads_; }

 private:
  std::optional<std::vector<uint8_t>> bytes_of(std::string_view src, std::size_t prefix = SIZE_MAX);
  media::Decoder decoder_;
  uint64_t pixmap_bytes_ = 0;
  uint64_t reads_ = 0;
};

}  // namespace md
