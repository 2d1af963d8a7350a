#pragma once
// The GTK window: GtkWindow → vertical box: GtkMenuBar, then GtkOverlay whose main child is the
// content GtkDrawingArea; the overlay takes further children (web view, caret layer).
// Platform-internal: includes GTK.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/loop_core.h"
#include "platform/window.h"

namespace platform {

class GtkAppWindow final : public Window, public std::enable_shared_from_this<GtkAppWindow> {
 public:
  // Null when GTK cannot make the window.
  static std::shared_ptr<GtkAppWindow> create(LoopCore& core, const WindowSpec& spec);
  ~GtkAppWindow() override;

  DeviceSize inner_size() const override;
  double scale_factor() const override;
  void set_title(std::string_view title) override;
  void set_cursor(CursorShape shape) override;
  void set_ime_cursor_area(float x, float y, float w, float h) override;
  void request_redraw() override;
  bool has_focus() const override { return focused_; }
  void focus() override;
  bool present_pixels(const uint32_t* pixels, uint32_t width, uint32_t height) override;

  // For the presenter, the caret layer, the web view and the menu bar. Null once the window
  // system has destroyed the window.
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  GtkWidget* drawing_area() const { return area_; }
  GtkWidget* overlay() const { return overlay_; }
  GtkWidget* menu_bar() const { return menu_bar_; }
  // A presenter that shows its own frames calls this so that the plain pixel buffer's last
  // frame is no longer painted over them.
  void drop_soft_frame() { soft_active_ = false; }

  GtkAppWindow(LoopCore& core, const WindowSpec& spec);  // use create()

 private:
  friend struct GtkAppWindowSignals;
  void emit(WindowEvent e) { core_.deliver(std::move(e)); }
  void update_mods(Modifiers m);
  void forget_widgets();

  LoopCore& core_;
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkIMContext* im_ = nullptr;
  cairo_surface_t* soft_ = nullptr;
  bool soft_active_ = false;
  bool focused_ = true;
  bool occluded_ = false;
  bool preedit_open_ = false;
  bool filtering_ = false;  // inside gtk_im_context_filter_keypress
  bool filter_committed_ = false;
  std::string filter_commit_;
  uint16_t last_keycode_ = 0;
  Modifiers mods_;
  DeviceSize size_{0, 0};
  int scale_ = 0;
  int cursor_ = -1;
};

// The GTK window behind a platform window, or null (a fake).
GtkAppWindow* as_gtk(Window* window);

}  // namespace platform
