#include "views/open.h"

#include "views/board/board_view.h"
#include "views/code/code_view.h"
#include "views/doc_images.h"
#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/mindmap/mindmap_view.h"
#include "views/page_view.h"
#include "views/table/table_view.h"

namespace views {

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (kind == "note") return std::make_unique<PageView>(source, ctx.fonts, ctx.dark, ctx.decoder);
  if (kind == "doc") {
    auto doc = std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
    if (!ctx.id.empty()) load_images(*doc, ctx.store, ctx.id, ctx.decoder);
    return doc;
  }
  if (kind == "file") return std::make_unique<file::FileView>(source, ctx);
  if (kind == "board") return std::make_unique<board::BoardView>(source, ctx.dark);
  if (kind == "db") return table::open_table(source, ctx);
  if (kind == "mindmap") return std::make_unique<mindmap::MindmapView>(source, ctx.dark);
  if (kind == "html")
    return std::make_unique<code::CodeView>(
        code::CodeView::build(code::Kind::HtmlPage, code::Lang::Html, source, true));
  if (kind == "fn")
    return std::make_unique<code::CodeView>(code::CodeView::build(code::Kind::Script, code::Lang::Js, source, true));
  return nullptr;
}

}  // namespace views
