#pragma once
// The application state: everything that lives for the whole run, and the event loop's handler.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "overlay/act.h"
#include "overlay/overlay.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/loop.h"
#include "platform/menu_host.h"
#include "render/caret.h"
#include "render/fonts.h"
#include "render/sk_painter.h"
#include "shell/content.h"
#include "shell/framed_dialogs.h"
#include "shell/gfx.h"
#include "shell/sidebar.h"
#include "shell/system_decoder.h"
#include "shell/webview_sync.h"
#include "store/store.h"
#include "views/view.h"

namespace shell {

// The sidebar's pixels from the last frame, reused while its paint key and rectangle hold.
struct SideCache {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  uint64_t key = 0;
  std::vector<uint32_t> pixels;
};

// What the application takes from the platform besides the loop. Every part may be absent.
struct Services {
  platform::Dialogs* dialogs = nullptr;
  platform::Clipboard* clipboard = nullptr;
  // Makes the presenter and the caret layer for the new window; null: the plain pixel buffer.
  std::function<std::unique_ptr<Presenter>(platform::Window&)> make_presenter;
  std::function<std::unique_ptr<CaretLayer>(platform::Window&)> make_layer;
  // Makes the preview web view in the window; null: no preview can be shown.
  std::function<std::unique_ptr<platform::WebViewHost>(platform::Window&, const platform::WebInit&, std::string&)>
      make_web;
  // Starts loading the web engine ahead of the first preview; may be absent.
  std::function<void()> preload_web;
  // Makes the menu bar host for the new window; null: no menu bar.
  std::function<std::unique_ptr<platform::MenuHost>(platform::Window&)> make_menu;
  // Makes the view of an item of `kind` from its source, with ctx.id the item's id; null for a
  // kind it does not open. When absent, the views of the table of kinds (views::open) serve.
  std::function<std::unique_ptr<View>(std::string_view kind, std::string_view source, ViewCtx& ctx)> make_view;
  // The window, made with `main_window()` before the application so that the start's other work
  // goes on meanwhile; null: the loop's start makes it.
  std::shared_ptr<platform::Window> window;
};

// The title and sizes of the application's window.
platform::WindowSpec main_window();

// How long each phase of the caret's blink lasts, and how long after the last change a save waits.
inline constexpr auto kBlinkPhase = std::chrono::milliseconds(530);
inline constexpr auto kSaveDelay = std::chrono::milliseconds(700);
// How long the store must have written nothing before the idle step copies its log into the
// database file, so that the copy never lengthens a save, a table's change or the frame after it.
inline constexpr auto kLogCopyDelay = std::chrono::milliseconds(700);

// The instant the program began, for the "first frame" timing line.
std::optional<platform::Instant>& started();

class App final : public platform::LoopHandler, private ViewHost {
 public:
  using Instant = platform::Instant;

  // Builds the state over an open store: the theme, the welcome items of a first run, the
  // sidebar, the fonts, and the item to reopen.
  App(Store store, const platform::Clock& clock, Services services = {});

  // Event loop calls.
  void resumed(platform::Loop& loop) override;
  void window_event(platform::Loop& loop, const platform::WindowEvent& event) override;
  void user_event(platform::Loop& loop, UserEvent event) override;
  void about_to_wait(platform::Loop& loop) override;

  // Opening, creating and the mode.
  void open_item(const std::string& id);
  void apply_mode();
  void create(const std::string& kind, const std::string& source);
  void duplicate(const std::string& id);
  void act(const overlay::Cmd& cmd, const std::string& text);

  // The workspace's lists, menus and prompts (each replaces an open overlay), and the yes/no
  // dialog that deleting asks first with.
  void quick_open();
  void show_trash();
  void new_menu(std::optional<overlay::Point> at);
  void row_menu(const std::string& id, bool is_folder, float x, float y);
  void space_menu();
  void footer_menu(float x, float y);
  bool confirm(const std::string& title, const std::string& text);
  // Files brought in as items: uploaded as files, or imported as pages and documents; a path
  // without an extension that imports is uploaded.
  void upload();
  void import_files();
  void import_path(const std::string& path);
  void upload_path(const std::string& path);

  // Menu commands: the workspace ids run here, every other id goes to the content.
  void content_command(std::string_view id);
  void set_theme(bool dark);
  // Writes the open item to a file chosen in the save dialog.
  void export_file();

  // Change tracking and saving.
  void poke();
  // Writes the open item when a save is pending; false when the write failed (it stays pending).
  // The saves that typing sets off give up at once on a busy database (`Wait::No`).
  bool flush(store::Wait wait = store::Wait::Busy);
  // Closes the work on the open item; false when its pending save could not be written.
  bool leave(const std::optional<std::string>& keep);

  // The sidebar.
  void reload_tree();
  void side_click(const Hit& hit, uint16_t button, float x, float y);

  // Frames.
  void repaint();
  // Places, loads or hides the preview web view after a frame.
  void sync_web();
  void present();
  // The window title as the last frame set it.
  std::string title_line();

  Mods mods() const { return {modifiers.shift, modifiers.option, modifiers.command}; }
  bool content_dragging() const;
  // The context of a call to the open view, or to the view of the item `id` while it is built.
  ViewCtx ctx() { return ctx_for(current.value_or(std::string())); }
  ViewCtx ctx_for(const std::string& id) {
    return ViewCtx{
        fonts,    store,       id, dark, services.clipboard, services.dialogs, this, mods(), modifiers.control,
        &decoder, &row_decoder};
  }
  float content_x() const { return sidebar_shown ? kSidebarWidth : 0; }

 private:
  // Tests and benchmarks read the state through this (tests/support/app_probe.h).
  friend struct AppProbe;

  const platform::Clock& clock;
  Services services;
  // The dialogs the services gave, each shown after a fresh frame; `services.dialogs` points here.
  std::unique_ptr<FramedDialogs> framed_dialogs;
  // State. Declared in the order the start builds it.
  Store store;
  std::optional<std::string> welcome_;  // the welcome page made by a first start
  bool dark = false;                    // the setting "dark" is exactly "1"
  Sidebar sidebar;
  Fonts fonts;
  bool prof = false;
  Content content;
  std::string title;
  std::optional<std::string> current;
  std::optional<caret::Blink> blink;
  std::optional<SideCache> side_cache;
  std::optional<Gfx> gfx;
  std::optional<webview::WebHost> web;  // the preview, made on first need; goes before the window
  // The menu bar, made with the window and kept for the whole run.
  std::unique_ptr<platform::MenuHost> menu;
  Instant press_at;
  float press_x = 0, press_y = 0;
  uint32_t presses = 0;
  Instant blink_at;
  std::optional<Instant> save_at;
  std::optional<Instant> redraw_at;
  float pointer_x = 0, pointer_y = 0;
  platform::Modifiers modifiers;
  render::ImageDecoder decoder = system_image_decoder();
  render::RowDecoder row_decoder = system_row_decoder();
  bool sidebar_shown = true;
  bool caret_on = true;
  bool focused = true;
  bool occluded = false;
  bool edit = true;
  // The last save failed: it stays pending, is retried, and the title line and footer say so.
  bool save_failed = false;
  // The database file vanished or moved during the run and was written back; the footer says so.
  bool file_restored = false;
  // The store's count of changes that its log holds and the file may lack, as the idle step last
  // saw it, and when the idle step copies them (kLogCopyDelay after the count last grew).
  uint64_t log_changes = 0;
  std::optional<Instant> log_copy_at;
  // A view's status message and when it expires; an item a view asked to open next.
  std::string view_message;
  Instant view_message_until;
  std::optional<std::string> open_next;
  // The command overlay while it is open.
  std::optional<overlay::Overlay> overlay;
  // Expires with the application, so that a watched opener that ends later reports to no one.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  // ViewHost
  bool open_url(std::string_view url) override;
  void go_to_item(std::string_view id) override { open_next = std::string(id); }
  void status(std::string_view message) override;
  void redraw() override { request_redraw(); }

  Instant now() const { return clock.now(); }
  void request_redraw();
  void open_content(const std::string& id, const std::string& kind, const std::string& source);
  void key(platform::Loop& loop, const platform::ev::Key& e);
  void preedit(const platform::ev::Preedit& e);
  void commit(const platform::ev::Commit& e);
  void button(const platform::ev::PointerButton& e);
  void moved(const platform::ev::PointerMoved& e);
  // The pointer is no longer over the content: the sidebar's and the view's hover end.
  void left_content();
  void wheel(const platform::ev::Wheel& e);
  void focus(bool focused);
  void close(platform::Loop& loop);
  void end_run(platform::Loop& loop);
  // The save state: the footer's text, and the failure that the title line and footer show.
  std::string footer_text() const;
  void set_save_failed(bool failed);
  // Writes a database file that vanished or moved back from the open connection; false when it
  // is gone and could not be.
  bool keep_file();
  bool content_key(std::string_view name, Mods m);
  void content_text(std::string_view text);
  void set_cursor(platform::CursorShape shape);
  // A message dialog with one OK button; nothing without dialogs.
  void tell(std::string_view title, const std::string& text);
  // The parts of a frame.
  std::string title_for_frame();
  void paint_content(SkPainter& painter, float cw, float ch);
  void paint_sidebar(SkPainter& painter, render::Image& frame, double s, float oy, float ch);
  void present_with_carets(const std::vector<caret::Mark>& marks, double s);
  void paint_notice(render::Canvas& p, float w, float h, std::string_view heading, std::string_view line);
  void blink_step(Instant t);
  std::optional<std::string> source_of_content();
  // Workspace acts with more than one step.
  void trash(const std::string& id, bool is_folder);
  void rename_item(const std::string& id, const std::string& name);
  void empty_trash();
  void set_space(const std::string& id);
  void show_overlay(overlay::Overlay o);
  void ask(std::string_view heading, std::string initial, overlay::Cmd then);
  // The open overlay's input.
  std::pair<float, float> window_size() const;
  void overlay_reply(overlay::Reply r);
  void overlay_key(const platform::ev::Key& e);
  // The clipboard's plain text typed into the overlay's field, control characters removed.
  void overlay_paste();
  void overlay_press(float x, float y);
  void overlay_move(float x, float y);
};

}  // namespace shell
