#include "shell/start.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/tr.h"
#include "platform/gtk.h"
#include "platform/gtk_frames.h"
#include "platform/gtk_webview.h"
#include "shell/app.h"
#include "store/lock.h"
#include "store/store.h"
#include "views/table/table_preload.h"

namespace shell {
namespace {

// Frames through the window's own drawing area instead of its plain pixel buffer.
class GtkFrames final : public Presenter {
 public:
  GtkFrames(std::unique_ptr<platform::GtkPresent> p, platform::Window& w) : p_(std::move(p)), w_(w) {}
  bool present(const uint32_t* pixels, uint32_t w, uint32_t h, double scale,
               std::span<const platform::DeviceRect> changed) override {
    if (!p_->present(pixels, w, h, scale, changed)) return false;
    platform::gtk_drop_soft_frame(w_);
    return true;
  }

 private:
  std::unique_ptr<platform::GtkPresent> p_;
  platform::Window& w_;
};

class GtkCaret final : public CaretLayer {
 public:
  explicit GtkCaret(std::unique_ptr<platform::GtkCaretLayer> l) : l_(std::move(l)) {}
  void set(std::span<const uint32_t> lit, caret::Patch patch, double scale, bool visible) override {
    l_->set(lit, platform::DeviceRect{patch.x, patch.y, patch.w, patch.h}, visible, scale);
  }
  void hide() override { l_->hide(); }
  void show(bool visible) override { l_->show(visible); }

 private:
  std::unique_ptr<platform::GtkCaretLayer> l_;
};

// A message before any window exists: a dialog, or a line on standard error without a display.
void tell_before_start(const std::string& text) {
  if (platform::gtk_ready()) {
    platform::gtk_dialogs(nullptr)->message(platform::MessageLevel::Info, "Vornic", text, "OK");
  } else {
    std::fprintf(stderr, "Vornic: %s\n", text.c_str());
  }
}

// The folder as the message names it: a whole path, so that an empty or relative setting is clear.
std::string shown_folder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  return ec ? folder : whole.lexically_normal().string();
}

}  // namespace

int start() {
  if (!started()) started() = platform::monotonic_clock().now();
  const std::string folder = store::data_folder();
  // Held until the store has closed, after the loop: one run per data folder.
  store::FolderLock lock = store::FolderLock::take(folder);
  if (lock.busy()) {
    tell_before_start(
        std::string(tr("Vornic đang chạy với thư mục dữ liệu này", "Vornic is already running with this data folder")) +
        ": " + shown_folder(folder));
    return 0;
  }
  std::string error;
  std::optional<Store> store = Store::open_in(folder, error);
  if (!store) {
    tell_before_start(std::string(tr("Không mở được dữ liệu", "Couldn't open the data folder")) + ": " + error);
    return 0;
  }
  // The table a start reopens is read while the display and the window are made; it lives until
  // after the application, whose first view takes it.
  views::table::TablePreload preload = views::table::TablePreload::last_of(*store, folder, lang_vi());
  std::unique_ptr<platform::RunLoop> loop = platform::gtk_loop();
  if (!loop) {
    std::fputs("event loop: cannot open the display\n", stderr);
    return 1;
  }
  // The menu bar forwards its command ids through the loop's proxy once it is installed.
  std::unique_ptr<platform::Dialogs> dialogs = platform::gtk_dialogs(loop.get());
  std::unique_ptr<platform::Clipboard> clipboard = platform::gtk_clipboard(loop.get());
  Services services;
  services.dialogs = dialogs.get();
  services.clipboard = clipboard.get();
  services.make_presenter = [](platform::Window& w) -> std::unique_ptr<Presenter> {
    auto p = platform::gtk_present_for(w);
    return p ? std::make_unique<GtkFrames>(std::move(p), w) : nullptr;
  };
  services.make_layer = [](platform::Window& w) -> std::unique_ptr<CaretLayer> {
    auto l = platform::gtk_caret_layer_for(w);
    return l ? std::make_unique<GtkCaret>(std::move(l)) : nullptr;
  };
  services.make_web = platform::gtk_webview_for;
  services.preload_web = platform::gtk_webview_preload;
  services.make_menu = [run = loop.get()](platform::Window& w) { return platform::gtk_menu_host(*run, w); };
  services.make_view = [&preload](std::string_view kind, std::string_view source, ViewCtx& ctx) {
    return preload.open(kind, source, ctx);
  };
  // Made before the application, which waits for the table read ahead when it opens it.
  services.window = loop->create_window(main_window());
  auto app = std::make_unique<App>(std::move(*store), loop->clock(), std::move(services));
  loop->run(*app);
  loop.reset();
  app.reset();
  return 0;
}

}  // namespace shell
