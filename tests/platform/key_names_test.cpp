// Key values to the names editors receive.
#include <gtest/gtest.h>

#include "platform/key_names.h"

using platform::key_name;
using platform::keyval_from_name;

TEST(KeyNames, NamedKeysCharactersAndIgnoredKeys) {
  // An empty name means that the key has no name for the editor.
  struct Case {
    const char* keysym;
    std::optional<std::string> name;
  } cases[] = {
      {"Return", "Enter"},
      {"KP_Enter", "Enter"},
      {"Tab", "Tab"},
      {"ISO_Left_Tab", "Tab"},  // Shift+Tab
      {"space", " "},
      {"Left", "ArrowLeft"},
      {"Right", "ArrowRight"},
      {"Up", "ArrowUp"},
      {"Down", "ArrowDown"},
      {"KP_Down", "ArrowDown"},
      {"Home", "Home"},
      {"End", "End"},
      {"Page_Up", "PageUp"},
      {"Page_Down", "PageDown"},
      {"BackSpace", "Backspace"},
      {"Delete", "Delete"},
      {"KP_Delete", "Delete"},
      {"Escape", "Escape"},
      {"F1", "F1"},
      {"F2", "F2"},
      {"a", "a"},
      {"A", "A"},  // the layout already applied shift
      {"e", "e"},
      {"q", "q"},
      {"1", "1"},
      {"KP_1", "1"},
      {"backslash", "\\"},
      {"eacute", "\xC3\xA9"},
      {"F3", std::nullopt},
      {"F12", std::nullopt},
      {"Shift_L", std::nullopt},
      {"Control_R", std::nullopt},
      {"Alt_L", std::nullopt},
      {"Super_L", std::nullopt},
      {"Caps_Lock", std::nullopt},
      {"dead_acute", std::nullopt},
      {"Insert", "Insert"},  // for Ctrl+Insert and Shift+Insert in text fields
      {"KP_Insert", "Insert"},
      {"Print", std::nullopt},
  };
  for (const auto& c : cases) {
    // A key value of 0 has no name either, so an unknown keysym in a nullopt row would pass
    // unnoticed without the assertion below.
    uint32_t kv = keyval_from_name(c.keysym);
    ASSERT_NE(kv, 0u) << c.keysym;
    EXPECT_EQ(key_name(kv), c.name) << c.keysym;
  }
  // Zero stands for no key at all and must give no name, not an empty string.
  EXPECT_EQ(key_name(0), std::nullopt);
}

TEST(KeyNames, TextIncludesControlCharactersForTheShellToFilter) {
  // Text and name differ for this key: the name is "Enter", the text is the carriage return.
  EXPECT_EQ(platform::key_text(keyval_from_name("Return")), "\r");
  EXPECT_EQ(platform::key_text(keyval_from_name("a")), "a");
  // Modifiers and dead keys type nothing by themselves, so their text is empty, while key_name
  // reports such keys as nullopt.
  EXPECT_EQ(platform::key_text(keyval_from_name("Shift_L")), "");
  EXPECT_EQ(platform::key_text(keyval_from_name("dead_grave")), "");
  // The third-level shift, AltGr on many layouts, counts as a modifier just like the plain Shift
  // keys.
  EXPECT_TRUE(platform::is_modifier_key(keyval_from_name("ISO_Level3_Shift")));
  EXPECT_FALSE(platform::is_modifier_key(keyval_from_name("a")));
}
