#pragma once
// The named character references of the HTML standard ("&copy;", "&eacute;" ...), generated into
// html_entities_table.h by scripts/make_html_entities.py.
#include <cstddef>
#include <span>
#include <string_view>

namespace html {

struct NamedRef {
  std::string_view name;   // without "&" and ";", case-sensitive
  std::string_view chars;  // UTF-8
  bool legacy;             // also recognised without the closing ";"
};

// The longest name, and the longest one allowed without ";".
inline constexpr std::size_t kMaxRefName = 31;
inline constexpr std::size_t kMaxLegacyRefName = 6;

// The reference of exactly that name, or nullptr.
const NamedRef* find_named_ref(std::string_view name);
// The whole table, sorted by name.
std::span<const NamedRef> named_refs();

}  // namespace html
