#pragma once
// The native menu bar. Activating an item posts its command id as a user event.
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
  std::string label;            // empty for a separator
  std::string id;               // the command id posted when the item is activated
  std::string accel;            // shortcut in GTK's accelerator notation ("<Control><Shift>n"); empty for none
  std::vector<MenuItem> items;  // a submenu when not empty
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Replaces the whole menu bar.
  virtual void install(const std::vector<Menu>& menus) = 0;
};

}  // namespace platform
