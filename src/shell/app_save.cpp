#include "shell/app.h"

namespace shell {
namespace {

// A failed save is tried again after this long.
constexpr auto kRetryDelay = std::chrono::seconds(2);

}  // namespace

void App::poke() {
  caret_on = true;
  blink_at = now() + kBlinkPhase;
  View* v = content.view();
  if (v && v->take_dirty()) save_at = now() + kSaveDelay;
  request_redraw();
}

std::optional<std::string> App::source_of_content() {
  if (View* v = content.view()) return v->source();
  return std::nullopt;
}

bool App::flush() {
  if (!std::exchange(save_at, std::nullopt)) return true;
  if (!current) return true;
  std::optional<std::string> source = source_of_content();
  if (!source) return true;
  store::Saved saved = store.save_item(*current, *source);
  if (!saved.written) {
    // Keep the change: it stays pending and is tried again; the title line tells the user.
    save_at = now() + kRetryDelay;
    if (!save_failed) {
      save_failed = true;
      request_redraw();
    }
    return false;
  }
  checkpoint_due = true;
  if (save_failed) {
    save_failed = false;
    request_redraw();
  }
  for (store::Item& it : sidebar.items)
    if (it.id == *current) {
      if (it.title != saved.title) {
        it.title = saved.title;
        sidebar.rebuild();
        request_redraw();
      }
      break;
    }
  return true;
}

bool App::leave(const std::optional<std::string>& keep) {
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    v->flush(c);
    // The view may have committed an open edit: that edit is saved with the rest.
    if (v->take_dirty()) save_at = now();
  }
  if (!flush()) return false;
  if (current && (!keep || *keep != *current)) {
    if (store.delete_if_empty_unsynced(*current)) {
      std::erase_if(sidebar.items, [&](const store::Item& it) { return it.id == *current; });
      sidebar.rebuild();
      // The item is gone: the content area must not keep showing (and saving) it.
      content.v = std::monostate{};
      request_redraw();
    }
  }
  return true;
}

}  // namespace shell
