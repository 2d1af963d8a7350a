/*
 * Creates the main window and routes its events to the sidebar, the overlay or the content view.
 * window_event picks a handler by the event's type, and an open overlay comes before the content,
 * though a few shortcuts are tested even earlier. Pointer positions arrive in window units and are
 * shifted by content_x before the view sees them. Modifiers and the pointer's position are stored
 * as they change, because later clicks and wheel turns rely on them. Handlers ask for a new frame
 * instead of painting; only RedrawRequested leads to repaint.
 */
#include <cmath>
#include <type_traits>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/tr.h"
#include "shell/app.h"
#include "shell/menus.h"
#include "shell/open_url.h"

namespace shell {
namespace {

using platform::CursorShape;

CursorShape shape_of(Cursor c) {
  switch (c) {
    case Cursor::Text: return CursorShape::Text;
    case Cursor::Hand: return CursorShape::Hand;
    case Cursor::Move: return CursorShape::Move;
    case Cursor::Crosshair: return CursorShape::Crosshair;
    case Cursor::ResizeLR: return CursorShape::ResizeLR;
    case Cursor::ResizeUD: return CursorShape::ResizeUD;
    default: return CursorShape::Arrow;
  }
}

// Whether a committing key may go on as typed text: none of its characters is a letter, a
// digit, a control character or a private-use function-key character.
bool typeable(std::string_view k) {
  // `decode` sets `len` to the size of the character it read, and the loop steps by it. Malformed
  // text gives a negative value and is refused. Thus "." and a space pass, while "a" and "5" do
  // not.
  for (size_t i = 0, len = 0; i < k.size(); i += len) {
    const UChar32 c = utf8::decode(k, i, len);
    if (c < 0) return false;
    if (c < 32 || (c >= 127 && c <= 159) || (c >= 0xF700 && c <= 0xF8FF)) return false;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return false;
    if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) return false;
  }
  return true;
}

}  // namespace

platform::WindowSpec main_window() { return {"Vornic", 1280, 860, 560, 360}; }

void App::resumed(platform::Loop& loop) {
  // A second resume changes nothing: the window, presenter, layer and menu are made once.
  if (gfx) return;
  std::shared_ptr<platform::Window> window =
      services.window ? std::move(services.window) : loop.create_window(main_window());
  if (!window) {
    std::fputs("không mở được cửa sổ\n", stderr);
    std::exit(1);
  }
  // The set is put together locally and moved into `gfx` at the end, so `gfx` is never seen half
  // filled. Presenter and layer are made from the window, which therefore comes first.
  Gfx g;
  g.window = window;
  if (services.make_presenter) g.present = services.make_presenter(*window);
  if (services.make_layer) g.layer = services.make_layer(*window);
  if (services.make_menu) menu = services.make_menu(*window);
  if (menu) menu->install(build_menu());
  gfx = std::move(g);
  poke();
}

void App::window_event(platform::Loop& loop, const platform::WindowEvent& event) {
  namespace ev = platform::ev;
  // The branch is chosen at compile time for each event type; a type without a branch is ignored.
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::Resized> || std::is_same_v<E, ev::ScaleChanged>) {
          poke();
        } else if constexpr (std::is_same_v<E, ev::CloseRequested>) {
          close(loop);
        } else if constexpr (std::is_same_v<E, ev::EndRequested>) {
          end_run(loop);
        } else if constexpr (std::is_same_v<E, ev::FileDropped>) {
          import_path(e.path);
          poke();
        } else if constexpr (std::is_same_v<E, ev::Focus>) {
          focus(e.focused);
        } else if constexpr (std::is_same_v<E, ev::Occluded>) {
          occluded = e.occluded;
          if (!occluded) poke();
        } else if constexpr (std::is_same_v<E, ev::ModifiersChanged>) {
          modifiers = e.mods;
        } else if constexpr (std::is_same_v<E, ev::Key>) {
          key(loop, e);
        } else if constexpr (std::is_same_v<E, ev::Preedit>) {
          preedit(e);
        } else if constexpr (std::is_same_v<E, ev::Commit>) {
          commit(e);
        } else if constexpr (std::is_same_v<E, ev::PointerButton>) {
          button(e);
        } else if constexpr (std::is_same_v<E, ev::PointerMoved>) {
          moved(e);
        } else if constexpr (std::is_same_v<E, ev::PointerLeft>) {
          // Without this the last row pointed at would stay highlighted after the pointer has
          // gone.
          if (sidebar.hover) {
            sidebar.hover.reset();
            poke();
          }
          left_content();
        } else if constexpr (std::is_same_v<E, ev::Wheel>) {
          wheel(e);
        } else if constexpr (std::is_same_v<E, ev::RedrawRequested>) {
          repaint();
        }
      },
      event);
}

void App::close(platform::Loop& loop) {
  keep_file();
  // The question comes only if leaving the item fails. Choosing to stay keeps the loop running
  // with the item open; with no dialogs available the program quits without asking.
  if (!leave(std::nullopt) && services.dialogs) {
    bool quit = services.dialogs->confirm(
        std::string(tr("Không lưu được", "Couldn't save")),
        std::string(tr("Mục đang mở chưa lưu được. Vẫn thoát và bỏ thay đổi?",
                       "The open item could not be saved. Quit anyway and lose the changes?")),
        std::string(tr("Thoát", "Quit")), std::string(tr("Ở lại", "Stay")));
    if (!quit) {
      poke();
      return;
    }
  }
  loop.exit();
}

// The system ends the run (a signal, the display gone): the open item is left as on quitting,
// without a question that nobody may be there to answer, and the loop ends.
void App::end_run(platform::Loop& loop) {
  keep_file();
  leave(std::nullopt);
  loop.exit();
}

void App::focus(bool f) {
  focused = f;
  if (View* v = content.view()) v->set_focused(f);
  // Losing focus saves at once instead of waiting for the delay, but without waiting on a busy
  // database.
  if (!f) flush(store::Wait::No);
  poke();
}

bool App::content_key(std::string_view name, Mods m) {
  View* v = content.view();
  if (!v) return false;
  ViewCtx c = ctx();
  return v->key(c, name, m);
}

void App::content_text(std::string_view text) {
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->type_text(c, text);
  }
}

void App::key(platform::Loop& loop, const platform::ev::Key& e) {
  const std::string& name = e.name;
  if (name.empty()) return;
  Mods m = mods();
  // Ctrl with a digit is the menu's shortcut when the key carries that digit. GTK matches its
  // accelerators by what the key types, so with Shift held, where the digit row types "*" or
  // "(", the menu never sees them; they run here, before the content sees the key.
  if (m.command && e.digit) {
    // A digit that no menu entry claims falls through and is handled like any other key.
    if (std::optional<std::string> id = digit_shortcut(build_menu(), e.digit, m.shift, m.option)) {
      user_event(loop, UserEvent{*id});
      return;
    }
  }
  // Quitting by its shortcut where no menu bar took the key first (the menu's accelerator runs
  // before the content sees it).
  if (m.command && !m.option && (name == "q" || name == "Q")) {
    close(loop);
    return;
  }
  // Quick open by its shortcut. Where the menu bar carries it, its accelerator runs first and
  // the key never gets here, so the command runs once either way.
  if (m.command && !m.option && !m.shift && (name == "k" || name == "K")) {
    quick_open();
    return;
  }
  // Switching between viewing and editing by its shortcut, until the menu bar carries it.
  if (current && m.command && m.shift && !m.option && (name == "e" || name == "E")) {
    act(overlay::Act::ToggleMode, "");
    return;
  }
  // The command overlay takes every key while it is open.
  if (overlay) {
    overlay_key(e);
    return;
  }
  // While viewing, a bare "e" starts editing. The test stands after the overlay's so that the
  // letter can still be typed there, and it reads the raw modifiers so that Control counts as
  // well.
  if (current && !edit && (name == "e" || name == "E") && !modifiers.option && !modifiers.command &&
      !modifiers.control) {
    act(overlay::Act::ToggleMode, "");
    return;
  }
  View* v = content.view();
  if (!v) return;
  // The view first gets the key by name, as a command; only a key it refuses can become typed
  // text.
  if (content_key(name, m)) {
    poke();
    return;
  }
  // Command combinations never type. During a composition the text arrives through `commit`, so
  // inserting it here would enter it twice.
  if (m.command || v->composing()) return;
  std::string text = strip_controls(e.text);
  if (text.empty()) return;
  content_text(text);
  poke();
}

void App::preedit(const platform::ev::Preedit& e) {
  if (overlay) {
    overlay->preedit = e.text;
    poke();
    return;
  }
  View* v = content.view();
  // An empty preedit is passed on only during a composition, where it clears the text shown so
  // far; otherwise it has nothing to update.
  if (v && (!e.text.empty() || v->composing())) {
    ViewCtx c = ctx();
    v->compose_update(c, e.text);
  }
  poke();
}

void App::commit(const platform::ev::Commit& e) {
  if (overlay) {
    overlay->preedit.clear();
    overlay->type_text(e.text);
    poke();
    return;
  }
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->compose_end(c, e.text);
  } else {
    poke();
    return;
  }
  const std::string& k = e.committing_key;
  // The key that ended the composition still has to act, unless the committed text already ends
  // with it. "việt." committed by "." is complete, while "việt" committed by a space still needs
  // the space.
  if (!k.empty() && !(e.text.size() >= k.size() && e.text.compare(e.text.size() - k.size(), k.size(), k) == 0)) {
    // Control and function-key characters are replayed as named keys with the current modifiers,
    // so Enter or an arrow does its work after the commit. Anything else is typed only if
    // `typeable` allows it, and a letter or digit is dropped.
    std::optional<char32_t> c = utf8::only_char(k);
    const char* named = nullptr;
    if (c == 13u || c == 10u || c == 3u) named = "Enter";
    else if (c == 9u || c == 25u) named = "Tab";
    else if (c == 0xF700u) named = "ArrowUp";
    else if (c == 0xF701u) named = "ArrowDown";
    else if (c == 0xF702u) named = "ArrowLeft";
    else if (c == 0xF703u) named = "ArrowRight";
    if (named) content_key(named, mods());
    else if (typeable(k)) content_text(k);
  }
  poke();
}

void App::button(const platform::ev::PointerButton& e) {
  if (overlay) {
    // Only presses reach the overlay, and releases are swallowed so the content never gets one
    // whose press it didn't see.
    if (e.pressed) overlay_press(e.x, e.y);
    return;
  }
  const float height = gfx ? static_cast<float>(gfx->window->inner_size().height / gfx->window->scale_factor()) : 0;
  // The sidebar takes presses of any button, the content only the primary one. During a content
  // drag the sidebar is skipped.
  if (e.pressed && sidebar_shown && !content_dragging()) {
    if (std::optional<Hit> h = sidebar.hit(height, e.x, e.y)) {
      side_click(*h, static_cast<uint16_t>(e.button), e.x, e.y);
      return;
    }
  }
  if (e.button != platform::ev::Button::Primary) return;
  const float x = e.x - content_x(), y = e.y;
  if (!e.pressed) {
    if (View* v = content.view()) {
      ViewCtx c = ctx();
      v->pointer_up(c, x, y);
    }
    poke();
    return;
  }
  const Instant t = now();
  // Each press is compared with the one before it, not with the first of the run. Presses at 0,
  // 400 and 800 ms on one spot count 1, 2 and 3; a gap of 450 ms or a move of 5 units starts again
  // at 1.
  const bool again = t - press_at < std::chrono::milliseconds(450) && std::hypot(x - press_x, y - press_y) < 5;
  uint32_t count = again ? presses + 1 : 1;
  press_at = t;
  press_x = x;
  press_y = y;
  presses = count;
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->pointer_down(c, x, y, modifiers.shift, static_cast<int>(count));
    // The view can't switch mode or export by itself: it leaves a request during pointer_down,
    // which is collected here. The mode is applied before any export starts.
    ModeRequest r = v->take_mode_request();
    if (r != ModeRequest::None) {
      edit = r == ModeRequest::Edit;
      apply_mode();
    }
    if (v->take_export_request()) export_file();
  }
  poke();
}

void App::set_cursor(platform::CursorShape shape) {
  if (gfx) gfx->window->set_cursor(shape);
}

void App::moved(const platform::ev::PointerMoved& e) {
  pointer_x = e.x;
  pointer_y = e.y;
  if (overlay) {
    // The content is told that the pointer has left, so nothing beneath the overlay keeps its
    // hover state.
    left_content();
    overlay_move(e.x, e.y);
    return;
  }
  const float height = gfx ? static_cast<float>(gfx->window->inner_size().height / gfx->window->scale_factor()) : 0;
  // A drag begun in the content keeps getting moves over the sidebar, where `x` becomes negative
  // after the shift.
  const bool dragging = content_dragging();
  if (sidebar_shown && !dragging) {
    if (std::optional<Hit> h = sidebar.hit(height, e.x, e.y)) {
      left_content();
      if (sidebar.hover != h) {
        sidebar.hover = h;
        poke();
      }
      set_cursor(CursorShape::Arrow);
      return;
    }
  }
  if (sidebar.hover) {
    sidebar.hover.reset();
    poke();
  }
  const float x = e.x - content_x(), y = e.y;
  CursorShape shape = CursorShape::Arrow;
  View* v = content.view();
  if (v) {
    ViewCtx c = ctx();
    // The move is delivered before the hover query, so the cursor shape reflects the drag's new
    // state.
    if (v->dragging()) v->pointer_move(c, x, y);
    shape = shape_of(v->hover(c, x, y));
  }
  if (content_dragging() || (v && v->hover_feedback())) poke();
  set_cursor(shape);
}

void App::left_content() {
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->pointer_left(c);
  }
}

void App::wheel(const platform::ev::Wheel& e) {
  if (overlay) return;
  const double s = gfx ? gfx->window->scale_factor() : 1;
  // The platform's deltas are positive when the content moves right and down; ours are positive
  // when it moves up.
  float dx = 0, dy = 0;
  // A wheel step counts as 48 units, so -1 line scrolls by 48. Pixel deltas are in device pixels
  // and are divided by the scale: -30 at 1.5 scrolls by 20.
  if (e.lines) {
    dx = static_cast<float>(-48 * e.dx);
    dy = static_cast<float>(-48 * e.dy);
  } else {
    dx = static_cast<float>(-e.dx / s);
    dy = static_cast<float>(-e.dy / s);
  }
  const float height = gfx ? static_cast<float>(gfx->window->inner_size().height / s) : 0;
  // The target is chosen by the pointer position stored by the last move.
  if (sidebar_shown && pointer_x < kSidebarWidth) {
    sidebar.scroll_by(height, dy);
  } else if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->wheel(c, pointer_x - content_x(), pointer_y, dx, dy);
  }
  request_redraw();
}

bool App::content_dragging() const {
  View* v = content.view();
  return v && v->dragging();
}

}  // namespace shell
