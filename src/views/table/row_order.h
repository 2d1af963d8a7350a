#pragma once
// Which records a view shows and in what order: filter conditions, sort keys, text folding.
#include <cstddef>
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

// Indices into `t.rows` of the records the view shows, in display order.
std::vector<size_t> order(const Table& t, size_t view);

}  // namespace views::table::model
