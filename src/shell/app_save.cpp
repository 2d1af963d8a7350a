#include "base/tr.h"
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

std::string App::footer_text() const {
  if (save_failed) return std::string(tr("Không lưu được", "Couldn't save"));
  if (file_restored) return std::string(tr("Đã khôi phục tệp dữ liệu", "Database file restored"));
  return std::string(tr("Lưu trên máy này", "Saved on this device"));
}

void App::set_save_failed(bool failed) {
  if (save_failed == failed) return;
  save_failed = failed;
  sidebar.footer = footer_text();
  request_redraw();
}

bool App::keep_file() {
  switch (store.keep_file()) {
    case store::FileCheck::Same: return true;
    case store::FileCheck::Restored:
      file_restored = true;
      sidebar.footer = footer_text();
      request_redraw();
      return true;
    case store::FileCheck::Lost: return false;
  }
  return false;
}

bool App::flush(store::Wait wait) {
  if (!std::exchange(save_at, std::nullopt)) return true;
  if (!current) return true;
  std::optional<std::string> source = source_of_content();
  if (!source) return true;
  // A database file that is gone is written back first: a save into it would be lost.
  store::Saved saved;
  if (keep_file()) saved = store.save_item(*current, *source, wait);
  if (!saved.written) {
    // Keep the change: it stays pending and is tried again; the title line and footer say so.
    save_at = now() + kRetryDelay;
    set_save_failed(true);
    return false;
  }
  set_save_failed(false);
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
