// Image bytes to premultiplied pixels, with fixtures made by gdk-pixbuf's own savers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "md/md_images.h"
#include "platform/pixbuf_decode.h"
#include "shell/system_decoder.h"

using shell::decode_image;
using shell::pixel_at;
using shell::Rgba8;

namespace {

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A w × h picture: left half opaque red, right half white at alpha 127.
platform::RawImage picture(uint32_t w, uint32_t h) {
  platform::RawImage im{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.px[static_cast<size_t>(y) * w + x] = x < w / 2 ? 0xFFFF0000u : 0x7FFFFFFFu;
  return im;
}

std::vector<uint8_t> encoded(const char* type, uint32_t w = 8, uint32_t h = 4) {
  auto b = platform::pixbuf_encode(type, picture(w, h));
  return b ? *b : std::vector<uint8_t>{};
}

// A 1 × 1 GIF whose one pixel is palette entry 0, red.
const std::string kGif = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00"
    "\xFF\x00\x00\x00\x00\xFF"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
    "\x02\x02\x44\x01\x00\x3B",
    35);

void put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// The signature and a valid header chunk of a PNG of the given size, nothing more.
std::string png_header(uint32_t w, uint32_t h) {
  std::string chunk = "IHDR";
  put32(chunk, w);
  put32(chunk, h);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  std::string s = "\x89PNG\r\n\x1A\n";
  put32(s, 13);
  s += chunk;
  put32(s,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
  return s;
}

}  // namespace

TEST(ImageType, FromLeadingBytesOnly) {
  struct Case {
    std::string bytes, type;
  } cases[] = {
      {"\x89PNG\r\n\x1A\n....", "png"},
      {"\xFF\xD8\xFF\xE0", "jpeg"},
      {"GIF87a", "gif"},
      {"GIF89a", "gif"},
      {std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), "webp"},
      {std::string("II*\0", 4), "tiff"},
      {std::string("MM\0*", 4), "tiff"},
      {std::string("RIFF\x10\x00\x00\x00WAVE", 12), ""},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
      {"/* XPM */", ""},
      {std::string("\0\0\1\0", 4), ""},  // ICO
      {"BM", ""},
      {"\x89PN", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(md::media::sniff(bytes_of(c.bytes)), c.type) << c.bytes;
}

TEST(DecodeImage, PngHalfTransparentWhiteIsPremultiplied) {
  auto png = encoded("png");
  ASSERT_FALSE(png.empty());
  auto im = decode_image(png);
  ASSERT_TRUE(im);
  EXPECT_EQ(im->w, 8);
  EXPECT_EQ(im->h, 4);
  ASSERT_EQ(im->px.size(), 32u);
  EXPECT_EQ(pixel_at(*im, 0, 0), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(*im, 7, 3), (Rgba8{127, 127, 127, 127}));
}

TEST(DecodeImage, EveryFormatTheSaversCanMake) {
  for (const char* type : {"tiff", "webp", "jpeg"}) {
    auto bytes = encoded(type);
    if (bytes.empty()) {
      ADD_FAILURE() << "no " << type << " saver";
      continue;
    }
    auto im = decode_image(bytes);
    ASSERT_TRUE(im) << type;
    EXPECT_EQ(im->w, 8) << type;
    EXPECT_EQ(im->h, 4) << type;
    Rgba8 left = pixel_at(*im, 0, 0);
    EXPECT_GE(left.r, 230) << type;
    EXPECT_LE(left.g, 40) << type;
    EXPECT_EQ(left.a, 255) << type;
    if (std::string(type) == "jpeg") continue;  // no alpha channel
    Rgba8 right = pixel_at(*im, 7, 3);
    EXPECT_NEAR(right.a, 127, 1) << type;
    EXPECT_LE(right.r, right.a) << type << ": colour is premultiplied";
  }
}

TEST(DecodeImage, GifFirstFrame) {
  auto im = decode_image(bytes_of(kGif));
  ASSERT_TRUE(im);
  EXPECT_EQ(im->w, 1);
  EXPECT_EQ(pixel_at(*im, 0, 0), (Rgba8{255, 0, 0, 255}));
}

TEST(DecodeImage, DamagedAndForeignDataGiveNone) {
  auto png = encoded("png", 16, 16);
  ASSERT_GT(png.size(), 40u);
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> flipped = png;
  for (size_t i = 40; i < flipped.size(); ++i) flipped[i] ^= 0x5A;
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
  std::string xpm = "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n";
  std::string jpeg_junk = "\xFF\xD8\xFF\xE0 not really a jpeg at all";
  std::string gif_cut = kGif.substr(0, 20);

  EXPECT_FALSE(decode_image({}));
  EXPECT_FALSE(decode_image(bytes_of("just some text\n")));
  EXPECT_FALSE(decode_image(truncated));
  EXPECT_FALSE(decode_image(flipped));
  EXPECT_FALSE(decode_image(bytes_of(svg))) << "never sniffed";
  EXPECT_FALSE(decode_image(bytes_of(xpm))) << "never sniffed";
  EXPECT_FALSE(decode_image(bytes_of(jpeg_junk)));
  EXPECT_FALSE(decode_image(bytes_of(gif_cut)));
}

TEST(DecodeImage, HugeDeclaredSizeIsRefusedBeforeAllocating) {
  // 100000 × 100000 RGBA would be 40 GB.
  std::string png = png_header(100000, 100000);
  EXPECT_FALSE(decode_image(bytes_of(png)));
}

TEST(PixbufDecode, PixelLimitHoldsForEveryLoader) {
  for (const char* type : {"png", "tiff", "webp", "jpeg"}) {
    auto bytes = encoded(type, 8, 4);  // 32 pixels
    if (bytes.empty()) continue;
    EXPECT_TRUE(platform::pixbuf_decode(type, bytes, 32)) << type;
    EXPECT_FALSE(platform::pixbuf_decode(type, bytes, 31)) << type;
  }
  EXPECT_TRUE(platform::pixbuf_decode("gif", bytes_of(kGif), 1));
  EXPECT_FALSE(platform::pixbuf_decode("gif", bytes_of(kGif), 0));
  EXPECT_FALSE(platform::pixbuf_decode("no-such-loader", bytes_of(kGif), 100));
}

TEST(Premultiply, FloorsEachChannelAndChecksTheSize) {
  // (255, 128, 1) at alpha 127, (10, 20, 30) at alpha 0, (9, 200, 255) opaque.
  std::vector<uint32_t> px = {0x7FFF8001u, 0x000A141Eu, 0xFF09C8FFu};
  auto im = shell::premultiply(3, 1, px);
  ASSERT_TRUE(im);
  EXPECT_EQ(pixel_at(*im, 0, 0), (Rgba8{127, 63, 0, 127}));
  EXPECT_EQ(pixel_at(*im, 1, 0), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(*im, 2, 0), (Rgba8{9, 200, 255, 255}));
  EXPECT_FALSE(shell::premultiply(0, 1, {}));
  EXPECT_FALSE(shell::premultiply(4, 1, px)) << "too few pixels";
}
