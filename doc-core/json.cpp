/*
 * Reads JSON text into a tree by recursive descent, and writes strings, numbers and objects back
 * as text without going through that tree. The reading steps share one byte position and one error
 * slot: a step that fails fills `err` and returns an empty value, so its caller has to test `err`
 * before using the result. The outermost call then refuses anything but white space after the
 * value.
 */
#include "doc-core/json.h"
#include "doc-core/utf8.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace json {

namespace {

std::string at(std::string_view msg, std::size_t pos) {
  std::string out(msg);
  out += std::to_string(pos);
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal float: optional sign, digits with an optional fraction (either side may be
// empty, not both), optional exponent. Values past the float range become infinite, values below
// it zero. None when the text is not such a number.
std::optional<double> read_decimal(std::string_view t) {
  std::size_t k = 0;
  bool neg = false;
  // The sign is taken off here because from_chars does not accept a plus; `neg` puts it back at
  // the end.
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) neg = t[k++] == '-';
  std::size_t int_start = k;
  while (k < t.size() && is_digit(t[k])) ++k;
  std::size_t int_end = k, frac_start = k, frac_end = k;
  if (k < t.size() && t[k] == '.') {
    frac_start = ++k;
    while (k < t.size() && is_digit(t[k])) ++k;
    frac_end = k;
  }
  if (int_end == int_start && frac_end == frac_start) return std::nullopt;
  long long exp10 = 0;
  if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
    ++k;
    bool eneg = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) eneg = t[k++] == '-';
    std::size_t es = k;
    while (k < t.size() && is_digit(t[k])) {
      // Stops growing once it reaches a million, so a long run of exponent digits cannot overflow,
      // yet stays far past the range of a double.
      if (exp10 < 1000000) exp10 = exp10 * 10 + (t[k] - '0');
      ++k;
    }
    if (k == es) return std::nullopt;
    if (eneg) exp10 = -exp10;
  }
  if (k != t.size()) return std::nullopt;
  std::string_view body = t.substr(int_start);
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the position of the first non-zero digit.
    long long mag = 0;
    bool found = false;
    for (std::size_t j = int_start; j < int_end && !found; ++j)
      if (t[j] != '0') {
        mag = static_cast<long long>(int_end - j);
        found = true;
      }
    for (std::size_t j = frac_start; j < frac_end && !found; ++j)
      if (t[j] != '0') {
        mag = -static_cast<long long>(j - frac_start);
        found = true;
      }
    // 1e400 has mag 1 and exp10 400, sum 401, so it becomes infinite; 0.001e-400 has mag -2, sum
    // -402, so it becomes zero. All-zero digits leave `found` false and also give zero.
    v = found && mag + exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return neg ? -v : v;
}

}  // namespace

const Json* Json::get(const std::string& key) const {
  const Object* o = as_obj();
  if (!o) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

void Parser::skip_ws() {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

char16_t Parser::hex4() {
  bool short_input = s.size() - i < 4;
  // A multi-byte character that begins among the four bytes and ends after them.
  for (std::size_t k = 0; k < 4 && !short_input; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    // The lead byte gives the character's length. With three digits before a two-byte character, k
    // + len is 3 + 2 = 5, so the digits are reported as missing rather than wrong.
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (k + len > 4) short_input = true;
  }
  if (short_input) {
    err = "\\u thiếu chữ số";
    return 0;
  }
  unsigned v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    char c = s[i + k];
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else if (c == '+' && k == 0) continue;
    else {
      err = "\\u sai";
      return 0;
    }
    v = v * 16 + d;
  }
  i += 4;
  return char16_t(v);
}

std::string Parser::string() {
  if (i >= s.size() || s[i] != '"') {
    err = at("JSON cần chuỗi ở ", i);
    return {};
  }
  ++i;
  std::string out;
  while (true) {
    // Copy the plain stretch up to the next quote or backslash in one go.
    std::size_t j = i;
    while (j < s.size() && s[j] != '"' && s[j] != '\\') ++j;
    out.append(s.substr(i, j - i));
    i = j;
    if (i >= s.size()) {
      err = "chuỗi JSON không đóng";
      return {};
    }
    if (s[i] == '"') {
      ++i;
      return out;
    }
    ++i;  // the backslash
    if (i >= s.size()) {
      err = "chuỗi JSON không đóng";
      return {};
    }
    char e = s[i++];
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        char16_t hi = hex4();
        if (err) return {};
        char32_t c = hi;
        if (hi >= 0xD800 && hi <= 0xDBFF && s.substr(i, 2) == "\\u") {
          i += 2;
          char16_t lo = hex4();
          if (err) return {};
          // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          c = 0x10000 + ((char32_t(hi) - 0xD800) << 10) + (char32_t(lo) & 0x3FF);
        } else if (hi >= 0xD800 && hi <= 0xDFFF) {
          // A surrogate without a partner is no character and has no valid UTF-8 form, so the
          // replacement character stands in.
          c = 0xFFFD;
        }
        utf8::append(out, c);
        break;
      }
      default: out += e; break;
    }
  }
}

Json Parser::value(int depth) {
  // Bounds the recursion. The outermost value has depth 0, so 65 nested arrays still pass and a
  // value inside the innermost one fails.
  if (depth > 64) {
    err = "JSON lồng quá sâu";
    return {};
  }
  skip_ws();
  if (i >= s.size()) {
    err = "JSON hết giữa chừng";
    return {};
  }
  char c = s[i];
  if (c == '"') {
    std::string t = string();
    return err ? Json{} : Json{std::move(t)};
  }
  if (c == '[') {
    ++i;
    Arr arr;
    skip_ws();
    if (i < s.size() && s[i] == ']') {
      ++i;
      return Json{std::move(arr)};
    }
    while (true) {
      // After a comma another value is required: in "[1,]" this call meets the bracket, finds no
      // number there and fails.
      Json v = value(depth + 1);
      if (err) return {};
      arr.push_back(std::move(v));
      skip_ws();
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      if (i < s.size() && s[i] == ']') {
        ++i;
        return Json{std::move(arr)};
      }
      err = at("JSON thiếu ',' ở ", i);
      return {};
    }
  }
  if (c == '{') {
    ++i;
    Object obj;
    skip_ws();
    if (i < s.size() && s[i] == '}') {
      ++i;
      return Json{std::move(obj)};
    }
    while (true) {
      skip_ws();
      std::string key = string();
      if (err) return {};
      skip_ws();
      if (i >= s.size() || s[i] != ':') {
        err = at("JSON thiếu ':' ở ", i);
        return {};
      }
      ++i;
      Json v = value(depth + 1);
      if (err) return {};
      // A repeated key keeps its last value: {"a":1,"a":2} yields 2.
      obj.insert_or_assign(std::move(key), std::move(v));
      skip_ws();
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      if (i < s.size() && s[i] == '}') {
        ++i;
        return Json{std::move(obj)};
      }
      err = at("JSON thiếu ',' ở ", i);
      return {};
    }
  }
  std::string_view rest = s.substr(i);
  // Only the prefix is compared. In "nullx" the x is left over and refused by the enclosing array
  // or object, or by parse.
  if (rest.starts_with("null")) {
    i += 4;
    return Json{Null{}};
  }
  if (rest.starts_with("true")) {
    i += 4;
    return Json{true};
  }
  if (rest.starts_with("false")) {
    i += 5;
    return Json{false};
  }
  std::size_t j = i;
  // Gathers every character a number may contain and leaves the grammar to read_decimal, so "1-2"
  // fails as a whole. `i` moves only on success, which makes the error point at the number's
  // start.
  while (j < s.size() && (is_digit(s[j]) || s[j] == '+' || s[j] == '-' || s[j] == '.' || s[j] == 'e' || s[j] == 'E'))
    ++j;
  std::optional<double> d = j > i ? read_decimal(s.substr(i, j - i)) : std::nullopt;
  if (!d) {
    err = at("JSON lỗi ở ", i);
    return {};
  }
  i = j;
  return Json{*d};
}

Parsed parse(std::string_view text) {
  Parser p{text, 0, std::nullopt};
  Parsed out;
  Json v = p.value(0);
  if (p.err) {
    // A fresh Parsed already holds a null value and counts as ok, so a failure has to switch the
    // alternative explicitly.
    out.r.emplace<1>(std::move(*p.err));
    return out;
  }
  p.skip_ws();
  if (p.i < text.size()) out.r.emplace<1>(at("JSON thừa ký tự ở ", p.i));
  else out.r.emplace<0>(std::move(v));
  return out;
}

std::string quote(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters below and
    // pass through unchanged.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string num(double x) {
  if (!std::isfinite(x)) return "0";
  double r = std::round(x * 100) / 100;  // std::round takes halves away from zero
  // Below 1e15 the cast to long long cannot overflow. -0.001 rounds to -0.0 and is written as "0".
  if (r == std::trunc(r) && std::fabs(r) < 1e15) {
    long long n = static_cast<long long>(r);
    return std::to_string(n);  // -0.0 casts to 0
  }
  // Multiplying by 100 can overflow for a huge finite x, so the rounded value is tested again.
  if (!std::isfinite(r)) return "0";
  // The largest double has 309 digits before the point, so fixed notation fits.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

Obj& Obj::raw(std::string_view key, std::string_view value) {
  // The buffer starts as "{", so a longer one already holds a member and needs a comma.
  if (buf.size() > 1) buf += ',';
  buf += quote(key);
  buf += ':';
  buf += value;
  return *this;
}

// One pass without recursion, so deep input costs no stack here. It does not validate: bracket
// kinds are not matched, and a closer at depth 0 is ignored. "[[1]]" exceeds limit 1 but not 2.
bool nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace json
