#pragma once
// The blinking caret: an opaque copy of the lit caret patch drawn over the frame by a widget's
// draw handler. Showing, hiding or moving it redraws only the patch's rectangle, never the frame.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class GtkCaretLayer {
 public:
  // Draws after the widget's own draw handlers: pass the content drawing area (the presenter's)
  // or a transparent widget above it. None when the soft buffer is requested.
  static std::unique_ptr<GtkCaretLayer> create(GtkWidget* widget);
  ~GtkCaretLayer();
  GtkCaretLayer(const GtkCaretLayer&) = delete;
  GtkCaretLayer& operator=(const GtkCaretLayer&) = delete;

  // A new lit patch at its place (device pixels), shown or kept hidden. Pixels beyond w × h are
  // ignored, missing ones are black.
  void set(std::span<const uint32_t> lit, DeviceRect patch, bool visible, double scale);
  void hide();
  void show(bool visible);

  bool visible() const { return visible_; }
  DeviceRect patch() const { return patch_; }
  uint64_t draws() const { return draws_; }

 private:
  explicit GtkCaretLayer(GtkWidget* widget);
  static int on_draw(GtkWidget* w, cairo_t* cr, void* self);
  void queue(DeviceRect p);

  GtkWidget* widget_;
  unsigned long handler_ = 0;
  std::vector<uint32_t> pixels_;
  cairo_surface_t* surface_ = nullptr;
  DeviceRect patch_;
  bool visible_ = false;
  double scale_ = 1;
  uint64_t draws_ = 0;
};

}  // namespace platform
