/*
 * Reads a table from JSON text, writes it back, builds the default table and looks up columns and
 * records by id. Reading tries parallel runs over a large document, then one streaming pass, then
 * a fully parsed tree; each way ends in table_from, which settles the columns and views. Known
 * members are taken out of a JSON object first, and what is left of a table, column, view or
 * record is kept in `extra`. Writing puts the known members down first and then adds `extra`, so
 * keys this code does not know survive a round trip.
 */
#include "views/table/table_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <thread>

#include "doc-core/json.h"
#include "views/table/cells.h"
#include "views/table/json_read.h"
#include "views/table/json_text.h"

namespace views::table::model {

namespace {

// Takes the entry out of the map and gives its value (null when absent).
Json take(JsonMap& m, const std::string& key) {
  auto it = m.find(key);
  if (it == m.end()) return Json();
  Json v = std::move(it->second);
  m.erase(it);
  return v;
}

void add_extra(Json& o, const JsonMap& extra) {
  // emplace leaves a key that is already there, so a known member wins over an extra one of the
  // same name.
  for (const auto& [k, v] : extra) o.get_ref<JsonMap&>().emplace(k, v);
}

// An option without a string id is dropped, and a colour not in kOptColors becomes gray. Unlike
// columns and views, an option keeps no other members.
std::optional<Opt> opt_from(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  JsonMap m = j.get<JsonMap>();
  auto id = s_of(m, "id");
  if (!id) return std::nullopt;
  Opt o;
  o.id = std::move(*id);
  o.name = s_of(m, "name").value_or("");
  auto color = s_of(m, "color");
  o.color = "gray";
  if (color)
    for (const char* c : kOptColors)
      if (*color == c) o.color = c;
  return o;
}

std::optional<Prop> prop_from(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  JsonMap m = j.get<JsonMap>();
  auto id = s_of(m, "id");
  if (!id) return std::nullopt;
  Prop p;
  p.id = std::move(*id);
  p.name = s_of(m, "name").value_or("");
  // Options are read whatever the column's type is, and entries that are no option are skipped one
  // by one without losing the column.
  Json opts = take(m, "options");
  if (opts.is_array())
    for (const auto& e : opts)
      if (auto o = opt_from(e)) p.options.push_back(std::move(*o));
  p.type = s_of(m, "type").value_or("text");
  if (p.type == "email" || p.type == "phone") p.type = "text";
  Json w = take(m, "width");
  if (w.is_number()) p.width = static_cast<float>(w.get<double>());
  // Comes last: whatever was not taken above is carried along for to_json.
  p.extra = std::move(m);
  return p;
}

// The tree's counterpart of add_row; both must give the same record for the same text. `index` is
// the record's place in the array and serves as its position when that is missing or not a number.
// `j` comes by value so that its map can be moved out.
std::optional<Row> row_from(Json j, size_t index) {
  if (!j.is_object()) return std::nullopt;
  JsonMap m = std::move(j.get_ref<JsonMap&>());
  auto id = s_of(m, "id");
  if (!id) return std::nullopt;
  Row r;
  r.id = std::move(*id);
  r.body = s_of(m, "body").value_or("");
  Json pos = take(m, "position");
  r.position = pos.is_number() ? pos.get<double>() : static_cast<double>(index);
  // "v" wins by being present, even when it is not an object; the cells are then empty and
  // "values" stays in `extra`.
  Json v = m.count("v") ? take(m, "v") : take(m, "values");
  if (v.is_object()) r.v = RowCells(std::move(v.get_ref<JsonMap&>()));
  r.extra = std::move(m);
  return r;
}

// A record as the streaming reader gives it, made in place at the end of `rows`; cells whose text
// can be kept stay in `doc`.
void add_row(std::vector<Row>& rows, RecordText&& rec, size_t index, const std::shared_ptr<const std::string>& doc) {
  // Refused before anything is appended, so `rows` grows by one or not at all; rows_in_runs
  // compares sizes to tell which.
  if (!rec.object || !rec.has_id) return;
  JsonMap& m = rec.members;
  Row& r = rows.emplace_back();
  r.id = std::move(rec.id);
  r.body = std::move(rec.body);
  r.position = rec.position ? *rec.position : static_cast<double>(index);
  // "v" is taken when present, else "values"; a "values" beside "v" is kept as another key.
  const RecordText::Cells& cells = rec.v.present ? rec.v : rec.values;
  // Cells given as anything but an object leave the record without cells, as in row_from.
  if (cells.present && cells.text.front() == '{') {
    // Canonical text is kept as a piece of `doc`, which is passed along as its owner, and is not
    // parsed here. Other text is parsed at once into a map.
    if (cells.canonical) {
      r.v = RowCells::kept(doc, cells.text);
    } else {
      Json v;
      read_value(cells.text, v);
      r.v = std::move(v.get_ref<JsonMap&>());
    }
  }
  if (rec.v.present && rec.values.present) {
    Json v;
    read_value(rec.values.text, v);
    m.emplace("values", std::move(v));
  }
  if (!m.empty()) r.extra = std::move(m);
}

std::optional<ViewDef> view_from(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  JsonMap m = j.get<JsonMap>();
  auto id = s_of(m, "id");
  if (!id) return std::nullopt;
  ViewDef v;
  v.id = std::move(*id);
  v.name = s_of(m, "name").value_or("");
  Json hidden = take(m, "hidden");
  if (hidden.is_array())
    for (const auto& e : hidden)
      if (e.is_string()) v.hidden.push_back(e.get<std::string>());
  Json sort = take(m, "sort");
  if (sort.is_array())
    for (const auto& e : sort) {
      // A sort key without a string column id is skipped and the others keep their order. Any
      // "dir" but "desc", or none, means ascending.
      if (!e.is_object()) continue;
      auto pid = e.find("pid");
      if (pid == e.end() || !pid->is_string()) continue;
      auto dir = e.find("dir");
      v.sort.push_back({pid->get<std::string>(), dir != e.end() && dir->is_string() && *dir == "desc"});
    }
  v.type = s_of(m, "type").value_or("table");
  v.extra = std::move(m);  // "filters" stays here unread
  return v;
}

// The limits are tested before the cast because casting a double outside the int64_t range is
// undefined. 9223372036854775807.0 is really 2^63 as a double, the first value that no longer
// fits, hence >= and not >.
int64_t saturate_round(double x) {
  if (std::isnan(x)) return 0;
  double r = std::round(x);  // halves away from zero
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

const char* pick(bool vi, const char* en, const char* v) { return vi ? v : en; }

}  // namespace

// Draws ids until `taken` refuses none. The first 4096 tries use only four characters; after that
// the full id is used, so that a crowded set of short ids can't keep the loop going for good.
std::string short_id(const NewId& ids, const std::function<bool(const std::string&)>& taken) {
  for (int tries = 0;; ++tries) {
    std::string full = ids();
    std::string id = tries < 4096 ? full.substr(0, 4) : full;
    if (!taken(id)) return id;
  }
}

std::optional<Json> parse_json(std::string_view text) {
  // Checked before the parse, so that text nested past the limit never reaches the parser. The
  // parse itself runs without exceptions and marks failure with a discarded value.
  if (::json::nesting_exceeds(text, kMaxJsonDepth)) return std::nullopt;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Invalid UTF-8 is written as the replacement character; the default handler would throw.
std::string dump_json(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

Prop Prop::make(std::string id, std::string name, std::string type) {
  Prop p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.type = std::move(type);
  return p;
}

Json Prop::to_json() const {
  Json o = Json::object();
  o["id"] = id;
  o["name"] = name;
  o["type"] = type;
  // Select and multi columns write their options even when there are none. Other types write them
  // only when they hold some, so a column that still carries options doesn't lose them on saving.
  if (type == "select" || type == "multi" || !options.empty()) {
    Json a = Json::array();
    for (const auto& op : options) a.push_back({{"id", op.id}, {"name", op.name}, {"color", op.color}});
    o["options"] = std::move(a);
  }
  if (width) o["width"] = saturate_round(*width);
  add_extra(o, extra);
  return o;
}

// Columns of other types are still read, kept and written; only pasting and similar edits pass
// them over.
bool Prop::editable() const {
  static const char* const kEditable[] = {"title", "text", "number", "select", "multi", "date", "checkbox", "url"};
  return std::any_of(std::begin(kEditable), std::end(kEditable), [&](const char* t) { return type == t; });
}

const Opt* Prop::opt(std::string_view opt_id) const {
  for (const auto& o : options)
    if (o.id == opt_id) return &o;
  return nullptr;
}

// Writes one record without building a JSON tree, with its four keys in alphabetical order. Extra
// keys would have to be merged in among these, so such a record takes the way through to_json.
// Both ways must write the same values.
void write_row_json(std::string& out, const Row& r) {
  if (!r.extra.empty()) {
    write_json(out, r.to_json());
    return;
  }
  out += "{\"body\":";
  write_json_string(out, r.body);
  out += ",\"id\":";
  write_json_string(out, r.id);
  out += ",\"position\":";
  const double p = r.position;
  // JSON has no NaN or infinity, so these become null, and the reader then uses the record's
  // index. 3.0 is written as 3 and 2.5 stays 2.5. The bound of 9e15 lies just below 2^53, where a
  // double still holds every whole number exactly.
  if (!std::isfinite(p)) out += "null";
  else if (p == std::floor(p) && std::fabs(p) < 9e15) write_json(out, Json(static_cast<int64_t>(p)));
  else out += dump_json(Json(p));
  out += ",\"v\":";
  r.v.write(out);
  out += '}';
}

Json Row::to_json() const {
  Json o = Json::object();
  o["id"] = id;
  o["v"] = Json(v.map());
  o["body"] = body;
  if (!std::isfinite(position)) o["position"] = nullptr;
  else if (position == std::floor(position) && std::fabs(position) < 9e15)
    o["position"] = static_cast<int64_t>(position);
  else o["position"] = position;
  add_extra(o, extra);
  return o;
}

ViewDef ViewDef::make(std::string name, const NewId& ids) {
  ViewDef v;
  v.id = ids().substr(0, 4);
  v.name = std::move(name);
  v.extra["filters"] = Json::array();
  return v;
}

Json ViewDef::to_json() const {
  Json o = Json::object();
  o["id"] = id;
  o["name"] = name;
  o["type"] = type;
  auto f = extra.find("filters");
  // Filters live in `extra` as they were read. They are written here so that the key is there even
  // without any; add_extra below then finds it present and leaves it.
  o["filters"] = f == extra.end() ? Json::array() : f->second;
  Json s = Json::array();
  for (const auto& k : sort) s.push_back({{"pid", k.pid}, {"dir", k.desc ? "desc" : "asc"}});
  o["sort"] = std::move(s);
  o["hidden"] = hidden;
  add_extra(o, extra);
  return o;
}

// Worked out from `extra` on each call. A condition without a string "pid" and "op" is left out of
// the result but stays in `extra`, so saving doesn't drop it. A missing "value" becomes null.
std::vector<Filter> ViewDef::filters() const {
  std::vector<Filter> out;
  auto f = extra.find("filters");
  if (f == extra.end() || !f->second.is_array()) return out;
  for (const auto& e : f->second) {
    if (!e.is_object()) continue;
    auto pid = e.find("pid");
    auto op = e.find("op");
    if (pid == e.end() || !pid->is_string() || op == e.end() || !op->is_string()) continue;
    auto val = e.find("value");
    out.push_back({pid->get<std::string>(), op->get<std::string>(), val == e.end() ? Json() : *val});
  }
  return out;
}

namespace {

// The table from its top-level members (without "rows") and its records.
std::optional<Table> table_from(JsonMap m, std::vector<Row> rows, const NewId& ids, bool vi) {
  Json props;
  // "properties" goes before "props"; with both present, "props" is left over for `extra`. With
  // neither, or with something that is no array, there is no table.
  if (m.count("properties")) props = take(m, "properties");
  else if (m.count("props")) props = take(m, "props");
  else return std::nullopt;
  if (!props.is_array()) return std::nullopt;

  Table t;
  for (const auto& e : props)
    if (auto p = prop_from(e)) t.properties.push_back(std::move(*p));
  // A table needs at least one readable column; a title is added below only to columns that exist.
  if (t.properties.empty()) return std::nullopt;

  Json views = take(m, "views");
  if (views.is_array())
    for (const auto& e : views)
      if (auto v = view_from(e)) t.views.push_back(std::move(*v));
  t.rows = std::move(rows);
  t.extra = std::move(m);

  // From here on the table has exactly one title column, in front. The first one found keeps its
  // type and any later one becomes text.
  bool seen_title = false;
  for (auto& p : t.properties) {
    if (p.type != "title") continue;
    if (seen_title) p.type = "text";
    seen_title = true;
  }
  if (!seen_title) {
    std::string id = short_id(ids, [&](const std::string& s) { return t.prop(s) != nullptr; });
    t.properties.insert(t.properties.begin(), Prop::make(id, pick(vi, "Name", "Tên"), "title"));
  }
  auto title = std::find_if(t.properties.begin(), t.properties.end(), [](const Prop& p) { return p.type == "title"; });
  // Brings the title to the front and keeps the others in order: [a, title, b] becomes [title, a,
  // b].
  std::rotate(t.properties.begin(), title, title + 1);
  if (t.views.empty()) t.views.push_back(ViewDef::make(pick(vi, "Table", "Bảng"), ids));
  return t;
}

// A large document's top-level members into `m` and its records, read in runs on several
// threads; none when the document is small or the runs do not check out (then `m` holds
// whatever was read before).
std::optional<std::vector<Row>> rows_in_runs(const std::shared_ptr<const std::string>& doc, JsonMap& m) {
  // Runs of some 1 MB, four for each thread, so that a thread the system runs late holds up
  // little; below two runs, threads cost more than they save.
  constexpr size_t kRunBytes = 1 << 20, kMaxThreads = 4, kRunsPerThread = 4;
  const std::string_view text = *doc;
  // hardware_concurrency may give 0 when it can't tell, hence the 1. With 8 hardware threads and a
  // 10 MB text there are 4 threads and min(16, 10) = 10 runs; a text of 1.9 MB makes one run and
  // is left to the plain reader.
  const size_t threads = std::min(kMaxThreads, size_t{std::max(1U, std::thread::hardware_concurrency())});
  const size_t runs = std::min(threads * kRunsPerThread, text.size() / kRunBytes);
  if (threads < 2 || runs < 2) return std::nullopt;
  // Each run fills a vector of its own, so the threads append without a lock and the order of the
  // runs is the order of the records.
  std::vector<std::vector<Row>> parts(runs);
  // The first run's records are the table's: room for all, pages not reached cost nothing.
  parts[0].reserve(text.size() / 80);
  for (size_t k = 1; k < runs; ++k) parts[k].reserve(text.size() / (runs - 1) / 80);
  // Records without a position take their index in the whole array, known once the runs before
  // have counted theirs.
  std::vector<std::vector<size_t>> unplaced(runs);
  // Each run's records hold the document through an owner of their own, so that the threads do
  // not all count on one.
  std::vector<std::shared_ptr<const std::string>> owners(runs);
  // The outer pointer has its own count and holds a copy of `doc`, while pointing at the same
  // string. The text lives until the last record of each run lets go of it.
  for (size_t k = 0; k < runs; ++k)
    owners[k] =
        std::shared_ptr<const std::string>(std::make_shared<std::shared_ptr<const std::string>>(doc), doc.get());
  std::vector<size_t> counts;
  const bool read = read_document_runs(
      text, m, runs, threads,
      [&](RecordText&& rec, size_t run, size_t i) {
        std::vector<Row>& rows = parts[run];
        // add_row may skip the record, so the index is noted only when the vector has grown.
        const size_t before = rows.size();
        const bool placed = rec.position.has_value();
        add_row(rows, std::move(rec), i, owners[run]);
        if (!placed && rows.size() > before) unplaced[run].push_back(before);
      },
      counts);
  if (!read) return std::nullopt;
  size_t total = 0, offset = 0;
  for (size_t k = 0; k < counts.size(); ++k) {
    // Such a record holds its index within its run so far. If the first run counted 100 records,
    // index 3 of the second becomes 103. The offset adds up `counts` and not the sizes of `parts`,
    // because a skipped record still takes up an index.
    for (size_t at : unplaced[k]) parts[k][at].position += static_cast<double>(offset);
    offset += counts[k];
    total += parts[k].size();
  }
  // Only now are the records joined, by moving those of the later runs behind the first run's, in
  // run order.
  std::vector<Row> rows = std::move(parts[0]);
  rows.reserve(total);
  for (size_t k = 1; k < counts.size(); ++k) std::move(parts[k].begin(), parts[k].end(), std::back_inserter(rows));
  return rows;
}

}  // namespace

std::optional<Table> Table::from_json(std::string_view text, const NewId& ids, bool vi) {
  // The text is copied into a shared string because records may keep pieces of it after this call.
  return from_json(std::make_shared<const std::string>(text), ids, vi);
}

std::optional<Table> Table::from_json(std::shared_ptr<const std::string> doc, const NewId& ids, bool vi) {
  const std::string_view text = *doc;
  // Text nested past the limit makes the streaming reader give up; the tree's path refuses it.
  JsonMap m;
  if (std::optional<std::vector<Row>> rows = rows_in_runs(doc, m))
    return table_from(std::move(m), std::move(*rows), ids, vi);
  // A failed attempt may have left members in `m`, and these must not mix with those of the second
  // read.
  m.clear();
  std::vector<Row> rows;
  rows.reserve(text.size() / 80);  // records take some 80 bytes or more; pages not reached cost nothing
  const bool read = read_document(text, m, [&](RecordText&& rec, size_t i) { add_row(rows, std::move(rec), i, doc); });
  // Starts again from the text and uses nothing of what was read into `m` and `rows`.
  if (!read) return from_json_tree(text, ids, vi);
  return table_from(std::move(m), std::move(rows), ids, vi);
}

std::optional<Table> Table::from_json_tree(std::string_view text, const NewId& ids, bool vi) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  JsonMap m = std::move(parsed->get_ref<JsonMap&>());
  std::vector<Row> rows;
  // "rows" is taken out before table_from moves the rest into `extra`. If it is missing or no
  // array, the table has no records but is still read.
  Json rows_j = take(m, "rows");
  if (rows_j.is_array())
    for (size_t i = 0; i < rows_j.size(); ++i)
      if (auto r = row_from(std::move(rows_j[i]), i)) rows.push_back(std::move(*r));
  return table_from(std::move(m), std::move(rows), ids, vi);
}

// Gives the table's JSON in two pieces, so that the records can be written between them one at a
// time. The head ends with the opening bracket of "rows" and the tail starts with the closing one;
// keys before "rows" land in the head and those after it in the tail.
JsonFrame Table::json_frame() const {
  Json o = Json::object();
  Json props = Json::array(), views_j = Json::array();
  for (const auto& p : properties) props.push_back(p.to_json());
  for (const auto& v : views) views_j.push_back(v.to_json());
  o["properties"] = std::move(props);
  o["views"] = std::move(views_j);
  o["rows"] = nullptr;  // the records go between head and tail
  add_extra(o, extra);
  JsonFrame f;
  std::string* out = &f.head;
  *out += '{';
  bool first = true;
  for (const auto& [k, v] : o.get_ref<const JsonMap&>()) {
    if (!first) *out += ',';
    first = false;
    write_json_string(*out, k);
    *out += ':';
    if (k != "rows") {
      write_json(*out, v);
      continue;
    }
    *out += '[';
    // From here all output goes to the tail, the closing brace included.
    out = &f.tail;
    *out += ']';
  }
  *out += '}';
  return f;
}

std::string Table::to_json() const {
  JsonFrame f = json_frame();
  std::string out;
  // 256 bytes a record is only an estimate to save regrowth; longer records just make the string
  // grow.
  out.reserve(rows.size() * 256 + f.head.size() + f.tail.size());
  out += f.head;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out += ',';
    write_row_json(out, rows[i]);
  }
  out += f.tail;
  return out;
}

Table Table::new_default(const NewId& ids, bool vi) {
  Table t;
  auto col_taken = [&](const std::string& s) { return t.prop(s) != nullptr; };
  // The first id needs no check, as the table has no columns yet.
  t.properties.push_back(Prop::make(ids().substr(0, 4), pick(vi, "Name", "Tên"), "title"));
  Prop status = Prop::make(short_id(ids, col_taken), pick(vi, "Status", "Trạng thái"), "select");
  const std::pair<const char*, const char*> names[] = {{pick(vi, "Not started", "Chưa làm"), "gray"},
                                                       {pick(vi, "In progress", "Đang làm"), "blue"},
                                                       {pick(vi, "Done", "Xong"), "green"}};
  for (const auto& [name, color] : names) {
    std::string id = short_id(ids, [&](const std::string& s) { return status.opt(s) != nullptr; });
    status.options.push_back({id, name, color});
  }
  // Added before the date column draws its id, since col_taken looks only at columns already in
  // the table.
  t.properties.push_back(std::move(status));
  t.properties.push_back(Prop::make(short_id(ids, col_taken), pick(vi, "Date", "Ngày"), "date"));
  t.views.push_back(ViewDef::make(pick(vi, "Table", "Bảng"), ids));
  return t;
}

// Searches from the front, so the first of several columns with one id wins. The pointer holds
// only until `properties` is resized or reordered.
const Prop* Table::prop(std::string_view id) const {
  for (const auto& p : properties)
    if (p.id == id) return &p;
  return nullptr;
}

Prop* Table::prop(std::string_view id) {
  for (auto& p : properties)
    if (p.id == id) return &p;
  return nullptr;
}

std::optional<size_t> Table::prop_idx(std::string_view id) const {
  for (size_t i = 0; i < properties.size(); ++i)
    if (properties[i].id == id) return i;
  return std::nullopt;
}

// Walks all records up to the match; the index holds until records are removed or moved.
std::optional<size_t> Table::row_idx(std::string_view id) const {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return i;
  return std::nullopt;
}

float col_width(const Prop& p) {
  // The limits apply to display only: a stored 20 shows as 60 and 1000 as 800, while to_json still
  // writes the stored width. A width that is not finite falls through to the type's default.
  if (p.width && std::isfinite(*p.width)) return std::clamp(*p.width, 60.0f, 800.0f);
  if (p.type == "title") return 240;
  if (p.type == "checkbox") return 90;
  return 160;
}

}  // namespace views::table::model
