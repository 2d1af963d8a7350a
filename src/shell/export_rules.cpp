/*
 * Settles what an export may write and under which name. export_plan chooses the formats, and the
 * other two functions read its plan: one builds the name to offer, the other matches the chosen
 * path back to a format. The first format in the list gives the extension offered.
 */
#include "shell/export_rules.h"

#include "shell/path_names.h"

namespace shell {

ExportPlan export_plan(std::span<const store::FileFormat> own, const std::optional<std::string>& kind) {
  const store::Kind& k = store::kind(kind.value_or(""));
  ExportPlan plan;
  plan.from = own.empty() ? k.export_from : store::ExportFrom::View;
  // A span, not a copy: the formats passed in must outlive the plan.
  plan.formats = own.empty() ? k.formats : own;
  if (!plan.formats.empty()) plan.ext = plan.formats.front().ext;
  for (const store::FileFormat& f : plan.formats)
    plan.filters.push_back(platform::FileFilter{std::string(f.filter), {std::string(f.ext)}});
  return plan;
}

std::string offered_name(const std::string& name, const ExportPlan& plan) {
  std::string out = plan.ext.empty() ? name : name + "." + plan.ext;
  // One file name: a separator would make the dialog read a folder, "." and ".." one above.
  for (char& c : out)
    if (c == '/' || c == '\0') c = '-';
  if (out.empty() || out == "." || out == "..") out = plan.ext.empty() ? "file" : "Vornic." + plan.ext;
  return out;
}

std::string_view export_format(const ExportPlan& plan, std::string_view path) {
  if (plan.formats.empty()) return {};
  const std::string ext = path_names(path).ext;
  for (const store::FileFormat& f : plan.formats)
    if (f.ext == ext) return f.ext;
  return {};
}

}  // namespace shell
