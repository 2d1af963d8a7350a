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

// A context of its own: ephemeral website data, and (where WebKit has it) a memory limit past
// which the page's web process is stopped instead of taking the machine's memory.
WebKitWebContext* new_context() {
#if WEBKIT_CHECK_VERSION(2, 34, 0)
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebMemoryLimitMiB);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 0.2);
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  return context;
#else
  return webkit_web_context_new_ephemeral();
#endif
}

// The notice as a page of its own: plain text in the notice colour, no script.
std::string notice_page(std::string_view text, bool dark) {
  std::string esc;
  for (char c : text) {
    if (c == '<') esc += "&lt;";
    else if (c == '>') esc += "&gt;";
    else if (c == '&') esc += "&amp;";
    else esc += c;
  }
  return std::string("<!doctype html><meta charset=\"utf-8\"><body style=\"margin:0;background:") +
         (dark ? "#1b1b1d" : "#ffffff") +
         "\"><p style=\"margin:24px;padding-left:12px;border-left:4px solid #d1242f;color:#d1242f;"
         "font:bold 16px sans-serif\">" +
         esc + "</p></body>";
}

class GtkWebView final : public WebViewHost {
 public:
  GtkWebView(GtkWidget* overlay, GtkWidget* content, const WebInit& init)
      : overlay_(overlay),
        content_(content),
        open_outside_(init.open_outside),
        first_paint_(init.first_paint),
        failed_(init.failed),
        dark_(init.dark) {
    context_ = new_context();
    WebKitSettings* settings = webkit_settings_new();
    g_object_set(settings, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
                 "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", FALSE,
                 "javascript-can-access-clipboard", FALSE, nullptr);
    // GDK's GL stays off (the program draws through cairo), so the page is composited in software.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings, nullptr));
    g_object_unref(settings);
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
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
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
  // The web process goes with the view, even one whose page is busy and would not notice that
  // the program left; the context goes last, so nothing keeps a process of it alive.
  ~GtkWebView() override {
    if (view_) {
      g_signal_handlers_disconnect_by_data(view_, this);
#if WEBKIT_CHECK_VERSION(2, 34, 0)
      webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_));
#endif
      g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
      gtk_widget_destroy(view_);
    }
    if (content_) g_object_remove_weak_pointer(G_OBJECT(content_), reinterpret_cast<gpointer*>(&content_));
    g_object_unref(context_);
  }

  void load_html(std::string_view html) override {
    if (!view_) return;
    first_load_ = true;
    notice_ = false;
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), std::string(html).c_str(), nullptr);
  }
  void show_notice(std::string_view text) override {
    load_html(notice_page(text, dark_));
    notice_ = true;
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
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer p) {
    auto* self = static_cast<GtkWebView*>(p);
#if WEBKIT_CHECK_VERSION(2, 34, 0)
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
#endif
    // A notice whose own process ended is not shown again, so that nothing loops.
    if (!self->failed_ || self->notice_) return;
    self->failed_(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? WebFailure::OutOfMemory : WebFailure::Crashed);
  }
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  GtkWidget* overlay_;
  GtkWidget* content_;
  GtkWidget* view_ = nullptr;
  std::function<void(std::string_view, bool)> open_outside_;
  std::function<void()> first_paint_;
  std::function<void(WebFailure)> failed_;
  WebKitWebContext* context_ = nullptr;
  bool dark_ = false;
  bool first_load_ = false;
  bool loaded_ = false;
  bool notice_ = false;  // the page shown is the failure notice
};

}  // namespace

}  // namespace platform

extern "C" platform::WebViewHost* vornic_make_webview(GtkWidget* overlay, GtkWidget* content,
                                                      const platform::WebInit* init) {
  return new platform::GtkWebView(overlay, content, *init);
}
