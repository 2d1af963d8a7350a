#include "shell/import_rules.h"

#include "doc-core/html_read.h"
#include "doc-core/html_write.h"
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
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  if (!store::title_of("note", out).empty()) return out;
  return "# " + std::string(stem) + "\n" + out;
}

void title_by_stem(model::Doc& doc, std::string_view stem) {
  if (doc.title.empty()) doc.title = std::string(stem);
}

std::string html_doc_source(std::string_view bytes, std::string_view stem) {
  model::Doc doc = html::parse_source(utf8::lossy(bytes));
  title_by_stem(doc, stem);
  return html::to_source(doc);
}

std::string upload_name(std::string_view path) {
  std::string name = path_names(path).name;
  if (name.empty() || name == "..") return "file";
  return name;
}

}  // namespace shell
