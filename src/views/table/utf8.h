#pragma once
// Small UTF-8 helpers for the table's text handling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doc-core/utf8.h"

namespace views::table::model::utf8 {

using ::utf8::append;
using ::utf8::decode;
using ::utf8::first_chars;
using ::utf8::trim;
// Unicode full lower-case mapping of one character, without context (so a capital sigma always
// becomes a small sigma); writes one or two characters and yields how many.
int32_t lower_into(int32_t cp, int32_t out[3]);
// The same mapping over a whole text.
std::string lower(std::string_view s);

}  // namespace views::table::model::utf8
