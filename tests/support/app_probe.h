#pragma once
// The application's state as tests and benchmarks read and set it; the application names this
// its friend and keeps the state private from everything else.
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
        side_cache(a.side_cache),
        overlay(a.overlay) {}

  Store& store;
  Sidebar& sidebar;
  Content& content;
  std::optional<std::string>& current;
  bool& dark;
  bool& edit;
  bool& sidebar_shown;
  bool& prof;
  bool& caret_on;
  bool& save_failed;
  std::optional<caret::Blink>& blink;
  platform::Instant& blink_at;
  std::optional<platform::Instant>& save_at;
  std::optional<SideCache>& side_cache;
  std::optional<overlay::Overlay>& overlay;
};

}  // namespace shell
