#pragma once
// The table's JSON text kept between writes. After some records change, only their text is written
// again and the rest is taken from the kept text, so an edit of a large table costs about a move
// of the text instead of writing every record. The text is byte for byte Table::to_json.
#include <cstddef>
#include <string>
#include <vector>

#include "views/table/table_doc.h"

namespace views::table {

class JsonCache {
 public:
  // The next text() writes the whole table.
  void reset() { valid_ = false; }
  // Record `i` changed; the number of records is unchanged (columns and views may have changed).
  void row_changed(const model::Table& t, size_t i);
  // Record i of `t` equals the record i the text was written from where same[i] is true; every
  // other record, including records past the end of `same`, is written afresh. Columns and views
  // may have changed and records may have been added or removed at the end.
  void rows_changed(const model::Table& t, const std::vector<char>& same);
  const std::string& text(const model::Table& t);

 private:
  void build(const model::Table& t, const std::vector<char>* same);
  // Writes the text before the first record and after the last again (columns and views).
  void frame_changed(const model::Table& t);
  size_t row_end(size_t i) const;

  std::string text_;
  std::string head_, tail_;  // the text before the first record and after the last
  // Start of each record's text, then the end of the last one; record i ends one byte (its comma)
  // before the start of the next.
  std::vector<size_t> starts_;
  std::string row_;  // scratch for one record
  bool valid_ = false;
};

}  // namespace views::table
