// Targets of menu commands whose features arrive later: export. Each is reached already and
// does nothing yet.
#include "shell/app.h"

namespace shell {

void App::export_file() {}

}  // namespace shell
