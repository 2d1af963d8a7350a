#pragma once
// The application's state as tests and benchmarks read it; the application names this its friend
// and keeps the state private from everything else. Tests put state in place through the
// application's own actions and its services (a fake view comes from Services::make_view). The
// store is the database connection itself, which a test may also write through.
#include "shell/app.h"

namespace shell {

struct AppProbe {
  explicit AppProbe(App& a)
      : store(a.store),
        sidebar(a.sidebar),
        content(a.content),
        current(a.current),
        dark(a.dark),
        edit(a.edit),
        sidebar_shown(a.sidebar_shown),
        prof(a.prof),
        caret_on(a.caret_on),
        save_failed(a.save_failed),
        blink(a.blink),
        blink_at(a.blink_at),
        save_at(a.save_at),
        log_copy_at(a.log_copy_at),
        side_cache(a.side_cache),
        overlay(a.overlay) {}

  Store& store;
  const Sidebar& sidebar;
  const Content& content;
  const std::optional<std::string>& current;
  const bool& dark;
  const bool& edit;
  const bool& sidebar_shown;
  const bool& prof;
  const bool& caret_on;
  const bool& save_failed;
  const std::optional<caret::Blink>& blink;
  const platform::Instant& blink_at;
  const std::optional<platform::Instant>& save_at;
  const std::optional<platform::Instant>& log_copy_at;
  const std::optional<SideCache>& side_cache;
  const std::optional<overlay::Overlay>& overlay;
};

}  // namespace shell
