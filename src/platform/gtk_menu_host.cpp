// The native menu bar over GTK: GtkMenuItems in the window's GtkMenuBar, shortcuts through an
// accelerator group on the window (so they run before the content sees the key), and each
// activation posted as a user event carrying the item's id.
#include <gtk/gtk.h>

#include <mutex>

#include "platform/gtk.h"
#include "platform/gtk_loop.h"
#include "platform/gtk_window.h"

namespace platform {

namespace {

// Owns the proxy behind a mutex, as the menu's activations may come from any context.
struct Poster {
  std::mutex mutex;
  std::shared_ptr<UserEventProxy> proxy;
  void post(const std::string& id) {
    std::lock_guard lock(mutex);
    if (proxy) proxy->send({id});  // a loop that has ended drops it
  }
};

class GtkMenuHost final : public MenuHost {
 public:
  GtkMenuHost(std::shared_ptr<UserEventProxy> proxy, std::weak_ptr<GtkAppWindow> window)
      : poster_(std::make_shared<Poster>()), window_(std::move(window)) {
    poster_->proxy = std::move(proxy);
  }
  ~GtkMenuHost() override {
    auto w = window_.lock();
    if (accel_ && w && w->gtk_window()) gtk_window_remove_accel_group(w->gtk_window(), accel_);
    if (accel_) g_object_unref(accel_);
  }

  void install(const std::vector<Menu>& menus) override {
    auto w = window_.lock();
    if (!w || !w->menu_bar() || !w->gtk_window()) return;
    GtkWidget* bar = w->menu_bar();
    GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(old);
    if (accel_) {
      gtk_window_remove_accel_group(w->gtk_window(), accel_);
      g_object_unref(accel_);
    }
    accel_ = gtk_accel_group_new();
    gtk_window_add_accel_group(w->gtk_window(), accel_);

    int before = bar_height(bar);
    for (const auto& m : menus) {
      GtkWidget* top = gtk_menu_item_new_with_label(m.title.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), build(m.items));
      gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    gtk_widget_show_all(bar);
    // Keep the content at its size: the window grows by what the bar gained.
    int grew = bar_height(bar) - before;
    if (grew != 0) {
      int ww = 0, wh = 0;
      gtk_window_get_size(w->gtk_window(), &ww, &wh);
      gtk_window_resize(w->gtk_window(), ww, std::max(1, wh + grew));
    }
  }

 private:
  static int bar_height(GtkWidget* bar) {
    int nat = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &nat);
    return nat;
  }

  // A menu item whose shortcut is shown as the program writes it ("Ctrl+Shift+N"), not in
  // GTK's own order; the accelerator itself stays hidden.
  static GtkWidget* labelled(const MenuItem& it) {
    if (it.shortcut.empty()) return gtk_menu_item_new_with_label(it.label.c_str());
    GtkWidget* mi = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    GtkWidget* name = gtk_label_new(it.label.c_str());
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_box_pack_start(GTK_BOX(box), name, TRUE, TRUE, 0);
    GtkWidget* keys = gtk_label_new(it.shortcut.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(keys), "accelerator");
    gtk_box_pack_end(GTK_BOX(box), keys, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(mi), box);
    return mi;
  }

  GtkWidget* build(const std::vector<MenuItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accel_);
    for (const auto& it : items) {
      GtkWidget* mi;
      if (it.label.empty()) {
        mi = gtk_separator_menu_item_new();
      } else {
        mi = labelled(it);
        if (!it.items.empty()) {
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(mi), build(it.items));
        } else if (it.native != NativeItem::None) {
          auto* ctx = new Native{window_, it.native};
          g_signal_connect_data(
              mi, "activate", G_CALLBACK(on_native), ctx,
              +[](gpointer p, GClosure*) { delete static_cast<Native*>(p); }, static_cast<GConnectFlags>(0));
        } else if (!it.id.empty()) {
          auto* ctx = new Activation{poster_, it.id};
          g_signal_connect_data(
              mi, "activate", G_CALLBACK(on_activate), ctx,
              +[](gpointer p, GClosure*) { delete static_cast<Activation*>(p); }, static_cast<GConnectFlags>(0));
        }
        guint key = 0;
        GdkModifierType mods{};
        if (!it.accel.empty()) gtk_accelerator_parse(it.accel.c_str(), &key, &mods);
        if (key != 0) {
          const auto flags = it.shortcut.empty() ? GTK_ACCEL_VISIBLE : static_cast<GtkAccelFlags>(0);
          gtk_widget_add_accelerator(mi, "activate", accel_, key, mods, flags);
        }
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
    }
    return menu;
  }

  // The platform's own items: the About dialog, full screen and minimising.
  struct Native {
    std::weak_ptr<GtkAppWindow> window;
    NativeItem kind;
  };
  static void on_native(GtkMenuItem*, gpointer p) {
    auto* n = static_cast<Native*>(p);
    auto w = n->window.lock();
    GtkWindow* win = w ? w->gtk_window() : nullptr;
    if (!win) return;
    switch (n->kind) {
      case NativeItem::About: gtk_show_about_dialog(win, "program-name", "Vornic", "version", "0.2.2", nullptr); break;
      case NativeItem::FullScreen: {
        GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
        const bool full = gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN);
        if (full) gtk_window_unfullscreen(win);
        else gtk_window_fullscreen(win);
        break;
      }
      case NativeItem::Minimize: gtk_window_iconify(win); break;
      case NativeItem::None: break;
    }
  }

  struct Activation {
    std::shared_ptr<Poster> poster;
    std::string id;
  };
  static void on_activate(GtkMenuItem*, gpointer p) {
    auto* a = static_cast<Activation*>(p);
    a->poster->post(a->id);
  }

  std::shared_ptr<Poster> poster_;
  std::weak_ptr<GtkAppWindow> window_;
  GtkAccelGroup* accel_ = nullptr;
};

}  // namespace

std::unique_ptr<MenuHost> gtk_menu_host(RunLoop& loop, Window& window) {
  auto* gl = dynamic_cast<GtkLoop*>(&loop);
  auto* gw = as_gtk(&window);
  if (!gl || !gw) return nullptr;
  return std::make_unique<GtkMenuHost>(loop.proxy(), gw->weak_from_this());
}

}  // namespace platform
