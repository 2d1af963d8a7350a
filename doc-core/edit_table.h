#pragma once
// Creating and reshaping tables. Operations given a slot that is not a table cell return
// (slot, offset) unchanged.
#include <cstddef>
#include <optional>

#include "doc-core/model.h"

namespace edit {

struct TableAt {
  std::size_t block = 0, row = 0, cell = 0;
  bool operator==(const TableAt&) const = default;
};

// A new rows x cols table at the caret (rows 1..500, columns 1..50); returns its first cell.
model::Pos insert_table(model::Doc& doc, model::Pos pos, std::size_t rows, std::size_t cols);
// Where the slot sits when it is a table cell.
std::optional<TableAt> table_at(const model::Doc& doc, std::size_t slot);
// Tab / Shift+Tab: the next or previous cell (at its end); Tab in the last cell adds a row.
model::Pos table_next_cell(model::Doc& doc, std::size_t slot, std::size_t offset, bool backwards);
model::Pos table_insert_row(model::Doc& doc, std::size_t slot, std::size_t offset, bool below);
model::Pos table_insert_col(model::Doc& doc, std::size_t slot, std::size_t offset, bool right);
model::Pos table_delete_row(model::Doc& doc, std::size_t slot, std::size_t offset);
model::Pos table_delete_col(model::Doc& doc, std::size_t slot, std::size_t offset);
model::Pos table_delete(model::Doc& doc, std::size_t slot, std::size_t offset);

}  // namespace edit
