// The whiteboard's keyboard: tools, shortcuts, deletion, nudges and zoom; keys go to the open
// in-place edit first.
#include <algorithm>

#include "base/text_keys.h"
#include "doc-core/utf8.h"
#include "views/board/board_view.h"

namespace views::board {

namespace {

// The tool a letter chooses, in upper case.
std::optional<uint8_t> tool_of(char letter) {
  switch (letter) {
    case 'V': return kSelect;
    case 'H': return kHand;
    case 'S': return kSticky;
    case 'R': return kRect;
    case 'O': return kEllipse;
    case 'T': return kText;
    case 'A': return kArrow;
    case 'F': return kSection;
    default: return std::nullopt;
  }
}

// One Unicode scalar value.
bool one_char(std::string_view s) { return !s.empty() && utf8::count(s) == 1; }

}  // namespace

// While an edit is open, key_in is not reached: the editor's command, the undo branch or edit_key
// takes the key and gives the result. The return value tells the caller whether the key was used.
bool BoardView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  settle(ctx.fonts);
  if (edit_) {
    // Inside the edit, keys follow the Linux text-editing habits.
    text_keys::EditorKey k = text_keys::translate(name, mods, ctx.control);
    if (!k.command.empty()) return command_in(ctx.fonts, k.command, ctx.clipboard);
    // Undo closes the edit first, so the step acts on the board rather than inside the text. "Z"
    // and a shifted "z" pass true, as 'y' does in key_in.
    if (k.mods.command && (k.name == "z" || k.name == "Z")) {
      finish_edit(ctx.fonts);
      undo_step(k.name == "Z" || k.mods.shift);
      return true;
    }
    return edit_key(ctx.fonts, k.name, k.mods, ctx.clipboard);
  }
  return key_in(ctx.fonts, name, mods, ctx.clipboard);
}

bool BoardView::key_in(Fonts& fonts, std::string_view name, Mods mods, platform::Clipboard* clipboard) {
  if (mods.command) {
    // With the command modifier, named keys such as "Delete" or "ArrowLeft" are refused here, and
    // each case below returns, so a command chord cannot delete, nudge or choose a tool.
    if (name.size() != 1) return false;
    switch (name[0]) {
      case '+':
      case '=': command_in(fonts, "zoomIn", clipboard); return true;
      case '-': command_in(fonts, "zoomOut", clipboard); return true;
      case '0': command_in(fonts, "zoom100", clipboard); return true;
      case 'z': undo_step(mods.shift); return true;
      case 'Z':
      case 'y': undo_step(true); return true;
      case 'a': command_in(fonts, "selectAll", clipboard); return true;
      case 'c': command_in(fonts, "copy", clipboard); return true;
      case 'x': command_in(fonts, "cut", clipboard); return true;
      case 'v': command_in(fonts, "paste", clipboard); return true;
      case 'd': duplicate(fonts); return true;
      default: return false;
    }
  }
  const float s = mods.shift ? 10.0f : 1.0f;
  if (name == "Escape") {
    selection_.clear();
    tool_ = kSelect;
    drag_.reset();
    return true;
  }
  if (!read_only_ && (name == "Delete" || name == "Backspace")) {
    delete_sel();
    return true;
  }
  // With nothing selected, or on a read-only board, an arrow falls through to the final return
  // false and stays free for the caller.
  if (!read_only_ && !selection_.empty()) {
    if (name == "ArrowLeft") return nudge(-s, 0), true;
    if (name == "ArrowRight") return nudge(s, 0), true;
    if (name == "ArrowUp") return nudge(0, -s), true;
    if (name == "ArrowDown") return nudge(0, s), true;
  }
  if (name == "Enter" && selection_.size() == 1) {
    start_edit(selection_[0], false);
    return true;
  }
  if (name == " ") {
    space_pan_ = true;
    return true;
  }
  if (name == "!") {
    fit(fonts, 1.5f);
    return true;
  }
  // Just one-byte names get here as letters; upper-casing makes "r" and "R" choose the same tool.
  // Digits and punctuation fail the range test and return false.
  if (one_char(name) && !mods.option && name.size() == 1) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (up >= 'A' && up <= 'Z') {
      auto t = tool_of(up);
      if (!t) return false;
      if (read_only_ && *t != kSelect && *t != kHand) return false;
      tool_ = *t;
      return true;
    }
  }
  return false;
}

void BoardView::nudge(float dx, float dy) {
  std::vector<std::string> ids = moving_set(selection_);
  // Leaving before the checkpoint means a key that moves nothing records nothing. The checkpoint
  // itself must come before the first set_num, while the old positions still stand.
  if (ids.empty()) return;
  checkpoint();
  for (const std::string& id : ids)
    if (Node* n = node_mut(id)) {
      n->set_num("x", n->x() + dx);
      n->set_num("y", n->y() + dy);
    }
  mark();  // the ids stay as they were: the index holds
  // Runs after the whole set has moved, so that it works from the final positions.
  reparent();
}

}  // namespace views::board
