#pragma once
// Key names as editors and views receive them, from the window system's key values
// (X keysym numbering, as GDK uses it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "Enter", "Tab", " ", "ArrowLeft", … "F1", "F2", "Insert", or the characters a character key produces
// (already shifted by the layout: "a", "A", "é"); none for every other key (other function keys,
// modifiers alone, dead keys, unknown keys).
std::optional<std::string> key_name(uint32_t keyval);

// What the key types, control characters included ("\r" for Return); empty when nothing.
std::string key_text(uint32_t keyval);

// True for the modifier keys themselves (Shift, Control, Alt, Super, Meta, Caps Lock …).
bool is_modifier_key(uint32_t keyval);

// The key value of a keysym name such as "Return" or "a"; 0 when unknown.
uint32_t keyval_from_name(std::string_view name);

}  // namespace platform
