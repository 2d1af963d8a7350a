#pragma once
// The display's screen read back as another program reads it, for tests that look at what the
// window really shows.
#include <gdk/gdk.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The display's screen as rows of red, green and blue bytes; empty when it cannot be read.
struct Screen {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

inline Screen read_screen(const std::string& display) {
  static bool ready = gdk_init_check(nullptr, nullptr);
  Screen out;
  if (!ready) return out;
  GdkDisplay* d = gdk_display_open(display.c_str());
  if (!d) return out;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(d));
  if (GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root))) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const int ch = gdk_pixbuf_get_n_channels(pb);
    const guchar* px = gdk_pixbuf_get_pixels(pb);
    out.w = w, out.h = h;
    out.rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        std::copy_n(px + y * stride + x * ch, 3, &out.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]);
    g_object_unref(pb);
  }
  gdk_display_close(d);
  return out;
}

// How many pixels of the screen satisfy `match` (red, green, blue); -1 when the display cannot be
// read.
inline int count_screen_pixels(const std::string& display, const std::function<bool(int r, int g, int b)>& match) {
  const Screen s = read_screen(display);
  if (s.rgb.empty()) return -1;
  int n = 0;
  for (size_t i = 0; i < s.rgb.size(); i += 3)
    if (match(s.rgb[i], s.rgb[i + 1], s.rgb[i + 2])) ++n;
  return n;
}

}  // namespace e2e
