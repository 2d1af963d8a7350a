#pragma once
// Text editing at document positions: deleting ranges, inserting text and runs, splitting
// paragraphs, deleting backward and forward, copying a range out as a fragment.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "doc-core/model.h"

namespace edit {

using model::Doc;
using model::Marks;
using model::Pos;

// Deletes between the two positions (either order); returns the start of the range.
Pos delete_range(Doc& doc, Pos a, Pos b);
// Removes characters from..to of the paragraph; returns the removed runs without empty ones. A
// paragraph left without text keeps the marks of the first removed character.
std::vector<model::Run> cut_runs(model::Para& para, std::size_t from, std::size_t to);
// Puts the runs at the offset unchanged and normalises.
void insert_runs(model::Para& para, std::size_t offset, std::vector<model::Run> runs);
// Inserts the text as one run (line feeds kept) into the slot's paragraph; returns the position
// after it.
Pos insert_plain(Doc& doc, std::size_t slot, std::size_t offset, std::string_view text, const Marks& marks);
// Inserts typed or pasted text: line ends normalised to line feeds, each a paragraph split
// (a line feed inside table cells and code blocks); returns the position after it.
Pos insert_text(Doc& doc, Pos pos, std::string_view text, const Marks& marks);
// Enter: splits the paragraph (a line feed inside a table cell); returns the position after it.
Pos split_para(Doc& doc, Pos pos);

// Units of backspace and forward_delete.
inline constexpr std::uint8_t kUnitCluster = 0;
inline constexpr std::uint8_t kUnitWord = 1;
inline constexpr std::uint8_t kUnitLine = 2;  // any other value: to the paragraph's start or end

Pos backspace(Doc& doc, Pos caret, std::uint8_t unit);
Pos forward_delete(Doc& doc, Pos caret, std::uint8_t unit);

// Copies the range as a list of blocks.
std::vector<model::Block> slice(const Doc& doc, Pos a, Pos b);

}  // namespace edit
