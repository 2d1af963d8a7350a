// Menu commands: the dispatcher of the menu bar's ids, and the content commands that hand the
// rest to the open view (and insert a document's images).
#include <filesystem>

#include "shell/app.h"
#include "shell/doc_images.h"
#include "shell/files.h"
#include "base/text.h"
#include "base/tr.h"

namespace shell {
namespace {

// The largest image file an insertion reads.
constexpr uint64_t kImageFileLimit = 64ull << 20;

}  // namespace

void App::user_event(platform::Loop& loop, UserEvent event) {
  const std::string& id = event.command;
  using overlay::Act;
  if (id == "quit") {
    close(loop);
    return;
  }
  if (id == "mode") {
    act(Act::ToggleMode, "");
  } else if (id == "dark" || id == "light") {
    set_theme(id == "dark");
  } else if (id == "trash") {
    if (current) act(Act::Trash, *current);
  } else if (id == "newDoc") {
    create("doc", "");
  } else if (id == "newPage") {
    create("note", "");
  } else if (id == "newFolder") {
    act(Act::NewFolderPrompt, "");
  } else if (id == "newMenu") {
    new_menu();
  } else if (id == "upload") {
    upload();
  } else if (id == "rename") {
    if (current) act(Act::RenameItemPrompt, *current);
  } else if (id == "duplicate") {
    if (current) duplicate(std::string(*current));
  } else if (id == "search") {
    quick_open();
  } else if (id == "trashView") {
    show_trash();
  } else if (id == "import") {
    import_file();
  } else if (id == "export") {
    export_file();
  } else if (id == "sidebar") {
    sidebar_shown = !sidebar_shown;
  } else if (View* v = content.view(); id == "al:center" && v && v->has_preview()) {
    // Ctrl+E switches a view with a preview between viewing and editing.
    act(Act::ToggleMode, "");
  } else {
    content_command(id);
  }
  poke();
}

void App::set_theme(bool d) {
  dark = d;
  store.set_meta("dark", d ? "1" : "0");  // a failure is ignored
  sidebar.dark = d;
  sidebar.rebuild();
  side_cache.reset();
  if (View* v = content.view()) v->set_dark(d);
}

void App::content_command(std::string_view id) {
  View* v = content.view();
  if (!v) return;
  if (id == "image") {
    if (auto* d = dynamic_cast<views::DocView*>(v)) insert_image(*d);
    return;
  }
  ViewCtx c = ctx();
  if (!v->command(c, id) && id == "fit") v->command(c, "zoomFit");
}

void App::insert_image(views::DocView& d) {
  // A document in viewing mode takes no image, so none is asked for.
  if (d.ed.read_only || !services.dialogs) return;
  std::optional<std::string> path = services.dialogs->open_file(
      "", {platform::FileFilter{std::string(tr("Ảnh", "Images")), {"png", "jpg", "jpeg", "gif", "webp"}}});
  if (!path) return;
  std::optional<std::vector<uint8_t>> bytes = read_regular_file(*path, kImageFileLimit);
  if (!bytes) return;
  std::string name = std::filesystem::path(*path).filename().string();
  if (name.empty() || !valid_utf8(name)) name = "image.png";
  const std::string src = image_source(d, name, *bytes);
  if (!add_image(d, store, current.value_or(std::string()), src, std::move(*bytes))) return;
  d.ed.insert_image(src, name, std::nullopt);
}

}  // namespace shell
