// Image caches of pages: reading files and data URLs, decoding the five formats, downscaling,
// premultiplying, and the bounds and failure rules of both caches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "md/md_image_src.h"
#include "md/md_images.h"
#include "shell/system_decoder.h"

namespace {

using fixtures::Px;
using md::ImageSize;
using md::Media;
namespace media = md::media;

// A 3 × 2 picture with distinct opaque colours.
Px sample(uint32_t x, uint32_t y) {
  // Stored row first, as c[y][x]. Only x 0 to 2 and y 0 to 1 are valid, so larger pictures must
  // reduce their coordinates first.
  static const Px c[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 255}, {0, 0, 0}, {200, 100, 50}}};
  return c[y][x];
}

// The type goes into the URL as given. Tests add a parameter such as "image/png;n=5" to get
// different cache keys for identical bytes.
std::string data_url(const std::vector<uint8_t>& bytes, std::string_view type = "image/png") {
  return "data:" + std::string(type) + ";base64," + fixtures::base64(bytes);
}

// A PNG header (signature and IHDR) that claims the given size, without pixel data.
std::vector<uint8_t> png_header(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Width and height are big-endian, so 60000 is written as 0, 0, 0xEA, 0x60.
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  // Bit depth 8, colour type 6 (RGBA), three zero method bytes, then four zero bytes in place of
  // the checksum. The size is read without checking that sum.
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// Gives the largest difference of the four channels: {88, 163, 30, 255} against {90, 160, 30, 255}
// gives 3. The subtraction is done in int, so it cannot wrap below zero.
int diff(render::Rgba a, Px b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

TEST(MdImages, FiveFormatsDecodeFromFilesAndDataUrls) {
  fixtures::TempDir dir;
  auto im = fixtures::make(3, 2, sample);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int tolerance;  // lossy formats
  };
  std::vector<Case> cases = {
      {"a.png", fixtures::encode("png", im), 0},
      {"a.tiff", fixtures::encode("tiff", im), 0},
      {"a.jpg",
       fixtures::encode("jpeg", fixtures::make(3, 2,
                                               [](uint32_t, uint32_t) {
                                                 // One flat colour keeps the lossy formats within the
                                                 // tolerance of 8; the single-pixel colours of
                                                 // sample() would bleed into each other when
                                                 // compressed.
                                                 return Px{90, 160, 30};
                                               })),
       8},
      {"a.webp",
       fixtures::encode("webp", fixtures::make(3, 2,
                                               [](uint32_t, uint32_t) {
                                                 return Px{90, 160, 30};
                                               })),
       8},
      {"a.gif",
       fixtures::gif(3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}},
                     [](uint32_t x, uint32_t y) { return uint8_t((x + y * 3) % 4); }),
       0},
  };
  // Must match the palette given to the GIF above. The index (x + y * 3) % 4 runs 0, 1, 2 in the
  // first row and 3, 0, 1 in the second.
  const Px gif_palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_EQ(media::header_size(c.bytes), (ImageSize{3, 2}));
    std::string path = dir.file(c.name, c.bytes);
    // The data URL says image/png for all five formats, so its JPEG, WebP, TIFF and GIF cases pass
    // only if the bytes decide the format.
    for (const std::string& src : {path, "file://" + path, data_url(c.bytes)}) {
      // A new cache for each source, so that no result comes from an earlier one.
      Media m(shell::system_image_decoder());
      md::Pixmap p = m.pixmap(src);
      ASSERT_TRUE(p) << src.substr(0, 40);
      ASSERT_EQ(p->w, 3);
      ASSERT_EQ(p->h, 2);
      EXPECT_EQ(m.dims(src), (ImageSize{3, 2}));
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
          Px want = std::string_view(c.name) == "a.gif" ? gif_palette[(x + y * 3) % 4]
                    : c.tolerance                       ? Px{90, 160, 30}
                                                        : sample(x, y);
          EXPECT_LE(diff(render::pixel(*p, int(x), int(y)), want), c.tolerance) << x << "," << y;
        }
    }
  }
}

TEST(MdImages, DimsReadsTheHeaderOnly) {
  fixtures::TempDir dir;
  // The modulo keeps the 5 × 7 picture inside the 3 × 2 table of sample().
  auto png = fixtures::encode("png", fixtures::make(5, 7, [](uint32_t x, uint32_t y) { return sample(x % 3, y % 2); }));
  std::string path = dir.file("x.png", png);
  Media m(shell::system_image_decoder());
  EXPECT_EQ(m.dims(path), (ImageSize{5, 7}));
  // An empty pixel cache shows that asking for the size stored no decoded picture.
  EXPECT_TRUE(m.pixmap_cache.empty());
}

TEST(MdImages, SizeOfAJpegWithLargeMetadata) {
  auto jpg = fixtures::encode("jpeg", fixtures::make(9, 4, [](uint32_t, uint32_t) { return Px{10, 20, 30}; }));
  ASSERT_GT(jpg.size(), 4u);
  // 20 comment segments of 64 KiB each between the start marker and the rest.
  std::vector<uint8_t> big = {0xFF, 0xD8};
  for (int i = 0; i < 20; ++i) {
    // A comment marker followed by the length 0xFFFF. That length includes its own two bytes,
    // hence the 0xFFFF - 2 bytes of filler; one segment takes 65537 bytes in all.
    big.insert(big.end(), {0xFF, 0xFE, 0xFF, 0xFF});
    big.insert(big.end(), 0xFFFF - 2, uint8_t('c'));
  }
  // Skips the picture's own two-byte start marker, since big already begins with one.
  big.insert(big.end(), jpg.begin() + 2, jpg.end());
  // The test is only meaningful if the file is longer than the first header read, so that finding
  // the size takes reading further.
  ASSERT_GT(big.size(), media::kHeaderBytes);
  fixtures::TempDir dir;
  std::string path = dir.file("meta.jpg", big);
  Media m(shell::system_image_decoder());
  EXPECT_EQ(m.dims(path), (ImageSize{9, 4}));
  auto p = m.pixmap(path);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->w, 9);
}

TEST(MdImages, HeaderSizes) {
  // Truncated and malformed headers give no size rather than a wrong one.
  auto png = fixtures::encode("png", fixtures::make(3, 2, sample));
  // Twenty bytes end right after the width, at 8 + 4 + 4 + 4, so the height is missing.
  EXPECT_EQ(media::header_size(std::span(png).first(20)), std::nullopt);
  EXPECT_EQ(media::header_size(png_header(0, 5)), std::nullopt);
  // The claimed size is reported even when it is far above what would be decoded; only zero is
  // refused here.
  EXPECT_EQ(media::header_size(png_header(70000, 5)), (ImageSize{70000, 5}));
  // The directory offset is 0x7FFFFFFF, little-endian, far past the end of these eight bytes.
  std::vector<uint8_t> tiff_bad = {'I', 'I', '*', 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(media::header_size(tiff_bad), std::nullopt);
  // A segment length of 1 is impossible, because the length counts its own two bytes.
  std::vector<uint8_t> jpeg_bad = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01};
  EXPECT_EQ(media::header_size(jpeg_bad), std::nullopt);
  // The RIFF and WEBP marks are there, but no chunk follows to hold a size.
  std::vector<uint8_t> webp_short = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  EXPECT_EQ(media::header_size(webp_short), std::nullopt);
  EXPECT_EQ(media::sniff(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}), "gif");
  EXPECT_EQ(media::sniff(std::vector<uint8_t>{'M', 'M', 0, '*'}), "tiff");
  EXPECT_EQ(media::sniff(std::vector<uint8_t>{'B', 'M'}), "");
}

TEST(MdImages, FormatComesFromTheLeadingBytesOnly) {
  fixtures::TempDir dir;
  auto im = fixtures::make(3, 2, sample);
  // A PNG named as a JPEG still decodes; other formats never do, whatever their name.
  std::string wrong_name = dir.file("photo.jpg", fixtures::encode("png", im));
  std::string bmp = dir.file("a.png", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0});
  std::string svg = dir.file("b.png", {'<', 's', 'v', 'g', '/', '>'});
  // Half a PNG still starts with the right signature, so it is recognised and the failure comes
  // later, in decoding.
  std::string truncated = dir.file("c.png", [&] {
    auto b = fixtures::encode("png", im);
    b.resize(b.size() / 2);
    return b;
  }());
  Media m(shell::system_image_decoder());
  EXPECT_TRUE(m.pixmap(wrong_name));
  for (const std::string& p : {bmp, svg, truncated}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(m.pixmap(p));
  }
  // The truncated file is not checked here, since its header may survive the cut.
  EXPECT_EQ(m.dims(bmp), std::nullopt);
  EXPECT_EQ(m.dims(svg), std::nullopt);
}

TEST(MdImages, LargeImagesAreScaledToFit) {
  // Left half red, right half blue.
  auto png = fixtures::encode("png", fixtures::make(4096, 1024, [](uint32_t x, uint32_t) {
                                return x < 2048 ? Px{255, 0, 0} : Px{0, 0, 255};
                              }));
  std::string src = data_url(png);
  Media m(shell::system_image_decoder());
  md::Pixmap p = m.pixmap(src);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->w, 2048);
  EXPECT_EQ(p->h, 512);
  // The size stays that of the source picture; only the pixels are scaled.
  EXPECT_EQ(m.dims(src), (ImageSize{4096, 1024}));
  EXPECT_EQ(render::pixel(*p, 0, 0), (render::Rgba{255, 0, 0, 255}));
  // Each result pixel covers 2 × 2 source pixels, and the colour edge at 2048 falls exactly
  // between results 1023 and 1024. Both sides therefore stay pure, and a shift of one pixel would
  // show.
  EXPECT_EQ(render::pixel(*p, 1023, 511), (render::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(render::pixel(*p, 1024, 0), (render::Rgba{0, 0, 255, 255}));
  EXPECT_EQ(render::pixel(*p, 2047, 511), (render::Rgba{0, 0, 255, 255}));
}

TEST(MdImages, FitSizes) {
  EXPECT_EQ(media::fit_size(4096, 1024), (ImageSize{2048, 512}));
  EXPECT_EQ(media::fit_size(2048, 2048), (ImageSize{2048, 2048}));
  // The longer side becomes 2048 and the other keeps the ratio: 6000 × 2048 / 8000 = 1536.
  EXPECT_EQ(media::fit_size(8000, 6000), (ImageSize{2048, 1536}));
  EXPECT_EQ(media::fit_size(3000, 1), (ImageSize{2048, 1}));
  // 3 × 2048 / 100000 is about 0.06, but a side never drops below 1.
  EXPECT_EQ(media::fit_size(100000, 3), (ImageSize{2048, 1}));
  // 1000 × 2048 / 2049 is about 999.5 and rounds up to 1000.
  EXPECT_EQ(media::fit_size(2049, 1000), (ImageSize{2048, 1000}));
}

TEST(MdImages, PremultipliesAndAveragesByAlpha) {
  // Unscaled: each colour becomes c × a / 255, truncated.
  media::Rgba one{1, 1, {fixtures::pack({200, 100, 50, 128})}};
  // 200 × 128 / 255 is 100.4, 100 gives 50.2 and 50 gives 25.1; the fractions are dropped.
  EXPECT_EQ(render::pixel(media::to_pixmap(one), 0, 0), (render::Rgba{100, 50, 25, 128}));
  // Scaled: a transparent pixel adds no colour to its neighbour.
  media::Rgba two{4096, 2, {}};
  for (uint32_t i = 0; i < 4096 * 2; ++i)
    two.px.push_back(fixtures::pack(i % 2 == 0 ? Px{255, 0, 0, 255} : Px{0, 255, 0, 0}));
  render::Image out = media::to_pixmap(two);
  ASSERT_EQ(out.w, 2048);
  ASSERT_EQ(out.h, 1);
  // Each 2 × 2 block holds two opaque red and two transparent green pixels. Red and alpha both
  // average 127.5, giving 127 and 128, and green stays 0, where a plain average of straight
  // colours would let it in.
  EXPECT_EQ(render::pixel(out, 5, 0), (render::Rgba{127, 0, 0, 128}));
  EXPECT_TRUE(media::to_pixmap(media::Rgba{0, 0, {}}).empty());
  EXPECT_TRUE(media::to_pixmap(media::Rgba{2, 2, {1, 2, 3}}).empty());  // short buffer

  // Through a file: straight (200, 100, 50, 128) is kept as (100, 50, 25, 128).
  auto png = fixtures::encode("png", fixtures::make(1, 1, [](uint32_t, uint32_t) { return Px{200, 100, 50, 128}; }));
  Media m(shell::system_image_decoder());
  auto p = m.pixmap(data_url(png));
  ASSERT_TRUE(p);
  EXPECT_EQ(render::pixel(*p, 0, 0), (render::Rgba{100, 50, 25, 128}));
}

TEST(MdImages, DataUrlsWithBreaksAndPercentEscapes) {
  auto png = fixtures::encode("png", fixtures::make(3, 2, sample));
  std::string b64 = fixtures::base64(png);
  // A line break and spaces inside the base64 text are skipped.
  std::string broken = b64.substr(0, 10) + "\n  " + b64.substr(10);
  Media m(shell::system_image_decoder());
  EXPECT_TRUE(m.pixmap("data:image/png;base64," + broken));
  // A character outside the base64 alphabet makes the whole source fail; it is not skipped like
  // white space.
  EXPECT_FALSE(m.pixmap("data:image/png;base64,*" + b64));
  // Percent-encoded binary keeps its bytes and decodes.
  std::string pct = "data:image/png,";
  for (uint8_t c : png) {
    char buf[4];
    // Writes three characters and the closing zero, which just fill buf: 0x89 becomes "%89".
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    pct += buf;
  }
  auto p = m.pixmap(pct);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->w, 3);
  EXPECT_EQ(m.dims(pct), (ImageSize{3, 2}));
}

TEST(MdImages, RemoteSourcesAreNeverRead) {
  int calls = 0;
  Media m([&](std::string_view, std::span<const uint8_t>, uint64_t) -> std::optional<media::Rgba> {
    ++calls;
    return std::nullopt;
  });
  // A web address, a relative name, an address without a scheme and an empty source all fail
  // before a file is read or the decoder is called.
  for (const char* s : {"https://example.com/a.png", "x.png", "//cdn/x.png", ""}) {
    EXPECT_FALSE(m.pixmap(s));
    EXPECT_EQ(m.dims(s), std::nullopt);
  }
  EXPECT_EQ(m.reads(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST(MdImages, FailuresAreCached) {
  fixtures::TempDir dir;
  std::string path = dir.path() + "/later.png";
  Media m(shell::system_image_decoder());
  EXPECT_FALSE(m.pixmap(path));
  EXPECT_EQ(m.dims(path), std::nullopt);
  uint64_t reads = m.reads();
  // Pixels and sizes are cached separately, so the missing file is tried once for each.
  EXPECT_EQ(reads, 2u);
  // The file appears, but the page keeps what it found until it is reopened.
  dir.file("later.png", fixtures::encode("png", fixtures::make(3, 2, sample)));
  EXPECT_FALSE(m.pixmap(path));
  EXPECT_EQ(m.dims(path), std::nullopt);
  EXPECT_EQ(m.reads(), reads);
  // A new Media starts with empty caches and so finds the file.
  EXPECT_TRUE(Media(shell::system_image_decoder()).pixmap(path));
}

TEST(MdImages, OnlyRegularFilesWithinTheSizeLimit) {
  fixtures::TempDir dir;
  std::string fifo = dir.path() + "/pipe.png";
  // Opening a pipe that has no writer for plain reading would block, so a missing check would hang
  // the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string big = dir.file("big.png", png_header(2, 2));
  // The file keeps its valid 2 × 2 header and grows to one byte over the limit, so only its length
  // can be the reason for refusal.
  ASSERT_EQ(truncate(big.c_str(), off_t(media::kMaxFileBytes + 1)), 0);  // sparse
  Media m(shell::system_image_decoder());
  for (const std::string& p : {dir.path(), fifo, std::string("/dev/zero"), big}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(m.pixmap(p));
    EXPECT_EQ(m.dims(p), std::nullopt);
  }
  EXPECT_EQ(media::read_file(dir.path() + "/missing", 100), std::nullopt);
  std::string small = dir.file("small", {1, 2, 3});
  // The limit is inclusive: three bytes fit a limit of 3. With a limit of 2 the result is nothing,
  // not a shortened file.
  EXPECT_EQ(media::read_file(small, 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(media::read_file(small, 2), std::nullopt);
  // The third argument cuts the read to the first two bytes, while the second still bounds the
  // file.
  EXPECT_EQ(media::read_file(small, 3, 2), (std::vector<uint8_t>{1, 2}));
}

TEST(MdImages, PixelCountIsCheckedBeforeDecoding) {
  int calls = 0;
  uint64_t limit = 0;
  Media m([&](std::string_view, std::span<const uint8_t>, uint64_t max_pixels) -> std::optional<media::Rgba> {
    ++calls;
    limit = max_pixels;
    return std::nullopt;
  });
  // 100000 × 100000 is 10,000,000,000, more than 32 bits hold, so the product has to be formed in
  // 64 bits to be refused.
  EXPECT_FALSE(m.pixmap(data_url(png_header(100000, 100000))));
  EXPECT_EQ(calls, 0);
  // Its size is still known.
  EXPECT_EQ(m.dims(data_url(png_header(100000, 100000))), (ImageSize{100000, 100000}));
  EXPECT_FALSE(m.pixmap(data_url(png_header(10, 10))));
  // The small picture passes the check and reaches the decoder; pixmap() fails only because this
  // decoder returns nothing.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(limit, media::kMaxPixels);
  // The real decoder refuses a huge image as well, without allocating it.
  EXPECT_FALSE(Media(shell::system_image_decoder()).pixmap(data_url(png_header(60000, 60000)) + "AAAA"));
}

// A decoder that gives a w × w opaque image for any PNG-looking input.
media::Decoder square(uint32_t w, int* calls) {
  // The counter is held by pointer and must outlive the Media that owns the decoder. The picture's
  // side comes from w, not from the header passed in.
  return [w, calls](std::string_view type, std::span<const uint8_t>, uint64_t) -> std::optional<media::Rgba> {
    ++*calls;
    if (type != "png") return std::nullopt;
    return media::Rgba{w, w, std::vector<uint32_t>(std::size_t(w) * w, 0xFFFFFFFF)};
  };
}

TEST(MdImages, PixelCacheEmptiesPastItsEntryBound) {
  int calls = 0;
  Media m(square(2, &calls));
  auto src = [](int i) { return data_url(png_header(2, 2), "image/png;n=" + std::to_string(i)); };
  md::Pixmap first = m.pixmap(src(0));
  for (int i = 1; i < 257; ++i) ASSERT_TRUE(m.pixmap(src(i)));
  // The bound is tested before an insert, so 257 entries can stand. The next new source empties
  // the cache first and is then alone in it.
  EXPECT_EQ(m.pixmap_cache.size(), 257u);
  EXPECT_EQ(calls, 257);
  m.pixmap(src(5));  // a hit
  EXPECT_EQ(calls, 257);
  m.pixmap(src(257));
  EXPECT_EQ(m.pixmap_cache.size(), 1u);
  // pixmap() also fills the size cache, which is not emptied along with the pixels: sources 0 to
  // 257 are all there.
  EXPECT_EQ(m.size_cache.size(), 258u);
  m.pixmap(src(5));  // decoded again
  // 257 pictures, then source 257, then source 5 again make 259.
  EXPECT_EQ(calls, 259);
  // An image handed out earlier stays valid.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->w, 2);
  // Failures take entries too.
  Media f(square(2, &calls));
  // The first 257 failures fill the cache, and the last one empties it and remains.
  for (int i = 0; i < 258; ++i) f.pixmap("/nonexistent/" + std::to_string(i));
  EXPECT_EQ(f.pixmap_cache.size(), 1u);
}

TEST(MdImages, PixelCacheEmptiesPastItsByteBudget) {
  int calls = 0;
  Media m(square(media::kMaxSide, &calls));
  // 2048 × 2048 × 4 is 16,777,216 bytes, or 16 MiB.
  const uint64_t each = uint64_t(media::kMaxSide) * media::kMaxSide * 4;
  EXPECT_GE(media::kMaxPixmapBytes / each, 32u);  // room for a page of large pictures
  // Room for four and a half pictures: four take 64 of the 72 MiB, and a fifth would need 80.
  m.max_pixmap_bytes = 4 * each + each / 2;
  const int fit = 4;
  for (int i = 0; i < fit; ++i)
    ASSERT_TRUE(m.pixmap(data_url(png_header(2048, 2048), "image/png;n=" + std::to_string(i))));
  EXPECT_EQ(m.pixmap_cache.size(), std::size_t(fit));
  EXPECT_EQ(m.pixmap_bytes(), each * uint64_t(fit));
  ASSERT_TRUE(m.pixmap(data_url(png_header(2048, 2048), "image/png;n=x")));
  // The new picture's bytes count before it is stored: four alone were within the budget, yet the
  // fifth emptied the cache.
  EXPECT_EQ(m.pixmap_cache.size(), 1u);
  // The byte count starts again with the emptied cache; a stale total would empty it too early
  // next time.
  EXPECT_EQ(m.pixmap_bytes(), each);
}

}  // namespace
