// Menu commands: the dispatcher of the menu bar's ids, and the content commands that turn the
// menu's vocabulary into each editor's operations and clipboard round trips.
#include <cmath>
#include <filesystem>

#include "shell/app.h"
#include "shell/doc_images.h"
#include "shell/files.h"
#include "shell/text.h"
#include "shell/tr.h"

namespace shell {
namespace {

// The largest image file an insertion reads.
constexpr uint64_t kImageFileLimit = 64ull << 20;

std::string_view after(std::string_view id, std::string_view prefix) {
  return id.substr(0, prefix.size()) == prefix ? id.substr(prefix.size()) : std::string_view();
}

// A document's HTML fragment as a whole HTML document, as other programs expect it.
std::string html_document(std::string_view fragment) {
  return "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>" +
         std::string(fragment) + "</body></html>";
}

// The pasteboard write of a document. A cut deletes only once the clipboard took the text.
void doc_clip(editor::Editor& ed, platform::Clipboard* clipboard, bool cut) {
  if (!clipboard || (cut && ed.read_only)) return;
  std::optional<editor::Clip> c = ed.copy();
  if (!c) return;
  if (!clipboard->set(html_document(c->html), c->text)) return;
  if (cut) ed.cut();
}

void doc_paste(editor::Editor& ed, platform::Clipboard* clipboard, bool plain) {
  if (!clipboard) return;
  std::string html = plain ? std::string() : clipboard->html().value_or(std::string());
  std::string text = clipboard->text().value_or(std::string());
  if (html.empty() && text.empty()) return;
  ed.paste(html, text);
}

void zoom_to(editor::Editor& ed, float z) {
  if (std::isfinite(z)) ed.command("zoom", shortest_decimal(z));
}

void page_command(md::MdEditor& ed, std::string_view id, platform::Clipboard* clipboard) {
  if (id == "ul" || id == "ol" || id == "todo") {
    ed.set_type(id);
  } else if (std::string_view ty = after(id, "ty:"); !ty.empty()) {
    ed.set_type(ty);
  } else if (id == "bold") {
    ed.wrap("**");
  } else if (id == "italic") {
    ed.wrap("*");
  } else if (id == "strike") {
    ed.wrap("~~");
  } else if (id == "rule") {
    ed.paste("\n---\n");
  } else if (id == "undo") {
    ed.undo();
  } else if (id == "redo") {
    ed.redo();
  } else if (id == "copy") {
    if (std::optional<std::string> t = ed.copy(); t && clipboard) clipboard->set(std::nullopt, *t);
  } else if (id == "cut") {
    // The text leaves the page only once the clipboard holds it.
    if (ed.read_only || !clipboard) return;
    if (std::optional<std::string> t = ed.copy(); t && clipboard->set(std::nullopt, *t)) ed.cut();
  } else if (id == "paste" || id == "pastePlain") {
    if (!clipboard) return;
    if (std::optional<std::string> t = clipboard->text()) ed.paste(*t);
  } else if (id == "selectAll") {
    ed.select_all();
  }
}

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
  set_meta(store, "dark", d ? "1" : "0");
  sidebar.dark = d;
  sidebar.rebuild();
  side_cache.reset();
  if (DocContent* doc = content.doc()) {
    doc->ed.theme = d ? paint::Theme::dark() : paint::Theme::light();
  } else if (Page* p = content.page()) {
    p->ed.palette = page_palette(d);
    p->ed.reanalyse = true;
  } else if (View* v = content.view()) {
    v->set_dark(d);
  }
}

void App::content_command(std::string_view id) {
  if (View* v = content.view()) {
    ViewCtx c = ctx();
    if (!v->command(c, id) && id == "fit") v->command(c, "zoomFit");
    return;
  }
  if (Page* p = content.page()) {
    page_command(p->ed, id, services.clipboard);
    return;
  }
  DocContent* d = content.doc();
  if (!d) return;
  editor::Editor& ed = d->ed;
  if (std::string_view ty = after(id, "ty:"); !ty.empty()) ed.command("type", ty);
  else if (std::string_view al = after(id, "al:"); !al.empty()) ed.command("align", al);
  else if (id == "ul" || id == "ol") ed.command("list", id);
  else if (id == "todo") ed.command("list", "check");
  else if (id == "table") ed.command("table", "3x3");
  else if (id == "a4" || id == "letter") ed.command("pageSize", id);
  else if (id == "zoomIn") zoom_to(ed, ed.zoom * 1.1f);
  else if (id == "zoomOut") zoom_to(ed, ed.zoom / 1.1f);
  else if (id == "zoom100") ed.command("zoom", "1");
  else if (id == "find" || id == "replace") open_find(id == "replace");
  else if (id == "cut" || id == "copy") doc_clip(ed, services.clipboard, id == "cut");
  else if (id == "paste" || id == "pastePlain") doc_paste(ed, services.clipboard, id == "pastePlain");
  else if (id == "image") insert_image();
  else ed.command(id, "");
}

void App::insert_image() {
  DocContent* d = content.doc();
  // A document in viewing mode takes no image, so none is asked for.
  if (!d || d->ed.read_only || !services.dialogs) return;
  std::optional<std::string> path = services.dialogs->open_file(
      "", {platform::FileFilter{std::string(tr("Ảnh", "Images")), {"png", "jpg", "jpeg", "gif", "webp"}}});
  if (!path) return;
  std::optional<std::vector<uint8_t>> bytes = read_regular_file(*path, kImageFileLimit);
  if (!bytes) return;
  std::string name = std::filesystem::path(*path).filename().string();
  if (name.empty() || !valid_utf8(name)) name = "image.png";
  const std::string src = image_source(*d, name, *bytes);
  if (!add_image(*d, store, current.value_or(std::string()), src, std::move(*bytes))) return;
  d->ed.insert_image(src, name, std::nullopt);
}

}  // namespace shell
