#pragma once
// The menu bar: every menu, item, label, command id and shortcut, in order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu_host.h"

namespace shell {

// The seven menus (application, File, Edit, Insert, Format, View, Window) with labels in the
// interface language. The application menu keeps About and Quit; the items that exist only on
// another desktop (Services, Hide, Hide Others, Show All) are left out.
std::vector<platform::Menu> build_menu();

// A shortcut written "CmdOrCtrl+Shift+N" in GTK's notation ("<Control><Shift>n"); empty when
// there is none or a part is not understood.
std::string gtk_accel(std::string_view shortcut);

// The same shortcut as the menu shows it on Linux: "Ctrl+Shift+N".
std::string shortcut_label(std::string_view shortcut);

// The id of the item whose shortcut is Ctrl with this digit and exactly these of Shift and Alt;
// none when no item has it.
std::optional<std::string> digit_shortcut(const std::vector<platform::Menu>& bar, char digit, bool shift, bool alt);

}  // namespace shell
