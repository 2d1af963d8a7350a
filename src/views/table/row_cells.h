#pragma once
// The cells of one record: column id to value. A record read from a stored document keeps its
// cells as their text in that document, when the text is exactly what the writer gives for them
// (compact, keys in byte order, the writer's escapes and number forms): reading a cell picks it out
// of the text, writing the record copies the text, and nothing is built for cells no one reads.
// The first change turns them into a map of values. Copies of a record share its cells (the text,
// or the map until one of them changes it), so that the whole copies kept for undo cost little
// and tell an unchanged record by its cells being the same ones.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace views::table::model {

using Json = nlohmann::json;
using JsonMap = Json::object_t;  // keys iterate in byte order

class RowCells {
 public:
  RowCells() = default;
  RowCells(JsonMap m);  // NOLINT: a map of cells is a record's cells
  // `text` lies inside *doc and is an object's text exactly as the writer writes its value.
  static RowCells kept(std::shared_ptr<const std::string> doc, std::string_view text);

  // The cell for a column id; null when the record has none.
  Json get(std::string_view pid) const;
  // The same into `out`, reusing its text's storage when both are texts (for loops over records).
  void get_into(std::string_view pid, Json& out) const;
  // For cells kept as text: sets out[k] to the text of the value under pids[k] (empty when there
  // is none) in one walk over the text, pids in byte order; false for cells held as a map.
  bool value_texts(const std::vector<std::string_view>& pids, std::vector<std::string_view>& out) const;
  bool kept_as_text() const { return doc_ != nullptr; }
  // The value of one such text into `out`, reusing its text's storage as get_into does.
  static void read_value_text(std::string_view text, Json& out);
  size_t count(std::string_view pid) const;
  // Sets `out` to the bytes of a text cell where the cells hold them, which stay in place until
  // the cells change; false when the cell is not a text or its text is not held as it reads.
  bool text_at(std::string_view pid, std::string_view& out) const;
  Json at(std::string_view pid) const;  // throws std::out_of_range when absent
  bool empty() const;
  size_t size() const;
  // A copy of every cell.
  JsonMap map() const;
  // The cells to change, made a map of this record's own first (from the text, or from the map
  // its copies share). The reference serves the one change at hand.
  JsonMap& edit();
  Json& operator[](const std::string& pid) { return edit()[pid]; }
  size_t erase(const std::string& pid);
  // Appends the cells' JSON text.
  void write(std::string& out) const;
  bool operator==(const RowCells& o) const;

 private:
  const JsonMap& values() const;  // the map, or an empty one

  std::shared_ptr<const std::string> doc_;  // set while the cells are text
  std::string_view text_;
  std::shared_ptr<JsonMap> map_;  // otherwise the cells, shared with copies; none when empty
};

}  // namespace views::table::model
