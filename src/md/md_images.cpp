/*
 * Turns an image source into its natural size or into scaled, premultiplied pixels, and remembers
 * both results by the source's key. dims() and pixmap() look in their cache first, then get the
 * bytes through bytes_of(), which reads a file or decodes a data URL. dims() needs only a header,
 * while pixmap() checks format and size, decodes, and hands the pixels to to_pixmap(). pixmap()
 * also records the decoded size for dims(), and keeps pixmap_bytes_ in step with the pixel cache.
 */
#include "md/md_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "md/md_image_src.h"

namespace md {

namespace media {

std::optional<std::vector<uint8_t>> read_file(const std::string& path, uint64_t max_bytes, std::size_t prefix) {
  // An embedded NUL would end the string early in open() and name a different file.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  // Non-blocking so that a named pipe in the path cannot hang the page.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> out;
  struct stat st {};
  // The checks use the open descriptor, so they describe the very file that is read, even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<uint64_t>(st.st_size) <= max_bytes) {
    // The buffer is fixed by the size seen above, so bytes appended during the read are left out.
    std::vector<uint8_t> buf(std::min(static_cast<std::size_t>(st.st_size), prefix));
    std::size_t got = 0;
    bool ok = true;
    while (got < buf.size()) {
      ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;  // the file shrank: keep what is there
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (ok) {
      buf.resize(got);
      out = std::move(buf);
    }
  }
  ::close(fd);
  return out;
}

ImageSize fit_size(uint32_t w, uint32_t h) {
  if (w <= kMaxSide && h <= kMaxSide) return {w, h};
  // The tighter side sets the ratio: 4096 × 1024 gives 0.5 and 2048 × 512. For 10000 × 2 the
  // height rounds to 0 and is clamped to 1.
  double ratio = std::min(double(kMaxSide) / w, double(kMaxSide) / h);
  auto side = [&](uint32_t v) {
    double r = std::round(v * ratio);
    return static_cast<uint32_t>(std::clamp(r, 1.0, double(kMaxSide)));
  };
  return {side(w), side(h)};
}

render::Image to_pixmap(Rgba im) {
  if (im.w == 0 || im.h == 0 || im.px.size() != std::size_t(im.w) * im.h) return {};
  ImageSize t = fit_size(im.w, im.h);
  render::Image out;
  if (t.w == im.w && t.h == im.h) {
    // Each colour becomes c × a / 255, truncated.
    for (uint32_t& v : im.px) {
      uint32_t a = v >> 24;
      if (a == 255) continue;
      uint32_t r = (v >> 16 & 0xFF) * a / 255, g = (v >> 8 & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
      v = a << 24 | r << 16 | g << 8 | b;
    }
    out.w = static_cast<int>(im.w);
    out.h = static_cast<int>(im.h);
    out.px = std::move(im.px);
    return out;
  }
  // Box average: each target pixel covers the source pixels [x0, x1) × [y0, y1); colours are
  // summed weighted by alpha so that transparent pixels add no colour.
  out = render::Image(static_cast<int>(t.w), static_cast<int>(t.h));
  std::vector<uint32_t> x0(t.w + 1);
  // Neighbouring columns share an edge, so no source column is skipped or counted twice. With 5000
  // columns scaled to 2048 the edges run 0, 2, 4, 7. The product is taken in 64 bits since it can
  // exceed 32.
  for (uint32_t x = 0; x <= t.w; ++x) x0[x] = static_cast<uint32_t>(uint64_t(x) * im.w / t.w);
  std::vector<uint64_t> acc(std::size_t(t.w) * 4);
  for (uint32_t ty = 0; ty < t.h; ++ty) {
    uint32_t y0 = static_cast<uint32_t>(uint64_t(ty) * im.h / t.h);
    uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t(ty + 1) * im.h / t.h));
    std::fill(acc.begin(), acc.end(), 0);
    for (uint32_t y = y0; y < y1; ++y) {
      const uint32_t* row = im.px.data() + std::size_t(y) * im.w;
      for (uint32_t tx = 0; tx < t.w; ++tx) {
        uint32_t xa = x0[tx], xb = std::max(xa + 1, x0[tx + 1]);
        uint64_t r = 0, g = 0, b = 0, a = 0;
        for (const uint32_t *p = row + xa, *e = row + xb; p < e; ++p) {
          uint32_t v = *p, pa = v >> 24;
          r += (v >> 16 & 0xFF) * pa;
          g += (v >> 8 & 0xFF) * pa;
          b += (v & 0xFF) * pa;
          a += pa;
        }
        uint64_t* s = &acc[std::size_t(tx) * 4];
        s[0] += r, s[1] += g, s[2] += b, s[3] += a;
      }
    }
    uint32_t* dst = &out.px[std::size_t(ty) * t.w];
    for (uint32_t tx = 0; tx < t.w; ++tx) {
      uint32_t xa = x0[tx], xb = std::max(xa + 1, x0[tx + 1]);
      uint64_t n = uint64_t(xb - xa) * (y1 - y0);
      const uint64_t* s = &acc[std::size_t(tx) * 4];
      // Alpha is rounded, colours are truncated. The colour sums already hold colour × alpha, so
      // dividing by 255 × n gives premultiplied values. One opaque red and one clear pixel give
      // alpha (255 + 1) / 2 = 128 and red 65025 / 510 = 127. The min below keeps a colour from
      // exceeding its alpha.
      auto a = static_cast<uint32_t>((s[3] + n / 2) / n);
      auto r = static_cast<uint32_t>(s[0] / (255 * n));
      auto g = static_cast<uint32_t>(s[1] / (255 * n));
      auto b = static_cast<uint32_t>(s[2] / (255 * n));
      dst[tx] = a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
    }
  }
  return out;
}

}  // namespace media

Media::Media(media::Decoder decoder) : decoder_(std::move(decoder)) {}

std::optional<std::vector<uint8_t>> Media::bytes_of(std::string_view src, std::size_t prefix) {
  media::Src c = media::classify(src);
  if (auto* p = std::get_if<media::Path>(&c)) {
    ++reads_;
    return media::read_file(p->path, media::kMaxFileBytes, prefix);
  }
  if (std::get_if<media::Data>(&c)) {
    ++reads_;
    // The prefix does not apply here: a data URL is decoded whole, and its size is checked
    // afterwards.
    auto d = media::data_bytes(src);
    if (!d || d->size() > media::kMaxFileBytes) return std::nullopt;
    return std::vector<uint8_t>(d->begin(), d->end());
  }
  return std::nullopt;
}

std::optional<ImageSize> Media::dims(std::string_view src) {
  uint64_t k = media::key(src);
  if (auto it = size_cache.find(k); it != size_cache.end()) return it->second;
  std::optional<ImageSize> size;
  // The size usually stands in the first bytes; a header beyond them (a JPEG with large
  // metadata) needs the whole file.
  if (auto bytes = bytes_of(src, media::kHeaderBytes)) {
    size = media::header_size(*bytes);
    // Fewer bytes than the prefix mean that the source was already read whole, so a second read
    // could find nothing more.
    if (!size && bytes->size() == media::kHeaderBytes)
      if (auto all = bytes_of(src)) size = media::header_size(*all);
  }
  size_cache.emplace(k, size);
  return size;
}

Pixmap Media::pixmap(std::string_view src) {
  uint64_t k = media::key(src);
  std::size_t n = pixmap_cache.size();
  if (auto it = pixmap_cache.find(k); it != pixmap_cache.end()) return it->second;
  Pixmap result;
  if (auto bytes = bytes_of(src)) {
    std::string_view type = media::sniff(*bytes);
    auto natural = media::header_size(*bytes);
    // An unreadable header does not stop decoding; the decoder is given the same pixel limit. The
    // product needs 64 bits, as 65536 × 65536 would wrap to 0 in 32.
    bool within = !natural || uint64_t(natural->w) * natural->h <= media::kMaxPixels;
    if (!type.empty() && within && decoder_) {
      if (auto raw = decoder_(type, *bytes, media::kMaxPixels)) {
        // The encoded bytes are released before scaling, so they do not add to the memory held by
        // the source and target pixels.
        bytes->clear();
        bytes->shrink_to_fit();
        // Done before raw is moved from. An entry that dims() has already stored stays unchanged.
        size_cache.try_emplace(k,
                               raw->w && raw->h ? std::optional<ImageSize>(ImageSize{raw->w, raw->h}) : std::nullopt);
        render::Image im = media::to_pixmap(std::move(*raw));
        if (!im.empty()) result = std::make_shared<const render::Image>(std::move(im));
      }
    }
  }
  uint64_t add = result ? uint64_t(result->px.size()) * 4 : 0;
  // Clearing comes before the insertion, so the new image stays cached even when it alone exceeds
  // the byte limit.
  if (n > media::kMaxPixmaps || pixmap_bytes_ + add > max_pixmap_bytes) {
    pixmap_cache.clear();
    pixmap_bytes_ = 0;
  }
  pixmap_cache.emplace(k, result);
  pixmap_bytes_ += add;
  return result;
}

}  // namespace md
