// Targets of menu commands whose features arrive later: upload, import and export. Each is
// reached already and does nothing yet.
#include "shell/app.h"

namespace shell {

void App::upload() {}
void App::import_file() {}
void App::export_file() {}

}  // namespace shell
