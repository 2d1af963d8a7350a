#pragma once
// The database table document: columns, select options, records and saved views, with the JSON
// text that the item's data record holds. Readers are forgiving and keep unknown keys.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include <nlohmann/json.hpp>

#include "views/table/row_cells.h"

namespace views::table::model {

// Source of fresh identifiers of 12 lower-case hexadecimal digits; the store's `new_id` plugs in.
using NewId = std::function<std::string()>;

// First four characters of a fresh identifier, drawn again while `taken` says so. After many
// collisions (a column holding nearly every four-digit id) the whole identifier is used, so the
// loop always ends.
std::string short_id(const NewId& ids, const std::function<bool(const std::string&)>& taken);

// Deepest nesting of arrays and objects accepted when a document or a cell value is read.
inline constexpr int kMaxJsonDepth = 256;

// Parses JSON text whose nesting stays within kMaxJsonDepth; none for anything else.
std::optional<Json> parse_json(std::string_view text);

// Compact JSON text; invalid UTF-8 inside texts is replaced rather than refused.
std::string dump_json(const Json& v);

struct Opt {
  std::string id;
  std::string name;
  std::string color = "gray";
  bool operator==(const Opt&) const = default;
};

struct Prop {
  std::string id;
  std::string name;
  std::string type;
  std::vector<Opt> options;
  std::optional<float> width;
  JsonMap extra;

  static Prop make(std::string id, std::string name, std::string type);
  Json to_json() const;
  bool editable() const;
  const Opt* opt(std::string_view opt_id) const;
  bool operator==(const Prop&) const = default;
};

struct Row {
  std::string id;
  RowCells v;
  std::string body;
  double position = 0;
  JsonMap extra;

  Json to_json() const;
  // The cell for a column id; null when the record has none.
  Json get(std::string_view pid) const { return v.get(pid); }
  bool operator==(const Row&) const = default;
};

// Appends the record's text as Row::to_json writes it, without building the JSON value first when
// the record has no other keys; cells kept as text are copied as they are.
void write_row_json(std::string& out, const Row& r);

struct Sort {
  std::string pid;
  bool desc = false;
  bool operator==(const Sort&) const = default;
};

// One filter condition of a view, as `ViewDef::filters` reads it.
struct Filter {
  std::string pid;
  std::string op;
  Json value;  // null when absent
  bool operator==(const Filter&) const = default;
};

struct ViewDef {
  std::string id;
  std::string name;
  std::string type = "table";
  std::vector<Sort> sort;
  std::vector<std::string> hidden;
  JsonMap extra;  // "filters", "groupBy" and every other key

  static ViewDef make(std::string name, const NewId& ids);
  Json to_json() const;
  std::vector<Filter> filters() const;
  bool operator==(const ViewDef&) const = default;
};

// The document text around its records: Table::to_json is `head`, the records joined by commas,
// then `tail`.
struct JsonFrame {
  std::string head, tail;
};

struct Table {
  std::vector<Prop> properties;
  std::vector<ViewDef> views;
  std::vector<Row> rows;
  JsonMap extra;

  // None when the text is not a table document. `vi` picks the language of names it adds.
  static std::optional<Table> from_json(std::string_view text, const NewId& ids, bool vi);
  // The same for a document text that the records may keep their cells in.
  static std::optional<Table> from_json(std::shared_ptr<const std::string> text, const NewId& ids, bool vi);
  // The same through the JSON library's tree, which `from_json` falls back to for text its
  // streaming reader does not take; both give the same table for every text.
  static std::optional<Table> from_json_tree(std::string_view text, const NewId& ids, bool vi);
  std::string to_json() const;
  JsonFrame json_frame() const;
  static Table new_default(const NewId& ids, bool vi);

  const Prop* prop(std::string_view id) const;
  Prop* prop(std::string_view id);
  std::optional<size_t> prop_idx(std::string_view id) const;
  std::optional<size_t> row_idx(std::string_view id) const;

  // Column operations (columns.cpp).
  std::string add_prop(const std::string& type, const NewId& ids, bool vi);
  bool delete_prop(std::string_view id);
  bool retype(std::string_view id, const std::string& type, const NewId& ids);

  bool operator==(const Table&) const = default;
};

// Width a column is drawn with: its stored width limited to the resize range, else the default
// for its type. The stored width itself is left as read, so it is written back unchanged.
float col_width(const Prop& p);

}  // namespace views::table::model
