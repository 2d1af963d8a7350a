#include "views/table/json_read.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "doc-core/utf8.h"

namespace views::table::model {

namespace {

struct Reader {
  std::string_view s;
  std::size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  bool eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  }
  bool hex4(unsigned& v) {
    if (s.size() - i < 4) return false;
    v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = s[i + k];
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else return false;
      v = v * 16 + d;
    }
    i += 4;
    return true;
  }

  bool string(std::string& out) {
    if (!eat('"')) return false;
    out.clear();
    while (true) {
      // The plain stretch up to the next quote, backslash or control byte in one go.
      std::size_t j = i;
      bool wide = false;
      while (j < s.size() && s[j] != '"' && s[j] != '\\' && static_cast<unsigned char>(s[j]) >= 0x20) {
        wide |= static_cast<unsigned char>(s[j]) >= 0x80;
        ++j;
      }
      const std::string_view plain = s.substr(i, j - i);
      if (wide && !utf8::valid(plain)) return false;
      out.append(plain);
      i = j;
      if (i >= s.size()) return false;
      if (s[i] == '"') {
        ++i;
        return true;
      }
      if (s[i] != '\\') return false;  // a control byte
      ++i;
      if (i >= s.size()) return false;
      const char e = s[i++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned hi = 0;
          if (!hex4(hi) || (hi >= 0xDC00 && hi <= 0xDFFF)) return false;
          char32_t c = hi;
          if (hi >= 0xD800 && hi <= 0xDBFF) {
            unsigned lo = 0;
            if (!word("\\u") || !hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            c = 0x10000 + ((static_cast<char32_t>(hi) - 0xD800) << 10) + (static_cast<char32_t>(lo) - 0xDC00);
          }
          utf8::append(out, c);
          break;
        }
        default: return false;
      }
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // Integers as the JSON library keeps them: unsigned when not negative, signed otherwise; other
  // numbers as doubles, read without regard to the locale.
  bool number(Json& out) {
    const std::size_t b = i;
    eat('-');
    if (i >= s.size() || !digit(s[i])) return false;
    if (s[i] == '0') ++i;
    else
      while (i < s.size() && digit(s[i])) ++i;
    bool whole = true;
    if (eat('.')) {
      whole = false;
      if (i >= s.size() || !digit(s[i])) return false;
      while (i < s.size() && digit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      whole = false;
      ++i;
      if (!eat('+')) eat('-');
      if (i >= s.size() || !digit(s[i])) return false;
      while (i < s.size() && digit(s[i])) ++i;
    }
    const char* first = s.data() + b;
    const char* last = s.data() + i;
    if (whole && *first == '-') {
      std::int64_t v = 0;
      if (std::from_chars(first, last, v).ec != std::errc()) return false;
      out = v;
    } else if (whole) {
      std::uint64_t v = 0;
      if (std::from_chars(first, last, v).ec != std::errc()) return false;
      out = v;
    } else {
      double v = 0;
      if (std::from_chars(first, last, v).ec != std::errc()) return false;
      out = v;
    }
    return true;
  }

  bool object(JsonMap& m) {
    if (!eat('{')) return false;
    ws();
    if (eat('}')) return true;
    std::string key;
    while (true) {
      ws();
      if (!string(key)) return false;
      ws();
      if (!eat(':')) return false;
      Json v;
      if (!value(v)) return false;
      if (!m.emplace(std::move(key), std::move(v)).second) return false;
      ws();
      if (eat('}')) return true;
      if (!eat(',')) return false;
    }
  }

  // One array, each element handed over as it is read.
  template <typename F>
  bool array(F&& each) {
    if (!eat('[')) return false;
    ws();
    if (eat(']')) return true;
    for (std::size_t n = 0;; ++n) {
      Json v;
      if (!value(v)) return false;
      each(std::move(v), n);
      ws();
      if (eat(']')) return true;
      if (!eat(',')) return false;
    }
  }

  bool value(Json& out) {
    ws();
    if (i >= s.size()) return false;
    switch (s[i]) {
      case '{': {
        out = Json::object();
        return object(out.get_ref<JsonMap&>());
      }
      case '[': {
        out = Json::array();
        auto& a = out.get_ref<Json::array_t&>();
        return array([&](Json&& v, std::size_t) { a.push_back(std::move(v)); });
      }
      case '"': {
        out = std::string();
        return string(out.get_ref<std::string&>());
      }
      case 't': out = true; return word("true");
      case 'f': out = false; return word("false");
      case 'n': out = nullptr; return word("null");
      default: return number(out);
    }
  }
};

}  // namespace

bool read_document(std::string_view text, JsonMap& top, const std::function<void(Json&&, std::size_t)>& row) {
  Reader r{text};
  r.ws();
  if (!r.eat('{')) return false;
  r.ws();
  if (!r.eat('}')) {
    std::string key;
    bool rows_seen = false;
    while (true) {
      r.ws();
      if (!r.string(key)) return false;
      r.ws();
      if (!r.eat(':')) return false;
      r.ws();
      if (key == "rows") {
        if (rows_seen) return false;
        rows_seen = true;
        if (r.i < text.size() && text[r.i] == '[') {
          if (!r.array(row)) return false;
        } else {
          Json ignored;
          if (!r.value(ignored)) return false;
        }
      } else {
        Json v;
        if (!r.value(v)) return false;
        if (!top.emplace(std::move(key), std::move(v)).second) return false;
      }
      r.ws();
      if (r.eat('}')) break;
      if (!r.eat(',')) return false;
    }
  }
  r.ws();
  return r.i == text.size();
}

}  // namespace views::table::model
