// The HTML preview in the real program: an HTML page opens in viewing mode with its page drawn
// by the web view, a script that sets the address stays on the page, and Ctrl+Shift+E switches
// between the preview and the source.
#include <gdk/gdk.h>

#include "harness.h"
#include "seed_item.h"

using namespace e2e;

namespace {

// How many pixels of the display are pure magenta, the colour of the page's heading.
int magenta(const std::string& display) {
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
        if (p[0] > 240 && p[1] < 20 && p[2] > 240) ++n;
      }
    g_object_unref(pb);
  }
  gdk_display_close(d);
  return n;
}

}  // namespace

TEST_F(E2eTest, AnHtmlPageOpensInItsPreviewThatStaysOnItsPageAndTheShortcutSwitchesToTheSource) {
  const std::string page =
      "<!doctype html>\n<title>Preview check</title>\n"
      "<h1 style=\"color:#ff00ff;font-size:96px\">Hello</h1>\n"
      "<script>setTimeout(function () { location = 'https://example.com/'; }, 200);</script>\n";
  seed_item(data, "html", page);
  launch();
  auto win = window_named("^Preview check");
  ASSERT_TRUE(win);
  EXPECT_NE(xdo("getwindowname " + *win).find("Viewing"), std::string::npos);
  ASSERT_TRUE(wait_for([&] { return magenta(display) > 500; }, 15s)) << "the preview shows no heading";
  // The script's change of address is refused: the heading is still there a while later.
  std::this_thread::sleep_for(1500ms);
  EXPECT_GT(magenta(display), 500);

  xdo("windowfocus --sync " + *win);
  xdo("key ctrl+shift+e");
  EXPECT_TRUE(wait_for([&] { return magenta(display) == 0; }, 5s)) << "the source did not replace the preview";
  EXPECT_EQ(xdo("getwindowname " + *win).find("Viewing"), std::string::npos);
  xdo("key ctrl+shift+e");
  EXPECT_TRUE(wait_for([&] { return magenta(display) > 500; }, 10s)) << "the preview did not come back";

  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'html'"), page);
}
