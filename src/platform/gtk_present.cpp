/*
 * Puts finished frames on a GTK drawing area by wrapping the caller's pixels in a cairo surface
 * that the area's draw signal paints. present() notes the frame and queues the parts to repaint;
 * on_draw runs later, from GTK's loop, and reads the pixels only then. The surface is kept from
 * frame to frame and made anew only when the memory or the size differs.
 */
#include "platform/gtk_present.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>

namespace platform {

bool softbuffer_requested() { return std::getenv("VORNIC_SOFTBUFFER") != nullptr; }

std::unique_ptr<GtkPresent> GtkPresent::create(GtkWidget* area) {
  if (softbuffer_requested() || !area) return nullptr;
  return std::unique_ptr<GtkPresent>(new GtkPresent(area));
}

GtkPresent::GtkPresent(GtkWidget* area) : area_(area) {
  // Keeps the area's memory valid for the destructor, even if the window lets go of it first.
  g_object_ref(area_);
  gtk_widget_set_app_paintable(area_, TRUE);
  handler_ = g_signal_connect(area_, "draw", G_CALLBACK(on_draw), this);
}

GtkPresent::~GtkPresent() {
  if (handler_) g_signal_handler_disconnect(area_, handler_);
  if (surface_) cairo_surface_destroy(surface_);
  g_object_unref(area_);
}

bool GtkPresent::present(const uint32_t* pixels, uint32_t w, uint32_t h, double scale,
                         std::span<const DeviceRect> changed) {
  // Cairo images take at most 32767 pixels a side. Written as !(scale > 0), the test also turns
  // away NaN.
  if (!pixels || w == 0 || h == 0 || w > 32767 || h > 32767 || !(scale > 0)) return false;
  bool whole = scale != scale_;
  if (!surface_ || pixels != data_ || w != w_ || h != h_) {
    whole = true;
    if (surface_) cairo_surface_destroy(surface_);
    // Our frames are ARGB32 with a stride of w × 4, which is also RGB24's stride.
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)),
                                                   CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h),
                                                   static_cast<int>(w * 4));
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      data_ = nullptr;
      return false;
    }
    data_ = pixels;
    w_ = w;
    h_ = h;
  }
  scale_ = scale;
  // The pixels changed behind cairo's back: drop any copy a backend keeps of them.
  cairo_surface_mark_dirty(surface_);
  if (whole) {
    gtk_widget_queue_draw(area_);
    return true;
  }
  // Only what changed goes to the window: GTK then draws (and uploads) just those rectangles.
  for (const DeviceRect& r : changed) {
    if (r.w == 0 || r.h == 0) continue;
    // Rounds outward to whole logical pixels so that no changed pixel is missed: at scale 2, x = 3
    // and w = 4 give 1 (from 1.5) to 4 (from 3.5).
    const int x0 = static_cast<int>(std::floor(r.x / scale)), y0 = static_cast<int>(std::floor(r.y / scale));
    const int x1 = static_cast<int>(std::ceil((r.x + double(r.w)) / scale)),
              y1 = static_cast<int>(std::ceil((r.y + double(r.h)) / scale));
    gtk_widget_queue_draw_area(area_, x0, y0, x1 - x0, y1 - y0);
  }
  return true;
}

int GtkPresent::on_draw(GtkWidget*, cairo_t* cr, void* p) {
  auto* self = static_cast<GtkPresent*>(p);
  if (!self->surface_) return FALSE;
  ++self->draws_;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The context counts in logical pixels: a frame 800 wide at scale 2 has to cover 400 units.
  cairo_scale(cr, 1 / self->scale_, 1 / self->scale_);
  cairo_set_source_surface(cr, self->surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, self->w_, self->h_);
  cairo_fill(cr);
  cairo_restore(cr);
  return FALSE;  // later handlers (the caret layer) draw on top
}

}  // namespace platform
