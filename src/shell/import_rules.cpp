/*
 * Sorts incoming files by extension and makes page source or a document from their bytes. Text and
 * HTML are turned into valid UTF-8 before anything parses them, and the file's stem serves as
 * title only where the content gives none.
 */
#include "shell/import_rules.h"

#include "doc-core/html_import.h"
#include "doc-core/utf8.h"
#include "shell/path_names.h"
#include "store/titles.h"

namespace shell {

ImportAs import_as(std::string_view ext) {
  if (ext == "md" || ext == "markdown" || ext == "txt") return ImportAs::Page;
  if (ext == "html" || ext == "htm") return ImportAs::HtmlDoc;
  if (ext == "docx") return ImportAs::WordDoc;
  return ImportAs::Upload;
}

std::string page_source(std::string_view bytes, std::string_view stem) {
  const std::string text = utf8::lossy(bytes);
  std::string out;
  out.reserve(text.size());
  // Only a "\r" right before "\n" is dropped: "a\r\nb\rc" becomes "a\nb\rc", and a "\r" at the
  // very end stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  if (!store::title_of("note", out).empty()) return out;
  return "# " + std::string(stem) + "\n" + out;
}

void title_by_stem(model::Doc& doc, std::string_view stem) {
  if (doc.title.empty()) doc.title = std::string(stem);
}

docx::Imported html_doc(std::string_view bytes, std::string_view stem) {
  docx::Imported page = html::parse_import(utf8::lossy(bytes));
  title_by_stem(page.doc, stem);
  return page;
}

std::string upload_name(std::string_view path) {
  std::string name = path_names(path).name;
  if (name.empty() || name == "..") return "file";
  return name;
}

}  // namespace shell
