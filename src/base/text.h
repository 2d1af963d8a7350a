#pragma once
// Small text helpers: the typed-text filter, one-line text, ASCII lowering and the shortest float
// text.
#include <string>
#include <string_view>

#include "doc-core/utf8.h"

namespace shell {

// Typed text with every control character removed: codes below 32 (tab, line feed and carriage
// return included) and 127 to 159 (DEL and the C1 controls). Everything else stays in order.
std::string strip_controls(std::string_view text);

// The text on one line: every line break (CR LF, LF or CR) becomes one blank.
std::string line_breaks_as_blanks(std::string_view text);

using utf8::ascii_lower;
// The shortest decimal text that reads back as the same 32-bit float ("1.1", "1.3310001").
std::string shortest_decimal(float v);

}  // namespace shell
