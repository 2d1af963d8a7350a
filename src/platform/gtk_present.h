#pragma once
// Shows finished frames in a GTK drawing area. The frame memory is wrapped as an RGB24 cairo
// surface (same layout as our ARGB32 frames, alpha ignored) and painted with the SOURCE operator:
// no copy pass and no allocation per frame.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Whether VORNIC_SOFTBUFFER is set (to any value, even empty): frames then go the plain way.
bool softbuffer_requested();

class GtkPresent {
 public:
  // Draws into `area` (the content drawing area, owned by the window); none when the soft
  // buffer is requested.
  static std::unique_ptr<GtkPresent> create(GtkWidget* area);
  ~GtkPresent();
  GtkPresent(const GtkPresent&) = delete;
  GtkPresent& operator=(const GtkPresent&) = delete;

  // Shows the frame: w × h pixels, stride w × 4 bytes, in device pixels; scale is the window's
  // scale factor. Only the `changed` rectangles (device pixels) are drawn again, unless the
  // frame's memory, size or scale is new. The memory is read when GTK draws, so it must stay
  // valid until the next present (or until this presenter is dropped). False when the frame
  // cannot be shown.
  bool present(const uint32_t* pixels, uint32_t w, uint32_t h, double scale, std::span<const DeviceRect> changed);

  // How many times the area drew a frame; for diagnostics and tests.
  uint64_t draws() const { return draws_; }

 private:
  explicit GtkPresent(GtkWidget* area);
  static int on_draw(GtkWidget* w, cairo_t* cr, void* self);

  GtkWidget* area_;
  unsigned long handler_ = 0;
  cairo_surface_t* surface_ = nullptr;
  const uint32_t* data_ = nullptr;
  uint32_t w_ = 0, h_ = 0;
  double scale_ = 1;
  uint64_t draws_ = 0;
};

}  // namespace platform
