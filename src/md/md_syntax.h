#pragma once
// Line-level Markdown syntax of pages: horizontal rules, list markers and task boxes.
// Pure functions over one line's UTF-8 text; offsets are bytes and fall on character
// boundaries since every marker is ASCII.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace md::syntax {

// Alignment of a table column or an image line.
enum class Align : uint8_t { Left = 0, Center = 1, Right = 2 };

struct ListMarker {
  std::size_t content = 0;   // byte where the item's content begins
  std::string continuation;  // marker text that Enter puts on the next line
};

struct Checkbox {
  std::size_t content = 0;  // byte where the text after the box begins
  std::size_t mark = 0;     // byte of the character between the brackets
  bool checked = false;
};

// Whitespace removed from anywhere, at least three of one of "-", "*" or "_" and nothing else.
bool is_rule(std::string_view text);
std::optional<ListMarker> list_marker(std::string_view line);
std::optional<Checkbox> checkbox(std::string_view line);
// The line with its task mark flipped; none without a task box.
std::optional<std::string> toggle_checkbox(std::string_view line);

}  // namespace md::syntax
