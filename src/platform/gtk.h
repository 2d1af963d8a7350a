#pragma once
// The real platform: GTK 3. Plain header; the shell builds its services from these.
#include <memory>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/loop.h"
#include "platform/menu_host.h"

namespace platform {

// Initialises GTK and makes the loop; null when no display can be opened.
std::unique_ptr<RunLoop> gtk_loop(const Clock& clock = monotonic_clock());
// Native dialogs, modal over the loop's window when it exists. `loop` is null before a loop
// exists (the start-up failure message); GTK must have been initialised then by `gtk_ready`.
std::unique_ptr<Dialogs> gtk_dialogs(RunLoop* loop);
// The system clipboard; its blocking reads run as modal steps of the loop.
std::unique_ptr<Clipboard> gtk_clipboard(RunLoop* loop);
// The menu bar of `window` (made by `loop`); activating an item posts its id through the loop's
// user-event proxy. Null when the window is not a GTK window.
std::unique_ptr<MenuHost> gtk_menu_host(RunLoop& loop, Window& window);
// Starts GTK without making a loop (for a dialog before the loop exists); false without display.
bool gtk_ready();

}  // namespace platform
