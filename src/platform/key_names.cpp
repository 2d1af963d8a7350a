/*
 * Turns key values into names or typed text, and keysym names back into key values. key_name()
 * asks the fixed table in named() first and falls back to the key's character through printable()
 * and utf8(). key_text() skips both the table and printable()'s control-code filter, so the two
 * can answer differently for one key. Nothing is kept between calls.
 */
#include "platform/key_names.h"

#include <gdk/gdk.h>

namespace platform {

namespace {
std::string utf8(uint32_t cp) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator, so the string is built from the
  // returned length: é (0xE9) gives two bytes.
  char buf[8] = {};
  int n = g_unichar_to_utf8(cp, buf);
  return std::string(buf, static_cast<size_t>(n));
}

const char* named(uint32_t kv) {
  switch (kv) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return "Enter";
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: return "Tab";
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return " ";
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return "ArrowLeft";
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return "ArrowRight";
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return "ArrowUp";
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return "ArrowDown";
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return "Home";
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return "End";
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return "PageUp";
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return "PageDown";
    case GDK_KEY_BackSpace: return "Backspace";
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return "Delete";
    case GDK_KEY_Escape: return "Escape";
    // Insert has no editor meaning of its own; text fields turn Ctrl+Insert and Shift+Insert
    // into copy and paste.
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return "Insert";
    case GDK_KEY_F1:
    case GDK_KEY_KP_F1: return "F1";
    case GDK_KEY_F2:
    case GDK_KEY_KP_F2: return "F2";
    default: return nullptr;
  }
}

bool is_dead(uint32_t kv) { return kv >= GDK_KEY_dead_grave && kv <= 0xfe8f; }

// A character the key types, printable only.
uint32_t printable(uint32_t kv) {
  if (is_dead(kv) || is_modifier_key(kv)) return 0;
  uint32_t cp = gdk_keyval_to_unicode(kv);
  // A key without a character gives 0 and is refused together with the control codes; 127 to 159
  // are refused too.
  if (cp < 32 || (cp >= 127 && cp < 160)) return 0;
  return cp;
}
}  // namespace

bool is_modifier_key(uint32_t kv) {
  switch (kv) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R:
    case GDK_KEY_Caps_Lock:
    case GDK_KEY_Shift_Lock:
    case GDK_KEY_Num_Lock:
    case GDK_KEY_ISO_Level3_Shift:
    case GDK_KEY_ISO_Level5_Shift:
    case GDK_KEY_Mode_switch: return true;
    default: return false;
  }
}

std::optional<std::string> key_name(uint32_t kv) {
  // Return maps to 13, which printable() refuses, so only the table can name it.
  if (const char* n = named(kv)) return std::string(n);
  if (uint32_t cp = printable(kv)) return utf8(cp);
  return std::nullopt;
}

std::string key_text(uint32_t kv) {
  if (is_dead(kv) || is_modifier_key(kv)) return {};
  uint32_t cp = gdk_keyval_to_unicode(kv);
  // Only 0, no character at all, counts as empty here, so control codes pass.
  if (cp == 0) return {};
  return utf8(cp);
}

uint32_t keyval_from_name(std::string_view name) {
  // The view may lack the terminator that the C call needs, hence the copy.
  std::string s(name);
  uint32_t kv = gdk_keyval_from_name(s.c_str());
  // GDK answers VoidSymbol for an unknown name.
  return kv == GDK_KEY_VoidSymbol ? 0 : kv;
}

}  // namespace platform
