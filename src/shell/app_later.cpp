// The target of the export menu command, which arrives with export: reached already, and does
// nothing yet.
#include "shell/app.h"

namespace shell {

void App::export_file() {}

}  // namespace shell
