// Writing the open item to a file the user chooses.
#include <map>

#include "base/files.h"
#include "base/tr.h"
#include "doc-core/docx.h"
#include "doc-core/html_page.h"
#include "doc-core/html_write.h"
#include "shell/app.h"
#include "shell/export_rules.h"
#include "shell/path_names.h"
#include "views/doc_view.h"
#include "views/page_view.h"

namespace shell {

namespace {

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

void App::export_file() {
  View* v = content.view();
  if (!v || !services.dialogs) return;  // nothing open, or a kind this program does not open
  const store::Item* listed = nullptr;
  // An open item that the sidebar doesn't list leaves `listed` null: the plan then gets no kind,
  // and the file name offered is built from "Vornic".
  if (current)
    for (const store::Item& it : sidebar.items)
      if (it.id == *current) listed = &it;
  auto* doc_view = dynamic_cast<views::DocView*>(v);
  const OpenContent open = doc_view                                       ? OpenContent::Document
                           : dynamic_cast<views::PageView*>(v) != nullptr ? OpenContent::Page
                                                                          : OpenContent::View;
  const ExportPlan plan = export_plan(open, listed ? std::optional<std::string>(listed->kind) : std::nullopt);
  std::string offered = offered_name(listed ? listed->title : std::string("Vornic"), plan);

  // What is written is taken now, before the dialog runs.
  std::vector<uint8_t> bytes;
  model::Doc doc;
  std::map<std::string, std::string> images;
  switch (plan.from) {
    case ExportFrom::Document:
      // The document and its image bytes are copied, not referenced, so the conversion after the
      // dialog works on the state of this moment.
      doc = doc_view->ed.doc;
      for (const auto& [src, file] : doc_view->image_bytes) images.emplace(src, std::string(file.begin(), file.end()));
      break;
    case ExportFrom::PageLines:
    case ExportFrom::ViewSource: bytes = bytes_of(v->source()); break;
    // An item with no stored data gives empty bytes, and the dialog still opens.
    case ExportFrom::Data: bytes = bytes_of(store.data(*current).value_or("")); break;
    case ExportFrom::Blob: {
      // A missing blob ends the export silently, before any dialog. A found one brings its own
      // name, which replaces the offered one built from the title.
      std::optional<store::Blob> blob = store.blob(*current);
      if (!blob) return;
      offered = blob->name;
      bytes = std::move(blob->data);
      break;
    }
  }

  std::optional<std::string> path = services.dialogs->save_file("", offered, plan.filters);
  if (!path) return;
  const std::string_view couldnt = tr("Không lưu được", "Couldn't save");
  // A document is converted only now because the chosen path decides the format: a Word name gets
  // a package, "html" a page with its images, and any other name the plain source, which is
  // written without the images. The other kinds already have their bytes.
  if (plan.from == ExportFrom::Document) {
    if (writes_word(*path)) {
      Result<std::string> pkg = docx::write(doc, images);
      if (!pkg) {
        tell(couldnt, pkg.error);
        return;
      }
      bytes = bytes_of(*pkg);
    } else if (path_names(*path).ext == "html") {
      bytes = bytes_of(html::to_page(doc, images));
    } else {
      bytes = bytes_of(html::to_source(doc));
    }
  }
  // The writer fills `error` on failure, and its text is shown under the same heading as a failed
  // Word conversion.
  std::string error;
  if (!write_file_replacing(*path, bytes, &error)) tell(couldnt, error);
}

}  // namespace shell
