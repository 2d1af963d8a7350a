// Board pictures in both themes, compared with stored images pixel by pixel within a tolerance.
// VORNIC_UPDATE_GOLDEN=1 writes the stored images afresh.
#include <cairo.h>

#include <cstdlib>

#include "fixture.h"
#include "render/sk_painter.h"

namespace board_test {
namespace {

// The sticky and the text node lie inside the section, the two shapes to the right of it, and both
// connectors name their ends by node id.
const std::string kScene = board_src({
    R"({"id":"s","type":"section","x":20,"y":60,"w":300,"h":220,"text":"Ideas","color":"green"})",
    R"({"id":"a","type":"sticky","x":40,"y":90,"w":120,"h":120,"color":"yellow","text":"Ship the board"})",
    R"({"id":"r","type":"shape","shape":"diamond","x":380,"y":90,"w":140,"h":90,"color":"pink","text":"Ready?"})",
    R"({"id":"e","type":"shape","shape":"ellipse","x":380,"y":230,"w":140,"h":70,"color":"blue"})",
    R"({"id":"c","type":"connector","from":{"node":"a"},"to":{"node":"r"},"label":"yes"})",
    R"({"id":"k","type":"connector","style":"elbow","from":{"node":"r","side":"b"},"to":{"node":"e","side":"t"}})",
    R"({"id":"t","type":"text","x":180,"y":120,"w":100,"h":28,"text":"**Note**","size":16})",
});

std::string golden_path(const std::string& name) {
  return std::string(VORNIC_SOURCE_DIR) + "/tests/views/board/golden/" + name + ".png";
}

// Paints twice, because the first paint fits the camera to the board; only after it can the pan be
// fixed for the picture that is returned.
render::Image render_scene(bool dark) {
  Board b(kScene);
  b.view.set_dark(dark);
  b.view.resize(640, 400);
  b.view.select({"r"});
  render::Image frame(640, 400, 0xff000000);
  render::ImageMap images;
  SkPainter painter(frame, fonts(), images, 1);
  ViewCtx c = b.ctx();
  b.view.paint(c, painter, false);
  b.view.set_pan({0, 0});
  // A new image and painter, so that nothing of the fitted picture is left under the second one.
  frame = render::Image(640, 400, 0xff000000);
  SkPainter again(frame, fonts(), images, 1);
  b.view.paint(c, again, false);
  return frame;
}

// The surface borrows the image's pixels without a copy, so the image must outlive it and the
// caller destroys it. Rows are packed: 640 pixels take 2560 bytes.
cairo_surface_t* surface_of(render::Image& im) {
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(im.px.data()), CAIRO_FORMAT_ARGB32, im.w,
                                             im.h, im.w * 4);
}

void compare(const std::string& name, bool dark) {
  render::Image got = render_scene(dark);
  std::string path = golden_path(name);
  // In update mode the picture is written first and the rest still runs, comparing against the
  // file just stored.
  if (std::getenv("VORNIC_UPDATE_GOLDEN")) {
    cairo_surface_t* s = surface_of(got);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
  }
  cairo_surface_t* want = cairo_image_surface_create_from_png(path.c_str());
  // A file that is missing or not a PNG gives an error surface; the assertion returns before its
  // data is touched.
  ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS) << path;
  ASSERT_EQ(cairo_image_surface_get_width(want), got.w);
  ASSERT_EQ(cairo_image_surface_get_height(want), got.h);
  // cairo asks for a flush before the pixels are read directly.
  cairo_surface_flush(want);
  const unsigned char* data = cairo_image_surface_get_data(want);
  // cairo picks the row length in bytes, so rows are stepped by it and not by the width.
  int stride = cairo_image_surface_get_stride(want);
  int off = 0;
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x) {
      uint32_t w = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      render::Rgba a = render::unpack(w), b = render::pixel(got, x, y);
      // A pixel is judged by its worst channel and counted once: a difference of 24 passes, 25
      // counts.
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      off += d > 24;
    }
  cairo_surface_destroy(want);
  // Half a percent of the pixels may differ, 1280 of 640 x 400. Beyond that the picture is saved
  // to the test's temporary folder to be looked at beside the stored one.
  if (off > got.w * got.h / 200) {
    cairo_surface_t* s = surface_of(got);
    cairo_surface_write_to_png(s, (testing::TempDir() + name + "_got.png").c_str());
    cairo_surface_destroy(s);
  }
  // Anti-aliased edges may move by a shade between font and rasteriser builds.
  EXPECT_LE(off, got.w * got.h / 200) << name << ": " << off << " pixels differ";
}

TEST(BoardGolden, LightTheme) { compare("board_light", false); }
TEST(BoardGolden, DarkTheme) { compare("board_dark", true); }

TEST(BoardGolden, ThemesDifferOnTheCanvasButNotOnTheNotes) {
  render::Image light = render_scene(false), dark = render_scene(true);
  // The nodes end at x 520, so this point shows bare canvas.
  EXPECT_NE(render::pixel(light, 600, 20), render::pixel(dark, 600, 20));
  EXPECT_EQ(render::pixel(light, 100, 190), render::pixel(dark, 100, 190));  // sticky paper
}

}  // namespace
}  // namespace board_test
