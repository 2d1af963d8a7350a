#pragma once
// What exporting the open item writes: the extension offered, the save dialog's filters and
// where the bytes come from, by the content and the item's kind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace shell {

enum class ExportFrom : uint8_t {
  Document,    // a Word package or the document source, by the chosen name
  PageLines,   // the page's lines joined with "\n"
  ViewSource,  // the view's source text
  Data,        // the item's data record
  Blob,        // the uploaded file's bytes
};

enum class OpenContent : uint8_t { Document, Page, View };

struct ExportPlan {
  std::string ext;  // empty for an uploaded file, which offers its own stored name
  std::vector<platform::FileFilter> filters;
  ExportFrom from = ExportFrom::ViewSource;
};

// `kind` is the item kind the sidebar lists for the open item; none when it is not listed.
ExportPlan export_plan(OpenContent content, const std::optional<std::string>& kind);

// The file name offered: the name (the item's title, or an uploaded file's stored name), a dot
// and the extension when the plan has one. It is one file name: "/" and NUL become "-", and a
// name that is then empty, "." or ".." is the kind's default ("Vornic" and the extension, or
// "file" for an uploaded file).
std::string offered_name(const std::string& name, const ExportPlan& plan);

// Whether a document exported to this path is written as a Word package (extension "docx" in
// any case); every other name gets the document source.
bool writes_word(std::string_view path);

}  // namespace shell
