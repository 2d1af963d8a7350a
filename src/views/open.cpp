#include "views/open.h"

#include "views/board/board_view.h"
#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/mindmap/mindmap_view.h"
#include "views/page_view.h"
#include "views/table/table_view.h"

namespace views {

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (kind == "note") return std::make_unique<PageView>(source, ctx.fonts, ctx.dark, ctx.decoder);
  if (kind == "doc") return std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
  if (kind == "file") return std::make_unique<file::FileView>(source, ctx);
  if (kind == "board") return std::make_unique<board::BoardView>(source, ctx.dark);
  if (kind == "db") return table::open_table(source, ctx);
  if (kind == "mindmap") return std::make_unique<mindmap::MindmapView>(source, ctx.dark);
  return nullptr;
}

}  // namespace views
