#include "platform/gtk_webview.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>

#include "platform/gtk_window.h"
#include "platform/webkit/webkit_view.h"

namespace platform {

namespace {

// The module's factory, loaded once; null with the reason when it cannot be loaded.
VornicMakeWebview factory(std::string& error) {
  static std::string failure;
  static VornicMakeWebview make = []() -> VornicMakeWebview {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path path = exe.parent_path() / kWebviewModule;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = dlerror();
      failure = e ? e : "cannot load " + path.string();
      return nullptr;
    }
    auto f = reinterpret_cast<VornicMakeWebview>(dlsym(lib, "vornic_make_webview"));
    if (!f) failure = "no web view in " + path.string();
    return f;
  }();
  if (!make) error = failure;
  return make;
}

}  // namespace

void gtk_webview_preload() {
  // Kept until the program ends, when its destruction waits for a load still under way.
  static std::future<void> loading = std::async(std::launch::async, [] {
    std::string error;
    factory(error);
  });
}

std::unique_ptr<WebViewHost> gtk_webview_for(Window& window, const WebInit& init, std::string& error) {
  GtkAppWindow* w = as_gtk(&window);
  if (!w || !w->overlay() || !w->drawing_area()) {
    error = "no window to hold it";
    return nullptr;
  }
  VornicMakeWebview make = factory(error);
  if (!make) return nullptr;
  return std::unique_ptr<WebViewHost>(make(w->overlay(), w->drawing_area(), &init));
}

}  // namespace platform
