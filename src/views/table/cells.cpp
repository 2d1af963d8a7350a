/*
 * Converts between the text a person types or reads and the JSON values that cells store.
 * parse_val is the way in: it picks a parser by column type and may append options to the column.
 * plain is the way out for display, and edit_text replaces it where the editor needs a simpler
 * form. An empty value is kept as a missing entry, which set_v takes care of.
 */
#include "views/table/cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unicode/uchar.h>

#include "views/table/row_order.h"
#include "views/table/utf8.h"

namespace views::table::model {

namespace {

// True for an empty text as well, so callers check the length themselves.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads an optional "-", digits and at most one "." (".5" and "5." included); none otherwise.
std::optional<double> read_decimal(std::string s) {
  size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  size_t dot = s.find('.', i);
  if (dot != std::string::npos && s.find('.', dot + 1) != std::string::npos) return std::nullopt;
  std::string_view body(s.data() + i, s.size() - i);
  bool digit = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '.') return std::nullopt;
  }
  if (!digit) return std::nullopt;
  // "5." becomes "5" and "-.5" becomes "-0.5". The digit check above guarantees that a character
  // is still left at s[i] after the trailing point is dropped.
  if (s.back() == '.') s.pop_back();
  if (s[i] == '.') s.insert(i, "0");
  double x = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  // The whole text must be consumed, and a value out of the range of double gives none.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// Empty pieces are kept: "a,,b" gives three and an empty text gives one. The pieces point into s,
// which must outlive them.
std::vector<std::string_view> split_any(std::string_view s, std::string_view seps) {
  std::vector<std::string_view> out;
  size_t a = 0;
  // Running one step past the last character emits the final piece.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || seps.find(s[i]) != std::string_view::npos) {
      out.push_back(s.substr(a, i - a));
      a = i + 1;
    }
  return out;
}

// Expects digits only and does not check for overflow; parse_date passes at most four.
int to_int(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Text elements appear without quotes, any other element as its JSON.
std::string join_elements(const Json& arr) {
  std::string out;
  bool first = true;
  for (const auto& e : arr) {
    if (!first) out += ", ";
    first = false;
    out += e.is_string() ? e.get<std::string>() : dump_json(e);
  }
  return out;
}

std::string bool_text(const Json& v) { return v.get<bool>() ? "true" : "false"; }

// Shortest round-trip digits of x written out in plain decimal notation.
std::string plain_decimal(double x) {
  char buf[64];
  // Scientific form separates the digits from the exponent: 1234.5 gives "1.2345e+03". The value
  // must be finite, which num_string checks first.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  std::string sign;
  if (s[0] == '-') sign = "-", s.erase(0, 1);
  size_t e = s.find('e');
  int exp = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  // The value is 0.digits × 10^(exp + 1).
  int point = exp + 1;
  // With digits "12345" and point 4 the result is "1234.5". For 0.00125 the digits are "125" and
  // point is -2, which puts two zeros after "0.". For 1e21 the digit "1" is followed by 21 zeros.
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, point) + "." + digits.substr(point);
  }
  return sign + out;
}

}  // namespace

// Reduces the text to digits, separators and minus signs, then decides whether the separators
// group thousands or mark decimals. "1.234.567" gives 1234567, "1,5" gives 1.5 and "12 kg" gives
// 12.
std::optional<double> parse_number(std::string_view text) {
  // Letters between the digits ("1e5", "12 kg 5") make the text no number; the currency letters
  // "đ" and "Đ" may stand there. Letters before the first digit or after the last are dropped.
  size_t first = text.find_first_of("0123456789"), last = text.find_last_of("0123456789");
  for (size_t i = first; first != std::string_view::npos && i < last;) {
    size_t len;
    int32_t cp = utf8::decode(text, i, len);
    if (cp >= 0 && u_isalpha(cp) && cp != 0x111 && cp != 0x110) return std::nullopt;
    i += len;
  }
  std::string kept;
  // Blanks and currency signs fall away here. A minus is kept wherever it stands, so "5-3" reaches
  // read_decimal intact and is refused there.
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-') kept += c;
  if (kept.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  std::string_view body(kept);
  if (body[0] == '-') body.remove_prefix(1);
  auto pieces = split_any(body, ".,");
  // Separators group thousands only when the first group has one to three digits and each later
  // one exactly three: "1.234" is 1234, but "12.50" has a group of two and is read as 12.5.
  if (pieces.size() >= 2) {
    // A first group "0" is a whole part ("0.125"), never a thousands group.
    bool thousands = pieces[0].size() >= 1 && pieces[0].size() <= 3 && pieces[0] != "0";
    for (size_t i = 0; thousands && i < pieces.size(); ++i)
      thousands = all_digits(pieces[i]) && (i == 0 || pieces[i].size() == 3);
    if (thousands) {
      std::string s;
      for (char c : kept)
        if (c != '.' && c != ',') s += c;
      return read_decimal(s);
    }
  }
  // Only the first comma turns into a decimal point, so "1,2,3" still holds a comma and
  // read_decimal refuses it.
  size_t comma = kept.find(',');
  if (comma != std::string::npos) kept[comma] = '.';
  return read_decimal(kept);
}

// Accepts day, month, year with any of the three separators, or year, month, day with hyphens
// only. The result is year first with padded month and day: "5/3/2024" gives "2024-03-05", while
// "2024/3/5" gives none.
std::optional<std::string> parse_date(std::string_view text) {
  std::string_view t = utf8::trim(text);
  auto p = split_any(t, "/.-");
  if (p.size() != 3) return std::nullopt;
  for (auto s : p)
    if (s.empty() || !all_digits(s)) return std::nullopt;
  std::string_view ys, ms, ds;
  if (p[0].size() <= 2 && p[2].size() == 4) {
    if (p[1].size() > 2) return std::nullopt;
    ds = p[0], ms = p[1], ys = p[2];
  } else if (p[0].size() == 4 && p[1].size() <= 2 && p[2].size() <= 2) {
    if (t.find_first_of("/.") != std::string_view::npos) return std::nullopt;
    ys = p[0], ms = p[1], ds = p[2];
  } else {
    return std::nullopt;
  }
  int y = to_int(ys), m = to_int(ms), d = to_int(ds);
  if (m < 1 || m > 12) return std::nullopt;
  // 2000 is a leap year and 1900 is not, so 29/2/1900 is refused below.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int len = m == 2 && leap ? 29 : kDays[m - 1];
  if (d < 1 || d > len) return std::nullopt;
  return std::string(ys) + "-" + two(m) + "-" + two(d);
}

std::string option_for(Prop& col, std::string_view name, const NewId& ids) {
  // A stored name holds at most 100 characters, so a longer name is matched by that much of it.
  std::string key = fold(utf8::first_chars(name, 100));
  for (const auto& o : col.options)
    if (fold(o.name) == key) return o.id;
  Opt o;
  // The predicate tells short_id which ids the column already uses.
  o.id = short_id(ids, [&](const std::string& s) { return col.opt(s) != nullptr; });
  o.name = std::string(utf8::first_chars(name, 100));
  // The first option made in an empty column gets index 1, brown; the ninth wraps round to index
  // 0, gray.
  o.color = kOptColors[(col.options.size() + 1) % 9];
  col.options.push_back(o);
  return o.id;
}

// The column is taken by mutable reference because select and multi texts can add options to it,
// even when the caller then drops the value.
Json parse_val(Prop& col, std::string_view text, const NewId& ids) {
  std::string_view t = utf8::trim(text);
  if (t.empty()) return Json();
  const std::string& ty = col.type;
  if (ty == "number") {
    auto n = parse_number(t);
    return n ? num_val(*n) : Json();
  }
  if (ty == "date") {
    auto d = parse_date(t);
    return d ? Json(*d) : Json();
  }
  if (ty == "select") return option_for(col, t, ids);
  if (ty == "multi") {
    Json list = Json::array();
    for (auto piece : split_any(t, ",")) {
      piece = utf8::trim(piece);
      if (piece.empty()) continue;
      std::string id = option_for(col, piece, ids);
      // Names that differ only in case lead to the same id, so "a, A, b" stores two ids and not
      // three.
      if (std::find(list.begin(), list.end(), Json(id)) == list.end()) list.push_back(id);
    }
    // A text of nothing but commas and blanks leaves no ids and counts as empty.
    return list.empty() ? Json() : list;
  }
  if (ty == "checkbox") {
    std::string l = utf8::lower(t);
    // Any other text that is not blank gives false, not null, so the cell then holds an explicit
    // false.
    static const char* const kYes[] = {"x", "1", "có", "yes", "✓", "✔", "true"};
    return std::any_of(std::begin(kYes), std::end(kYes), [&](const char* y) { return l == y; });
  }
  // The remaining types keep the trimmed text, cut to 10000 characters.
  return std::string(utf8::first_chars(t, 10000));
}

// false and 0 are not empty, so set_v stores them.
bool is_empty(const Json& v) {
  return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()) || (v.is_array() && v.empty());
}

void set_v(JsonMap& map, const std::string& id, Json value) {
  if (is_empty(value)) map.erase(id);
  else map[id] = std::move(value);
}

void set_v(RowCells& cells, const std::string& id, Json value) {
  if (is_empty(value)) cells.erase(id);
  else cells[id] = std::move(value);
}

// The column type is looked at before the JSON kind where the two matter together, and a value
// that does not match its column still gets a text: a boolean in a text column reads "true". A
// select id without an option gives an empty text.
std::string plain(const Prop& col, const Json& v) {
  const std::string& ty = col.type;
  if (v.is_null()) return "";
  if (ty == "checkbox") return v.is_boolean() && v.get<bool>() ? "Có" : "";
  if (v.is_boolean()) return bool_text(v);
  // Number columns are shown in the Vietnamese style whatever the interface language: 1234.5 in
  // the plain format reads "1.234,5".
  if (v.is_number()) return ty == "number" ? fmt_number(col, true, v.get<double>()) : num_string(v);
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (ty == "date") return dmy(s);
    if (ty == "select") {
      const Opt* o = col.opt(s);
      return o ? o->name : "";
    }
    return s;
  }
  if (v.is_array()) {
    if (ty == "multi" || ty == "relation") {
      std::string out;
      bool first = true;
      for (const auto& e : v) {
        // Entries that are not text and ids without an option are skipped. first changes only when
        // a name is written, so skipped entries leave no stray comma.
        if (!e.is_string()) continue;
        const Opt* o = col.opt(e.get_ref<const std::string&>());
        if (!o) continue;
        if (!first) out += ", ";
        first = false;
        out += o->name;
      }
      return out;
    }
    return join_elements(v);
  }
  return dump_json(v);  // object (or a binary value, which JSON text never holds)
}

std::string group(unsigned min_dec, unsigned max_dec, bool vi, double x) {
  if (!std::isfinite(x)) return "";
  // The largest double has 309 digits before the point, so the buffer also has room for the four
  // decimals at most that fmt_number asks for.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, static_cast<int>(max_dec));
  std::string s(buf, res.ptr);
  size_t dot = s.find('.');
  std::string ints = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  while (frac.size() > min_dec && frac.back() == '0') frac.pop_back();
  std::string grouped;
  const char sep = vi ? '.' : ',';
  for (size_t i = 0; i < ints.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: "1234567" gets one before
    // index 1 and one before index 4.
    if (i > 0 && (ints.size() - i) % 3 == 0) grouped += sep;
    grouped += ints[i];
  }
  // A negative number that rounds to zero loses its sign, so -0.001 with two decimals does not
  // read "-0.00".
  bool zero = ints == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = x < 0 && !zero ? "-" : "";
  out += grouped;
  if (!frac.empty()) out += (vi ? "," : ".") + frac;
  return out;
}

std::string fmt_number(const Prop& col, bool vi, double x) {
  std::string fmt = "plain";
  auto f = col.extra.find("fmt");
  if (f != col.extra.end() && f->second.is_string()) fmt = f->second.get<std::string>();
  std::optional<unsigned> d;
  auto dg = col.extra.find("digits");
  if (dg != col.extra.end()) {
    const Json& j = dg->second;
    // Unsigned is tested first because the JSON library also reports unsigned numbers as integers.
    // A negative or non-integer setting is ignored, and the defaults of the format apply.
    if (j.is_number_unsigned()) d = static_cast<unsigned>(std::min<uint64_t>(j.get<uint64_t>(), 4));
    else if (j.is_number_integer() && j.get<int64_t>() >= 0)
      d = static_cast<unsigned>(std::min<int64_t>(j.get<int64_t>(), 4));
  }
  // A digits setting fixes the number of decimals for every format but the stars: with 2, the
  // value 5 shows two zeros, where the plain format would show none.
  auto n = [&](unsigned lo, unsigned hi) { return d ? group(*d, *d, vi, x) : group(lo, hi, vi, x); };
  // The value is not multiplied by 100: 12 reads "12%".
  if (fmt == "pct") return n(0, 2) + "%";
  if (fmt == "vnd") return vi ? n(0, 0) + " ₫" : "₫" + n(0, 0);
  if (fmt == "usd") return vi ? n(2, 2) + " US$" : "$" + n(2, 2);
  if (fmt == "eur") return vi ? n(2, 2) + " €" : "€" + n(2, 2);
  if (fmt == "star") {
    double r = std::isfinite(x) ? std::round(x) : 0;
    // Clamping comes before the cast because a huge double does not fit an int. 3.5 rounds to four
    // stars.
    int stars = static_cast<int>(std::clamp(r, 0.0, 5.0));
    std::string out;
    for (int i = 0; i < stars; ++i) out += "★";
    return out;
  }
  return n(0, 4);
}

std::string num_string(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return std::to_string(v.get<int64_t>());
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u <= 9223372036854775807ull) return std::to_string(u);
    // Above the signed 64-bit range the digits go through a double and are rounded:
    // 18446744073709551615 reads "18446744073709552000".
    return plain_decimal(static_cast<double>(u));
  }
  if (v.is_number_float()) {
    double x = v.get<double>();
    if (!std::isfinite(x)) return "";
    return plain_decimal(x);
  }
  return "";
}

Json num_val(double x) {
  // Whole numbers are stored as integers, so 5.0 becomes 5. The limit lies below 2^53, up to which
  // a double holds each integer exactly.
  if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 9e15) return static_cast<int64_t>(x);
  if (std::isfinite(x)) return x;
  return Json();
}

// Rearranges by position without checking for digits: "2024-03-05" gives "05/03/2024", and
// anything after the tenth byte is dropped.
std::string dmy(std::string_view s) {
  // Each cut must fall on the start of a UTF-8 character or the end of the text; otherwise the
  // text is returned unchanged.
  auto starts = [&](size_t i) { return i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80; };
  if (s.size() < 10 || !starts(4) || !starts(5) || !starts(7) || !starts(8) || !starts(10)) return std::string(s);
  std::string out;
  out.append(s.substr(8, 2)).append("/").append(s.substr(5, 2)).append("/").append(s.substr(0, 4));
  return out;
}

// Numbers come out ungrouped with a decimal point, and dates stay in their stored form instead of
// the day-first display.
std::string edit_text(const Prop& col, const Json& v) {
  if (v.is_null()) return "";
  if (col.type == "checkbox") return v.is_boolean() && v.get<bool>() ? "true" : "false";
  if (col.type == "number" && v.is_number()) return num_string(v);
  if (col.type == "date" && v.is_string()) return v.get<std::string>();
  return plain(col, v);
}

std::string type_label(std::string_view type, bool vi) {
  static const char* const kLabels[][3] = {{"title", "Name", "Tên"},
                                           {"text", "Text", "Văn bản"},
                                           {"number", "Number", "Số"},
                                           {"select", "Select", "Chọn"},
                                           {"multi", "Multi-select", "Chọn nhiều"},
                                           {"date", "Date", "Ngày"},
                                           {"checkbox", "Checkbox", "Hộp kiểm"},
                                           {"url", "URL", "Đường dẫn"},
                                           {"files", "Files & media", "Tệp & ảnh"},
                                           {"person", "Person", "Người"},
                                           {"relation", "Relation", "Liên kết"}};
  for (const auto& l : kLabels)
    if (type == l[0]) return vi ? l[2] : l[1];
  return vi ? "Không rõ" : "Unknown";
}

// The entry is removed even when it is not a text, in which case the result is none. The text is
// moved out before the erase destroys it.
std::optional<std::string> s_of(JsonMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  std::optional<std::string> out;
  if (it->second.is_string()) out = std::move(it->second.get_ref<std::string&>());
  map.erase(it);
  return out;
}

}  // namespace views::table::model
