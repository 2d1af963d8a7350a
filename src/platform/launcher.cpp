#include "platform/launcher.h"

#include <glib.h>
#include <sys/wait.h>

namespace platform {

namespace {

using Done = std::function<void(const Ended&)>;

// A watch's callback and, for a child that never started, what it reports.
struct Watch {
  Done done;
  Ended ended;
};

void drop_watch(gpointer p) { delete static_cast<Watch*>(p); }

void child_ended(GPid pid, gint status, gpointer p) {
  auto* w = static_cast<Watch*>(p);
  if (WIFEXITED(status)) w->ended.code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) w->ended.signal = WTERMSIG(status);
  g_spawn_close_pid(pid);
  w->done(w->ended);
}

gboolean report_later(gpointer p) {
  auto* w = static_cast<Watch*>(p);
  w->done(w->ended);
  return G_SOURCE_REMOVE;
}

class ProcessLauncher final : public Launcher {
 public:
  bool launch(const std::vector<std::string>& argv, Done ended) override {
    if (argv.empty() || argv[0].empty()) {
      if (ended)
        g_idle_add_full(G_PRIORITY_DEFAULT, report_later, new Watch{std::move(ended), {0, 0, "no program"}},
                        drop_watch);
      return false;
    }
    std::vector<gchar*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
    args.push_back(nullptr);
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks through an intermediate child, so the
    // program is reparented to init and reaped there: nothing is left to wait for. A watched
    // child is ours, and the watch reaps it.
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN |
                                          (ended ? G_SPAWN_DO_NOT_REAP_CHILD : 0));
    GPid pid = 0;
    GError* err = nullptr;
    gboolean ok = g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, ended ? &pid : nullptr, &err);
    if (!ok) {
      if (ended) {
        Ended e;
        e.error = err && err->message ? err->message : "the program could not be started";
        g_idle_add_full(G_PRIORITY_DEFAULT, report_later, new Watch{std::move(ended), std::move(e)}, drop_watch);
      }
      if (err) g_error_free(err);
      return false;
    }
    if (err) g_error_free(err);
    if (ended)
      g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, child_ended, new Watch{std::move(ended), {}}, drop_watch);
    return true;
  }
};

}  // namespace

std::unique_ptr<Launcher> process_launcher() { return std::make_unique<ProcessLauncher>(); }

}  // namespace platform
