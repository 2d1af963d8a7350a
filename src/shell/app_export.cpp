// Writing the open item to a file the user chooses.
#include "base/files.h"
#include "base/tr.h"
#include "shell/app.h"
#include "shell/export_rules.h"

namespace shell {

namespace {

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

void App::export_file() {
  View* v = content.view();
  if (!v || !services.dialogs) return;  // nothing open, or a kind this program does not open
  const store::Item* listed = nullptr;
  if (current)
    for (const store::Item& it : sidebar.items)
      if (it.id == *current) listed = &it;
  const ExportPlan plan =
      export_plan(v->export_formats(), listed ? std::optional<std::string>(listed->kind) : std::nullopt);
  std::string offered = offered_name(listed ? listed->title : std::string("Vornic"), plan);

  // What the store holds is taken now, before the dialog runs; the view cannot change while the
  // dialog is open, so its bytes are made in the format the chosen name asks for afterwards.
  std::vector<uint8_t> bytes;
  switch (plan.from) {
    case store::ExportFrom::View: break;
    case store::ExportFrom::Data: bytes = bytes_of(store.data(*current).value_or("")); break;
    case store::ExportFrom::Blob: {
      std::optional<store::Blob> blob = store.blob(*current);
      if (!blob) return;
      offered = offered_name(blob->name, plan);
      bytes = std::move(blob->data);
      break;
    }
  }

  std::optional<std::string> path = services.dialogs->save_file("", offered, plan.filters);
  if (!path) return;
  const std::string_view couldnt = tr("Không lưu được", "Couldn't save");
  if (plan.from == store::ExportFrom::View) {
    ViewCtx c = ctx();
    Result<std::string> made = v->export_bytes(c, export_format(plan, *path));
    if (!made) {
      tell(couldnt, made.error);
      return;
    }
    bytes = bytes_of(*made);
  }
  std::string error;
  if (!write_file_replacing(*path, bytes, &error)) tell(couldnt, error);
}

}  // namespace shell
