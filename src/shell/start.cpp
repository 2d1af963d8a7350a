#include "shell/start.h"

#include <cstdio>
#include <memory>

#include "platform/gtk.h"
#include "shell/app.h"
#include "shell/tr.h"
#include "store/store.h"

namespace shell {

int start() {
  if (!started()) started() = platform::monotonic_clock().now();
  std::string error;
  std::optional<Store> store = Store::open(error);
  if (!store) {
    std::string text = std::string(tr("Không mở được dữ liệu", "Couldn't open the data folder")) + ": " + error;
    if (platform::gtk_ready()) {
      platform::gtk_dialogs(nullptr)->message(platform::MessageLevel::Info, "Vornic", text, "OK");
    } else {
      std::fprintf(stderr, "Vornic: %s\n", text.c_str());
    }
    return 0;
  }
  std::unique_ptr<platform::RunLoop> loop = platform::gtk_loop();
  if (!loop) {
    std::fputs("event loop: cannot open the display\n", stderr);
    return 1;
  }
  // The menu bar forwards its command ids through the loop's proxy once it is installed.
  std::unique_ptr<platform::Dialogs> dialogs = platform::gtk_dialogs(loop.get());
  Services services;
  services.dialogs = dialogs.get();
  auto app = std::make_unique<App>(std::move(*store), loop->clock(), std::move(services));
  loop->run(*app);
  loop.reset();
  app.reset();
  return 0;
}

}  // namespace shell
