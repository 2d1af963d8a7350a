#include "platform/pixbuf_decode.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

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

std::optional<RawImage> to_rgba(GdkPixbuf* pb, uint64_t max_pixels) {
  if (!pb || gdk_pixbuf_get_colorspace(pb) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pb) != 8)
    return std::nullopt;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int n = gdk_pixbuf_get_n_channels(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > max_pixels) return std::nullopt;
  if ((alpha && n != 4) || (!alpha && n != 3)) return std::nullopt;
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guint8* src = gdk_pixbuf_read_pixels(pb);
  RawImage out;
  out.width = static_cast<uint32_t>(w);
  out.height = static_cast<uint32_t>(h);
  out.px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t* dst = out.px.data();
  for (int y = 0; y < h; ++y) {
    const guint8* row = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x, ++dst, row += n) {
      uint32_t a = alpha ? row[3] : 255;
      *dst = a << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    }
  }
  return out;
}

}  // namespace

std::optional<RawImage> pixbuf_decode(std::string_view type, std::span<const uint8_t> bytes, uint64_t max_pixels) {
  if (bytes.empty()) return std::nullopt;
  std::string t(type);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(t.c_str(), nullptr);
  if (!loader) return std::nullopt;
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
  std::optional<RawImage> out;
  if (ok && closed && !guard.refused) out = to_rgba(gdk_pixbuf_loader_get_pixbuf(loader), max_pixels);
  g_object_unref(loader);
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
