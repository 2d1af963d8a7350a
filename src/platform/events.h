#pragma once
// What the window reports to the loop's handler. Plain records, no window-system types.
// Positions are logical pixels from the top-left corner of the content (the drawing area);
// sizes are device pixels.
#include <cstdint>
#include <string>
#include <variant>

namespace platform {

// The modifier keys as the window last saw them. The command modifier is Ctrl or Super;
// option is Alt; control is Ctrl alone.
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
  bool operator==(const Modifiers&) const = default;
};

enum class CursorShape : uint8_t { Arrow, Text, Hand, Move, Crosshair, ResizeLR, ResizeUD };

namespace ev {

struct Resized {
  uint32_t width = 0, height = 0;  // device pixels of the content
};
struct ScaleChanged {
  double scale = 1;
};
struct CloseRequested {};
// The system ends the run: a termination, hang-up or interrupt signal, or the display's
// connection closing. Delivered once; the handler leaves as on quitting, without asking.
struct EndRequested {};
struct FileDropped {
  std::string path;
};
struct Focus {
  bool focused = false;
};
struct Occluded {
  bool occluded = false;
};
struct ModifiersChanged {
  Modifiers mods;
};
// A key press (releases are not reported). `name` is the key's name as editors expect it
// ("Enter", "ArrowLeft", "a", "A", " "); `text` is what the key would type, possibly a control
// character, empty when it types nothing.
struct Key {
  std::string name;
  std::string text;
  Modifiers mods;
  bool repeat = false;
  // The digit printed on the pressed key, whatever the layout's shift level gives: '8' for
  // Shift+8 on a US layout, which names the key "*"; 0 for a key without one.
  char digit = 0;
};
// Input-method composition: the preedit replaced (empty when it closes) and a commit.
struct Preedit {
  std::string text;
};
struct Commit {
  std::string text;
  // The characters of the key press that ended the composition, when it carried no command
  // modifier; empty otherwise.
  std::string committing_key;
};
enum class Button : uint8_t { Primary = 0, Secondary = 1, Middle = 2, Other = 3 };
struct PointerButton {
  Button button = Button::Primary;
  bool pressed = true;
  float x = 0, y = 0;
};
struct PointerMoved {
  float x = 0, y = 0;
};
// The pointer left the content (out of the window, onto the menu bar or the web view).
struct PointerLeft {};
// A wheel or touchpad step. Positive values move the content right and down (the wheel turned
// away from the user gives dy > 0). `lines` tells line steps from device pixels.
struct Wheel {
  bool lines = true;
  double dx = 0, dy = 0;
};
struct RedrawRequested {};

}  // namespace ev

using WindowEvent =
    std::variant<ev::Resized, ev::ScaleChanged, ev::CloseRequested, ev::FileDropped, ev::Focus, ev::Occluded,
                 ev::ModifiersChanged, ev::Key, ev::Preedit, ev::Commit, ev::PointerButton, ev::PointerMoved,
                 ev::PointerLeft, ev::Wheel, ev::RedrawRequested, ev::EndRequested>;

}  // namespace platform
