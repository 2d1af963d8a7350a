// Menu commands: the dispatcher of the menu bar's ids, and the content commands that hand the
// rest to the open view.
#include "shell/app.h"

namespace shell {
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
    if (current) act(overlay::Cmd(Act::Trash, *current, false), "");
  } else if (id == "newDoc") {
    create("doc", "");
  } else if (id == "newPage") {
    create("note", "");
  } else if (id == "newFolder") {
    act(Act::NewFolderPrompt, "");
  } else if (id == "newMenu") {
    new_menu(std::nullopt);
  } else if (id == "upload") {
    upload();
  } else if (id == "rename") {
    if (current) act(overlay::Cmd(Act::RenameItemPrompt, *current), "");
  } else if (id == "duplicate") {
    if (current) duplicate(std::string(*current));
  } else if (id == "search") {
    quick_open();
  } else if (id == "trashView") {
    show_trash();
  } else if (id == "import") {
    import_files();
  } else if (id == "export") {
    export_file();
  } else if (id == "sidebar") {
    sidebar_shown = !sidebar_shown;
  } else if (View* v = content.view(); id == "al:center" && v && v->has_preview()) {
    // Ctrl+E switches a view with a preview between viewing and editing.
    act(Act::ToggleMode, "");
  } else if (overlay) {
    // The overlay is modal: content commands do not reach the item behind it; a paste goes into
    // its field.
    if (id == "paste" || id == "pastePlain") overlay_paste();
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
  ViewCtx c = ctx();
  if (!v->command(c, id) && id == "fit") v->command(c, "zoomFit");
}

}  // namespace shell
