#pragma once
// Display columns, clusters and word characters of the code view's lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "doc-core/utf8.h"

namespace views::code {

// Decodes the character at byte i (advancing i); invalid bytes read as U+FFFD one byte long.
char32_t next_char(std::string_view s, size_t& i);
// The start of the character that ends at byte i (i > 0).
size_t prev_char_start(std::string_view s, size_t i);
// Largest character boundary at or before i (clamped to the text's length).
using ::utf8::floor_boundary;

// Zero-width marks that join the character before them into one cluster.
bool is_mark(char32_t c);
bool is_white(char32_t c);

// Column after the character c placed at column `col` (tab stops of four).
uint64_t advance(uint64_t col, char32_t c);
// Display column of a byte offset (an offset past the end counts as the end).
uint64_t col_of(std::string_view line, size_t offset);
// The end of the cluster that starts at byte i (i inside the text): the character, the marks after
// it, and a character that follows a joiner.
size_t cluster_end(std::string_view s, size_t i);
// Byte offset of the cluster boundary nearest to display column x (the left one on a tie).
size_t byte_at_col(std::string_view line, float x);
// The leading run of spaces and tabs.
std::string_view leading_ws(std::string_view line);
// Lower-case extension of a file name or path, possibly empty.
std::string ext_of(std::string_view name);
bool is_word(char32_t c);

}  // namespace views::code
