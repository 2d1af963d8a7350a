// Input to the command overlay while it is open: it takes every key, composition and press.
#include "base/text.h"
#include "base/text_keys.h"
#include "shell/app.h"

namespace shell {

std::pair<float, float> App::window_size() const {
  if (!gfx || !gfx->window) return {0, 0};
  const double s = gfx->window->scale_factor() > 0 ? gfx->window->scale_factor() : 1;
  const platform::DeviceSize d = gfx->window->inner_size();
  return {static_cast<float>(d.width / s), static_cast<float>(d.height / s)};
}

void App::overlay_reply(overlay::Reply r) {
  switch (r.kind) {
    case overlay::Reply::Close: overlay.reset(); break;
    case overlay::Reply::Run:
      // Closed first, so that the command may open another overlay.
      overlay.reset();
      if (r.act) act(*r.act, r.text);
      break;
    default: break;
  }
}

void App::overlay_key(const platform::ev::Key& e) {
  // The field reads the Linux text-editing keys as the overlay knows them (Ctrl+Backspace
  // removes a word); the clipboard commands they may stand for have no place in it.
  text_keys::EditorKey k = text_keys::translate(e.name, mods(), modifiers.control);
  if (!k.command.empty()) {
    if (k.command == "paste") overlay_paste();
    poke();
    return;
  }
  overlay::Reply r = overlay->key(k.name, k.mods);
  if (r.kind == overlay::Reply::Pass) {
    if (!k.mods.command) {
      std::string text = strip_controls(e.text);
      if (!text.empty()) overlay->type_text(text);
    }
  } else {
    overlay_reply(std::move(r));
  }
  poke();
}

void App::overlay_paste() {
  if (!overlay || !services.clipboard) return;
  if (std::optional<std::string> text = services.clipboard->text()) overlay->type_text(strip_controls(*text));
}

void App::overlay_press(float x, float y) {
  auto [w, h] = window_size();
  overlay_reply(overlay->click(w, h, x, y));
  poke();
}

void App::overlay_move(float x, float y) {
  auto [w, h] = window_size();
  std::optional<size_t> r = overlay->row_at(w, h, x, y);
  if (r && *r != overlay->sel) {
    overlay->sel = *r;
    poke();
  }
  set_cursor(platform::CursorShape::Arrow);
}

}  // namespace shell
