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

// Rows [from, to) of a decoded pixbuf, converted one at a time into `line`; the size was checked.
void pixbuf_rows(GdkPixbuf* pb, int from, int to, std::vector<uint32_t>& line, base::RowSink& sink) {
  const int w = gdk_pixbuf_get_width(pb), n = gdk_pixbuf_get_n_channels(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  const guint8* src = gdk_pixbuf_read_pixels(pb);
  line.resize(static_cast<size_t>(w));
  for (int y = from; y < to; ++y) {
    const guint8* row = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x, row += n) {
      uint32_t a = alpha ? row[3] : 255;
      line[static_cast<size_t>(x)] = a << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    }
    sink.row(line.data());
  }
}

// Any other picture: fed to gdk-pixbuf's loader a piece at a time (a refused size stops the work
// early), then its rows handed over.
class GdkRows final : public base::RowReader {
 public:
  GdkRows(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels)
      : bytes_(bytes), guard_{max_pixels} {
    std::string t(type);
    loader_ = gdk_pixbuf_loader_new_with_type(t.c_str(), nullptr);
    if (loader_) g_signal_connect(loader_, "size-prepared", G_CALLBACK(on_size_prepared), &guard_);
  }
  ~GdkRows() override {
    if (loader_) {
      if (!closed_) gdk_pixbuf_loader_close(loader_, nullptr);
      g_object_unref(loader_);
    }
  }
  bool read(uint32_t rows, base::RowSink& sink) override {
    if (failed_ || !loader_) return false;
    if (!closed_) {
      // Each call decodes a bounded share of the bytes; the rows follow once all are in.
      constexpr size_t kChunk = 64 * 1024, kChunksPerCall = 4;
      const bool all = rows == UINT32_MAX;
      for (size_t k = 0; fed_ < bytes_.size() && (all || k < kChunksPerCall); ++k) {
        const size_t n = std::min(kChunk, bytes_.size() - fed_);
        if (!gdk_pixbuf_loader_write(loader_, bytes_.data() + fed_, n, nullptr) || guard_.refused) return fail();
        fed_ += n;
      }
      if (fed_ < bytes_.size()) return true;
      closed_ = true;
      if (!gdk_pixbuf_loader_close(loader_, nullptr) || guard_.refused) return fail();
      GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader_);
      if (!pb || gdk_pixbuf_get_colorspace(pb) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pb) != 8)
        return fail();
      const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), n = gdk_pixbuf_get_n_channels(pb);
      const bool alpha = gdk_pixbuf_get_has_alpha(pb);
      if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > guard_.max_pixels) return fail();
      if ((alpha && n != 4) || (!alpha && n != 3)) return fail();
      if (!sink.start(static_cast<uint32_t>(w), static_cast<uint32_t>(h))) return fail();
      pixbuf_ = pb;
      h_ = h;
      if (!all) return true;
    }
    const int to = rows >= static_cast<uint32_t>(h_ - next_) ? h_ : next_ + static_cast<int>(rows);
    pixbuf_rows(pixbuf_, next_, to, line_, sink);
    next_ = to;
    return true;
  }
  bool finished() const override { return pixbuf_ && next_ == h_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  std::span<const uint8_t> bytes_;
  SizeGuard guard_;
  GdkPixbufLoader* loader_ = nullptr;
  GdkPixbuf* pixbuf_ = nullptr;  // owned by the loader
  size_t fed_ = 0;
  int h_ = 0, next_ = 0;
  bool closed_ = false, failed_ = false;
  std::vector<uint32_t> line_;
};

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

class PngRows final : public base::RowReader {
 public:
  PngRows(std::span<const uint8_t> bytes, uint64_t max_pixels) : input_{bytes}, max_pixels_(max_pixels) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (png_) info_ = png_create_info_struct(png_);
    if (!info_) failed_ = true;
  }
  ~PngRows() override {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  // Kept free of objects with destructors between its jump point and the library's calls: an
  // error returns here through longjmp, and everything it changes is a member.
  bool read(uint32_t rows, base::RowSink& sink) override {
    if (failed_) return false;
    if (setjmp(png_jmpbuf(png_)) != 0) {
      failed_ = true;
      return false;
    }
    if (!started_ && !start(sink)) {
      failed_ = true;
      return false;
    }
    // Interlaced: every pass goes over every row, and rows are whole only after the last pass.
    for (uint32_t k = 0; k < rows && calls_ < total_calls_; ++k, ++calls_) {
      const png_uint_32 y = calls_ % h_;
      png_read_row(png_, passes_ > 1 ? rows_[y] : reinterpret_cast<png_bytep>(line_.data()), nullptr);
      if (passes_ == 1) sink.row(line_.data());
    }
    if (calls_ == total_calls_ && !ended_) {
      png_read_end(png_, nullptr);
      ended_ = true;
      // The whole rows are handed over from the next call on, or now when all are asked for.
      if (passes_ == 1 || rows != UINT32_MAX) return true;
    }
    for (uint32_t k = 0; ended_ && passes_ > 1 && k < rows && given_ < h_; ++k, ++given_)
      sink.row(&line_[static_cast<size_t>(given_) * w_]);
    return true;
  }
  bool finished() const override { return ended_ && (passes_ == 1 || given_ == h_); }

 private:
  bool start(base::RowSink& sink) {
    started_ = true;
    png_set_read_fn(png_, &input_, png_input);
    png_read_info(png_, info_);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png_, info_, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || static_cast<uint64_t>(w) * h > max_pixels_) return false;
    const bool trns = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    if ((colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (colour == PNG_COLOR_TYPE_GRAY && depth < 8) || trns)
      png_set_expand(png_);
    if (depth == 16) png_set_strip_16(png_);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
    // Four bytes a pixel in the order of A << 24 | R << 16 | G << 8 | B in memory.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !trns)
      png_set_filler(png_, 0xFF, std::endian::native == std::endian::little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if constexpr (std::endian::native == std::endian::little) png_set_bgr(png_);
    else png_set_swap_alpha(png_);
    passes_ = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png_) : 1;
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != static_cast<size_t>(w) * 4 || !sink.start(w, h)) return false;
    w_ = w;
    h_ = h;
    total_calls_ = static_cast<uint64_t>(passes_) * h;
    if (passes_ > 1) {
      line_.resize(static_cast<size_t>(w) * h);
      rows_.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows_[y] = reinterpret_cast<png_bytep>(&line_[static_cast<size_t>(y) * w]);
    } else {
      line_.resize(w);
    }
    return true;
  }

  PngInput input_;
  uint64_t max_pixels_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 w_ = 0, h_ = 0, given_ = 0;
  int passes_ = 1;
  uint64_t calls_ = 0, total_calls_ = 0;
  bool started_ = false, ended_ = false, failed_ = false;
  std::vector<uint32_t> line_;
  std::vector<png_bytep> rows_;
};

// Takes the rows into one picture, each decoded into its place (the storage is reserved once, so
// nothing is filled twice).
class WholeSink final : public base::RowSink {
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

std::unique_ptr<base::RowReader> pixbuf_row_reader(std::string_view type, std::span<const uint8_t> bytes,
                                                   uint64_t max_pixels) {
  if (bytes.empty()) return nullptr;
  if (type == "png") return std::make_unique<PngRows>(bytes, max_pixels);
  return std::make_unique<GdkRows>(type, bytes, max_pixels);
}

bool pixbuf_decode_rows(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels,
                        base::RowSink& sink) {
  std::unique_ptr<base::RowReader> reader = pixbuf_row_reader(type, bytes, max_pixels);
  return reader && reader->read(UINT32_MAX, sink) && reader->finished();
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
