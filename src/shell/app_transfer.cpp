// Bringing files in as items. Upload and import are built with the file dialogs' import and
// export; until then both commands do nothing.
#include "shell/app.h"

namespace shell {

void App::upload() {}

void App::import_files() {}

}  // namespace shell
