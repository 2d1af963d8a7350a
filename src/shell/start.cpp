#include "shell/start.h"

#include <gtk/gtk.h>

namespace shell {

// Until the platform layer lands: an empty window titled "Vornic" that quits on Ctrl+Q or close.
int start() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "Vornic");
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 860);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(win, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer) -> gboolean {
                     if ((e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_q || e->keyval == GDK_KEY_Q)) {
                       gtk_main_quit();
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}

}  // namespace shell
