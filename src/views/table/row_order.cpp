#include "views/table/row_order.h"

#include <algorithm>
#include <array>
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
      std::string low = utf8::lower(text.substr(i, len));
      for (size_t k = 0; k < low.size();) {
        size_t l2;
        fold_cp(out, utf8::decode(low, k, l2));
        k += l2;
      }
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

bool condition_holds(const Prop& col, const Filter& f, const Json& v) {
  if (f.op == "empty") return is_empty(v);
  if (f.op == "notempty") return !is_empty(v);
  if (f.op == "checked") return v.is_boolean() && v.get<bool>();
  if (f.op == "unchecked") return !(v.is_boolean() && v.get<bool>());
  std::string t;
  if (f.value.is_number()) t = num_string(f.value);
  else if (f.value.is_string()) t = f.value.get<std::string>();
  if (t.empty()) return true;
  const std::string& ty = col.type;
  if (ty == "date") {
    if (!v.is_string()) return false;
    int c = v.get_ref<const std::string&>().compare(t);
    if (f.op == "gt") return c > 0;
    if (f.op == "lt") return c < 0;
    return c == 0;
  }
  if (ty == "number") {
    std::optional<double> n = f.value.is_number() ? std::optional<double>(f.value.get<double>()) : parse_number(t);
    if (!v.is_number() || !n) return false;
    double x = v.get<double>();
    if (f.op == "gt") return x > *n;
    if (f.op == "lt") return x < *n;
    return x == *n;
  }
  if (ty == "select") {
    bool m = v.is_string() && v.get_ref<const std::string&>() == t;
    return f.op == "not" ? !m : m;
  }
  if (ty == "multi" || ty == "person" || ty == "relation") return v.is_array() && has_text(v, t);
  std::string a = fold(plain(col, v)), b = fold(t);
  if (f.op == "is") return a == b;
  return a.find(b) != std::string::npos;
}

std::vector<size_t> order(const Table& t, size_t view) {
  const ViewDef* vd = view < t.views.size() ? &t.views[view] : nullptr;
  std::vector<std::pair<const Prop*, Filter>> conds;
  std::vector<std::pair<const Prop*, bool>> sorts;
  if (vd) {
    for (auto& f : vd->filters())
      if (const Prop* p = t.prop(f.pid)) conds.push_back({p, std::move(f)});
    for (const auto& s : vd->sort)
      if (const Prop* p = t.prop(s.pid)) sorts.push_back({p, s.desc});
  }
  std::vector<size_t> idx;
  idx.reserve(t.rows.size());
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const Row& r = t.rows[i];
    bool keep = std::all_of(conds.begin(), conds.end(),
                            [&](const auto& c) { return condition_holds(*c.first, c.second, r.get(c.first->id)); });
    if (keep) idx.push_back(i);
  }
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return t.rows[a].position < t.rows[b].position; });
  if (sorts.empty()) return idx;

  // Keys for every record, computed once per sort key before sorting.
  std::vector<std::vector<Key>> keys(sorts.size());
  for (size_t s = 0; s < sorts.size(); ++s) {
    keys[s].resize(t.rows.size());
    for (size_t i : idx) keys[s][i] = key_of(*sorts[s].first, t.rows[i].get(sorts[s].first->id));
  }
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    for (size_t s = 0; s < sorts.size(); ++s) {
      const Key& ka = keys[s][a];
      const Key& kb = keys[s][b];
      int c = cmp_key(ka, kb);
      if (c == 0) continue;
      if (sorts[s].second && ka.kind != Key::Empty && kb.kind != Key::Empty) c = -c;
      return c < 0;
    }
    return false;
  });
  return idx;
}

}  // namespace views::table::model
