#pragma once
// The GLib-driven event loop. Platform-internal: includes GTK. The shell reaches it through
// `platform/gtk.h`.
#include <gtk/gtk.h>

#include <memory>

#include "platform/loop_core.h"

namespace platform {

class GtkAppWindow;

class GtkLoop final : public RunLoop {
 public:
  explicit GtkLoop(const Clock& clock);
  ~GtkLoop() override;

  std::shared_ptr<Window> create_window(const WindowSpec& spec) override;
  void wait_until(std::optional<Instant> deadline) override { core_.wait_until(deadline); }
  void exit() override;
  std::shared_ptr<UserEventProxy> proxy() override { return core_.proxy(); }
  const Clock& clock() const override { return core_.clock(); }
  int run(LoopHandler& handler) override;

  LoopCore& core() { return core_; }
  // Asks for the end from the loop's next turn: for callers that must not run it themselves (the
  // display's error handler, inside the window system's library).
  void end_soon();
  // The window made by create_window while it lives, else null.
  std::shared_ptr<GtkAppWindow> window() const { return window_.lock(); }

 private:
  LoopCore core_;
  GSource* source_ = nullptr;
  GMainLoop* main_loop_ = nullptr;
  guint end_idle_ = 0;
  std::weak_ptr<GtkAppWindow> window_;
};

// Prepares the environment before GTK starts (sanitizer builds only).
void quiet_for_leak_checker();

}  // namespace platform
