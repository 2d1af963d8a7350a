/*
 * Holds a record's cells either as a slice of a shared document text or as a shared map of values.
 * Reads of the text form walk it with members and skip, and value_of builds just the value asked
 * for; map reads are plain lookups. Changes go through edit, which leaves the record with a map of
 * its own. The walkers check no bounds: they rely on text that is compact, well formed and sorted
 * by key.
 */
#include "views/table/row_cells.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "views/table/json_read.h"
#include "views/table/json_text.h"

namespace views::table::model {

namespace {

// Just past the closing quote of the string whose opening quote is at i: the first quote that no
// backslash escapes, looked for sixteen bytes a step.
size_t string_end(std::string_view s, size_t i) {
  ++i;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  // A step needs sixteen bytes left in s; a shorter remainder is left to the byte loop below.
  while (i + 16 <= s.size()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    if (!mask) {
      i += 16;
      continue;
    }
    // Bit k of the mask stands for byte k, so the lowest set bit is the nearest quote or
    // backslash. A mask of 0b10100 moves i on by 2.
    i += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    if (s[i] == '"') return i + 1;
    i += 2;  // the backslash and the byte it escapes
  }
#endif
  for (; s[i] != '"'; ++i)
    if (s[i] == '\\') ++i;
  return i + 1;
}

// Kept text is compact and well formed, so its members are found by skipping values: a string
// ends at the first quote not escaped, an array or object at its matching bracket, any other
// value at the next comma or closing bracket.
size_t skip(std::string_view s, size_t i) {
  if (s[i] == '"') return string_end(s, i);
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    // Strings are passed over whole, so a bracket inside one does not count. The first character
    // is a bracket, so depth is at least 1 whenever a string is met and the loop goes on.
    do {
      const char c = s[i];
      if (c == '"') {
        i = string_end(s, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      else if (c == '}' || c == ']') --depth;
      ++i;
    } while (depth > 0);
    return i;
  }
  while (s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
  return i;
}

// Calls f(key, value text) for each member of the kept object text, in order, until f answers
// false. Kept keys hold no escapes.
template <typename F>
void members(std::string_view s, F&& f) {
  if (s.size() <= 2) return;
  size_t i = 1;
  while (true) {
    size_t q = i + 1;
    while (s[q] != '"') ++q;  // keys are short and hold no escapes
    const std::string_view key = s.substr(i + 1, q - i - 1);
    // q + 2 steps over the key's closing quote and the colon. In {"a":12,"b":3} the first key has
    // i = 1 and q = 3, its value runs from b = 5 to e = 7, and the next key's quote is at 8.
    const size_t b = q + 2, e = skip(s, b);
    if (!f(key, s.substr(b, e - b)) || s[e] == '}') return;
    i = e + 1;
  }
}

// Keys ascend, so the walk stops at the first key not below pid: looking for c in {"a":1,"d":2}
// passes a and ends at d. An empty result means no such member, as a value's text has at least one
// character.
std::string_view find(std::string_view s, std::string_view pid) {
  std::string_view found;
  bool hit = false;
  members(s, [&](std::string_view key, std::string_view value) {
    if (key < pid) return true;
    hit = key == pid;
    if (hit) found = value;
    return false;
  });
  return hit ? found : std::string_view();
}

Json value_of(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.find('\\') == std::string_view::npos)
    return Json(std::string(text.substr(1, text.size() - 2)));
  // Numbers and literals as the reader reads them, straight from their text.
  const char c = text.front();
  if (c == 't') return Json(true);
  if (c == 'f') return Json(false);
  if (c == 'n') return Json();
  // Integers without a minus sign become unsigned and the others signed. One that overflows 64
  // bits falls through to read_value, as do fractions and exponents.
  if ((c == '-' || (c >= '0' && c <= '9')) && text.find_first_of(".eE") == std::string_view::npos) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (c == '-') {
      std::int64_t x = 0;
      if (std::from_chars(first, last, x).ec == std::errc()) return Json(x);
    } else {
      std::uint64_t x = 0;
      if (std::from_chars(first, last, x).ec == std::errc()) return Json(x);
    }
  }
  Json v;
  read_value(text, v);  // kept text always reads
  return v;
}

}  // namespace

RowCells::RowCells(JsonMap m) {
  // An empty map is not stored, so map_ stays null and values() supplies the shared empty one.
  if (!m.empty()) map_ = std::make_shared<JsonMap>(std::move(m));
}

const JsonMap& RowCells::values() const {
  static const JsonMap kNone;
  return map_ ? *map_ : kNone;
}

// Sharing ownership of the document keeps the bytes under text_ alive for as long as this record
// or a copy of it holds them as text.
RowCells RowCells::kept(std::shared_ptr<const std::string> doc, std::string_view text) {
  RowCells c;
  c.doc_ = std::move(doc);
  c.text_ = text;
  return c;
}

Json RowCells::get(std::string_view pid) const {
  if (!doc_) {
    const JsonMap& m = values();
    auto it = m.find(pid);
    return it == m.end() ? Json() : it->second;
  }
  const std::string_view v = find(text_, pid);
  return v.empty() ? Json() : value_of(v);
}

void RowCells::read_value_text(std::string_view v, Json& out) {
  // Without a backslash the bytes between the quotes are the text itself, so they can be assigned
  // straight into the string out already holds.
  if (v.size() >= 2 && v.front() == '"' && v.find('\\') == std::string_view::npos && out.is_string()) {
    out.get_ref<std::string&>().assign(v.substr(1, v.size() - 2));
    return;
  }
  out = v.empty() ? Json() : value_of(v);
}

// Merges two ascending lists. With pids a, c and keys b, c, key b moves k past a, whose entry
// stays empty, and key c fills out[1]. A pid given twice is filled only the first time. The views
// point into the document and last no longer than it does.
bool RowCells::value_texts(const std::vector<std::string_view>& pids, std::vector<std::string_view>& out) const {
  if (!doc_) return false;
  out.assign(pids.size(), std::string_view());
  size_t k = 0;
  members(text_, [&](std::string_view key, std::string_view value) {
    while (k < pids.size() && pids[k] < key) ++k;
    if (k == pids.size()) return false;
    if (pids[k] == key) out[k++] = value;
    return k < pids.size();
  });
  return true;
}

void RowCells::get_into(std::string_view pid, Json& out) const {
  if (doc_) {
    read_value_text(find(text_, pid), out);
    return;
  }
  const JsonMap& m = values();
  auto it = m.find(pid);
  if (it != m.end() && it->second.is_string() && out.is_string())
    out.get_ref<std::string&>() = it->second.get_ref<const std::string&>();
  else out = it == m.end() ? Json() : it->second;
}

size_t RowCells::count(std::string_view pid) const {
  if (!doc_) return values().count(pid);
  // A stored null has the text "null" and so counts as a cell, though get returns null for it just
  // as for an absent one.
  return find(text_, pid).empty() ? 0 : 1;
}

bool RowCells::text_at(std::string_view pid, std::string_view& out) const {
  if (!doc_) {
    const JsonMap& m = values();
    auto it = m.find(pid);
    if (it == m.end() || !it->second.is_string()) return false;
    out = it->second.get_ref<const std::string&>();
    return true;
  }
  const std::string_view v = find(text_, pid);
  // A text with escapes is refused, since its stored bytes differ from what it reads as.
  if (v.size() < 2 || v.front() != '"' || v.find('\\') != std::string_view::npos) return false;
  out = v.substr(1, v.size() - 2);
  return true;
}

Json RowCells::at(std::string_view pid) const {
  if (!count(pid)) throw std::out_of_range("no cell for the column");
  return get(pid);
}

bool RowCells::empty() const { return doc_ ? text_.size() <= 2 : values().empty(); }

size_t RowCells::size() const {
  if (!doc_) return values().size();
  size_t n = 0;
  members(text_, [&](std::string_view, std::string_view) { return ++n, true; });
  return n;
}

JsonMap RowCells::map() const {
  if (!doc_) return values();
  Json v;
  read_value(text_, v);
  return std::move(v.get_ref<JsonMap&>());
}

JsonMap& RowCells::edit() {
  if (doc_) {
    // map() reads through text_, so it has to run before the document is released.
    map_ = std::make_shared<JsonMap>(map());
    doc_.reset();
    text_ = {};
  } else if (!map_) {
    map_ = std::make_shared<JsonMap>();
  } else if (map_.use_count() > 1) {
    // Copies of the record still point at the old map; changing it in place would change their
    // cells too.
    map_ = std::make_shared<JsonMap>(*map_);
  }
  return *map_;
}

size_t RowCells::erase(const std::string& pid) {
  // Checked first so that erasing an absent cell neither turns text into a map nor splits a shared
  // one.
  if (!count(pid)) return 0;
  return edit().erase(pid);
}

void RowCells::write(std::string& out) const {
  if (doc_) {
    out.append(text_);
    return;
  }
  out += '{';
  bool first = true;
  // The map iterates in byte order of its keys, the same order the kept text has.
  for (const auto& [k, v] : values()) {
    if (!first) out += ',';
    first = false;
    write_json_string(out, k);
    out += ':';
    write_json(out, v);
  }
  out += '}';
}

bool RowCells::operator==(const RowCells& o) const {
  // Kept text has one form per value, so comparing bytes is enough; the same slice is recognised
  // without reading it.
  if (doc_ && o.doc_) return (text_.data() == o.text_.data() && text_.size() == o.text_.size()) || text_ == o.text_;
  if (!doc_ && !o.doc_) return map_ == o.map_ || values() == o.values();  // shared cells are the same
  // With one side text and the other a map, both are made into maps, which parses the text and
  // copies the cells on every such comparison.
  return map() == o.map();
}

}  // namespace views::table::model
