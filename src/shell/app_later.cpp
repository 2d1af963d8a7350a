// Targets of menu commands whose features arrive later: the command overlay's lists, import and
// export. Each is reached already and does nothing yet.
#include "shell/app.h"

namespace shell {

void App::new_menu() {}
void App::upload() {}
void App::quick_open() {}
void App::show_trash() {}
void App::import_file() {}
void App::export_file() {}

}  // namespace shell
