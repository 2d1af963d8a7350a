#pragma once
// JSON text read straight into the table document's values, without a tree of the whole text:
// the top-level members are read as values and the records one at a time. The reader takes only
// plain well-formed text and gives up on anything else (a byte order mark, a repeated key,
// surrogate escapes that do not pair, numbers out of range, invalid UTF-8, any error); the caller
// then reads the text through the JSON library, so both ways agree on every text.
#include <cstddef>
#include <functional>
#include <string_view>

#include "views/table/table_doc.h"

namespace views::table::model {

// Reads a document whose top level is an object: every member but "rows" into `top`; the
// elements of a "rows" array are handed to `row` with their index as they are read. False when
// the reader gives up (the text may still be valid JSON).
bool read_document(std::string_view text, JsonMap& top, const std::function<void(Json&&, std::size_t)>& row);

}  // namespace views::table::model
