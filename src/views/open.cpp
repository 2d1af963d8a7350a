#include "views/open.h"

#include "views/doc_view.h"
#include "views/file/file_view.h"
#include "views/page_view.h"

namespace views {

std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (kind == "note") return std::make_unique<PageView>(source, ctx.fonts, ctx.dark, ctx.decoder);
  if (kind == "doc") return std::make_unique<DocView>(source, ctx.fonts, ctx.dark);
  if (kind == "file") return std::make_unique<file::FileView>(source, ctx);
  // Each other kind's view joins here as it becomes a View: "fn" and "html" (code view), "db"
  // (table view over the item's data record), "board" and "mindmap". Until then the shell
  // shows the notice for a kind it does not open, and the item stays stored as it is.
  return nullptr;
}

}  // namespace views
