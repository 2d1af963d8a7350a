#pragma once
// Pipe tables: rows that start and end with "|", a separator row of dashes with optional
// colons for alignment, and the blocks of consecutive rows they form.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "md/md_syntax.h"

namespace md::syntax {

// One cell's text in its line: bytes [start, end), pipes excluded, not trimmed.
struct CellSpan {
  std::size_t start = 0, end = 0;
  bool operator==(const CellSpan&) const = default;
};

// A table block: the header line and the index after its last row.
struct TableBlock {
  std::size_t first = 0, end = 0;
  bool operator==(const TableBlock&) const = default;
};

std::optional<std::vector<CellSpan>> table_cells(std::string_view line);
bool is_table_sep(std::string_view line);
std::vector<std::optional<Align>> table_aligns(std::string_view line);
// in_code holds one flag per line, true for fence and code lines, which never join a table.
std::vector<TableBlock> table_blocks(std::span<const std::string_view> lines, const std::vector<bool>& in_code);

}  // namespace md::syntax
