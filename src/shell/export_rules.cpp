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

std::string offered_name(const std::string& name, const ExportPlan& plan) {
  std::string out = plan.ext.empty() ? name : name + "." + plan.ext;
  // One file name: a separator would make the dialog read a folder, "." and ".." one above.
  for (char& c : out)
    if (c == '/' || c == '\0') c = '-';
  if (out.empty() || out == "." || out == "..") out = plan.ext.empty() ? "file" : "Vornic." + plan.ext;
  return out;
}

bool writes_word(std::string_view path) { return path_names(path).ext == "docx"; }

}  // namespace shell
