// Under a display: the presenter shows the frame, and a blink changes only the caret's rectangle.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/gtk_caret_layer.h"
#include "platform/gtk_present.h"
#include "render/caret.h"
#include "render/fonts.h"
#include "render/sk_painter.h"

namespace {

platform::DeviceRect rect_of(const caret::Patch& p) { return {p.x, p.y, p.w, p.h}; }

// The widget, the frames and the screenshots share this size, which lets them be compared pixel by
// pixel.
constexpr int kW = 240, kH = 120;

struct Clip {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int draws = 0;
};

// Keeps only the latest draw's clip, which shows how much of the widget that draw could touch.
// Returning FALSE lets the draw signal go on to other handlers.
gboolean record_clip(GtkWidget*, cairo_t* cr, gpointer p) {
  auto* c = static_cast<Clip*>(p);
  cairo_clip_extents(cr, &c->x0, &c->y0, &c->x1, &c->y1);
  ++c->draws;
  return FALSE;
}

// Runs the loop until the area has drawn `n` more times, plus the X round trip.
bool pump_until(Clip& clip, int n) {
  // The target counts from the draws so far, so the change that causes a draw has to be requested
  // before the call, with no loop iteration in between.
  int want = clip.draws + n;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (clip.draws < want && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  // Waits for the X server to handle the drawing requests, so that a screenshot taken next sees
  // them. The events left over are then drained, which may add draws beyond the target.
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return clip.draws >= want;
}

render::Image screenshot(GtkWidget* area) {
  GdkWindow* win = gtk_widget_get_window(area);
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(win, 0, 0, kW, kH);
  render::Image im(kW, kH);
  // If the window can't be read, the untouched image goes back and the caller's comparison
  // decides.
  if (!pb) return im;
  int stride = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
  const guchar* d = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const guchar* p = d + y * stride + x * nc;
      // Alpha is set to 255 whatever the pixbuf holds, so only opaque frames can compare equal.
      im.px[size_t(y) * kW + x] = render::pack({p[0], p[1], p[2], 255});
    }
  g_object_unref(pb);
  return im;
}

TEST(Blink, TwoScreenshotsABlinkApartDifferOnlyInTheCaretRectangle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The variable would make both create calls below return nothing, so it is cleared first.
  unsetenv("VORNIC_SOFTBUFFER");
  // Unlike gtk_init, this reports a display that cannot be opened instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no GTK display";
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kW, kH);
  gtk_container_add(GTK_CONTAINER(win), area);
  auto present = platform::GtkPresent::create(area);
  auto layer = platform::GtkCaretLayer::create(area);
  ASSERT_TRUE(present);
  ASSERT_TRUE(layer);
  Clip clip;
  // Connected to run after the normal handlers, so a counted draw has already been through them.
  g_signal_connect_after(area, "draw", G_CALLBACK(record_clip), &clip);
  // Other display tests may run at the same time: keep to the screen's bottom-right corner,
  // where their windows (placed at the origin or centred) do not reach.
  GdkWindow* root = gdk_get_default_root_window();
  gtk_window_move(GTK_WINDOW(win), std::max(0, gdk_window_get_width(root) - kW - 10),
                  std::max(0, gdk_window_get_height(root) - kH - 10));
  gtk_window_set_keep_above(GTK_WINDOW(win), TRUE);
  gtk_widget_show_all(win);
  // At a scale of 2 a widget unit would cover several device pixels, and the exact comparisons
  // below would not hold.
  ASSERT_EQ(gtk_widget_get_scale_factor(area), 1);

  Fonts fonts;
  render::ImageMap images;
  render::Image frame(kW, kH);
  std::optional<caret::Blink> blink;
  {
    SkPainter p(frame, fonts, images, 1);
    p.rect("#f4f4f0", 0, 0, kW, kH);
    p.shadow("rgba(0,0,0,0.3)", 8, 2);
    p.rect("white", 20, 20, 200, 80);
    p.shadow("black", 0, 0);
    p.text("Hello, caret", "16px sans-serif", "#202020", 30, 50);
    // The half-pixel position puts the caret's edges inside pixel columns: 131.5 to 133.5 touches
    // columns 131, 132 and 133.
    p.caret("#1a73e8", 131.5f, 36, 2, 18);
    blink = caret::build(frame, p.take_marks());
  }
  ASSERT_TRUE(blink);
  const platform::DeviceRect whole[] = {{0, 0, kW, kH}};
  ASSERT_TRUE(present->present(frame.px.data(), kW, kH, 1, whole));
  // The caret's lit pixels go to the layer with their own rectangle, apart from the frame given to
  // the presenter. That is why a blink needs no new present.
  layer->set(blink->lit, rect_of(blink->patch), true, 1);
  ASSERT_TRUE(pump_until(clip, 1));
  // Let the window settle (map, configure) before the first picture.
  for (int i = 0; i < 3; ++i) {
    present->present(frame.px.data(), kW, kH, 1, whole);
    pump_until(clip, 1);
  }
  render::Image lit = screenshot(area);
  EXPECT_EQ(lit.px, caret::compose(frame, &*blink, true).px);

  // Read before the caret is hidden, so the check below can allow the presenter at most one draw
  // for the blink.
  uint64_t frame_draws = present->draws();
  layer->show(false);
  ASSERT_TRUE(pump_until(clip, 1));
  render::Image dark = screenshot(area);
  // The blink redrew only the caret's rectangle.
  const caret::Patch& pt = blink->patch;
  EXPECT_GE(clip.x0, pt.x);
  EXPECT_GE(clip.y0, pt.y);
  EXPECT_LE(clip.x1, pt.x + double(pt.w));
  EXPECT_LE(clip.y1, pt.y + double(pt.h));
  EXPECT_LE(present->draws(), frame_draws + 1);

  int inside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool in = x >= pt.x && x < pt.x + int(pt.w) && y >= pt.y && y < pt.y + int(pt.h);
      bool same = lit.px[size_t(y) * kW + x] == dark.px[size_t(y) * kW + x];
      // Outside the rectangle a single changed pixel ends the test; inside, changes are counted to
      // show that the caret really went out.
      if (!in) {
        ASSERT_TRUE(same) << x << "," << y;
      } else if (!same) {
        ++inside;
      }
    }
  // The caret covers 2 × 18 = 36 pixels, so more than 10 changes leaves room for edge pixels that
  // blend.
  EXPECT_GT(inside, 10);
  EXPECT_EQ(dark.px, caret::compose(frame, &*blink, false).px);

  // A new patch set hidden stays hidden; showing it puts it at its new place.
  std::optional<caret::Blink> moved;
  {
    // The frame keeps its earlier painting; this painter only adds a caret mark at the new place
    // for build to turn into a patch.
    SkPainter p(frame, fonts, images, 1);
    p.caret("#1a73e8", 60.5f, 70, 2, 18);
    moved = caret::build(frame, p.take_marks());
  }
  ASSERT_TRUE(moved);
  layer->set(moved->lit, rect_of(moved->patch), false, 1);
  EXPECT_FALSE(layer->visible());
  layer->show(true);
  ASSERT_TRUE(pump_until(clip, 1));
  // The whole picture is compared, so a trace of the caret at its old place would fail too.
  EXPECT_EQ(screenshot(area).px, caret::compose(frame, &*moved, true).px);

  // The layer and the presenter were made for the area, so they go before the window is destroyed
  // and takes the area with it.
  layer.reset();
  present.reset();
  gtk_widget_destroy(win);
}

// A present draws only the rectangles it is told changed: pixels changed elsewhere stay off the
// screen until a present names them.
TEST(Present, OnlyTheChangedRectanglesAreDrawnAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  unsetenv("VORNIC_SOFTBUFFER");
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no GTK display";
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kW, kH);
  gtk_container_add(GTK_CONTAINER(win), area);
  auto present = platform::GtkPresent::create(area);
  ASSERT_TRUE(present);
  Clip clip;
  g_signal_connect_after(area, "draw", G_CALLBACK(record_clip), &clip);
  // The bottom-left corner: the blink test keeps to the bottom-right one.
  GdkWindow* root = gdk_get_default_root_window();
  gtk_window_move(GTK_WINDOW(win), 10, std::max(0, gdk_window_get_height(root) - kH - 10));
  gtk_window_set_keep_above(GTK_WINDOW(win), TRUE);
  gtk_widget_show_all(win);

  render::Image frame(kW, kH, 0xFFF0F0F0);
  const platform::DeviceRect whole[] = {{0, 0, kW, kH}};
  ASSERT_TRUE(present->present(frame.px.data(), kW, kH, 1, whole));
  ASSERT_TRUE(pump_until(clip, 1));
  // Redraws caused by mapping or configuring the window have to happen now. A late one could draw
  // the whole frame after its memory changes and show the band that is not reported.
  for (int i = 0; i < 3; ++i) {
    present->present(frame.px.data(), kW, kH, 1, whole);
    pump_until(clip, 1);
  }
  // A copy, because the frame itself is edited in place below and the old pixels are needed for
  // comparison.
  const render::Image before = frame;
  // Two bands change in the frame's memory; only the first is reported.
  for (int y = 30; y < 50; ++y)
    for (int x = 0; x < kW; ++x) frame.px[size_t(y) * kW + x] = 0xFF204080;
  for (int y = 90; y < 100; ++y)
    for (int x = 0; x < kW; ++x) frame.px[size_t(y) * kW + x] = 0xFF802040;
  // Given as x, y, width and height: rows 30 to 49. Rows 90 to 99 change as well but are left out
  // on purpose.
  const platform::DeviceRect band[] = {{0, 30, kW, 20}};
  ASSERT_TRUE(present->present(frame.px.data(), kW, kH, 1, band));
  ASSERT_TRUE(pump_until(clip, 1));
  EXPECT_GE(clip.y0, 30);
  EXPECT_LE(clip.y1, 50);
  const render::Image shown = screenshot(area);
  // Reported rows have to match the edited frame and all others the copy, so rows 90 to 99 must
  // still show the old colour. The mask leaves alpha out.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(shown.px[size_t(y) * kW + x] & 0xFFFFFF,
                (y >= 30 && y < 50 ? frame : before).px[size_t(y) * kW + x] & 0xFFFFFF)
          << x << "," << y;
  // A new frame memory is drawn whole, whatever is reported.
  render::Image other(kW, kH, 0xFF102030);
  // The list of changes is empty, so only the different pixel address can tell the presenter to
  // draw everything.
  ASSERT_TRUE(present->present(other.px.data(), kW, kH, 1, {}));
  ASSERT_TRUE(pump_until(clip, 1));
  EXPECT_EQ(screenshot(area).px, other.px);
  present.reset();
  gtk_widget_destroy(win);
}

TEST(Blink, SoftBufferMeansNoPresenterAndNoCaretLayer) {
  setenv("VORNIC_SOFTBUFFER", "", 1);
  EXPECT_TRUE(platform::softbuffer_requested());
  // The pointer is not a real widget, so create has to return before it uses it.
  EXPECT_FALSE(platform::GtkPresent::create(reinterpret_cast<GtkWidget*>(1)));
  EXPECT_FALSE(platform::GtkCaretLayer::create(reinterpret_cast<GtkWidget*>(1)));
  // The environment belongs to the whole process, so the variable is removed again for whatever
  // runs next.
  unsetenv("VORNIC_SOFTBUFFER");
  EXPECT_FALSE(platform::softbuffer_requested());
}

}  // namespace
