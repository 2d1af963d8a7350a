#include "platform/pixbuf_decode.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <string>

namespace platform {

namespace {

struct SizeGuard {
  uint64_t max_pixels;
  bool refused = false;
};

// Called once the loader knows the image's size, before it allocates the pixels. A size of
// 0 × 0 makes every loader stop with an error instead of allocating.
void on_size_prepared(GdkPixbufLoader* loader, gint w, gint h, gpointer p) {
  auto* g = static_cast<SizeGuard*>(p);
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > g->max_pixels) {
    g->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

// The rows of a decoded pixbuf, converted one at a time.
bool pixbuf_rows(GdkPixbuf* pb, uint64_t max_pixels, RowSink& sink) {
  if (!pb || gdk_pixbuf_get_colorspace(pb) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pb) != 8)
    return false;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int n = gdk_pixbuf_get_n_channels(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > max_pixels) return false;
  if ((alpha && n != 4) || (!alpha && n != 3)) return false;
  if (!sink.start(static_cast<uint32_t>(w), static_cast<uint32_t>(h))) return false;
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guint8* src = gdk_pixbuf_read_pixels(pb);
  std::vector<uint32_t> line(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const guint8* row = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x, row += n) {
      uint32_t a = alpha ? row[3] : 255;
      line[static_cast<size_t>(x)] = a << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    }
    sink.row(line.data());
  }
  return true;
}

bool gdk_decode_rows(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels, RowSink& sink) {
  std::string t(type);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(t.c_str(), nullptr);
  if (!loader) return false;
  SizeGuard guard{max_pixels};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &guard);
  // Feed in pieces so that a refused size stops the work early.
  constexpr size_t kChunk = 64 * 1024;
  bool ok = true;
  for (size_t off = 0; off < bytes.size() && ok && !guard.refused; off += kChunk) {
    size_t n = std::min(kChunk, bytes.size() - off);
    ok = gdk_pixbuf_loader_write(loader, bytes.data() + off, n, nullptr) != FALSE;
  }
  bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  bool done = false;
  if (ok && closed && !guard.refused) done = pixbuf_rows(gdk_pixbuf_loader_get_pixbuf(loader), max_pixels, sink);
  g_object_unref(loader);
  return done;
}

// PNG through the library that gdk-pixbuf's own PNG loader uses, with the same conversions, so
// that the pixels are the same; each row is decoded straight into the row the sink takes, with
// no picture-sized buffer of the decoder's own.
struct PngInput {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

void png_input(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (in->bytes.size() - in->at < n) png_error(png, "truncated");
  std::memcpy(out, in->bytes.data() + in->at, n);
  in->at += n;
}

void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

// Kept free of objects with destructors between its jump point and the library's calls: an error
// returns here through longjmp.
bool png_decode_rows(std::span<const uint8_t> bytes, uint64_t max_pixels, RowSink& sink, std::vector<uint32_t>& line,
                     std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngInput input{bytes};
  volatile bool result = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &input, png_input);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w > 0 && h > 0 && static_cast<uint64_t>(w) * h <= max_pixels) {
      const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
      if ((colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (colour == PNG_COLOR_TYPE_GRAY && depth < 8) || trns)
        png_set_expand(png);
      if (depth == 16) png_set_strip_16(png);
      if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
      // Four bytes a pixel in the order of A << 24 | R << 16 | G << 8 | B in memory.
      if (!(colour & PNG_COLOR_MASK_ALPHA) && !trns)
        png_set_filler(png, 0xFF, std::endian::native == std::endian::little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
      if constexpr (std::endian::native == std::endian::little) png_set_bgr(png);
      else png_set_swap_alpha(png);
      const bool passes = interlace != PNG_INTERLACE_NONE;
      if (passes) png_set_interlace_handling(png);
      png_read_update_info(png, info);
      if (png_get_rowbytes(png, info) == static_cast<size_t>(w) * 4 && sink.start(w, h)) {
        if (passes) {
          // Rows are whole only after the last pass: the picture is decoded into one buffer first.
          line.resize(static_cast<size_t>(w) * h);
          rows.resize(h);
          for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&line[static_cast<size_t>(y) * w]);
          png_read_image(png, rows.data());
          png_read_end(png, nullptr);
          for (png_uint_32 y = 0; y < h; ++y) sink.row(&line[static_cast<size_t>(y) * w]);
        } else {
          line.resize(w);
          for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(line.data()), nullptr);
            sink.row(line.data());
          }
          png_read_end(png, nullptr);
        }
        result = true;
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

// Takes the rows into one picture, each decoded into its place (the storage is reserved once, so
// nothing is filled twice).
class WholeSink final : public RowSink {
 public:
  explicit WholeSink(RawImage& out) : out_(out) {}
  bool start(uint32_t w, uint32_t h) override {
    out_.width = w;
    out_.height = h;
    out_.px.clear();
    out_.px.reserve(static_cast<size_t>(w) * h);
    return true;
  }
  void row(uint32_t* px) override { out_.px.insert(out_.px.end(), px, px + out_.width); }

 private:
  RawImage& out_;
};

}  // namespace

bool pixbuf_decode_rows(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels, RowSink& sink) {
  if (bytes.empty()) return false;
  if (type == "png") {
    std::vector<uint32_t> line;
    std::vector<png_bytep> rows;
    return png_decode_rows(bytes, max_pixels, sink, line, rows);
  }
  return gdk_decode_rows(type, bytes, max_pixels, sink);
}

std::optional<RawImage> pixbuf_decode(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels) {
  RawImage out;
  WholeSink sink(out);
  if (!pixbuf_decode_rows(type, bytes, max_pixels, sink) ||
      out.px.size() != static_cast<size_t>(out.width) * out.height)
    return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> pixbuf_encode(std::string_view type, const RawImage& image) {
  if (image.width == 0 || image.height == 0 || image.px.size() != static_cast<size_t>(image.width) * image.height)
    return std::nullopt;
  GdkPixbuf* pb =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height));
  if (!pb) return std::nullopt;
  int stride = gdk_pixbuf_get_rowstride(pb);
  guint8* px = gdk_pixbuf_get_pixels(pb);
  for (uint32_t y = 0; y < image.height; ++y) {
    guint8* row = px + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (uint32_t x = 0; x < image.width; ++x, row += 4) {
      uint32_t v = image.px[static_cast<size_t>(y) * image.width + x];
      row[0] = static_cast<guint8>(v >> 16);
      row[1] = static_cast<guint8>(v >> 8);
      row[2] = static_cast<guint8>(v);
      row[3] = static_cast<guint8>(v >> 24);
    }
  }
  gchar* buf = nullptr;
  gsize len = 0;
  std::string t(type);
  gboolean ok = gdk_pixbuf_save_to_buffer(pb, &buf, &len, t.c_str(), nullptr, nullptr);
  g_object_unref(pb);
  if (!ok) return std::nullopt;
  std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf) + len);
  g_free(buf);
  return out;
}

}  // namespace platform
