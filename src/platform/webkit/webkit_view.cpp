// The preview web view on WebKit2GTK. Built as a module of its own that the program loads when
// the first preview is made, so that a start without a preview never loads WebKit.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "platform/webkit/webkit_view.h"

namespace platform {

namespace {

// Hands a primary-button click on an outside link to a new-window request instead of navigating.
constexpr const char* kLinkScript =
    "document.addEventListener('click',function(e){if(e.defaultPrevented||e.button!==0)return;var "
    "a=e.target&&e.target.closest&&e.target.closest('a[href]');if(!a)return;var h=a.href||'';if(/^https?:/i.test(h)&&"
    "!h.startsWith(location.href.split('#')[0]+'#')){e.preventDefault();window.open(h,'_blank');}},false);";

std::string_view before_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

class GtkWebView final : public WebViewHost {
 public:
  GtkWebView(GtkWidget* overlay, GtkWidget* content, const WebInit& init)
      : overlay_(overlay), content_(content), open_outside_(init.open_outside), first_paint_(init.first_paint) {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    WebKitSettings* settings = webkit_settings_new();
    g_object_set(settings, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
                 "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", FALSE,
                 "javascript-can-access-clipboard", FALSE, nullptr);
    // GDK's GL stays off (the program draws through cairo), so the page is composited in software.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(context);
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    g_object_add_weak_pointer(G_OBJECT(content_), reinterpret_cast<gpointer*>(&content_));
    WebKitWebView* wv = WEBKIT_WEB_VIEW(view_);
    GdkRGBA bg = init.dark ? GdkRGBA{27 / 255.0, 27 / 255.0, 29 / 255.0, 1} : GdkRGBA{1, 1, 1, 1};
    webkit_web_view_set_background_color(wv, &bg);
    WebKitUserScript* script = webkit_user_script_new(kLinkScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(wv), script);
    webkit_user_script_unref(script);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
    if (first_paint_) {
      g_signal_connect(view_, "load-changed", G_CALLBACK(on_load), this);
      g_signal_connect_after(view_, "draw", G_CALLBACK(on_draw), this);
    }
    gtk_widget_set_halign(view_, GTK_ALIGN_START);
    gtk_widget_set_valign(view_, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), view_);
    place(init.bounds);
    load_html(init.html);
    gtk_widget_show(view_);
  }
  ~GtkWebView() override {
    if (view_) {
      g_signal_handlers_disconnect_by_data(view_, this);
      g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
      gtk_widget_destroy(view_);
    }
    if (content_) g_object_remove_weak_pointer(G_OBJECT(content_), reinterpret_cast<gpointer*>(&content_));
  }

  void load_html(std::string_view html) override {
    if (!view_) return;
    first_load_ = true;
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), std::string(html).c_str(), nullptr);
  }
  void place(WebBounds b) override {
    if (!view_) return;
    gtk_widget_set_margin_start(view_, static_cast<int>(b.x + 0.5f));
    gtk_widget_set_margin_top(view_, static_cast<int>(b.y + 0.5f));
    gtk_widget_set_size_request(view_, std::max(1, static_cast<int>(b.w + 0.5f)),
                                std::max(1, static_cast<int>(b.h + 0.5f)));
  }
  void show() override {
    if (view_) gtk_widget_show(view_);
  }
  void hide() override {
    if (view_) gtk_widget_hide(view_);
    if (content_) gtk_widget_grab_focus(content_);
  }

 private:
  void outside(WebKitNavigationAction* action) {
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
    if (uri && open_outside_) open_outside_(uri, webkit_navigation_action_is_user_gesture(action));
  }

  static gboolean on_policy(WebKitWebView* wv, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer p) {
    auto* self = static_cast<GtkWebView*>(p);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    std::string_view uri = req && webkit_uri_request_get_uri(req) ? webkit_uri_request_get_uri(req) : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      // Our own load of the page.
      if (self->first_load_ && uri == "about:blank") {
        self->first_load_ = false;
        webkit_policy_decision_use(d);
        return TRUE;
      }
      // An anchor inside the page.
      const char* cur = webkit_web_view_get_uri(wv);
      std::string_view current = cur ? cur : "about:blank";
      if (uri.find('#') != std::string_view::npos && before_fragment(uri) == before_fragment(current)) {
        webkit_policy_decision_use(d);
        return TRUE;
      }
      webkit_policy_decision_ignore(d);
      if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        self->outside(action);
      return TRUE;
    }
    // A link or form that targets a new window.
    webkit_policy_decision_ignore(d);
    self->outside(action);
    return TRUE;
  }
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer p) {
    static_cast<GtkWebView*>(p)->outside(action);
    return nullptr;
  }
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* r, gpointer) {
    webkit_permission_request_deny(r);
    return TRUE;
  }
  static void on_load(WebKitWebView*, WebKitLoadEvent e, gpointer p) {
    if (e == WEBKIT_LOAD_FINISHED) static_cast<GtkWebView*>(p)->loaded_ = true;
  }
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer p) {
    auto* self = static_cast<GtkWebView*>(p);
    if (self->loaded_ && self->first_paint_) std::exchange(self->first_paint_, nullptr)();
    return FALSE;
  }
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  GtkWidget* overlay_;
  GtkWidget* content_;
  GtkWidget* view_ = nullptr;
  std::function<void(std::string_view, bool)> open_outside_;
  std::function<void()> first_paint_;
  bool first_load_ = false;
  bool loaded_ = false;
};

}  // namespace

}  // namespace platform

extern "C" platform::WebViewHost* vornic_make_webview(GtkWidget* overlay, GtkWidget* content,
                                                      const platform::WebInit* init) {
  return new platform::GtkWebView(overlay, content, *init);
}
