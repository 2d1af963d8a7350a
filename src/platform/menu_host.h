#pragma once
// The native menu bar. Activating an item posts its command id as a user event.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Items the platform runs itself; they carry no id and post nothing.
enum class NativeItem : uint8_t { None, About, FullScreen, Minimize };

struct MenuItem {
  std::string label;            // empty for a separator
  std::string id;               // the command id posted when the item is activated
  std::string accel;            // shortcut in GTK's accelerator notation ("<Control><Shift>n"); empty for none
  std::vector<MenuItem> items;  // a submenu when not empty
  std::string shortcut;         // the shortcut as shown beside the label ("Ctrl+Shift+N")
  NativeItem native = NativeItem::None;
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
