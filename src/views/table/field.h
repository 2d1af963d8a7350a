#pragma once
// One line of editable text with a caret and a selection: the table's cell and column-name editor
// and the option drop-down's search text. Offsets are UTF-8 byte offsets on character boundaries.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "keys.h"

class Fonts;

namespace views::table {

struct Field {
  struct Range {
    size_t start = 0, len = 0;
  };
  std::optional<Range> preedit;  // the open input-method composition inside `text`
  std::string text;
  size_t caret = 0;
  size_t anchor = 0;

  static Field at_end(std::string text);
  size_t lo() const { return caret < anchor ? caret : anchor; }
  size_t hi() const { return caret < anchor ? anchor : caret; }
  void select_all();

  // Replaces the selection; line feeds, tabs and carriage returns become blanks.
  void insert(std::string_view s);
  // The editing and caret keys; true when the key was used.
  bool key(std::string_view name, Mods m);

  // Input-method composition: the provisional text, and the end of the composition.
  void compose(std::string_view s);
  void compose_end(std::string_view s);

  static size_t next(std::string_view s, size_t i);
  static size_t prev(std::string_view s, size_t i);
  static size_t word_left(std::string_view s, size_t i);
  static size_t word_right(std::string_view s, size_t i);
  // The character boundary nearest to x in "13px sans-serif".
  static size_t index_at(std::string_view s, float x, Fonts& fonts);
};

// Number of characters in the first `bytes` bytes of s.
size_t chars_before(std::string_view s, size_t bytes);

}  // namespace views::table
