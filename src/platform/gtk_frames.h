#pragma once
// The presenter and caret layer of the program's GTK window, for code that sees only a
// `Window`. Plain header.
#include <memory>

#include "platform/gtk_caret_layer.h"
#include "platform/gtk_present.h"
#include "platform/window.h"

namespace platform {

// Over the window's content drawing area; none for a window that is not a GTK window, or when
// the soft buffer is requested.
std::unique_ptr<GtkPresent> gtk_present_for(Window& window);
std::unique_ptr<GtkCaretLayer> gtk_caret_layer_for(Window& window);
// Stops the window painting its last plain-buffer frame under the presenter's frames.
void gtk_drop_soft_frame(Window& window);

}  // namespace platform
