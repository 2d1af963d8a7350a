// Pictures of the ribbon in light and dark, written into the build folder for people to look at.
#include <cairo.h>

#include "render/sk_painter.h"
#include "tests/views/chrome/chrome_fixture.h"
#include "views/seeds.h"

namespace chrome_test {
namespace {

bool write_png(const render::Image& img, const std::string& path) {
  std::vector<uint32_t> px = img.px;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                           CAIRO_FORMAT_ARGB32, img.w, img.h, img.w * 4);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

TEST(ChromeScreenshot, RibbonInLightAndDark) {
  for (bool dark : {false, true}) {
    Chrome t;
    t.ed = editor::Editor::from_source(views::welcome_doc());
    t.c.dark = dark;
    render::Image frame(1016, 200, dark ? 0xff202124u : 0xffffffffu);
    {
      SkPainter p(frame, fonts(), t.images, 1);
      t.c.paint(fonts(), p, t.ed, t.metrics, 1016, 200);
    }
    const std::string path = std::string(VORNIC_BINARY_DIR) + "/chrome-ribbon-" + (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(write_png(frame, path)) << path;
    // The band's colour fills the tab row.
    EXPECT_EQ(frame.px[5 * 1016 + 500] & 0xffffff, dark ? 0x202124u : 0xf3f3f5u);
  }
}

}  // namespace
}  // namespace chrome_test
