#pragma once
// What exporting the open item writes: the extension offered, the save dialog's filters and
// where the bytes come from, by the open view and the item's kind.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "store/kinds.h"

namespace shell {

struct ExportPlan {
  std::string ext;  // empty for an uploaded file, which offers its own stored name
  std::vector<platform::FileFilter> filters;
  store::ExportFrom from = store::ExportFrom::View;
  std::span<const store::FileFormat> formats;  // what the filters name, in their order
};

// `own` are the formats the open view writes of its own (View::export_formats), which decide when
// there are any; else `kind`, the item kind the sidebar lists for the open item (none when it is
// not listed), chooses the row of the table of kinds.
ExportPlan export_plan(std::span<const store::FileFormat> own, const std::optional<std::string>& kind);

// The file name offered: the name (the item's title, or an uploaded file's stored name), a dot
// and the extension when the plan has one. It is one file name: "/" and NUL become "-", and a
// name that is then empty, "." or ".." is the kind's default ("Vornic" and the extension, or
// "file" for an uploaded file).
std::string offered_name(const std::string& name, const ExportPlan& plan);

// The extension of the format a chosen path names: the plan's format with the path's extension
// (compared case-blind); empty when it names none, and the view then writes its default form (a
// document its source text). So a document is written as a Word package only for a .docx name.
std::string_view export_format(const ExportPlan& plan, std::string_view path);

}  // namespace shell
