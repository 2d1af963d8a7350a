#include "views/table/row_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "views/table/cells.h"
#include "views/table/utf8.h"

namespace views::table::model {

namespace {

// Accented lower-case letters and the base letter each folds to, sorted by code point.
const std::vector<std::pair<int32_t, char>>& fold_table() {
  static const std::vector<std::pair<int32_t, char>> table = [] {
    const std::pair<char, const char*> rows[] = {
        {'a', "àáạảãâầấậẩẫăằắặẳẵäå"}, {'e', "èéẹẻẽêềếệểễë"}, {'i', "ìíịỉĩïî"},
        {'o', "òóọỏõôồốộổỗơờớợởỡö"}, {'u', "ùúụủũưừứựửữüû"}, {'y', "ỳýỵỷỹÿ"},
        {'d', "đ"}};
    std::vector<std::pair<int32_t, char>> t;
    for (const auto& [base, letters] : rows) {
      std::string_view s(letters);
      for (size_t i = 0; i < s.size();) {
        size_t len;
        t.push_back({utf8::decode(s, i, len), base});
        i += len;
      }
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

void fold_cp(std::string& out, int32_t cp) {
  if (cp >= 0x300 && cp <= 0x36F) return;
  const auto& t = fold_table();
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<int32_t, char>(cp, 0));
  if (it != t.end() && it->first == cp) out += it->second;
  else utf8::append(out, cp);
}

bool has_text(const Json& arr, const std::string& t) {
  for (const auto& e : arr)
    if (e.is_string() && e.get_ref<const std::string&>() == t) return true;
  return false;
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
      ++i;
      continue;
    }
    size_t len;
    int32_t cp = utf8::decode(text, i, len);
    if (cp < 0) {
      out += text[i];  // a stray byte folds to itself
    } else {
      int32_t low[3];
      for (int32_t k = 0, n = utf8::lower_into(cp, low); k < n; ++k) fold_cp(out, low[k]);
    }
    i += len;
  }
  return out;
}

Key key_of(const Prop& col, const Json& v) {
  Key k;
  if (is_empty(v)) return k;
  const std::string& ty = col.type;
  if (ty == "date") {
    k.kind = Key::Text;
    if (v.is_string()) k.folded = v.get<std::string>();
    return k;
  }
  if (ty == "number") {
    if (v.is_number()) k.kind = Key::Number, k.num = v.get<double>();
    return k;
  }
  if (ty == "select") {
    k.kind = Key::Number;
    k.num = -1;
    if (v.is_string())
      for (size_t i = 0; i < col.options.size(); ++i)
        if (col.options[i].id == v.get_ref<const std::string&>()) {
          k.num = static_cast<double>(i);
          break;
        }
    return k;
  }
  if (ty == "checkbox") {
    k.kind = Key::Number;
    k.num = v.is_boolean() && v.get<bool>() ? 0 : 1;
    return k;
  }
  k.kind = Key::Text;
  k.text = plain(col, v);
  k.folded = fold(k.text);
  return k;
}

int cmp_key(const Key& a, const Key& b) {
  if (a.kind == Key::Empty || b.kind == Key::Empty) return (a.kind == Key::Empty) - (b.kind == Key::Empty);
  if (a.kind == Key::Number && b.kind == Key::Number) {
    if (a.num < b.num) return -1;
    if (a.num > b.num) return 1;
    return 0;
  }
  if (a.kind == Key::Text && b.kind == Key::Text) {
    int c = a.folded.compare(b.folded);
    if (c == 0) c = a.text.compare(b.text);
    return (c > 0) - (c < 0);
  }
  return 0;
}

namespace {

// A condition with its operand read once: the operand text, its folded form and its number.
struct Cond {
  const Prop* col;
  const Filter* f;
  enum Op : unsigned char { Empty, NotEmpty, Checked, Unchecked, Always, Compare } op;
  std::string t, folded;
  std::optional<double> n;
};

Cond prepare(const Prop& col, const Filter& f) {
  Cond c{&col, &f, Cond::Compare, {}, {}, std::nullopt};
  if (f.op == "empty") c.op = Cond::Empty;
  else if (f.op == "notempty") c.op = Cond::NotEmpty;
  else if (f.op == "checked") c.op = Cond::Checked;
  else if (f.op == "unchecked") c.op = Cond::Unchecked;
  if (c.op != Cond::Compare) return c;
  if (f.value.is_number()) c.t = num_string(f.value);
  else if (f.value.is_string()) c.t = f.value.get<std::string>();
  if (c.t.empty()) {
    c.op = Cond::Always;
    return c;
  }
  if (col.type == "number") c.n = f.value.is_number() ? std::optional<double>(f.value.get<double>()) : parse_number(c.t);
  c.folded = fold(c.t);
  return c;
}

bool holds(const Cond& c, const Json& v) {
  const bool checked = v.is_boolean() && v.get<bool>();
  switch (c.op) {
    case Cond::Empty: return is_empty(v);
    case Cond::NotEmpty: return !is_empty(v);
    case Cond::Checked: return checked;
    case Cond::Unchecked: return !checked;
    case Cond::Always: return true;
    case Cond::Compare: break;
  }
  const std::string& ty = c.col->type;
  const std::string& op = c.f->op;
  if (ty == "date") {
    if (!v.is_string()) return false;
    int cmp = v.get_ref<const std::string&>().compare(c.t);
    if (op == "gt") return cmp > 0;
    if (op == "lt") return cmp < 0;
    return cmp == 0;
  }
  if (ty == "number") {
    if (!v.is_number() || !c.n) return false;
    double x = v.get<double>();
    if (op == "gt") return x > *c.n;
    if (op == "lt") return x < *c.n;
    return x == *c.n;
  }
  if (ty == "select") {
    bool m = v.is_string() && v.get_ref<const std::string&>() == c.t;
    return op == "not" ? !m : m;
  }
  if (ty == "multi" || ty == "person" || ty == "relation") return v.is_array() && has_text(v, c.t);
  // For a text cell of these types `plain` is the text itself (a check box shows nothing).
  std::string a = v.is_string() && ty != "checkbox" ? fold(v.get_ref<const std::string&>()) : fold(plain(*c.col, v));
  if (op == "is") return a == c.folded;
  return a.find(c.folded) != std::string::npos;
}

// Eight bytes of a text from `from`, big-endian and zero-padded, so that comparing them orders
// like comparing those bytes of the texts.
uint64_t prefix_of(const std::string& s, size_t from) {
  uint64_t p = 0;
  for (size_t i = from; i < from + 8; ++i) p = p << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

}  // namespace

namespace {

// Ranks one sort level over the cells: equal keys share a rank, ranks follow `cmp_key` (reversed
// for a descending key) and empty keys get the largest rank. Writes ranks[k * stride].
void rank_level(const Prop& col, const std::vector<const Json*>& cells, bool desc, uint32_t* ranks, size_t stride) {
  static const std::string kNoText;
  const size_t m = cells.size();
  const std::string& ty = col.type;
  const bool numeric = ty == "number" || ty == "select" || ty == "checkbox";
  const bool date = ty == "date";
  const bool plain_is_text = !numeric && !date;  // for text cells `plain` is the text itself
  // Sorted as (leading bytes or number, record) pairs, so most comparisons stay in one array.
  struct E {
    uint64_t p1, p2, r1;  // folded bytes 0-7 and 8-15, unfolded bytes 0-7
    double n;
    uint32_t k;
  };
  std::vector<E> es;
  es.reserve(m);
  std::vector<const std::string*> folded(numeric ? 0 : m), raw(numeric ? 0 : m);
  std::vector<std::string> fold_store(numeric || date ? 0 : m), plain_store(numeric || date ? 0 : m);
  for (size_t k = 0; k < m; ++k) {
    const Json& v = *cells[k];
    ranks[k * stride] = UINT32_MAX;
    if (is_empty(v)) continue;
    E e{0, 0, 0, 0, static_cast<uint32_t>(k)};
    if (numeric) {
      Key key = key_of(col, v);
      if (key.kind == Key::Empty) continue;
      e.n = key.num;
    } else {
      if (date) {
        folded[k] = v.is_string() ? &v.get_ref<const std::string&>() : &kNoText;
        raw[k] = &kNoText;
      } else {
        if (plain_is_text && v.is_string()) {
          raw[k] = &v.get_ref<const std::string&>();
        } else {
          plain_store[k] = plain(col, v);
          raw[k] = &plain_store[k];
        }
        fold_store[k] = fold(*raw[k]);
        folded[k] = &fold_store[k];
      }
      e.p1 = prefix_of(*folded[k], 0);
      e.p2 = prefix_of(*folded[k], 8);
      e.r1 = prefix_of(*raw[k], 0);
    }
    es.push_back(e);
  }
  auto less = [&](const E& a, const E& b) {
    if (numeric) return a.n < b.n;
    if (a.p1 != b.p1) return a.p1 < b.p1;
    if (a.p2 != b.p2) return a.p2 < b.p2;
    const std::string &fa = *folded[a.k], &fb = *folded[b.k];
    if (fa.size() > 16 || fb.size() > 16) {
      int c = fa.compare(fb);
      if (c != 0) return c < 0;
    } else if (fa.size() != fb.size()) {
      return fa.size() < fb.size();  // equal first 16 bytes: the shorter text is a prefix
    }
    if (a.r1 != b.r1) return a.r1 < b.r1;
    return raw[a.k]->compare(*raw[b.k]) < 0;
  };
  std::sort(es.begin(), es.end(), less);
  uint32_t rank = 0;
  for (size_t i = 0; i < es.size(); ++i) {
    if (i > 0 && less(es[i - 1], es[i])) ++rank;
    ranks[es[i].k * stride] = rank;
  }
  if (desc)
    for (const E& e : es) ranks[e.k * stride] = rank - ranks[e.k * stride];
}

}  // namespace

bool condition_holds(const Prop& col, const Filter& f, const Json& v) { return holds(prepare(col, f), v); }

std::vector<size_t> order(const Table& t, size_t view) {
  const ViewDef* vd = view < t.views.size() ? &t.views[view] : nullptr;
  std::vector<Filter> filters;
  std::vector<Cond> conds;
  std::vector<std::pair<const Prop*, bool>> sorts;
  if (vd) {
    filters = vd->filters();
    for (const auto& f : filters)
      if (const Prop* p = t.prop(f.pid)) conds.push_back(prepare(*p, f));
    for (const auto& s : vd->sort)
      if (const Prop* p = t.prop(s.pid)) sorts.push_back({p, s.desc});
  }
  std::vector<size_t> idx;
  idx.reserve(t.rows.size());
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const Row& r = t.rows[i];
    bool keep = std::all_of(conds.begin(), conds.end(),
                            [&](const Cond& c) { return holds(c, r.get(c.col->id)); });
    if (keep) idx.push_back(i);
  }
  auto by_position = [&](size_t a, size_t b) { return t.rows[a].position < t.rows[b].position; };
  if (!std::is_sorted(idx.begin(), idx.end(), by_position)) std::stable_sort(idx.begin(), idx.end(), by_position);
  if (sorts.empty()) return idx;

  // Each sort key becomes a dense rank per kept record, computed once before sorting, so the
  // final stable sort compares small integers. Empty keys rank last in both directions.
  const size_t m = idx.size(), levels = sorts.size();
  std::vector<uint32_t> ranks(m * levels);
  std::vector<const Json*> cells(m);
  for (size_t s = 0; s < levels; ++s) {
    const Prop& col = *sorts[s].first;
    for (size_t k = 0; k < m; ++k) cells[k] = &t.rows[idx[k]].get(col.id);
    rank_level(col, cells, sorts[s].second, ranks.data() + s, levels);
  }
  std::vector<uint32_t> pos(m);
  for (size_t k = 0; k < m; ++k) pos[k] = static_cast<uint32_t>(k);
  std::stable_sort(pos.begin(), pos.end(), [&](uint32_t a, uint32_t b) {
    const uint32_t* ra = &ranks[a * levels];
    const uint32_t* rb = &ranks[b * levels];
    for (size_t s = 0; s < levels; ++s)
      if (ra[s] != rb[s]) return ra[s] < rb[s];
    return false;
  });
  std::vector<size_t> out(m);
  for (size_t k = 0; k < m; ++k) out[k] = idx[pos[k]];
  return out;
}

}  // namespace views::table::model
