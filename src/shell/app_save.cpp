#include <sqlite3.h>

#include "shell/app.h"

namespace shell {
namespace {

constexpr auto kSaveDelay = std::chrono::milliseconds(700);
// A failed save is tried again after this long.
constexpr auto kRetryDelay = std::chrono::seconds(2);

// Removes the item when its source is empty and it was never synchronised; whether a row went.
bool delete_if_empty(Store& store, const std::string& id) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(store.conn, "DELETE FROM item WHERE id = ? AND source = '' AND remote = 0", -1, &st,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;
  }
  sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  bool done = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(store.conn) > 0;
  sqlite3_finalize(st);
  return done;
}

}  // namespace

void App::poke() {
  caret_on = true;
  blink_at = now() + std::chrono::milliseconds(530);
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
    if (delete_if_empty(store, *current)) {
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
