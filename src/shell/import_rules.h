#pragma once
// How a file brought into the workspace becomes an item: the kind its extension asks for and the
// source of the page or document made from its bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "doc-core/docx.h"
#include "doc-core/model.h"

namespace shell {

enum class ImportAs : uint8_t { Page, HtmlDoc, WordDoc, Upload };

// The largest file an import reads.
inline constexpr uint64_t kImportLimit = 256ull << 20;

// By the lower-cased extension: md, markdown, txt make a page; html, htm and docx a document;
// anything else is uploaded as a file.
ImportAs import_as(std::string_view ext);

// A page from text bytes: invalid UTF-8 replaced, "\r\n" made "\n", and a first line "# " + stem
// when the text yields no title.
std::string page_source(std::string_view bytes, std::string_view stem);

// A document without a title takes the stem.
void title_by_stem(model::Doc& doc, std::string_view stem);

// A document from HTML bytes, titled by the stem when the HTML has no title, with the pictures
// its page carries in data addresses.
docx::Imported html_doc(std::string_view bytes, std::string_view stem);

// The name an uploaded file keeps: its file name, "file" when the path has no usable one.
std::string upload_name(std::string_view path);

}  // namespace shell
