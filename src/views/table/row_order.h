#pragma once
// Which records a view shows and in what order: filter conditions, sort keys, text folding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/table/table_doc.h"

namespace views::table::model {

// Lower-cases and strips Vietnamese (and common Latin) diacritics for matching.
std::string fold(std::string_view text);

struct Key {
  enum Kind : unsigned char { Empty, Number, Text } kind = Empty;
  double num = 0;
  std::string folded;
  std::string text;
};

Key key_of(const Prop& col, const Json& v);
// Negative, zero or positive; empty keys sort after every other key.
int cmp_key(const Key& a, const Key& b);

// Whether one record's cell passes one condition on column `col`.
bool condition_holds(const Prop& col, const Filter& f, const Json& v);

// What `order` keeps from one call to the next over the same records: which records pass the
// view's filters, their position order, and for each column sorted by, the rank of every one of
// them. A later call with the same columns and filters reuses them, so that choosing another sort
// works out only the keys of a column not sorted by before. The memo tells changed columns and
// filters itself; the caller tells it of every changed record.
class OrderMemo {
 public:
  // Records changed in any way, or were added or removed.
  void reset() { valid_ = false; }
  // Cells under the column id changed, in any records, and nothing else did: what the filters
  // keep stands unless they read that column, and the ranks of the other columns stand.
  void cells_changed(std::string_view pid);

  // One sort key's ranks over the kept records: equal keys share a rank, ranks follow the
  // ascending order and empty keys take the largest rank, count - 1.
  struct Ranks {
    std::vector<uint32_t> rank;
    uint32_t count = 0;
  };

 private:
  friend std::vector<size_t> order(const Table& t, size_t view, OrderMemo* memo);
  bool valid_ = false;
  size_t rows_ = 0;
  std::vector<Prop> props_;
  std::vector<Filter> filters_;
  bool all_kept_ = false;                             // the filters keep every record; kept_ is then empty
  std::vector<size_t> kept_;                          // otherwise the records they keep
  std::vector<uint32_t> by_position_;                 // the kept records in position order; empty: record order
  std::vector<std::pair<std::string, Ranks>> ranks_;  // by column id
};

// Indices into `t.rows` of the records the view shows, in display order. With a memo, what it
// holds for these records is used and what is worked out is kept in it.
std::vector<size_t> order(const Table& t, size_t view, OrderMemo* memo = nullptr);

}  // namespace views::table::model
