/*
 * Appends compact JSON text to a caller's string. write_json picks a form by the value's type and
 * recurses through arrays and objects, sending strings and object keys to write_json_string, which
 * copies runs of bytes and escapes the rest. Floats and strings with malformed UTF-8 go to
 * dump_json instead.
 */
#include "views/table/json_text.h"

#include <array>
#include <charconv>

namespace views::table::model {

namespace {

// Bytes that go out as they are: printable ASCII other than the quote and the backslash.
constexpr auto kPlain = [] {
  // 0x7F counts as plain too and goes out unescaped. Entries from 0x80 up stay false, which sends
  // those bytes to the UTF-8 check.
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

}  // namespace

size_t utf8_len(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  auto cont = [&](size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return k < s.size() && b(k) >= lo && b(k) <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  // After E0 the second byte starts at 0xA0: E0 80 80 would spell U+0000 in three bytes, so it
  // gives 0.
  if (c == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
  // ED stops at 0x9F, since ED A0 80 would be the surrogate U+D800.
  if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
  if (c == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  return 0;
}

void write_json_string(std::string& out, std::string_view s) {
  // Remembered so that a malformed string can be taken back whole, with its opening quote and any
  // part already written.
  const size_t start = out.size();
  out += '"';
  static const char kHex[] = "0123456789abcdef";
  size_t run = 0;  // start of the bytes that go out unchanged
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t n = utf8_len(s, i);
      if (n == 0) {
        // Malformed text is left to the library, which replaces what does not read.
        out.resize(start);
        out += dump_json(Json(std::string(s)));
        return;
      }
      i += n;
      continue;
    }
    // Everything since the last escape goes out in one append; well-formed multi-byte characters
    // stay inside the run.
    out.append(s.data() + run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The remaining control bytes: 0x1F takes digits 1 and 15 of kHex and ends in 1f.
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    run = ++i;
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void write_json(std::string& out, const Json& v) {
  char buf[32];
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: {
      // A 64-bit integer takes at most 20 characters, so buf is large enough; to_chars writes no
      // terminator, hence the append up to r.ptr.
      auto r = std::to_chars(buf, buf + sizeof buf, v.get<int64_t>());
      out.append(buf, r.ptr);
      break;
    }
    case Json::value_t::number_unsigned: {
      auto r = std::to_chars(buf, buf + sizeof buf, v.get<uint64_t>());
      out.append(buf, r.ptr);
      break;
    }
    case Json::value_t::string: write_json_string(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : v) {
        if (!first) out += ',';
        first = false;
        write_json(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.get_ref<const JsonMap&>()) {
        if (!first) out += ',';
        first = false;
        write_json_string(out, k);
        out += ':';
        write_json(out, e);
      }
      out += '}';
      break;
    }
    default:  // floats keep the library's shortest form
      out += dump_json(v);
  }
}

}  // namespace views::table::model
