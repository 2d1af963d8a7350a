// Image bytes to premultiplied pixels, with fixtures made by gdk-pixbuf's own savers.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "md/md_images.h"
#include "platform/pixbuf_decode.h"
#include "shell/system_decoder.h"

using shell::decode_image;
using shell::pixel_at;
using shell::Rgba8;

namespace {

// The span borrows the characters and copies nothing, so the string must outlive it. The length
// comes from the view, so zero bytes inside a picture count like the rest.
std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A w × h picture: left half opaque red, right half white at alpha 127.
platform::RawImage picture(uint32_t w, uint32_t h) {
  // The product is taken in size_t, so a large width and height cannot wrap in 32 bits before the
  // vector is sized. Pixels are straight, not premultiplied: 0x7FFFFFFF is white at alpha 127.
  platform::RawImage im{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.px[static_cast<size_t>(y) * w + x] = x < w / 2 ? 0xFFFF0000u : 0x7FFFFFFFu;
  return im;
}

// Runs the test picture through a gdk-pixbuf saver. A failed save becomes an empty vector, so
// callers have to check for empty before they decode.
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

// Appends the highest byte first, the order PNG uses for its integers: 100000 is 0x000186A0 and
// goes out as 00 01 86 A0.
void put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// The signature and a valid header chunk of a PNG of the given size, nothing more.
std::string png_header(uint32_t w, uint32_t h) {
  // The chunk's type is kept together with its data because the CRC below covers both, but not the
  // length field.
  std::string chunk = "IHDR";
  put32(chunk, w);
  put32(chunk, h);
  // The explicit length keeps the three zero bytes, at which a plain C string would end.
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  std::string s = "\x89PNG\r\n\x1A\n";
  // The length counts the data alone, without the type: 4 for the width, 4 for the height and 5
  // for the rest make 13.
  put32(s, 13);
  s += chunk;
  // A true CRC lets a reader get as far as the declared size instead of stopping at a damaged
  // header.
  put32(s,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
  return s;
}

}  // namespace

TEST(ImageType, FromLeadingBytesOnly) {
  // Entries with zero bytes inside are built with an explicit length, or they would end at the
  // first zero. The RIFF pair shows that the container tag is not enough: the name at byte 8 has
  // to be WEBP.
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
  // White at alpha 127 gives 255 * 127 / 255 = 127 in each colour channel, while the opaque red on
  // the left stays as it was.
  EXPECT_EQ(pixel_at(*im, 7, 3), (Rgba8{127, 127, 127, 127}));
}

TEST(DecodeImage, EveryFormatTheSaversCanMake) {
  for (const char* type : {"tiff", "webp", "jpeg"}) {
    auto bytes = encoded(type);
    // A missing saver counts as a failure, but the loop goes on so that the remaining formats are
    // still tried.
    if (bytes.empty()) {
      ADD_FAILURE() << "no " << type << " saver";
      continue;
    }
    auto im = decode_image(bytes);
    ASSERT_TRUE(im) << type;
    EXPECT_EQ(im->w, 8) << type;
    EXPECT_EQ(im->h, 4) << type;
    Rgba8 left = pixel_at(*im, 0, 0);
    // The bounds are loose because JPEG is lossy and does not return exactly 255 and 0.
    EXPECT_GE(left.r, 230) << type;
    EXPECT_LE(left.g, 40) << type;
    EXPECT_EQ(left.a, 255) << type;
    if (std::string(type) == "jpeg") continue;  // no alpha channel
    Rgba8 right = pixel_at(*im, 7, 3);
    EXPECT_NEAR(right.a, 127, 1) << type;
    // A premultiplied channel can't exceed its alpha. Straight white would show 255 against an
    // alpha near 127 and fail here.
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
  // Ensures that there are bytes past offset 40 for the loop below to damage.
  ASSERT_GT(png.size(), 40u);
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> flipped = png;
  // The signature takes 8 bytes and the header chunk 25, so the first 33 stay intact. The type is
  // still recognised and the size still readable; the refusal has to come from what follows.
  for (size_t i = 40; i < flipped.size(); ++i) flipped[i] ^= 0x5A;
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
  std::string xpm = "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n";
  // The leading bytes are those of a JPEG, so sniffing accepts them and the loader has to refuse
  // the rest.
  std::string jpeg_junk = "\xFF\xD8\xFF\xE0 not really a jpeg at all";
  // Header and palette take 13 + 6 = 19 bytes, so the cut falls one byte into the image
  // descriptor, before any pixel data.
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

// The limit counts pixels, not bytes, and is inclusive: 8 × 4 passes at 32 and is refused at 31.
TEST(PixbufDecode, PixelLimitHoldsForEveryLoader) {
  for (const char* type : {"png", "tiff", "webp", "jpeg"}) {
    auto bytes = encoded(type, 8, 4);  // 32 pixels
    // A format without a saver is skipped quietly here, since the decoding tests above already
    // fail for it.
    if (bytes.empty()) continue;
    EXPECT_TRUE(platform::pixbuf_decode(type, bytes, 32)) << type;
    EXPECT_FALSE(platform::pixbuf_decode(type, bytes, 31)) << type;
  }
  EXPECT_TRUE(platform::pixbuf_decode("gif", bytes_of(kGif), 1));
  EXPECT_FALSE(platform::pixbuf_decode("gif", bytes_of(kGif), 0));
  // The bytes are a good GIF, so only the unknown loader name can cause the refusal.
  EXPECT_FALSE(platform::pixbuf_decode("no-such-loader", bytes_of(kGif), 100));
}

TEST(Premultiply, FloorsEachChannelAndChecksTheSize) {
  // (255, 128, 1) at alpha 127, (10, 20, 30) at alpha 0, (9, 200, 255) opaque.
  std::vector<uint32_t> px = {0x7FFF8001u, 0x000A141Eu, 0xFF09C8FFu};
  auto im = shell::premultiply(3, 1, px);
  ASSERT_TRUE(im);
  // 128 * 127 / 255 is 63.75 and 1 * 127 / 255 is about 0.5, so flooring gives 63 and 0 where
  // rounding to nearest would give 64 for the first.
  EXPECT_EQ(pixel_at(*im, 0, 0), (Rgba8{127, 63, 0, 127}));
  // At alpha 0 the colour is lost altogether: 10, 20 and 30 all become 0.
  EXPECT_EQ(pixel_at(*im, 1, 0), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(*im, 2, 0), (Rgba8{9, 200, 255, 255}));
  EXPECT_FALSE(shell::premultiply(0, 1, {}));
  EXPECT_FALSE(shell::premultiply(4, 1, px)) << "too few pixels";
}

namespace {

// A PNG of the given form written by libpng: a pattern that reaches every sample value.
struct PngForm {
  int colour, depth;
  // With a palette, trns gives alpha to the first entries; with the other colour types it names
  // one transparent colour. The flags default to off, so a form lists them only as far as it
  // needs.
  bool trns = false, gamma = false, interlaced = false;
};

// libpng calls this for each piece it writes. The io pointer is the vector that write_png
// registered, and the pieces are appended in order.
void append_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> write_png(const PngForm& f, uint32_t w, uint32_t h) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, which frees both structs and returns an
  // empty vector. The callers take empty as failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_bytes, nullptr);
  png_set_IHDR(png, info, w, h, f.depth, f.colour, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (f.colour == PNG_COLOR_TYPE_PALETTE) {
    png_color pal[16];
    // Sixteen entries cover every 4-bit index. No channel leaves the byte range: entry 15 is 255,
    // 60, 75.
    for (int i = 0; i < 16; ++i)
      pal[i] = {static_cast<png_byte>(i * 17), static_cast<png_byte>(255 - i * 13), static_cast<png_byte>(i * 5)};
    png_set_PLTE(png, info, pal, 16);
    if (f.trns) {
      // Only entries 0 to 3 get an alpha; PNG treats palette entries beyond the list as opaque.
      png_byte alpha[4] = {0, 64, 127, 200};
      png_set_tRNS(png, info, alpha, 4, nullptr);
    }
  } else if (f.trns) {
    png_color_16 key{};
    // Only a pixel whose samples all equal 1 is transparent. Both the grey and the RGB fields are
    // set, so one key serves either colour type.
    key.red = key.green = key.blue = key.gray = 1;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (f.gamma) png_set_gAMA(png, info, 0.8);
  // Writes the chunks that come before the pixels, so the palette, transparency and gamma have to
  // be set by now.
  png_write_info(png, info);
  const int channels = f.colour == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                       : f.colour == PNG_COLOR_TYPE_RGB        ? 3
                       : f.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                               : 1;
  // libpng works out the packed size from the header: 37 pixels take 5 bytes at 1-bit grey and 222
  // at 16-bit RGB.
  const size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<png_byte> rows(row_bytes * h);
  // The pattern fills bytes, not pixels, so it works for every depth. Byte 2 of row 3 is 14 + 93 +
  // 6 = 113.
  for (uint32_t y = 0; y < h; ++y)
    for (size_t b = 0; b < row_bytes; ++b)
      rows[y * row_bytes + b] = static_cast<png_byte>((b * 7 + y * 31 + b * y) & 0xFF);
  // An 8-bit index can reach 255 while the palette has 16 entries, so 113 (0x71) becomes 1.
  // Indices of 4 bits already fit.
  if (f.colour == PNG_COLOR_TYPE_PALETTE && f.depth == 8)
    for (png_byte& b : rows) b &= 0x0F;  // indices within the palette
  (void)channels;
  std::vector<png_bytep> ptrs(h);
  for (uint32_t y = 0; y < h; ++y) ptrs[y] = rows.data() + y * row_bytes;
  // Takes the whole picture as row pointers and runs the interlace passes itself, so both kinds of
  // PNG share this call.
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What gdk-pixbuf's own PNG loader gives for the bytes, as straight A << 24 | R << 16 | G << 8 | B.
std::optional<std::vector<uint32_t>> gdk_pixels(const std::vector<uint8_t>& bytes) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_type("png", nullptr);
  // Closing tells the loader that no more data follows and reports a file that ended early, so the
  // result counts only if both calls succeed.
  const bool ok =
      gdk_pixbuf_loader_write(l, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(l, nullptr);
  // The loader owns the pixbuf. It is read before the loader is released below, and not released
  // on its own.
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(l) : nullptr;
  std::optional<std::vector<uint32_t>> out;
  if (pb) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), n = gdk_pixbuf_get_n_channels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    const guint8* px = gdk_pixbuf_read_pixels(pb);
    out.emplace();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows may be padded, so they are found by the stride and not by width times channels.
        const guint8* p = px + y * stride + x * n;
        out->push_back(uint32_t(n == 4 ? p[3] : 255) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
  }
  g_object_unref(l);
  return out;
}

}  // namespace

// PNG is decoded by libpng row by row; every form of the format gives exactly the pixels of
// gdk-pixbuf's own PNG loader, and the decoder hands over the same rows whole or one at a time.
TEST(PixbufDecode, PngGivesThePixelsOfThePixbufLoader) {
  const PngForm forms[] = {
      {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY, 1},
      {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},
      {PNG_COLOR_TYPE_PALETTE, 8},
      {PNG_COLOR_TYPE_PALETTE, 4, true},
      {PNG_COLOR_TYPE_PALETTE, 8, true},
      {PNG_COLOR_TYPE_RGB, 16},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {PNG_COLOR_TYPE_RGB, 8, true},
      {PNG_COLOR_TYPE_GRAY, 8, true},
      {PNG_COLOR_TYPE_RGB, 16, true},
      {PNG_COLOR_TYPE_RGB, 8, false, true},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true},
  };
  // Each file is also cut twice. Leaving off 13 bytes removes the 12-byte end chunk and the last
  // byte of the chunk before it, so even a nearly whole file has to be refused.
  for (const PngForm& f : forms) {
    // A width of 37 leaves the last byte of a row partly used at low depths, and neither side is a
    // multiple of the 8 × 8 interlace grid.
    const std::vector<uint8_t> bytes = write_png(f, 37, 21);
    ASSERT_FALSE(bytes.empty());
    const auto want = gdk_pixels(bytes);
    ASSERT_TRUE(want) << f.colour << "/" << f.depth;
    const auto got = platform::pixbuf_decode("png", bytes, 1u << 20);
    ASSERT_TRUE(got) << f.colour << "/" << f.depth;
    EXPECT_EQ(got->width, 37u);
    EXPECT_EQ(got->height, 21u);
    EXPECT_EQ(got->px, *want) << "colour " << f.colour << ", depth " << f.depth << (f.trns ? ", tRNS" : "")
                              << (f.gamma ? ", gAMA" : "") << (f.interlaced ? ", interlaced" : "");
    // Cut anywhere inside its data, the file decodes to nothing.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 13})
      EXPECT_FALSE(platform::pixbuf_decode("png", std::span(bytes).first(cut), 1u << 20))
          << cut << " " << f.colour << "/" << f.depth;
  }
}

namespace {

// Every row a reader gives when asked for `step` rows a call, with the number of calls.
struct Stepped {
  bool ok = false;
  uint32_t w = 0, h = 0, starts = 0, calls = 0;
  std::vector<uint32_t> px;
};
// Collects what the reader sends to a sink. ok stays false if no reader is made, a read fails or
// the call limit runs out first.
Stepped read_stepped(std::string_view type, std::span<const uint8_t> bytes, uint32_t step) {
  struct Sink final : base::RowSink {
    Stepped& out;
    explicit Sink(Stepped& o) : out(o) {}
    // Has to come before the first row, because row takes its length from the width stored here.
    bool start(uint32_t w, uint32_t h) override {
      ++out.starts;
      out.w = w;
      out.h = h;
      return true;
    }
    void row(uint32_t* px) override { out.px.insert(out.px.end(), px, px + out.w); }
  };
  Stepped out;
  Sink sink(out);
  std::unique_ptr<base::RowReader> r = platform::pixbuf_row_reader(type, bytes, 1u << 20);
  if (!r) return out;
  // The limit on calls ends the loop if a reader neither finishes nor fails.
  while (!r->finished() && out.calls < 10000) {
    ++out.calls;
    if (!r->read(step, sink)) return out;
  }
  out.ok = r->finished();
  return out;
}

}  // namespace

// A reader asked for a few rows a call, as the file page decodes a picture in idle steps, gives
// the rows of one whole read, plain and interlaced PNG and every other format alike, spread
// over the calls; damaged bytes fail on the way.
TEST(PixbufDecode, ReadingAFewRowsAtATimeGivesTheRowsOfOneRead) {
  struct Case {
    const char* type;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"png", write_png({PNG_COLOR_TYPE_RGB_ALPHA, 8}, 37, 21)},
                             {"png", write_png({PNG_COLOR_TYPE_RGB, 8, false, false, true}, 37, 21)},
                             {"jpeg", encoded("jpeg", 37, 21)},
                             {"tiff", encoded("tiff", 37, 21)}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.type;
    const auto whole = platform::pixbuf_decode(c.type, c.bytes, 1u << 20);
    ASSERT_TRUE(whole) << c.type;
    const Stepped got = read_stepped(c.type, c.bytes, 4);
    EXPECT_TRUE(got.ok) << c.type;
    // The size is announced once for the whole picture, not once per call or interlace pass.
    EXPECT_EQ(got.starts, 1u) << c.type;
    EXPECT_EQ(got.w, 37u) << c.type;
    EXPECT_EQ(got.h, 21u) << c.type;
    EXPECT_EQ(got.px, whole->px) << c.type;
    // 21 rows at 4 a call take six calls, the last for a single row.
    EXPECT_GT(got.calls, 4u) << c.type;  // spread out, not all in one call
    EXPECT_FALSE(read_stepped(c.type, std::span(c.bytes).first(c.bytes.size() / 2), 4).ok) << c.type;
  }
}
