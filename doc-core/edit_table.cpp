// Creating and reshaping tables.
#include "doc-core/edit_table.h"

#include <algorithm>

#include "doc-core/edit_fragment.h"
#include "doc-core/edit_util.h"

namespace edit {

using model::Block;
using model::Cell;
using model::Doc;
using model::Para;
using model::Pos;
using model::Table;

namespace {

// The caret's table: T, row r, cell c and the slot index F of T's first cell.
struct Here {
  Table* table = nullptr;
  std::size_t block = 0, row = 0, cell = 0, first = 0;
};

std::optional<Here> here(Doc& doc, std::size_t slot) {
  auto at = table_at(doc, slot);
  if (!at) return std::nullopt;
  Table* t = doc.blocks[at->block].as_table();
  if (!t) return std::nullopt;
  return Here{t, at->block, at->row, at->cell, doc.first_slot_of(at->block).value_or(slot)};
}

// Rows may differ in length, so the cells are summed: with rows of 3, 2 and 4 cells, row 2 starts
// after 5. Adding this and a cell index to first gives a cell's slot.
std::size_t cells_before(const Table& t, std::size_t row) {
  std::size_t n = 0;
  for (std::size_t r = 0; r < row && r < t.rows.size(); ++r) n += t.rows[r].size();
  return n;
}

}  // namespace

Pos insert_table(Doc& doc, Pos pos, std::size_t rows, std::size_t cols) {
  // insert_block returns a new table's first cell. Inside a cell it inserts nothing and returns
  // the caret, so tables do not nest.
  return insert_block(doc, pos, Block(Table::make(rows, cols)));
}

std::optional<TableAt> table_at(const Doc& doc, std::size_t slot) {
  auto s = doc.slot_at(slot);
  if (!s || !s->cell) return std::nullopt;
  return TableAt{s->block, s->cell->row, s->cell->cell};
}

Pos table_next_cell(Doc& doc, std::size_t slot, std::size_t offset, bool backwards) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  // The neighbouring slot may belong to a paragraph or to another table, so being a cell is not
  // enough and the block must match too.
  auto same_table = [&](std::size_t i) {
    auto s = doc.slot_at(i);
    return s && s->cell && s->block == h->block;
  };
  if (backwards) {
    // Slot 0 has no predecessor, and subtracting from it would wrap round.
    if (slot == 0) return {0, offset};
    if (same_table(slot - 1)) return {slot - 1, doc.para(slot - 1)->len()};
    return {slot, offset};
  }
  if (same_table(slot + 1)) return {slot + 1, doc.para(slot + 1)->len()};
  table_insert_row(doc, slot, offset, true);
  const Table& t = *doc.blocks[h->block].as_table();
  std::size_t last = t.rows.size() - 1;
  // A trailing row without cells has no first cell: stay in the row just added.
  if (t.rows[last].empty()) return {h->first + cells_before(t, h->row + 1), 0};
  // In a 2 x 2 table whose first slot is 5, Tab in slot 8 adds row 2 and moves to 5 + 4 = 9.
  return {h->first + cells_before(t, last), 0};
}

Pos table_insert_row(Doc& doc, std::size_t slot, std::size_t offset, bool below) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  Table& t = *h->table;
  // The new row gets one plain cell per column covered by the current row: cells spanning 2 and 1
  // columns give three cells. At least one is made.
  std::size_t width = 0;
  for (const Cell& c : t.rows[h->row]) width += c.cols();
  width = std::max<std::size_t>(width, 1);
  std::size_t at = below ? h->row + 1 : h->row;
  t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(at), std::vector<Cell>(width));
  doc.replaced(h->block, 1, 1);
  // Counted after the insertion, so the caret lands in the new row for both directions, at the
  // same cell index where the row is long enough.
  return {h->first + cells_before(t, at) + std::min(h->cell, width - 1), 0};
}

Pos table_insert_col(Doc& doc, std::size_t slot, std::size_t offset, bool right) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  Table& t = *h->table;
  std::size_t at = h->cell + (right ? 1 : 0);
  // The position is a cell index; a row too short for it gets its new cell at the end.
  for (auto& row : t.rows) row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(at, row.size())), Cell{});
  doc.replaced(h->block, 1, 1);
  // The rows above have grown by one cell each and are counted that way. In a 2 x 2 table,
  // inserting right of row 1, cell 0 gives first + 3 + 1.
  return {h->first + cells_before(t, h->row) + at, 0};
}

Pos table_delete_row(Doc& doc, std::size_t slot, std::size_t offset) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  Table& t = *h->table;
  if (t.rows.size() < 2) return table_delete(doc, slot, offset);
  t.rows.erase(t.rows.begin() + static_cast<std::ptrdiff_t>(h->row));
  doc.replaced(h->block, 1, 1);
  // The following row has moved up into this index; after deleting the last row, the caret goes to
  // the row above.
  return {h->first + cells_before(t, std::min(h->row, t.rows.size() - 1)), 0};
}

Pos table_delete_col(Doc& doc, std::size_t slot, std::size_t offset) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  Table& t = *h->table;
  if (std::none_of(t.rows.begin(), t.rows.end(), [](const auto& row) { return row.size() > 1; }))
    return table_delete(doc, slot, offset);
  // Rows with a single cell, or none at this index, are left alone, so no row is emptied here.
  for (auto& row : t.rows)
    if (row.size() > 1 && row.size() > h->cell) row.erase(row.begin() + static_cast<std::ptrdiff_t>(h->cell));
  doc.replaced(h->block, 1, 1);
  std::size_t len = t.rows[h->row].size();
  // The caret keeps its cell index, or steps back when the last cell of the row went: index 2 of 3
  // becomes 1.
  return {h->first + cells_before(t, h->row) + std::min(h->cell, len ? len - 1 : 0), 0};
}

Pos table_delete(Doc& doc, std::size_t slot, std::size_t offset) {
  auto h = here(doc, slot);
  if (!h) return {slot, offset};
  std::size_t k = h->block;
  doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(k));
  doc.replaced(k, 1, 0);
  // The caret needs a paragraph where the table stood; when the end, a separator or another table
  // follows instead, an empty one is inserted.
  if (k >= doc.blocks.size() || !doc.blocks[k].is_para()) {
    doc.blocks.insert(doc.blocks.begin() + static_cast<std::ptrdiff_t>(k), Block(Para{}));
    doc.replaced(k, 0, 1);
  }
  doc.ensure_last();
  return {doc.first_slot_of(k).value_or(0), 0};
}

}  // namespace edit
