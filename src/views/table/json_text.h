#pragma once
// Compact JSON text written straight from values, byte for byte what the JSON library's compact
// writer gives, without building a document tree first. The table document is written with it
// after every change.
#include <cstddef>
#include <string>
#include <string_view>

#include "views/table/table_doc.h"

namespace views::table::model {

void write_json(std::string& out, const Json& v);
// Length of the well-formed UTF-8 character at s[i] (no overlong forms, surrogates or values past
// U+10FFFF), or 0.
size_t utf8_len(std::string_view s, size_t i);
void write_json_string(std::string& out, std::string_view s);

}  // namespace views::table::model
