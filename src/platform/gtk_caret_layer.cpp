/*
 * Keeps an opaque copy of a caret patch and paints it over a widget, after the widget's own
 * drawing. Setting, showing or hiding the patch changes the state and queues its rectangle; the
 * painting happens later in on_draw. The cairo surface borrows the pixel vector's memory, so the
 * two must change together.
 */
#include "platform/gtk_caret_layer.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gtk_present.h"

namespace platform {

std::unique_ptr<GtkCaretLayer> GtkCaretLayer::create(GtkWidget* widget) {
  if (softbuffer_requested() || !widget) return nullptr;
  return std::unique_ptr<GtkCaretLayer>(new GtkCaretLayer(widget));
}

GtkCaretLayer::GtkCaretLayer(GtkWidget* widget) : widget_(widget) {
  g_object_ref(widget_);
  handler_ = g_signal_connect_after(widget_, "draw", G_CALLBACK(on_draw), this);
}

GtkCaretLayer::~GtkCaretLayer() {
  // The widget may outlive this object, and the handler holds a raw pointer to it.
  if (handler_) g_signal_handler_disconnect(widget_, handler_);
  if (surface_) cairo_surface_destroy(surface_);
  g_object_unref(widget_);
}

void GtkCaretLayer::queue(DeviceRect p) {
  if (p.w == 0 || p.h == 0) return;
  double s = scale_ > 0 ? scale_ : 1;
  // Rounded outward to whole widget units: at scale 2, x = 5 and w = 2 queue 2 to 4, so no edge
  // pixel is missed.
  int x0 = static_cast<int>(std::floor(p.x / s)), y0 = static_cast<int>(std::floor(p.y / s));
  int x1 = static_cast<int>(std::ceil((p.x + double(p.w)) / s)),
      y1 = static_cast<int>(std::ceil((p.y + double(p.h)) / s));
  gtk_widget_queue_draw_area(widget_, x0, y0, x1 - x0, y1 - y0);
}

void GtkCaretLayer::set(std::span<const uint32_t> lit, DeviceRect patch, bool visible, double scale) {
  if (patch.w > 32767 || patch.h > 32767 || !(scale > 0)) return;
  // Queued before patch_ and scale_ change, or a moved caret would leave its old image behind.
  if (visible_) queue(patch_);
  size_t n = size_t(patch.w) * patch.h;
  // Both sides are compared, not the pixel count: 2 × 6 and 3 × 4 need the same memory but
  // different surfaces.
  bool resized = patch.w != patch_.w || patch.h != patch_.h || !surface_;
  pixels_.resize(n);
  size_t have = std::min(n, lit.size());
  // Our own opaque copy: the alpha byte is ignored by RGB24 but set for clarity.
  for (size_t i = 0; i < have; ++i) pixels_[i] = lit[i] | 0xFF000000u;
  std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(have), pixels_.end(), 0xFF000000u);
  if (resized) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (n > 0) {
      surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                                     CAIRO_FORMAT_RGB24, static_cast<int>(patch.w),
                                                     static_cast<int>(patch.h), static_cast<int>(patch.w * 4));
      if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
      }
    }
  } else if (surface_) {
    // Cairo must be told that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(surface_);
  }
  patch_ = patch;
  scale_ = scale;
  // An empty patch has no surface, so it stays hidden whatever was asked.
  visible_ = visible && surface_;
  if (visible_) queue(patch_);
}

void GtkCaretLayer::hide() {
  if (!visible_) return;
  visible_ = false;
  queue(patch_);
}

void GtkCaretLayer::show(bool visible) {
  bool v = visible && surface_;
  if (v == visible_) return;
  visible_ = v;
  queue(patch_);
}

int GtkCaretLayer::on_draw(GtkWidget*, cairo_t* cr, void* p) {
  auto* self = static_cast<GtkCaretLayer*>(p);
  if (!self->visible_ || !self->surface_) return FALSE;
  ++self->draws_;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // Undoes the widget's scale, so the patch is placed in device pixels.
  cairo_scale(cr, 1 / self->scale_, 1 / self->scale_);
  cairo_set_source_surface(cr, self->surface_, self->patch_.x, self->patch_.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, self->patch_.x, self->patch_.y, self->patch_.w, self->patch_.h);
  cairo_fill(cr);
  cairo_restore(cr);
  return FALSE;
}

}  // namespace platform
