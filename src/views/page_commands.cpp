// The menu's command ids on a Markdown page.
#include "platform/clipboard.h"
#include "views/page_view.h"

namespace views {

// Returns whether the id is known, not whether anything changed: a paste without a clipboard is
// still true. PageView::key hands its translated shortcuts here and returns the same answer.
bool PageView::command(ViewCtx& ctx, std::string_view id) {
  platform::Clipboard* clipboard = ctx.clipboard;
  if (id == "ul" || id == "ol" || id == "todo") {
    ed.set_type(id);
  } else if (id.substr(0, 3) == "ty:") {
    // What follows the prefix is passed on as the type, unchecked here.
    ed.set_type(id.substr(3));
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
    if (ed.read_only || !clipboard) return true;
    // The && order matters: cut runs only after set reports success, and with nothing to copy
    // neither is called.
    if (std::optional<std::string> t = ed.copy(); t && clipboard->set(std::nullopt, *t)) ed.cut();
  } else if (id == "paste" || id == "pastePlain") {
    if (!clipboard) return true;
    if (std::optional<std::string> t = clipboard->text()) ed.paste(*t);
  } else if (id == "selectAll") {
    ed.select_all();
  } else {
    return false;
  }
  return true;
}

}  // namespace views
