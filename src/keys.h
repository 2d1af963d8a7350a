#pragma once
// Modifier state as every editor, overlay and view receives it. The command modifier is
// Ctrl (or Super) on Linux, option is Alt; Control itself is never passed on.
struct Mods {
  bool shift = false;
  bool option = false;
  bool command = false;
  bool operator==(const Mods&) const = default;
};
