#pragma once
// What the order of the grid's view was computed from: each record's sort keys, whether it passes
// the filters and its place in position order. When one cell changes, the record is taken out of
// the visible order and put back where it now belongs, instead of ordering every record again;
// the result is the one the full order gives.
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

 private:
  struct Cond {
    size_t col;
    model::Filter f;
  };
  struct Level {
    size_t col;
    bool desc;
    std::vector<model::Key> keys;
  };
  bool build(const model::Table& t);
  bool passes(const model::Table& t, size_t i) const;
  bool less(size_t a, size_t b) const;

  std::vector<Cond> conds_;
  std::vector<Level> levels_;
  std::vector<uint32_t> pos_rank_;  // place of each record in position order
  std::vector<char> pass_;
  bool valid_ = false;
};

}  // namespace views::table
