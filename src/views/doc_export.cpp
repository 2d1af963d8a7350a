// A document's export: a Word package for a .docx name, a page a browser shows for an .html name,
// the document source text for any other.
#include <map>

#include "doc-core/docx.h"
#include "doc-core/html_page.h"
#include "doc-core/html_write.h"
#include "views/doc_view.h"

namespace views {

std::span<const store::FileFormat> DocView::export_formats() const { return store::kind("doc").formats; }

Result<std::string> DocView::export_bytes(ViewCtx& ctx, std::string_view ext) {
  std::map<std::string, std::string> files;
  if (ext != "docx" && ext != "html") return Result<std::string>::ok(html::to_source(ed.doc));
  for (const auto& [src, bytes] : image_bytes) files.emplace(src, std::string(bytes.begin(), bytes.end()));
  if (ext == "html") return Result<std::string>::ok(html::to_page(ed.doc, files));
  return docx::write(ed.doc, files);
}

}  // namespace views
