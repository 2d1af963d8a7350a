// A document's export: a Word package for a .docx name, the document's HTML for any other.
#include <map>

#include "doc-core/docx.h"
#include "doc-core/html_write.h"
#include "views/doc_view.h"

namespace views {
namespace {

// What a document exported as HTML holds: its stored source, header comment included.
std::string html_export(const model::Doc& doc) { return html::to_source(doc); }

}  // namespace

std::span<const store::FileFormat> DocView::export_formats() const { return store::kind("doc").formats; }

Result<std::string> DocView::export_bytes(ViewCtx& ctx, std::string_view ext) {
  if (ext != "docx") return Result<std::string>::ok(html_export(ed.doc));
  std::map<std::string, std::string> files;
  for (const auto& [src, bytes] : image_bytes) files.emplace(src, std::string(bytes.begin(), bytes.end()));
  return docx::write(ed.doc, files);
}

}  // namespace views
