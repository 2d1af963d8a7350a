#pragma once
// Compact JSON text written straight from values, byte for byte what the JSON library's compact
// writer gives, without building a document tree first. The table document is written with it
// after every change.
#include <string>
#include <string_view>

#include "views/table/table_doc.h"

namespace views::table::model {

void write_json(std::string& out, const Json& v);
void write_json_string(std::string& out, std::string_view s);

}  // namespace views::table::model
