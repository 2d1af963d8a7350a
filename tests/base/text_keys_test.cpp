// Keys a Linux user presses while editing text, and what the editors receive.
#include <gtest/gtest.h>

#include "base/text_keys.h"

using text_keys::EditorKey;
using text_keys::translate;

namespace {

// Modifier sets as the shell builds them: Ctrl sets command and control, Super only command.
struct Held {
  // The order of these flags matters: the constants below fill them by position, and whatever they
  // leave out stays false.
  bool shift = false, alt = false, ctrl = false, super = false;
};
// kAlt{false, true} sets alt alone, and kCtrlShift skips alt with an explicit false to reach ctrl.
constexpr Held kNone{}, kShift{true}, kAlt{false, true}, kCtrl{false, false, true}, kCtrlShift{true, false, true},
    kSuper{false, false, false, true}, kCtrlAlt{false, true, true};

// Ctrl and Super both end up as the command modifier, so the last argument is what tells them
// apart. For "y", kCtrl gives command with true and becomes redo, while kSuper gives the same Mods
// with false and comes back as a plain key.
EditorKey press(std::string_view name, Held h) {
  return translate(name, Mods{h.shift, h.alt, h.ctrl || h.super}, h.ctrl);
}
// A wanted result that is still a key press: the command stays empty and the flags go in the order
// shift, option, command.
EditorKey key(const char* name, bool shift, bool option, bool command) {
  return EditorKey{name, Mods{shift, option, command}, {}};
}
// A wanted result that is an editor command: the name is empty and no modifier is left.
// Shift+Delete must therefore come out as "cut" without its shift.
EditorKey run(const char* command) { return EditorKey{{}, Mods{}, command}; }

}  // namespace

// Each row gives a key, what is held and the exact result. Ctrl+Shift+Home, for example, arrives
// with shift and command and must leave as ArrowUp with both still set, while Ctrl+ArrowLeft
// trades command for option. The rows that come back as pressed guard against matching too
// loosely: Ctrl+Alt+ArrowLeft is not a word move, and Ctrl+Shift+Y is not redo although Ctrl+Y is.
TEST(TextKeys, LinuxEditingKeysBecomeTheEditorsKeys) {
  struct Case {
    const char* name;
    Held held;
    EditorKey want;
  } cases[] = {
      // A word, extended with Shift.
      {"ArrowLeft", kCtrl, key("ArrowLeft", false, true, false)},
      {"ArrowRight", kCtrl, key("ArrowRight", false, true, false)},
      {"ArrowLeft", kCtrlShift, key("ArrowLeft", true, true, false)},
      {"ArrowRight", kCtrlShift, key("ArrowRight", true, true, false)},
      // A paragraph.
      {"ArrowUp", kCtrl, key("ArrowUp", false, true, false)},
      {"ArrowDown", kCtrlShift, key("ArrowDown", true, true, false)},
      // Line start and end.
      {"Home", kNone, key("ArrowLeft", false, false, true)},
      {"End", kNone, key("ArrowRight", false, false, true)},
      {"Home", kShift, key("ArrowLeft", true, false, true)},
      {"End", kShift, key("ArrowRight", true, false, true)},
      // Start and end of the text.
      {"Home", kCtrl, key("ArrowUp", false, false, true)},
      {"End", kCtrl, key("ArrowDown", false, false, true)},
      {"Home", kCtrlShift, key("ArrowUp", true, false, true)},
      {"End", kCtrlShift, key("ArrowDown", true, false, true)},
      // Deleting a word.
      {"Backspace", kCtrl, key("Backspace", false, true, false)},
      {"Delete", kCtrl, key("Delete", false, true, false)},
      // The clipboard keys and redo.
      {"Delete", kShift, run("cut")},
      {"Insert", kCtrl, run("copy")},
      {"Insert", kShift, run("paste")},
      {"y", kCtrl, run("redo")},
      {"Y", kCtrl, run("redo")},  // Caps Lock on
      // Keys outside the table come back as pressed.
      {"ArrowLeft", kNone, key("ArrowLeft", false, false, false)},
      {"ArrowLeft", kAlt, key("ArrowLeft", false, true, false)},
      {"ArrowLeft", kSuper, key("ArrowLeft", false, false, true)},
      {"Home", kSuper, key("Home", false, false, true)},
      {"Home", kAlt, key("Home", false, true, false)},
      {"ArrowLeft", kCtrlAlt, key("ArrowLeft", false, true, true)},
      {"Backspace", kNone, key("Backspace", false, false, false)},
      {"Delete", kNone, key("Delete", false, false, false)},
      {"Backspace", kShift, key("Backspace", true, false, false)},
      {"Insert", kNone, key("Insert", false, false, false)},
      {"Y", kCtrlShift, key("Y", true, false, true)},
      {"y", kSuper, key("y", false, false, true)},
      {"b", kCtrl, key("b", false, false, true)},
      {"z", kCtrlShift, key("z", true, false, true)},
      {"PageDown", kCtrl, key("PageDown", false, false, true)},
      {"Enter", kNone, key("Enter", false, false, false)},
  };
  // A failed row does not end the loop, so one run reports all the rows that differ.
  for (const auto& c : cases) {
    const EditorKey got = press(c.name, c.held);
    // The message spells out both the modifiers held and the result, since several rows share a
    // key name and differ only in those.
    EXPECT_EQ(got, c.want) << c.name << " shift " << c.held.shift << " alt " << c.held.alt << " ctrl " << c.held.ctrl
                           << " super " << c.held.super << " → " << got.name << "/" << got.command << " shift "
                           << got.mods.shift << " option " << got.mods.option << " command " << got.mods.command;
  }
}
