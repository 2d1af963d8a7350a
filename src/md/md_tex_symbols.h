#pragma once
// The fixed vocabulary of TeX math: symbol and Greek letter commands, and delimiter names.
#include <cstdint>
#include <optional>
#include <string_view>

namespace md::tex {

struct SymDef {
  std::string_view text;
  uint8_t style = 1;
  uint8_t cls = 0;
};

// Greek letters and symbol commands by name (without the backslash).
std::optional<SymDef> symbol(std::string_view name);
// The delimiter a command name stands for after "left", "right" and the big commands; empty
// for names that are not delimiters.
std::string_view delim_name(std::string_view name);

}  // namespace md::tex
