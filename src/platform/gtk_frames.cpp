/*
 * Finds the GTK window behind a plain `Window` and builds the presenter or caret layer over its
 * drawing area. Without such a window, dropping the soft frame does nothing.
 */
#include "platform/gtk_frames.h"

#include "platform/gtk_window.h"

namespace platform {

std::unique_ptr<GtkPresent> gtk_present_for(Window& window) {
  GtkAppWindow* w = as_gtk(&window);
  return w && w->drawing_area() ? GtkPresent::create(w->drawing_area()) : nullptr;
}

std::unique_ptr<GtkCaretLayer> gtk_caret_layer_for(Window& window) {
  GtkAppWindow* w = as_gtk(&window);
  return w && w->drawing_area() ? GtkCaretLayer::create(w->drawing_area()) : nullptr;
}

void gtk_drop_soft_frame(Window& window) {
  if (GtkAppWindow* w = as_gtk(&window)) w->drop_soft_frame();
}

}  // namespace platform
