// Bringing files in as items: imported as pages and documents, or uploaded as files; and files
// dropped on the window.
#include <string_view>

#include "base/files.h"
#include "base/tr.h"
#include "doc-core/docx.h"
#include "doc-core/html_write.h"
#include "shell/app.h"
#include "shell/import_rules.h"
#include "shell/path_names.h"
#include "views/file/file_kinds.h"

namespace shell {

namespace {

// The reader's own text for a file past its limit.
constexpr std::string_view kTooLarge = "file too large";

std::string_view as_text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void App::tell(std::string_view title, const std::string& text) {
  if (services.dialogs) services.dialogs->message(platform::MessageLevel::Info, std::string(title), text, "OK");
}

void App::import_files() {
  if (!services.dialogs) return;
  std::optional<std::string> path = services.dialogs->open_file(
      "",
      {platform::FileFilter{std::string(tr("Tài liệu", "Documents")), {"docx", "md", "markdown", "txt", "html", "htm"}},
       platform::FileFilter{std::string(tr("Mọi tệp", "All files")), {"*"}}});
  if (path) import_path(*path);
}

void App::import_path(const std::string& path) {
  const PathNames names = path_names(path);
  const ImportAs as = import_as(names.ext);
  if (as == ImportAs::Upload) {
    upload_path(path);
    return;
  }
  const std::string_view couldnt = tr("Không mở được", "Couldn't open");
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = read_regular_file(path, kImportLimit, &error);
  if (!bytes) {
    if (error == kTooLarge)
      error = tr("Tệp lớn hơn 256 MB, mức lớn nhất có thể nhập.",
                 "The file is larger than 256 MB, the most an import reads.");
    tell(couldnt, error);
    return;
  }
  if (as == ImportAs::Page) {
    create("note", page_source(as_text(*bytes), names.stem));
    return;
  }
  // A document: an HTML page, or a Word package. Either may bring pictures.
  docx::Imported made;
  if (as == ImportAs::HtmlDoc) {
    made = html_doc(as_text(*bytes), names.stem);
  } else {
    Result<docx::Imported> word = docx::read(as_text(*bytes));
    if (!word) {
      tell(couldnt, word.error);
      return;
    }
    made = std::move(*word);
    title_by_stem(made.doc, names.stem);
  }
  bytes.reset();
  const std::optional<std::string> before = current;
  create("doc", html::to_source(made.doc));
  View* v = content.view();
  if (!v || !current || current == before) return;
  // The pictures go to the new document, which keeps them with the item.
  ViewCtx c = ctx();
  for (auto& [name, data] : made.media) {
    std::vector<uint8_t> file(data.begin(), data.end());
    std::string().swap(data);
    v->adopt_media(c, "docx-media:" + name, std::move(file));
  }
  poke();
}

void App::upload() {
  if (!services.dialogs) return;
  for (const std::string& path : services.dialogs->open_files("", {})) upload_path(path);
}

void App::upload_path(const std::string& path) {
  const std::string name = upload_name(path);
  const std::string_view couldnt = tr("Không mở được", "Couldn't open");
  // Refused before it is read whole when the store could not hold it.
  const uint64_t limit = store.blob_limit();
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = read_regular_file(path, limit, &error);
  if (!bytes) {
    if (error == kTooLarge) {
      const std::string size = views::file::size_label(limit, lang_vi());
      error = lang_vi() ? "Tệp lớn hơn " + size + ", mức lớn nhất kho có thể giữ."
                        : "The file is larger than " + size + ", the most the workspace can keep.";
    }
    tell(couldnt, error);
    return;
  }
  const std::optional<std::string> before = current;
  create("file", name);
  if (!current || current == before) return;  // no item was made
  const std::string id = *current;
  if (!store.put_blob(id, name, std::string(views::file::mime_of(name)), *bytes)) {
    // An item without its file would only show a missing file: it goes again.
    const std::string why = store.last_error();
    current.reset();
    sidebar.current.reset();
    content.v = std::monostate{};
    store.trash(id, false);
    store.purge(id, false);
    reload_tree();
    tell(couldnt, why);
    poke();
    return;
  }
  open_item(id);
}

}  // namespace shell
