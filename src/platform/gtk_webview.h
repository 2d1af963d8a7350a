#pragma once
// The preview web view on WebKit2GTK, in the overlay of the program's window. Plain header.
#include <memory>
#include <string>

#include "platform/webview_host.h"
#include "platform/window.h"

namespace platform {

// A web view for an untrusted page: ephemeral data, no file access, no base address, no
// navigation away from its page (clicked links and new windows go to `init.open_outside`),
// every permission denied, no context menu. Null with the reason in `error` when the window is
// not a GTK window or WebKit cannot make the view.
std::unique_ptr<WebViewHost> gtk_webview_for(Window& window, const WebInit& init, std::string& error);

// Starts loading the web view's module (and WebKit with it) on a thread of its own, once; the
// first `gtk_webview_for` then waits for it instead of loading it itself.
void gtk_webview_preload();

}  // namespace platform
