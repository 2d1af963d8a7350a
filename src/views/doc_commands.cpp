// The menu's command ids on a document: editor commands, the clipboard round trips and find.
#include <cmath>

#include "base/text.h"
#include "platform/clipboard.h"
#include "views/doc_clipboard.h"
#include "views/doc_images.h"
#include "views/doc_view.h"

namespace views {
namespace {

// Empty means either no match or nothing behind the prefix, so a bare "ty:" is not taken as a type
// command and falls through to the editor.
std::string_view after(std::string_view id, std::string_view prefix) {
  return id.substr(0, prefix.size()) == prefix ? id.substr(prefix.size()) : std::string_view();
}

// A document's HTML fragment as a whole HTML document, as other programs expect it.
std::string html_document(std::string_view fragment) {
  return "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>" +
         std::string(fragment) + "</body></html>";
}

}  // namespace

void clip_selection(editor::Editor& ed, platform::Clipboard* clipboard, bool cut) {
  if (!clipboard || (cut && ed.read_only)) return;
  std::optional<editor::Clip> c = ed.copy();
  if (!c) return;
  // The order protects the text: the selection is removed only after the clipboard accepted it, so
  // a failed set() leaves the document unchanged. Copying also works in a read-only document.
  if (!clipboard->set(html_document(c->html), c->text)) return;
  if (cut) ed.cut();
}

void paste_clipboard(editor::Editor& ed, platform::Clipboard* clipboard, bool plain) {
  if (!clipboard) return;
  // A plain paste leaves the HTML empty, so the editor receives the text alone.
  std::string html = plain ? std::string() : clipboard->html().value_or(std::string());
  std::string text = clipboard->text().value_or(std::string());
  if (html.empty() && text.empty()) return;
  ed.paste(html, text);
}

namespace {

// Zoom factors in 32-bit floats, sent as the shortest decimal that reads back the same.
bool zoom_to(editor::Editor& ed, float z) { return std::isfinite(z) && ed.command("zoom", shell::shortest_decimal(z)); }

}  // namespace

// Translates menu ids into editor commands with arguments. Find, clipboard and image ids return
// true even when nothing changed, such as after a cancelled file dialog; the others return the
// editor's answer.
bool DocView::command(ViewCtx& ctx, std::string_view id) {
  if (std::string_view ty = after(id, "ty:"); !ty.empty()) return ed.command("type", ty);
  if (std::string_view al = after(id, "al:"); !al.empty()) return ed.command("align", al);
  if (id == "ul" || id == "ol") return ed.command("list", id);
  if (id == "todo") return ed.command("list", "check");
  if (id == "table") return ed.command("table", "3x3");
  if (id == "a4" || id == "letter") return ed.command("pageSize", id);
  // Steps multiply, so 1 goes to 1.1 and then about 1.21, and zooming out divides by the same
  // factor to undo a step up to rounding.
  if (id == "zoomIn") return zoom_to(ed, ed.zoom * 1.1f);
  if (id == "zoomOut") return zoom_to(ed, ed.zoom / 1.1f);
  if (id == "zoom100") return ed.command("zoom", "1");
  if (id == "find" || id == "replace") {
    open_find(id == "replace");
    return true;
  }
  if (id == "cut" || id == "copy") {
    clip_selection(ed, ctx.clipboard, id == "cut");
    return true;
  }
  if (id == "image") {
    insert_image(*this, ctx);
    return true;
  }
  if (id == "paste" || id == "pastePlain") {
    paste_clipboard(ed, ctx.clipboard, id == "pastePlain");
    return true;
  }
  // Ids without a case above go to the editor unchanged, with an empty argument.
  return ed.command(id, "");
}

}  // namespace views
