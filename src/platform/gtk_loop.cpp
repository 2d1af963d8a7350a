#include "platform/gtk_loop.h"

#include <glib-unix.h>
#include <signal.h>

#include <array>
#include <utility>

#include "platform/gtk.h"
#include "platform/gtk_window.h"

// Last: Xlib's names (None, Status, Bool …) stay out of the headers above.
#include <gdk/gdkx.h>

namespace platform {

namespace {

// A termination, hang-up or interrupt signal only wakes the loop; the run ends from there.
gboolean on_end_signal(gpointer core) {
  static_cast<LoopCore*>(core)->request_end();
  return G_SOURCE_CONTINUE;
}

// When the display's connection breaks, GDK's handler ends the process at once, losing what is
// not saved. Xlib lets the program live on when the exit handler returns (every later request
// on the display then fails), so the run ends through the loop as on a signal.
int on_io_error(Display*) { return 0; }
void on_display_lost(Display*, void* loop) { static_cast<GtkLoop*>(loop)->end_soon(); }
void after_display_lost(Display*, void*) {}

Display* x_display() {
  GdkDisplay* d = gdk_display_get_default();
  return d && GDK_IS_X11_DISPLAY(d) ? gdk_x11_display_get_xdisplay(d) : nullptr;
}

// The custom source: prepare() says whether anything waits or the idle step is due and answers the
// time to the earliest deadline; dispatch() delivers resumed, deferred window events, user events
// and the redraw, then runs the idle step.
struct LoopSource {
  GSource base;
  LoopCore* core;
};

gboolean source_prepare(GSource* s, gint* timeout) {
  auto p = reinterpret_cast<LoopSource*>(s)->core->prepare();
  *timeout = p.timeout_ms;
  return p.ready ? TRUE : FALSE;
}

gboolean source_check(GSource* s) { return reinterpret_cast<LoopSource*>(s)->core->check() ? TRUE : FALSE; }

gboolean source_dispatch(GSource* s, GSourceFunc, gpointer) {
  reinterpret_cast<LoopSource*>(s)->core->dispatch();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs source_funcs = {source_prepare, source_check, source_dispatch, nullptr, nullptr, nullptr};

}  // namespace

GtkLoop::GtkLoop(const Clock& clock) : core_(clock, [] { g_main_context_wakeup(nullptr); }) {}

GtkLoop::~GtkLoop() {
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  if (main_loop_) g_main_loop_unref(main_loop_);
}

std::shared_ptr<Window> GtkLoop::create_window(const WindowSpec& spec) {
  auto w = GtkAppWindow::create(core_, spec);
  window_ = w;
  return w;
}

void GtkLoop::end_soon() {
  if (end_idle_) return;
  // Ahead of the window system's own sources, which a broken connection may keep busy.
  end_idle_ = g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer p) {
        auto* self = static_cast<GtkLoop*>(p);
        self->end_idle_ = 0;
        self->core_.request_end();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void GtkLoop::exit() {
  core_.exit();
  if (main_loop_) g_main_loop_quit(main_loop_);
}

int GtkLoop::run(LoopHandler& handler) {
  core_.attach(*this, handler);
  source_ = g_source_new(&source_funcs, sizeof(LoopSource));
  reinterpret_cast<LoopSource*>(source_)->core = &core_;
  g_source_set_name(source_, "vornic loop");
  g_source_attach(source_, nullptr);
  main_loop_ = g_main_loop_new(nullptr, FALSE);
  std::array<guint, 3> signals{};
  const std::array<int, 3> numbers = {SIGTERM, SIGHUP, SIGINT};
  for (size_t i = 0; i < numbers.size(); ++i) signals[i] = g_unix_signal_add(numbers[i], on_end_signal, &core_);
  Display* x = x_display();
  if (x) {
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(x, on_display_lost, this);
  }
  if (!core_.exiting()) g_main_loop_run(main_loop_);
  // What follows the loop may still meet the lost display: it is ignored, the run is ending.
  if (x) XSetIOErrorExitHandler(x, after_display_lost, nullptr);
  for (guint id : signals)
    if (id) g_source_remove(id);
  if (end_idle_) g_source_remove(std::exchange(end_idle_, 0));
  g_source_destroy(source_);
  g_source_unref(source_);
  source_ = nullptr;
  return 0;
}

void quiet_for_leak_checker() {
#if defined(__SANITIZE_ADDRESS__)
  // The accessibility bridge keeps its bus connection until exit, which the leak checker of the
  // sanitizer build reports. Only that build goes without it.
  g_setenv("NO_AT_BRIDGE", "1", FALSE);
#endif
}

// Everything we draw goes through cairo image surfaces; nothing asks GDK for OpenGL. Without
// this GDK probes GLX while opening the display to choose GL-capable visuals, which loads the
// system's GL driver and takes tens of milliseconds of the start. The flag is read once by
// gtk_init; the variable is taken away again so that programs we launch do not inherit it.
// A GDK_GL the user set is left as it is.
static bool init_without_gl() {
  bool ours = g_getenv("GDK_GL") == nullptr;
  if (ours) g_setenv("GDK_GL", "disable", TRUE);
  bool ok = gtk_init_check(nullptr, nullptr);
  if (ours) g_unsetenv("GDK_GL");
  return ok;
}

std::unique_ptr<RunLoop> gtk_loop(const Clock& clock) {
  quiet_for_leak_checker();
  if (!init_without_gl()) return nullptr;
  g_set_application_name("Vornic");
  return std::make_unique<GtkLoop>(clock);
}

}  // namespace platform
