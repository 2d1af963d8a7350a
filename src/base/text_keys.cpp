/*
 * Maps a key press to an editor key or a content command by the modifiers held. Presses that match
 * no rule fall through to the last return unchanged.
 */
#include "base/text_keys.h"

namespace text_keys {

EditorKey translate(std::string_view name, Mods mods, bool control) {
  const bool shift = mods.shift;
  // Shift is carried over from the press, so Shift+Home becomes ArrowLeft with shift and command.
  auto key = [&](std::string_view n, bool option, bool command) {
    return EditorKey{std::string(n), Mods{shift, option, command}, {}};
  };
  auto run = [](const char* command) { return EditorKey{{}, Mods{}, command}; };
  const bool arrow = name == "ArrowLeft" || name == "ArrowRight" || name == "ArrowUp" || name == "ArrowDown";
  // Ctrl with option matches neither branch, and command without Ctrl, as Super gives, does not
  // either; both leave the key as pressed.
  if (control && !mods.option) {
    if (arrow || name == "Backspace" || name == "Delete") return key(name, true, false);
    if (name == "Home") return key("ArrowUp", false, true);
    if (name == "End") return key("ArrowDown", false, true);
    if (name == "Insert" && !shift) return run("copy");
    if ((name == "y" || name == "Y") && !shift) return run("redo");
  } else if (!mods.command && !mods.option) {
    if (name == "Home") return key("ArrowLeft", false, true);
    if (name == "End") return key("ArrowRight", false, true);
    if (shift && name == "Delete") return run("cut");
    if (shift && name == "Insert") return run("paste");
  }
  return EditorKey{std::string(name), mods, {}};
}

}  // namespace text_keys
