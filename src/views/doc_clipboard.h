#pragma once
// The document's clipboard round trips, shared by the menu's commands and the ribbon's buttons.
#include "doc-core/editor.h"

namespace platform {
class Clipboard;
}

namespace views {

// "cut" and "copy": the selection as HTML with its plain text. A cut deletes only once the
// clipboard took them; a null clipboard takes nothing.
void clip_selection(editor::Editor& ed, platform::Clipboard* clipboard, bool cut);
// Pastes the clipboard's HTML (unless plain) or else its text; nothing when it holds neither.
void paste_clipboard(editor::Editor& ed, platform::Clipboard* clipboard, bool plain);

}  // namespace views
