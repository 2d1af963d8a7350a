#include "views/open.h"

#include "views/board/board_view.h"
#include "views/code/code_view.h"
#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/page_view.h"

namespace views {

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (kind == "note") return std::make_unique<PageView>(source, ctx.fonts, ctx.dark, ctx.decoder);
  if (kind == "doc") return std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
  if (kind == "file") return std::make_unique<file::FileView>(source, ctx);
  if (kind == "board") return std::make_unique<board::BoardView>(source, ctx.dark);
  if (kind == "html")
    return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::HtmlPage, code::Lang::Html, source, true));
  if (kind == "fn")
    return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::Script, code::Lang::Js, source, true));
  // Each other kind's view joins here as it becomes a View: "db" (table view over the item's
  // data record) and "mindmap". Until then the shell shows the notice for a kind it does not
  // open, and the item stays stored as it is.
  return nullptr;
}

}  // namespace views
