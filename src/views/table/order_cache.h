#pragma once
// What the order of the grid's view is computed from: the filters, the sort columns and each
// record's sort keys, worked out only for the records a search compares. When one cell changes,
// the record is taken out of the visible order and put back where it now belongs, instead of
// ordering every record again; the result is the one the full order gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/table/row_order.h"
#include "views/table/table_doc.h"

namespace views::table {

class OrderCache {
 public:
  void reset() { valid_ = false; }
  // Moves record `row` in `vis` after its cell under column id `pid` changed (the column itself
  // unchanged). False when the cache cannot answer; the caller then orders the table afresh.
  bool update(const model::Table& t, size_t row, const std::string& pid, std::vector<size_t>& vis);
  // The same after the records where `same` is false (or past its end) changed, records may have
  // been added or removed at the end; the columns and views unchanged.
  bool update_rows(const model::Table& t, const std::vector<char>& same, std::vector<size_t>& vis);

 private:
  struct Cond {
    size_t col;
    model::Filter f;
  };
  struct Level {
    size_t col;
    bool desc;
    std::vector<model::Key> keys;
    std::vector<char> known;  // keys[i] is worked out
  };
  bool build(const model::Table& t);
  bool passes(const model::Table& t, size_t i) const;
  const model::Key& key(const model::Table& t, Level& l, size_t i);
  bool less(const model::Table& t, size_t a, size_t b);

  std::vector<Cond> conds_;
  std::vector<Level> levels_;
  size_t rows_ = 0;  // number of records the cache was made for
  bool valid_ = false;
};

}  // namespace views::table
