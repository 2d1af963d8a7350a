#include "shell/export_rules.h"

#include "shell/path_names.h"

namespace shell {

ExportPlan export_plan(OpenContent content, const std::optional<std::string>& kind) {
  using platform::FileFilter;
  if (content == OpenContent::Document)
    return {"docx", {FileFilter{"Word (.docx)", {"docx"}}, FileFilter{"HTML", {"html"}}}, ExportFrom::Document};
  if (content == OpenContent::Page) return {"md", {FileFilter{"Markdown", {"md"}}}, ExportFrom::PageLines};
  const std::string k = kind.value_or("");
  if (k == "fn") return {"js", {FileFilter{"JavaScript", {"js"}}}, ExportFrom::ViewSource};
  if (k == "html") return {"html", {FileFilter{"HTML", {"html"}}}, ExportFrom::ViewSource};
  if (k == "mindmap") return {"md", {FileFilter{"Markdown", {"md"}}}, ExportFrom::ViewSource};
  if (k == "db") return {"json", {FileFilter{"JSON", {"json"}}}, ExportFrom::Data};
  if (k == "file") return {"", {}, ExportFrom::Blob};
  return {"json", {FileFilter{"JSON", {"json"}}}, ExportFrom::ViewSource};
}

std::string offered_name(const std::string& default_name, const ExportPlan& plan) {
  return default_name + "." + plan.ext;
}

bool writes_word(std::string_view path) { return path_names(path).ext == "docx"; }

}  // namespace shell
