#pragma once
// The display's screen read back as another program reads it, for tests that look at what the
// window really shows.
#include <gdk/gdk.h>

#include <functional>
#include <string>

namespace e2e {

// How many pixels of the screen satisfy `match` (red, green, blue); -1 when the display cannot be
// read.
inline int count_screen_pixels(const std::string& display, const std::function<bool(int r, int g, int b)>& match) {
  static bool ready = gdk_init_check(nullptr, nullptr);
  if (!ready) return -1;
  GdkDisplay* d = gdk_display_open(display.c_str());
  if (!d) return -1;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(d));
  int n = 0;
  if (GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root))) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const int ch = gdk_pixbuf_get_n_channels(pb);
    const guchar* px = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar* p = px + y * stride + x * ch;
        if (match(p[0], p[1], p[2])) ++n;
      }
    g_object_unref(pb);
  }
  gdk_display_close(d);
  return n;
}

}  // namespace e2e
