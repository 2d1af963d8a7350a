#include "platform/launcher.h"

#include <glib.h>

namespace platform {

namespace {

class ProcessLauncher final : public Launcher {
 public:
  bool launch(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<gchar*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
    args.push_back(nullptr);
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks through an intermediate child, so the
    // program is reparented to init and reaped there: nothing is left to wait for.
    GError* err = nullptr;
    gboolean ok = g_spawn_async(nullptr, args.data(), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN), nullptr,
                                nullptr, nullptr, &err);
    if (err) g_error_free(err);
    return ok != FALSE;
  }
};

}  // namespace

std::unique_ptr<Launcher> process_launcher() { return std::make_unique<ProcessLauncher>(); }

}  // namespace platform
