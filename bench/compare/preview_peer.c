/* The peer of bench/compare/preview.sh: a plain WebKitGTK window showing a page from a file, the
   size of our preview, set as our preview is (ephemeral data, software compositing). It writes
   "painted" on standard error when it first draws the page after the page finished loading. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static gboolean loaded = FALSE, told = FALSE;

static void on_load(WebKitWebView* view, WebKitLoadEvent e, gpointer data) {
  (void)view, (void)data;
  if (e == WEBKIT_LOAD_FINISHED) loaded = TRUE;
}

static gboolean on_draw(GtkWidget* w, cairo_t* cr, gpointer data) {
  (void)w, (void)cr, (void)data;
  if (loaded && !told) {
    told = TRUE;
    fputs("painted\n", stderr);
    fflush(stderr);
  }
  return FALSE;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gchar* html = NULL;
  if (!g_file_get_contents(argv[1], &html, NULL, NULL)) return 1;
  gtk_init(&argc, &argv);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1016, 824);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_draw), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(win), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
