#pragma once
// The Linux text-editing keys, turned into the keys the editors understand. Every place where
// text is edited (pages, documents, code, in-place text of boards and mind maps, table cells,
// overlay and bar fields) runs its keys through `translate` first; where no text is edited, keys
// go on unchanged.
#include <string>
#include <string_view>

#include "keys.h"

namespace text_keys {

// What a pressed key becomes: a key for the editor, or one of the content commands "cut",
// "copy", "paste" and "redo" instead of a key.
struct EditorKey {
  std::string name;  // the key name for the editor; empty when `command` is set
  Mods mods;
  std::string command;  // the content command to run in place of the key; empty for a key
  bool operator==(const EditorKey&) const = default;
};

// `name` and `mods` as the shell builds them (Ctrl and Super both set `command`); `control`
// tells that Ctrl itself is held. Ctrl+arrows, Ctrl+Backspace and Ctrl+Delete become the option
// forms (word, paragraph); Home and End the command forms of Left and Right (line ends);
// Ctrl+Home and Ctrl+End the command forms of Up and Down (start and end of the text);
// Shift+Delete, Ctrl+Insert and Shift+Insert cut, copy and paste; Ctrl+Y redoes. Every other
// key comes back as pressed.
EditorKey translate(std::string_view name, Mods mods, bool control);

}  // namespace text_keys
