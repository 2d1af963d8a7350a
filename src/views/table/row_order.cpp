#include "views/table/row_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "views/table/cells.h"
#include "views/table/utf8.h"

namespace views::table::model {

namespace {

// Accented lower-case letters and the base letter each folds to, sorted by code point.
const std::vector<std::pair<int32_t, char>>& fold_table() {
  static const std::vector<std::pair<int32_t, char>> table = [] {
    const std::pair<char, const char*> rows[] = {
        {'a', "àáạảãâầấậẩẫăằắặẳẵäå"}, {'e', "èéẹẻẽêềếệểễë"}, {'i', "ìíịỉĩïî"}, {'o', "òóọỏõôồốộổỗơờớợởỡö"},
        {'u', "ùúụủũưừứựửữüû"},       {'y', "ỳýỵỷỹÿ"},       {'d', "đ"}};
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

// Appends one already lower-cased character, dropping combining marks and folding accents.
void fold_cp(std::string& out, int32_t cp) {
  if (cp >= 0x300 && cp <= 0x36F) return;
  const auto& t = fold_table();
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<int32_t, char>(cp, 0));
  if (it != t.end() && it->first == cp) out += it->second;
  else utf8::append(out, cp);
}

void fold_cp_slow(std::string& out, int32_t cp) {
  int32_t low[3];
  for (int32_t k = 0, n = utf8::lower_into(cp, low); k < n; ++k) fold_cp(out, low[k]);
}

// The folded form of every two-byte character and of the Latin Extended Additional block (the
// Vietnamese letters), worked out once so that folding them is a table read. A length of 0xFF
// leaves the character to the general path.
constexpr int32_t kTwoByteEnd = 0x800, kExtBegin = 0x1E00, kExtEnd = 0x1F00;
struct FoldChar {
  unsigned char len;
  char s[3];
};
using FoldChars = std::array<FoldChar, kTwoByteEnd + (kExtEnd - kExtBegin)>;

const FoldChars& fold_chars() {
  static const FoldChars table = [] {
    FoldChars t{};
    auto fill = [](FoldChar& e, int32_t cp) {
      std::string out;
      fold_cp_slow(out, cp);
      e.len = 0xFF;
      if (out.size() > sizeof e.s) return;
      e.len = static_cast<unsigned char>(out.size());
      std::memcpy(e.s, out.data(), out.size());
    };
    for (int32_t cp = 0x80; cp < kTwoByteEnd; ++cp) fill(t[static_cast<size_t>(cp)], cp);
    for (int32_t cp = kExtBegin; cp < kExtEnd; ++cp) fill(t[static_cast<size_t>(kTwoByteEnd + cp - kExtBegin)], cp);
    return t;
  }();
  return table;
}

// Appends the folded form of `text` to `out`.
void fold_into(std::string& out, std::string_view text) {
  const FoldChars& chars = fold_chars();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && static_cast<unsigned char>(text[j]) < 0x80) ++j;
    if (j > i) {  // a run of ASCII: copy, then lower-case in place
      const size_t o = out.size();
      out.append(text.data() + i, j - i);
      for (char *p = out.data() + o, *e = out.data() + out.size(); p != e; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
      i = j;
      if (i == n) break;
    }
    size_t len;
    const int32_t cp = utf8::decode(text, i, len);
    if (cp < 0) {
      out += text[i];  // a stray byte folds to itself
    } else {
      const FoldChar* e = cp < kTwoByteEnd                  ? &chars[static_cast<size_t>(cp)]
                          : cp >= kExtBegin && cp < kExtEnd ? &chars[static_cast<size_t>(kTwoByteEnd + cp - kExtBegin)]
                                                            : nullptr;
      if (e && e->len != 0xFF) out.append(e->s, e->len);
      else fold_cp_slow(out, cp);
    }
    i += len;
  }
}

bool has_text(const Json& arr, const std::string& t) {
  for (const auto& e : arr)
    if (e.is_string() && e.get_ref<const std::string&>() == t) return true;
  return false;
}

bool empty_cell(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::string: return v.get_ref<const std::string&>().empty();
    case Json::value_t::array: return v.empty();
    default: return false;
  }
}

// Column types as the filters and sort keys tell them apart.
enum class Ty : unsigned char { Date, Number, Select, Checkbox, Multi, Other };

Ty ty_of(const std::string& type) {
  if (type == "date") return Ty::Date;
  if (type == "number") return Ty::Number;
  if (type == "select") return Ty::Select;
  if (type == "checkbox") return Ty::Checkbox;
  if (type == "multi" || type == "person" || type == "relation") return Ty::Multi;
  return Ty::Other;
}

// Whether `plain` of a text cell is the text itself.
bool plain_is_text(Ty ty) { return ty == Ty::Other || ty == Ty::Multi; }

// Appends fold of `plain` of the cell.
void fold_plain_into(std::string& out, const Prop& col, Ty ty, const Json& v) {
  if (v.is_string() && plain_is_text(ty)) fold_into(out, v.get_ref<const std::string&>());
  else fold_into(out, plain(col, v));
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  fold_into(out, text);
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
  Ty ty;
  enum Op : unsigned char { Empty, NotEmpty, Checked, Unchecked, Always, Compare } op;
  enum Cmp : unsigned char { Gt, Lt, Is, Not, Other } cmp;
  size_t slot;  // which of the columns read per record
  std::string t, folded;
  std::optional<double> n;
};

Cond prepare(const Prop& col, const Filter& f, size_t slot) {
  Cond c{&col, ty_of(col.type), Cond::Compare, Cond::Other, slot, {}, {}, std::nullopt};
  if (f.op == "empty") c.op = Cond::Empty;
  else if (f.op == "notempty") c.op = Cond::NotEmpty;
  else if (f.op == "checked") c.op = Cond::Checked;
  else if (f.op == "unchecked") c.op = Cond::Unchecked;
  if (c.op != Cond::Compare) return c;
  if (f.op == "gt") c.cmp = Cond::Gt;
  else if (f.op == "lt") c.cmp = Cond::Lt;
  else if (f.op == "is") c.cmp = Cond::Is;
  else if (f.op == "not") c.cmp = Cond::Not;
  if (f.value.is_number()) c.t = num_string(f.value);
  else if (f.value.is_string()) c.t = f.value.get<std::string>();
  if (c.t.empty()) {
    c.op = Cond::Always;
    return c;
  }
  if (c.ty == Ty::Number) c.n = f.value.is_number() ? std::optional<double>(f.value.get<double>()) : parse_number(c.t);
  c.folded = fold(c.t);
  return c;
}

// `folded_plain()` yields fold of `plain` of the cell; only text comparisons call it.
template <class FoldedPlain>
bool holds(const Cond& c, const Json& v, FoldedPlain&& folded_plain) {
  const bool checked = v.is_boolean() && v.get<bool>();
  switch (c.op) {
    case Cond::Empty: return empty_cell(v);
    case Cond::NotEmpty: return !empty_cell(v);
    case Cond::Checked: return checked;
    case Cond::Unchecked: return !checked;
    case Cond::Always: return true;
    case Cond::Compare: break;
  }
  switch (c.ty) {
    case Ty::Date: {
      if (!v.is_string()) return false;
      const int cmp = v.get_ref<const std::string&>().compare(c.t);
      return c.cmp == Cond::Gt ? cmp > 0 : c.cmp == Cond::Lt ? cmp < 0 : cmp == 0;
    }
    case Ty::Number: {
      if (!v.is_number() || !c.n) return false;
      const double x = v.get<double>();
      return c.cmp == Cond::Gt ? x > *c.n : c.cmp == Cond::Lt ? x < *c.n : x == *c.n;
    }
    case Ty::Select: {
      const bool m = v.is_string() && v.get_ref<const std::string&>() == c.t;
      return c.cmp == Cond::Not ? !m : m;
    }
    case Ty::Multi: return v.is_array() && has_text(v, c.t);
    case Ty::Checkbox:
    case Ty::Other: break;
  }
  const std::string& a = folded_plain();
  if (c.cmp == Cond::Is) return a == c.folded;
  return a.find(c.folded) != std::string::npos;
}

// ---- Sorting -------------------------------------------------------------------------------

// Eight bytes of s[from..], big-endian and zero-padded, so that comparing them orders like
// comparing those bytes of the texts.
uint64_t prefix_of(std::string_view s, size_t from) {
  if (from + 8 <= s.size()) {
    uint64_t p;
    std::memcpy(&p, s.data() + from, 8);
    return __builtin_bswap64(p);
  }
  uint64_t p = 0;
  for (size_t i = from; i < from + 8; ++i) p = p << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

// Compares two texts whose first `from` bytes are known to agree (as zero-padded prefixes).
int cmp_tail(std::string_view a, std::string_view b, size_t from) {
  return a.substr(std::min(from, a.size())).compare(b.substr(std::min(from, b.size())));
}

// Number keys as integers that order like the numbers; -0 and 0 are the same key.
uint64_t num_bits(double x) {
  if (std::isnan(x)) return UINT64_MAX - 1;  // JSON holds no NaN; park one after every number
  x += 0.0;
  uint64_t b;
  std::memcpy(&b, &x, 8);
  return b >> 63 ? ~b : b | (uint64_t(1) << 63);
}

// One sort key over the kept records: `rank[j]` for the j-th kept record (in record order),
// equal keys sharing a rank, ranks following `cmp_key` ascending and empty keys taking the
// largest rank, `count - 1`.
using Ranks = OrderMemo::Ranks;

// Marks the records whose number key is empty (no number in the cell).
constexpr uint64_t kEmptyNum = UINT64_MAX;

// Dense ranks from (num_bits, j) pairs of the non-empty number keys; `es` is sorted.
void dense_from_sorted_nums(std::vector<std::pair<uint64_t, uint32_t>>& es, Ranks& out) {
  std::sort(es.begin(), es.end());
  uint32_t r = 0;
  for (size_t i = 0; i < es.size(); ++i) {
    if (i > 0 && es[i].first != es[i - 1].first) ++r;
    out.rank[es[i].second] = r;
  }
  out.count = es.empty() ? 0 : r + 1;
}

// A text key with its first bytes held in place, so that most comparisons read no text.
struct TextKey {
  uint64_t f1, f2, r1, r2;  // folded bytes 0-15 and unfolded bytes 0-15
  uint32_t j;               // the kept record
  uint16_t fl, rl;          // lengths, capped (beyond 16 only "longer" matters)
};

TextKey text_key(std::string_view folded, std::string_view raw, size_t j) {
  return {prefix_of(folded, 0),
          prefix_of(folded, 8),
          prefix_of(raw, 0),
          prefix_of(raw, 8),
          static_cast<uint32_t>(j),
          static_cast<uint16_t>(std::min<size_t>(folded.size(), 0xFFFF)),
          static_cast<uint16_t>(std::min<size_t>(raw.size(), 0xFFFF))};
}

// Texts of the kept records, read only where a text is longer than its held bytes: the folded
// texts from byte 16 on, and the unfolded texts whole.
struct TextTails {
  std::vector<std::string_view> folded, raw;
};

// Ranks the non-empty text keys; `es` is reordered.
void rank_texts(std::vector<TextKey>& es, const TextTails& tails, Ranks& out) {
  auto cmp = [&](const TextKey& a, const TextKey& b) -> int {
    if (a.f1 != b.f1) return a.f1 < b.f1 ? -1 : 1;
    if (a.f2 != b.f2) return a.f2 < b.f2 ? -1 : 1;
    if (a.fl > 16 || b.fl > 16) {
      if (int c = tails.folded[a.j].compare(tails.folded[b.j])) return c;
    } else if (a.fl != b.fl) {
      return a.fl < b.fl ? -1 : 1;  // equal in the first 16 bytes: the shorter is a prefix
    }
    if (a.r1 != b.r1) return a.r1 < b.r1 ? -1 : 1;
    if (a.r2 != b.r2) return a.r2 < b.r2 ? -1 : 1;
    if (a.rl > 16 || b.rl > 16) return cmp_tail(tails.raw[a.j], tails.raw[b.j], 16);
    return a.rl == b.rl ? 0 : a.rl < b.rl ? -1 : 1;
  };
  std::sort(es.begin(), es.end(), [&](const TextKey& a, const TextKey& b) { return cmp(a, b) < 0; });
  uint32_t r = 0;
  for (size_t i = 0; i < es.size(); ++i) {
    if (i > 0 && cmp(es[i - 1], es[i]) != 0) ++r;
    out.rank[es[i].j] = r;
  }
  out.count = es.empty() ? 0 : r + 1;
}

// Sorts 64-bit keys by their low `bits` bits (the others being zero), least digit first.
void radix_sort(std::vector<uint64_t>& keys, unsigned bits) {
  if (keys.size() < 512) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  constexpr unsigned kDigit = 11;
  std::vector<uint64_t> tmp(keys.size());
  std::vector<uint32_t> count(size_t(1) << kDigit);
  for (unsigned shift = 0; shift < bits; shift += kDigit) {
    std::fill(count.begin(), count.end(), 0u);
    const uint64_t mask = (uint64_t(1) << kDigit) - 1;
    for (uint64_t k : keys) ++count[(k >> shift) & mask];
    uint32_t sum = 0;
    for (auto& c : count) {
      const uint32_t n = c;
      c = sum;
      sum += n;
    }
    for (uint64_t k : keys) tmp[count[(k >> shift) & mask]++] = k;
    keys.swap(tmp);
  }
}

unsigned bit_width(uint64_t x) { return x == 0 ? 0 : 64u - static_cast<unsigned>(__builtin_clzll(x)); }

}  // namespace

bool condition_holds(const Prop& col, const Filter& f, const Json& v) {
  const Cond c = prepare(col, f, 0);
  std::string buf;
  return holds(c, v, [&]() -> const std::string& {
    fold_plain_into(buf, col, c.ty, v);
    return buf;
  });
}

namespace {

// Column types as the sort keys tell them apart, with what a level needs to rank its cells.
struct Level {
  const Prop* col;
  Ty ty;
  size_t slot;
  bool desc;
};

// The cells of the kept records, gathered per sort key while they are at hand, and made into
// ranks once every kept record is in.
class Gather {
 public:
  explicit Gather(const std::vector<Level>& levels) : levels_(levels), data_(levels.size()), opt_pos_(levels.size()) {
    for (size_t l = 0; l < levels.size(); ++l)
      if (levels[l].ty == Ty::Select) {
        const auto& opts = levels[l].col->options;
        for (size_t i = 0; i < opts.size(); ++i) opt_pos_[l].emplace(opts[i].id, static_cast<uint32_t>(i));
      }
  }

  // The cell `v` of record `row` for level `l`, the j-th kept record; `folded_plain()` gives
  // fold of `plain` of it, which stays valid only until the next record.
  template <class FoldedPlain>
  void add(size_t l, const Row& row, size_t j, const Json& v, FoldedPlain&& folded_plain) {
    const Level& lv = levels_[l];
    LevelData& d = data_[l];
    const bool empty = empty_cell(v);
    d.empty.push_back(empty);
    switch (lv.ty) {
      case Ty::Select: {
        // Ranks: 0 for an id that names no option, 1 + the option's position, then empty.
        uint32_t r = static_cast<uint32_t>(lv.col->options.size()) + 1;
        if (!empty) {
          r = 0;
          if (v.is_string()) {
            auto it = opt_pos_[l].find(v.get_ref<const std::string&>());
            if (it != opt_pos_[l].end()) r = it->second + 1;
          }
        }
        d.small.push_back(r);
        break;
      }
      case Ty::Checkbox: d.small.push_back(empty ? 2 : v.is_boolean() && v.get<bool>() ? 0 : 1); break;
      case Ty::Number: d.num.push_back(!empty && v.is_number() ? num_bits(v.get<double>()) : kEmptyNum); break;
      case Ty::Date:
      case Ty::Multi:
      case Ty::Other: {
        std::string_view f, raw;
        if (lv.ty == Ty::Date) {
          if (!empty && v.is_string()) f = v.get_ref<const std::string&>();  // dates sort by their stored text
        } else if (!empty) {
          f = folded_plain();
          // A text cell's own bytes stay where the record keeps them; other texts are made.
          std::string_view own;
          if (v.is_string() && row.v.text_at(lv.col->id, own)) raw = own;
          else raw = made_.emplace_back(v.is_string() ? v.get_ref<const std::string&>() : plain(*lv.col, v));
        }
        if (!empty) d.texts.push_back(text_key(f, raw, j));
        // The folded text lives in a buffer reused for the next record: keep what lies past
        // the held bytes.
        const std::string_view tail = f.substr(std::min<size_t>(16, f.size()));
        d.folded_at.push_back({static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(tail.size())});
        arena_.append(tail);
        d.raw.push_back(raw);
        break;
      }
    }
  }

  // The ranks of level `l` over the m kept records.
  Ranks ranks(size_t l, size_t m) {
    const Level& lv = levels_[l];
    LevelData& d = data_[l];
    Ranks rk;
    rk.rank.assign(m, 0);
    switch (lv.ty) {
      case Ty::Select:
      case Ty::Checkbox:
        rk.rank = std::move(d.small);
        rk.count = lv.ty == Ty::Select ? static_cast<uint32_t>(lv.col->options.size()) + 2 : 3;
        break;
      case Ty::Number: {
        std::vector<std::pair<uint64_t, uint32_t>> es;
        es.reserve(m);
        for (size_t j = 0; j < m; ++j)
          if (d.num[j] != kEmptyNum) es.push_back({d.num[j], static_cast<uint32_t>(j)});
          else d.empty[j] = 1;
        dense_from_sorted_nums(es, rk);
        ++rk.count;  // the empty rank
        break;
      }
      case Ty::Date:
      case Ty::Multi:
      case Ty::Other: {
        TextTails tails;
        tails.folded.resize(m);
        for (size_t j = 0; j < m; ++j)
          tails.folded[j] = std::string_view(arena_).substr(d.folded_at[j].first, d.folded_at[j].second);
        tails.raw = std::move(d.raw);
        rank_texts(d.texts, tails, rk);
        ++rk.count;
        break;
      }
    }
    const uint32_t last = rk.count - 1;
    for (size_t j = 0; j < m; ++j)
      if (d.empty[j]) rk.rank[j] = last;
    return rk;
  }

 private:
  struct LevelData {
    std::vector<char> empty;
    std::vector<uint32_t> small;                           // select and checkbox: the rank itself
    std::vector<uint64_t> num;                             // number: num_bits, or kEmptyNum
    std::vector<TextKey> texts;                            // text: the non-empty keys
    std::vector<std::pair<uint32_t, uint32_t>> folded_at;  // text: long folded texts in `arena_`
    std::vector<std::string_view> raw;
  };
  const std::vector<Level>& levels_;
  std::vector<LevelData> data_;
  std::string arena_;             // folded texts of text keys past their held bytes
  std::deque<std::string> made_;  // `plain` texts that are not a cell's own text (stable addresses)
  // Select keys: position of the first option with each id.
  std::vector<std::unordered_map<std::string_view, uint32_t>> opt_pos_;
};

// The cells of one record under the columns a view reads, each fetched on first use, with fold
// of `plain` of each. Cells kept as text are found in one walk over the record's text.
class RecordCells {
 public:
  RecordCells(const Table& t, const std::vector<const Prop*>& slots)
      : t_(t),
        slots_(slots),
        cell_(slots.size()),
        cell_of_(slots.size(), SIZE_MAX),
        fold_of_(slots.size(), SIZE_MAX),
        fold_buf_(slots.size()),
        rank_(slots.size()) {
    for (const Prop* p : slots) ids_.push_back(p->id);
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    for (size_t s = 0; s < slots.size(); ++s)
      rank_[s] = static_cast<size_t>(std::lower_bound(ids_.begin(), ids_.end(), slots[s]->id) - ids_.begin());
  }
  void at(size_t row) { row_ = row; }
  const Json& get(size_t s) {
    if (cell_of_[s] != row_) {
      const RowCells& v = t_.rows[row_].v;
      if (texts_of_ != row_) {
        kept_ = v.kept_as_text() && v.value_texts(ids_, texts_);
        texts_of_ = row_;
      }
      if (kept_) RowCells::read_value_text(texts_[rank_[s]], cell_[s]);
      else v.get_into(slots_[s]->id, cell_[s]);
      cell_of_[s] = row_;
    }
    return cell_[s];
  }
  const std::string& folded_plain(size_t s, Ty ty) {
    if (fold_of_[s] != row_) {
      fold_buf_[s].clear();
      fold_plain_into(fold_buf_[s], *slots_[s], ty, get(s));
      fold_of_[s] = row_;
    }
    return fold_buf_[s];
  }

 private:
  const Table& t_;
  const std::vector<const Prop*>& slots_;
  std::vector<Json> cell_;
  std::vector<size_t> cell_of_, fold_of_;
  std::vector<std::string> fold_buf_;
  std::vector<std::string_view> ids_;  // the column ids read, in byte order
  std::vector<size_t> rank_;           // slot to its place in ids_
  std::vector<std::string_view> texts_;
  size_t texts_of_ = SIZE_MAX;  // the record texts_ was found for
  bool kept_ = false;           // that record keeps its cells as text
  size_t row_ = 0;
};

}  // namespace

void OrderMemo::cells_changed(std::string_view pid) {
  for (const Filter& f : filters_)
    if (f.pid == pid) {
      valid_ = false;
      return;
    }
  std::erase_if(ranks_, [&](const auto& r) { return r.first == pid; });
}

std::vector<size_t> order(const Table& t, size_t view, OrderMemo* memo) {
  const ViewDef* vd = view < t.views.size() ? &t.views[view] : nullptr;

  // The columns the view reads; each record's cell under each is looked up once.
  std::vector<const Prop*> slots;
  auto slot_of = [&](const Prop* p) {
    for (size_t s = 0; s < slots.size(); ++s)
      if (slots[s] == p) return s;
    slots.push_back(p);
    return slots.size() - 1;
  };
  std::vector<Filter> filters;
  std::vector<Cond> conds;
  std::vector<Level> levels;
  if (vd) {
    for (auto& f : vd->filters())
      if (const Prop* p = t.prop(f.pid)) {
        conds.push_back(prepare(*p, f, slot_of(p)));
        filters.push_back(std::move(f));
      }
    for (const auto& s : vd->sort)
      if (const Prop* p = t.prop(s.pid)) levels.push_back({p, ty_of(p->type), slot_of(p), s.desc});
  }
  const size_t nl = levels.size();

  // What the memo holds for these records, when it was made with these columns and filters.
  if (memo &&
      !(memo->valid_ && memo->rows_ == t.rows.size() && memo->props_ == t.properties && memo->filters_ == filters)) {
    memo->valid_ = false;
    memo->ranks_.clear();
  }
  auto memo_ranks = [&](const Level& lv) -> const Ranks* {
    if (!memo || !memo->valid_) return nullptr;
    for (const auto& [id, rk] : memo->ranks_)
      if (id == lv.col->id) return &rk;
    return nullptr;
  };

  RecordCells cells(t, slots);
  Gather gather(levels);
  std::vector<char> gathering(nl, 0);  // the levels whose cells this call gathers
  std::vector<size_t> idx;
  std::vector<uint32_t> perm;
  if (memo && memo->valid_) {
    // Empty lists stand for every record and for record order.
    idx = memo->kept_;
    if (idx.empty() && memo->all_kept_) {
      idx.resize(t.rows.size());
      for (size_t k = 0; k < idx.size(); ++k) idx[k] = k;
    }
    perm = memo->by_position_;
    if (perm.empty()) {
      perm.resize(idx.size());
      for (size_t k = 0; k < perm.size(); ++k) perm[k] = static_cast<uint32_t>(k);
    }
    for (size_t l = 0; l < nl; ++l) gathering[l] = !memo_ranks(levels[l]);
    if (std::find(gathering.begin(), gathering.end(), 1) != gathering.end())
      for (size_t j = 0; j < idx.size(); ++j) {
        cells.at(idx[j]);
        for (size_t l = 0; l < nl; ++l)
          if (gathering[l])
            gather.add(l, t.rows[idx[j]], j, cells.get(levels[l].slot),
                       [&]() -> const std::string& { return cells.folded_plain(levels[l].slot, levels[l].ty); });
      }
  } else {
    std::fill(gathering.begin(), gathering.end(), 1);
    idx.reserve(t.rows.size());
    for (size_t row = 0; row < t.rows.size(); ++row) {
      cells.at(row);
      bool keep = true;
      for (const Cond& c : conds)
        if (!holds(c, cells.get(c.slot), [&]() -> const std::string& { return cells.folded_plain(c.slot, c.ty); })) {
          keep = false;
          break;
        }
      if (!keep) continue;
      idx.push_back(row);
      for (size_t l = 0; l < nl; ++l)
        gather.add(l, t.rows[row], idx.size() - 1, cells.get(levels[l].slot),
                   [&]() -> const std::string& { return cells.folded_plain(levels[l].slot, levels[l].ty); });
    }
    // Stable by position: perm[p] is the kept record (its place in `idx`) shown p-th.
    perm.resize(idx.size());
    for (size_t k = 0; k < perm.size(); ++k) perm[k] = static_cast<uint32_t>(k);
    auto by_position = [&](uint32_t a, uint32_t b) { return t.rows[idx[a]].position < t.rows[idx[b]].position; };
    const bool in_order = std::is_sorted(perm.begin(), perm.end(), by_position);
    if (!in_order) std::stable_sort(perm.begin(), perm.end(), by_position);
    if (memo) {
      memo->valid_ = true;
      memo->rows_ = t.rows.size();
      memo->props_ = t.properties;
      memo->filters_ = filters;
      // Every record kept, in record order (the common case): nothing to hold.
      memo->all_kept_ = idx.size() == t.rows.size();
      memo->kept_ = memo->all_kept_ ? std::vector<size_t>() : idx;
      memo->by_position_ = in_order ? std::vector<uint32_t>() : perm;
    }
  }

  const size_t m = idx.size();
  auto result = [&](auto&& at) {
    std::vector<size_t> out(m);
    for (size_t p = 0; p < m; ++p) out[p] = idx[at(p)];
    return out;
  };
  if (nl == 0) return result([&](size_t p) { return perm[p]; });

  // Each sort key as a rank per kept record; empty keys rank last in both directions.
  std::vector<Ranks> fresh(nl);
  std::vector<const Ranks*> ranks(nl);
  for (size_t l = 0; l < nl; ++l)
    if (gathering[l]) fresh[l] = gather.ranks(l, m);
  if (memo)
    for (size_t l = 0; l < nl; ++l)
      if (gathering[l] && !memo_ranks(levels[l])) memo->ranks_.emplace_back(levels[l].col->id, fresh[l]);
  // Only now point into the memo's ranks: adding to them may have moved them.
  for (size_t l = 0; l < nl; ++l) ranks[l] = gathering[l] ? &fresh[l] : memo_ranks(levels[l]);
  // The rank of kept record j under level l, in the level's direction.
  auto rank_of = [&](size_t l, uint32_t j) {
    const uint32_t r = ranks[l]->rank[j], last = ranks[l]->count - 1;
    return levels[l].desc && r != last ? last - 1 - r : r;
  };

  // One integer per record: the ranks, most significant key first, then the place in position
  // order, so that a plain sort of distinct integers is the stable multi-key sort.
  unsigned bits = bit_width(m);
  for (const Ranks* rk : ranks) bits += bit_width(rk->count - 1);
  if (bits <= 64) {
    const unsigned pbits = bit_width(m);
    std::vector<uint64_t> keys(m);
    for (size_t p = 0; p < m; ++p) {
      const uint32_t j = perm[p];
      uint64_t k = 0;
      for (size_t l = 0; l < nl; ++l) k = k << bit_width(ranks[l]->count - 1) | rank_of(l, j);
      keys[p] = k << pbits | p;
    }
    radix_sort(keys, bits);
    const uint64_t pmask = pbits == 64 ? UINT64_MAX : (uint64_t(1) << pbits) - 1;
    return result([&](size_t p) { return perm[keys[p] & pmask]; });
  }
  std::vector<uint32_t> flat(m * nl);
  for (size_t j = 0; j < m; ++j)
    for (size_t l = 0; l < nl; ++l) flat[j * nl + l] = rank_of(l, static_cast<uint32_t>(j));
  std::stable_sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) {
    const uint32_t* ra = &flat[a * nl];
    const uint32_t* rb = &flat[b * nl];
    for (size_t l = 0; l < nl; ++l)
      if (ra[l] != rb[l]) return ra[l] < rb[l];
    return false;
  });
  return result([&](size_t p) { return perm[p]; });
}

}  // namespace views::table::model
