#pragma once
// The one entry point of the web view module: a new WebKit web view over the window's content
// in its overlay, owned by the caller. Platform-internal: includes GTK.
#include <gtk/gtk.h>

#include "platform/webview_host.h"

extern "C" {
using VornicMakeWebview = platform::WebViewHost* (*)(GtkWidget* overlay, GtkWidget* content,
                                                     const platform::WebInit* init);
platform::WebViewHost* vornic_make_webview(GtkWidget* overlay, GtkWidget* content, const platform::WebInit* init);
}

// The module's file name, looked for beside the program.
inline constexpr const char* kWebviewModule = "libvornic_webview.so";
