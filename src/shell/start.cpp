#include "shell/start.h"

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/gtk.h"

namespace shell {

namespace {

// Until the application state arrives: the empty window, white, that quits on Ctrl+Q and on
// close.
class StartApp final : public platform::LoopHandler {
 public:
  bool failed = false;

  void resumed(platform::Loop& loop) override {
    if (window_) return;
    window_ = loop.create_window({"Vornic", 1280, 860, 560, 360});
    if (!window_) {
      std::fputs("không mở được cửa sổ\n", stderr);
      failed = true;
      loop.exit();
      return;
    }
    window_->request_redraw();
  }

  void window_event(platform::Loop& loop, const platform::WindowEvent& event) override {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, platform::ev::CloseRequested>) {
            loop.exit();
          } else if constexpr (std::is_same_v<E, platform::ev::Key>) {
            if (e.mods.command && (e.name == "q" || e.name == "Q")) loop.exit();
          } else if constexpr (std::is_same_v<E, platform::ev::Resized> ||
                               std::is_same_v<E, platform::ev::ScaleChanged>) {
            window_->request_redraw();
          } else if constexpr (std::is_same_v<E, platform::ev::RedrawRequested>) {
            auto size = window_->inner_size();
            frame_.assign(static_cast<size_t>(size.width) * size.height, 0x00FFFFFFu);
            window_->present_pixels(frame_.data(), size.width, size.height);
          }
        },
        event);
  }

  void user_event(platform::Loop&, UserEvent) override {}

  void about_to_wait(platform::Loop& loop) override { loop.wait_until(std::nullopt); }

 private:
  std::shared_ptr<platform::Window> window_;
  std::vector<uint32_t> frame_;
};

}  // namespace

int start() {
  auto loop = platform::gtk_loop();
  if (!loop) {
    std::fputs("event loop: cannot open the display\n", stderr);
    return 1;
  }
  StartApp app;
  int status = loop->run(app);
  return app.failed ? 1 : status;
}

}  // namespace shell
