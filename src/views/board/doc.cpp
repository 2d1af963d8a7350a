/*
 * Turns board text into a Doc and back, so that nodes nobody changed are written exactly as they
 * were read. parse checks the leading marker and the nesting depth, reads the JSON, then matches
 * source lines to nodes and stores each matching line as the node's raw text. Node::set and
 * Node::remove discard that raw text when they change something. node_json writes the raw text if
 * it is there and otherwise rebuilds the node with its keys in a fixed order. serialize puts one
 * node on each line, the layout that the line matching in parse expects.
 */
#include "views/board/doc.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "doc-core/json.h"

namespace views::board::doc {

// Nesting depth of a JSON text past the reader's limit.
bool too_deep(std::string_view s) { return ::json::nesting_exceeds(s, kMaxDepth); }

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Accepts the text only if the marker is the very first member, with white space allowed between
// tokens. The same member placed second is rejected.
bool marker_ok(std::string_view s) {
  size_t i = 0;
  auto skip = [&] {
    while (i < s.size() && is_ws(s[i])) ++i;
  };
  auto take = [&](std::string_view lit) {
    skip();
    // substr throws for a start past the end, but i stays within the text: skip stops at the end
    // and i advances only over a full match.
    if (s.substr(i, lit.size()) != lit) return false;
    i += lit.size();
    return true;
  };
  if (!take("{") || !take("\"$vorn\"") || !take(":") || !take("\"board\"")) return false;
  skip();
  // The value must be followed by a comma or closing brace, so text cut off after it fails here.
  return i < s.size() && (s[i] == ',' || s[i] == '}');
}

// Trims the name and joins its words with single blanks, so "  a   b " becomes "a b" and a name of
// blanks alone becomes empty.
std::string normalize_name(const std::string& s) {
  std::string out, word;
  // Runs one step past the end and treats that as a blank, which flushes the last word.
  for (size_t i = 0; i <= s.size(); ++i) {
    // White space: ASCII blanks and the Unicode spaces that can stand in a name.
    bool ws = i == s.size() || is_ws(s[i]) || s[i] == '\f' || s[i] == '\v';
    if (!ws && static_cast<unsigned char>(s[i]) == 0xC2 && i + 1 < s.size() &&
        (static_cast<unsigned char>(s[i + 1]) == 0xA0 || static_cast<unsigned char>(s[i + 1]) == 0x85)) {
      ws = true;
      // Multi-byte spaces are matched on their UTF-8 bytes, and the extra advance skips the rest
      // of the character so no stray byte joins a word.
      ++i;
    } else if (!ws && static_cast<unsigned char>(s[i]) == 0xE3 && i + 2 < s.size() &&
               static_cast<unsigned char>(s[i + 1]) == 0x80 && static_cast<unsigned char>(s[i + 2]) == 0x80) {
      ws = true;
      i += 2;
    } else if (!ws && static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() &&
               static_cast<unsigned char>(s[i + 1]) == 0x80) {
      unsigned c = static_cast<unsigned char>(s[i + 2]);
      if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) {
        ws = true;
        i += 2;
      }
    }
    if (ws) {
      if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
      }
    } else {
      word += s[i];
    }
  }
  return out;
}

std::string_view rtrim(std::string_view s) {
  while (!s.empty() && (is_ws(s.back()) || s.back() == '\f' || s.back() == '\v')) s.remove_suffix(1);
  return s;
}

// The order here is the order written for every rebuilt node, ahead of the keys of its type.
const std::vector<std::string_view> kBase = {"id", "type", "x", "y", "w", "h", "parent", "author", "locked", "by", "t"};

const std::vector<std::string_view>& type_keys(const Json& type) {
  static const std::vector<std::string_view> none;
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> table = {
      {"text", {"text", "size", "bold", "auto", "font", "align", "color"}},
      {"sticky", {"color", "text"}},
      {"shape", {"shape", "color", "text"}},
      {"section", {"text", "color"}},
      {"connector", {"from", "to", "color", "label", "style", "end", "rel", "props"}},
      {"draw", {"kind", "color", "width", "points"}},
      {"el", {"el", "text", "props", "rows"}},
      {"diagram", {"notation", "text", "code", "lang"}},
      {"table", {"cells", "head"}},
      {"image", {"src"}},
      {"stamp", {"stamp"}},
      {"embed", {"ref", "text", "kind"}},
  };
  // A type that is missing, not a string or not in the table yields an empty list; the members
  // outside kBase are then written in byte order.
  if (!type.is_string()) return none;
  const std::string& t = type.get_ref<const std::string&>();
  for (auto& [k, keys] : table)
    if (k == t) return keys;
  return none;
}

const std::vector<std::string_view>& preferred_for(std::string_view key) {
  static const std::vector<std::string_view> none, end = {"node", "side", "x", "y"},
                                                   meeting = {"timer", "vote", "anon"}, timer = {"end", "by"},
                                                   vote = {"per", "start", "by"};
  if (key == "from" || key == "to") return end;
  if (key == "meeting") return meeting;
  if (key == "timer") return timer;
  if (key == "vote") return vote;
  return none;
}

// Members in order: the preferred keys that are present, then the rest in byte order.
void write_members(const Json& obj, const std::vector<const std::vector<std::string_view>*>& lists, std::string& out) {
  // With id and x preferred, {"a":1,"x":2,"id":"n"} comes out as id, x, a. A key named in two
  // lists would be written twice, so kBase and the per-type lists must stay disjoint.
  out += '{';
  bool first = true;
  auto emit = [&](const std::string& k, const Json& v) {
    if (!first) out += ',';
    first = false;
    js_str(k, out);
    out += ':';
    write_val(v, k, out);
  };
  auto preferred = [&](std::string_view k) {
    for (auto* l : lists)
      for (auto p : *l)
        if (p == k) return true;
    return false;
  };
  for (auto* l : lists)
    for (auto k : *l)
      if (auto it = obj.find(k); it != obj.end()) emit(it.key(), it.value());
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!preferred(it.key())) emit(it.key(), it.value());
  out += '}';
}

}  // namespace

// Stricter than the library's ==, which converts between number kinds: here 1 and 1.0 differ,
// while a signed 5 and an unsigned 5 are equal. It decides whether a node may keep its source
// text.
bool same(const Json& a, const Json& b) {
  if (a.is_number() || b.is_number()) {
    if (!a.is_number() || !b.is_number()) return false;
    if (a.is_number_float() != b.is_number_float()) return false;
    if (a.is_number_float()) return a.get<double>() == b.get<double>();
    bool an = a.is_number_integer() && !a.is_number_unsigned() && a.get<int64_t>() < 0;
    bool bn = b.is_number_integer() && !b.is_number_unsigned() && b.get<int64_t>() < 0;
    // Signs are compared first because -1 read as unsigned would equal the largest 64-bit value.
    if (an != bn) return false;
    return an ? a.get<int64_t>() == b.get<int64_t>() : a.get<uint64_t>() == b.get<uint64_t>();
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !same(ia.value(), ib.value())) return false;
    return true;
  }
  return a == b;
}

Json num(double v) {
  if (!std::isfinite(v)) return Json(static_cast<uint64_t>(0));
  double scaled = v * 100;
  if (!std::isfinite(scaled)) return Json(static_cast<uint64_t>(0));
  double r = std::round(scaled) / 100;
  // Below 9e15 a double holds whole numbers exactly and the cast to int64_t cannot overflow.
  // Negative zero also passes and comes out as plain 0.
  if (std::fabs(r) < 9e15 && r == std::trunc(r)) {
    auto i = static_cast<int64_t>(r);
    if (i >= 0) return Json(static_cast<uint64_t>(i));
    return Json(i);
  }
  return Json(r);
}

// An end that is neither a node nor a point becomes null, which Node::end reads back as a default
// End.
Json End::to_value() const {
  if (kind == NodeRef) {
    Json o = {{"node", id}};
    if (side) o["side"] = std::string(1, *side);
    return o;
  }
  if (kind == Point) return Json{{"x", num(pt.x)}, {"y", num(pt.y)}};
  return Json(nullptr);
}

// The pointer leads into the node's own map, so it must not be used after that member is removed.
const Json* Node::get(std::string_view key) const {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// A missing member and one of another type both read as 0; callers that must tell them apart use
// get.
float Node::number(std::string_view key) const {
  const Json* v = get(key);
  return v && v->is_number() ? v->get<float>() : 0.0f;
}

std::string Node::text(std::string_view key) const {
  const Json* v = get(key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A string "node" member wins over coordinates. Any other object is a point, with 0 for a
// coordinate that is missing or not a number.
End Node::end(std::string_view key) const {
  const Json* v = get(key);
  End e;
  if (!v || !v->is_object()) return e;
  auto node = v->find("node");
  if (node != v->end() && node->is_string()) {
    e.kind = End::NodeRef;
    e.id = node->get<std::string>();
    auto side = v->find("side");
    if (side != v->end() && side->is_string() && !side->get_ref<const std::string&>().empty())
      e.side = side->get_ref<const std::string&>()[0];
    return e;
  }
  e.kind = End::Point;
  auto x = v->find("x"), y = v->find("y");
  e.pt.x = x != v->end() && x->is_number() ? x->get<float>() : 0;
  e.pt.y = y != v->end() && y->is_number() ? y->get<float>() : 0;
  return e;
}

void Node::set(const std::string& key, Json value) {
  auto it = map.find(key);
  // Setting an equal value keeps the raw text, so a change that alters nothing leaves the source
  // line as it was.
  if (it != map.end() && same(*it, value)) return;
  map[key] = std::move(value);
  // node_json prefers raw over the map, so without this reset the new value would not be saved.
  // Code that writes to map directly must do the same.
  raw.reset();
}

void Node::remove(const std::string& key) {
  if (map.erase(key)) raw.reset();
}

// For a repeated key the last pair wins. The node starts without raw text, so it is written from
// its members.
Node mk(std::vector<std::pair<std::string, Json>> pairs) {
  Node n;
  for (auto& [k, v] : pairs) n.map[k] = std::move(v);
  return n;
}

uint64_t now_ms() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  // A system clock set before the epoch gives a negative count, which would wrap to a huge value
  // in the cast.
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

void js_str(std::string_view s, std::string& out) {
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Writes the shortest digits that read back as the same double, without an exponent. Negative zero
// becomes "0".
std::string plain_number(double v) {
  if (v == 0) return "0";
  // Fixed notation can be long: the largest double has 309 digits and tiny ones need over 300
  // zeros after the point.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// `key` is the member name the value sits under, and it picks the key order for a nested object.
// Array elements pass an empty name, so objects among them follow byte order.
void write_val(const Json& v, std::string_view key, std::string& out) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
    case Json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
    case Json::value_t::number_float: out += plain_number(v.get<double>()); break;
    case Json::value_t::string: js_str(v.get_ref<const std::string&>(), out); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (auto& e : v) {
        if (!first) out += ',';
        first = false;
        write_val(e, "", out);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: write_obj(v, preferred_for(key), out); break;
    default: out += "null"; break;
  }
}

void write_obj(const Json& obj, const std::vector<std::string_view>& preferred, std::string& out) {
  write_members(obj, {&preferred}, out);
}

void node_json(const Node& node, std::string& out) {
  if (node.raw) {
    out += *node.raw;
    return;
  }
  static const Json none;
  // A node without a type passes a null value, for which type_keys returns the empty list.
  const Json* type = node.get("type");
  write_members(node.map, {&kBase, &type_keys(type ? *type : none)}, out);
}

std::optional<Doc> parse(std::string_view text) {
  // The depth limit also bounds the recursion of same and write_val over what is parsed here.
  if (!marker_ok(text) || ::json::nesting_exceeds(text, kMaxDepth)) return std::nullopt;
  // The last argument turns off exceptions, so malformed text comes back as a discarded value.
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  Doc doc;
  if (auto it = root.find("name"); it != root.end() && it->is_string()) {
    std::string n = normalize_name(it->get<std::string>());
    if (!n.empty()) doc.name = std::move(n);
  }
  if (auto it = root.find("meeting"); it != root.end() && it->is_object()) doc.meeting = *it;
  if (auto it = root.find("nodes"); it != root.end() && it->is_array())
    for (auto& e : *it)
      if (e.is_object()) doc.nodes.emplace_back(std::move(e));

  // Pair the node lines with the nodes, so unchanged nodes are written back as they were.
  std::vector<std::string_view> lines;
  size_t start = 0;
  bool open = false;
  while (start <= text.size()) {
    size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!open) {
      // Node lines begin after a line that ends in exactly this text. Other layouts still load,
      // but their nodes get no raw text.
      open = rtrim(line).ends_with("\"nodes\": [");
    } else {
      if (rtrim(line) == "]" || line.starts_with("  ]")) break;
      lines.push_back(line);
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  // Lines pair with nodes by position, so the counts must agree. An array element that is not an
  // object was skipped above, and its line then makes every node go without raw text.
  if (lines.size() == doc.nodes.size()) {
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view l = lines[i];
      if (l.starts_with("    ")) l.remove_prefix(4);
      // The separator is dropped because serialize adds its own; a kept comma would be doubled on
      // saving.
      if (l.ends_with(",")) l.remove_suffix(1);
      Json v = Json::parse(l.begin(), l.end(), nullptr, false);
      // A line is kept only if it parses to the node's own value, so a wrong pairing costs the
      // original formatting but not the data.
      if (!v.is_discarded() && v.is_object() && same(v, doc.nodes[i].map)) doc.nodes[i].raw = std::string(l);
    }
  }
  return doc;
}

std::string serialize(const Doc& doc) {
  std::string out = "{\"$vorn\": \"board\", \"v\": 1, \"name\": ";
  js_str(doc.name, out);
  out += ",\n";
  if (doc.meeting) {
    out += "  \"meeting\": ";
    write_val(*doc.meeting, "meeting", out);
    out += ",\n";
  }
  out += "  \"nodes\": [";
  for (size_t i = 0; i < doc.nodes.size(); ++i) {
    // The comma is written ahead of each later node, so the last one has none. An empty list
    // closes on the same line as "nodes": [].
    out += i ? ",\n    " : "\n    ";
    node_json(doc.nodes[i], out);
  }
  if (!doc.nodes.empty()) out += "\n  ";
  out += "]\n}\n";
  return out;
}

}  // namespace views::board::doc
