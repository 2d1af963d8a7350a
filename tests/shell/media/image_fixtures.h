#pragma once
// Test images made in the test: PNG, JPEG, WebP and TIFF written by gdk-pixbuf, GIF by a
// small encoder of our own (gdk-pixbuf cannot write GIF).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixbuf_decode.h"

namespace fixtures {

struct Px {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Straight-alpha A << 24 | R << 16 | G << 8 | B.
inline uint32_t pack(Px p) { return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }

inline platform::RawImage make(uint32_t w, uint32_t h, const std::function<Px(uint32_t, uint32_t)>& f) {
  platform::RawImage im;
  im.width = w;
  im.height = h;
  im.px.resize(std::size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.px[std::size_t(y) * w + x] = pack(f(x, y));
  return im;
}

inline std::vector<uint8_t> encode(const char* type, const platform::RawImage& im) {
  auto b = platform::pixbuf_encode(type, im);
  return b ? *b : std::vector<uint8_t>{};
}

// A GIF with a four-colour palette; every pixel index in 0..3. The LZW stream sends a clear
// code before every second pixel so that the code width stays at 3 bits.
inline std::vector<uint8_t> gif(uint32_t w, uint32_t h, const std::vector<Px>& palette,
                                const std::function<uint8_t(uint32_t, uint32_t)>& index) {
  std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a'};
  auto u16 = [&](uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
  };
  u16(w);
  u16(h);
  o.push_back(0x80 | 0x01);  // global colour table of 4 entries
  o.push_back(0);
  o.push_back(0);
  for (int i = 0; i < 4; ++i) {
    Px p = i < int(palette.size()) ? palette[i] : Px{};
    o.push_back(p.r), o.push_back(p.g), o.push_back(p.b);
  }
  o.push_back(0x2C);
  u16(0), u16(0), u16(w), u16(h);
  o.push_back(0);
  o.push_back(2);  // LZW minimum code size
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  std::size_t n = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x, ++n) {
      if (n % 2 == 0) put(4);
      put(index(x, y) & 3);
    }
  put(5);
  if (bits > 0) data.push_back(uint8_t(acc));
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t len = std::min<std::size_t>(255, data.size() - i);
    o.push_back(uint8_t(len));
    o.insert(o.end(), data.begin() + long(i), data.begin() + long(i + len));
  }
  o.push_back(0);
  o.push_back(0x3B);
  return o;
}

inline std::string base64(const std::vector<uint8_t>& b) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    uint32_t v =
        uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
    s += t[v >> 18 & 63];
    s += t[v >> 12 & 63];
    s += i + 1 < b.size() ? t[v >> 6 & 63] : '=';
    s += i + 2 < b.size() ? t[v & 63] : '=';
  }
  return s;
}

// A fresh folder under the system temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-mdmedia-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    path_ = p ? p : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = path_ + "/" + name;
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      std::size_t off = 0;
      while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) break;
        off += std::size_t(n);
      }
      ::close(fd);
    }
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fixtures
