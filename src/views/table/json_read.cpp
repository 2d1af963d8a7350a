#include "views/table/json_read.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "doc-core/utf8.h"
#include "views/table/json_text.h"

namespace views::table::model {

namespace {

// Bytes that stand for themselves inside a string: printable ASCII but the quote and backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

// Whether the whole text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF): runs of ASCII sixteen bytes a step, each longer character on its own.
bool utf8_ok(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)));
      if (!high) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#endif
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = utf8_len(s, i);
    if (!len) return false;
    i += len;
  }
  return true;
}

struct Reader {
  std::string_view s;
  std::size_t i = 0;
  int depth = 0;  // arrays and objects open around i
  // The whole text is known to be well-formed UTF-8: strings need not check their bytes again.
  bool utf8_checked = false;

  // Enters an array or object; false past the nesting limit, which the reader leaves to the
  // JSON library's path.
  bool enter() { return ++depth <= kMaxJsonDepth; }

  void ws() {
    // Compact text has none: one comparison tells.
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ' &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
      ++i;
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
      const std::size_t j = string_stop(i);
      const std::string_view plain = s.substr(i, j - i);
      if (!utf8_checked && !utf8::valid(plain)) return false;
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

  // A string read where it stands when it holds only plain ASCII (record keys and ids), else
  // decoded into `buf`.
  bool plain_string(std::string_view& out, std::string& buf) {
    const std::size_t b = i;
    if (!eat('"')) return false;
    const std::size_t j = plain_end(i);
    if (j < s.size() && s[j] == '"') {
      out = s.substr(i, j - i);
      i = j + 1;
      return true;
    }
    i = b;
    if (!string(buf)) return false;
    out = buf;
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // A number as a 64-bit float, as number() reads it and the JSON value converts it; integers of
  // up to 18 digits are read where they stand.
  bool position(std::optional<double>& out) {
    const char* const b = s.data() + i;
    const char* const end = s.data() + s.size();
    const char* const d0 = b + (*b == '-');
    const char* const stop = end - d0 > 19 ? d0 + 19 : end;
    const char* j = d0;
    std::uint64_t x = 0;
    while (j < stop && digit(*j)) x = x * 10 + static_cast<std::uint64_t>(*j++ - '0');
    const bool plain = j > d0 && j - d0 <= 18 && !(*d0 == '0' && j - d0 > 1) &&
                       (j >= end || (*j != '.' && *j != 'e' && *j != 'E' && !digit(*j)));
    if (plain) {
      i = static_cast<std::size_t>(j - s.data());
      // "-0" reads as the integer 0, as the JSON value has it.
      out = *b == '-' && x ? -static_cast<double>(x) : static_cast<double>(x);
      return true;
    }
    Json v;
    if (!number(v)) return false;
    out = v.get<double>();
    return true;
  }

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
    if (!eat('{') || !enter()) return false;
    ws();
    if (eat('}')) return --depth, true;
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
      if (eat('}')) return --depth, true;
      if (!eat(',')) return false;
    }
  }

  // One array, each element handed over as it is read.
  template <typename F>
  bool array(F&& each) {
    if (!eat('[') || !enter()) return false;
    ws();
    if (eat(']')) return --depth, true;
    for (std::size_t n = 0;; ++n) {
      Json v;
      if (!value(v)) return false;
      each(std::move(v), n);
      ws();
      if (eat(']')) return --depth, true;
      if (!eat(',')) return false;
    }
  }

  // Whether the value at i is written exactly as the writer writes the value it reads as
  // (compact, object keys in byte order without repeats, the writer's escapes and number forms);
  // moves past it when so. False also for text that does not read; the caller then reads the
  // value from where it started.
  bool canonical() {
    if (i >= s.size()) return false;
    switch (s[i]) {
      case '"': return canonical_string();
      case '{': {
        ++i;
        if (!enter()) return false;
        if (eat('}')) return --depth, true;
        std::string_view prev;
        for (bool first = true;; first = false) {
          const std::size_t k = i;
          bool escaped = false;
          if (!canonical_string(&escaped) || escaped) return false;
          const std::string_view key = s.substr(k + 1, i - k - 2);
          if (!first && !before(prev, key)) return false;
          prev = key;
          if (!eat(':') || !canonical()) return false;
          if (eat('}')) return --depth, true;
          if (!eat(',')) return false;
        }
      }
      case '[': {
        ++i;
        if (!enter()) return false;
        if (eat(']')) return --depth, true;
        while (true) {
          if (!canonical()) return false;
          if (eat(']')) return --depth, true;
          if (!eat(',')) return false;
        }
      }
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: {
        const std::size_t b = i;
        // Integers, the common case, are checked where they stand: no "-0", within range.
        std::size_t j = i + (s[i] == '-');
        if (j < s.size() && digit(s[j])) {
          const std::size_t d0 = j;
          if (s[j] == '0') ++j;
          else
            while (j < s.size() && digit(s[j])) ++j;
          if (j >= s.size() || (s[j] != '.' && s[j] != 'e' && s[j] != 'E')) {
            const char* first = s.data() + b;
            const char* last = s.data() + j;
            bool fits;
            if (*first == '-') {
              std::int64_t x = 0;
              fits = std::from_chars(first, last, x).ec == std::errc() && !(j - d0 == 1 && s[d0] == '0');
            } else {
              std::uint64_t x = 0;
              fits = std::from_chars(first, last, x).ec == std::errc();
            }
            i = j;
            return fits;
          }
        }
        Json v;
        if (!number(v)) return false;
        const std::string_view token = s.substr(b, i - b);
        if (v.is_number_float()) return dump_json(v) == token;
        return token != "-0";
      }
    }
  }

  // The first byte at or after j that is not plain inside a string (a quote, a backslash, a
  // control byte or a byte of a longer UTF-8 character), or the end; sixteen bytes a step.
  std::size_t plain_end(std::size_t j) const {
    const std::size_t n = s.size();
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (j + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + j));
      // Bytes from 0x80 up are negative as signed bytes, so one comparison finds them and the
      // control bytes.
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
      const int mask = _mm_movemask_epi8(special);
      if (mask) return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      j += 16;
    }
#endif
    while (j < n && kPlain[static_cast<unsigned char>(s[j])]) ++j;
    return j;
  }

  // The first byte at or after j that ends the plain stretch of a string (a quote, a backslash
  // or a control byte; bytes of longer UTF-8 characters do not), or the end; sixteen bytes a step.
  std::size_t string_stop(std::size_t j) const {
    const std::size_t n = s.size();
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
    while (j + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + j));
      // A byte is a control byte when it does not exceed 0x1F unsigned.
      const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                           _mm_cmpeq_epi8(_mm_max_epu8(v, control), control));
      const int mask = _mm_movemask_epi8(special);
      if (mask) return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      j += 16;
    }
#endif
    while (j < n && s[j] != '"' && s[j] != '\\' && static_cast<unsigned char>(s[j]) >= 0x20) ++j;
    return j;
  }

  // Byte order of two short texts (keys), without a library call.
  static bool before(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k)
      if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
    return a.size() < b.size();
  }

  // A string holding only plain bytes (well-formed UTF-8) and the escapes the writer uses;
  // `escaped` is set when it holds an escape.
  bool canonical_string(bool* escaped = nullptr) {
    if (!eat('"')) return false;
    const std::size_t n = s.size();
    while (true) {
      i = utf8_checked ? string_stop(i) : plain_end(i);
      if (i >= n) return false;
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == '"') {
        ++i;
        return true;
      }
      if (c >= 0x80) {
        const std::size_t len = utf8_len(s, i);
        if (!len) return false;
        i += len;
        continue;
      }
      if (s[i] != '\\' || ++i >= s.size()) return false;
      if (escaped) *escaped = true;
      const char e = s[i++];
      if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') continue;
      // Other control bytes as the six-character escape with lower-case hexadecimal digits.
      if (e != 'u' || s.size() - i < 4 || s[i] != '0' || s[i + 1] != '0' || (s[i + 2] != '0' && s[i + 2] != '1'))
        return false;
      const char d = s[i + 3];
      const int lo = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
      if (lo < 0) return false;
      const int code = (s[i + 2] - '0') * 16 + lo;
      if (code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t') return false;
      i += 4;
    }
  }

  // canonical() for the common cells: an object whose members are plain texts, literals and
  // integers of up to 18 digits, read in one pass. 1: canonical, i is past it; 0: not canonical;
  // -1: a member this pass leaves to canonical() (a nested value, a fraction, an escape, a long
  // integer). Needs text known to be well-formed UTF-8.
  int flat_object() {
    if (!utf8_checked || depth + 1 > kMaxJsonDepth) return -1;
    const char* const data = s.data();
    const char* const end = data + s.size();
    const char* p = data + i;
    if (p >= end || *p != '{') return -1;
    ++p;
    if (p < end && *p == '}') {
      i = static_cast<std::size_t>(p + 1 - data);
      return 1;
    }
    std::string_view prev;
    for (bool first = true;; first = false) {
      if (p >= end || *p != '"') return 0;
      const char* const k = ++p;
      p = data + string_stop(static_cast<std::size_t>(p - data));
      if (p >= end || *p != '"') return -1;
      const std::string_view key(k, static_cast<std::size_t>(p - k));
      ++p;
      if (!first && !before(prev, key)) return 0;
      prev = key;
      if (p >= end || *p != ':') return 0;
      ++p;
      if (p >= end) return 0;
      switch (*p) {
        case '"': {
          const std::size_t stop = string_stop(static_cast<std::size_t>(p + 1 - data));
          if (stop >= s.size() || data[stop] != '"') return -1;
          p = data + stop + 1;
          break;
        }
        case 't':
          if (end - p < 4 || std::memcmp(p, "true", 4) != 0) return 0;
          p += 4;
          break;
        case 'f':
          if (end - p < 5 || std::memcmp(p, "false", 5) != 0) return 0;
          p += 5;
          break;
        case 'n':
          if (end - p < 4 || std::memcmp(p, "null", 4) != 0) return 0;
          p += 4;
          break;
        default: {
          const char* q = p + (*p == '-');
          if (q >= end || !digit(*q)) return -1;
          const char* const d0 = q;
          if (*q == '0') ++q;
          else
            while (q < end && digit(*q)) ++q;
          if (q < end && (*q == '.' || *q == 'e' || *q == 'E')) return -1;
          if (q - d0 > 18) return -1;
          if (*p == '-' && q - d0 == 1 && *d0 == '0') return 0;  // "-0" is written as 0
          p = q;
        }
      }
      if (p >= end) return 0;
      if (*p == '}') {
        i = static_cast<std::size_t>(p + 1 - data);
        return 1;
      }
      if (*p != ',') return 0;
      ++p;
    }
  }

  // The cells of a record ("v" or "values"): their text, and whether it can be kept as it is.
  bool cells(RecordText::Cells& c) {
    if (c.present) return false;  // a repeated key
    c.present = true;
    ws();
    const std::size_t b = i;
    const int d = depth;
    const int flat = flat_object();
    if (flat == 1) {
      c.text = s.substr(b, i - b);
      c.canonical = true;
      return true;
    }
    if (flat < 0 && canonical()) {
      c.text = s.substr(b, i - b);
      c.canonical = true;
      return true;
    }
    i = b;
    depth = d;
    Json v;
    if (!value(v)) return false;
    c.text = s.substr(b, i - b);
    return true;
  }

  enum class Known { Other, V, Values, Id, Body, Position };
  static Known known_key(std::string_view k) {
    switch (k.size()) {
      case 1: return k[0] == 'v' ? Known::V : Known::Other;
      case 2: return k[0] == 'i' && k[1] == 'd' ? Known::Id : Known::Other;
      case 4: return k == std::string_view("body") ? Known::Body : Known::Other;
      case 6: return k == std::string_view("values") ? Known::Values : Known::Other;
      case 8: return k == std::string_view("position") ? Known::Position : Known::Other;
      default: return Known::Other;
    }
  }

  // A member of a record that the table reads itself; a repeated one gives up.
  bool once(bool& seen) { return !std::exchange(seen, true); }

  // Whether the text at i starts with the literal `w`; moves past it when so.
  template <std::size_t N>
  bool lit(const char (&w)[N]) {
    constexpr std::size_t n = N - 1;
    if (s.size() - i < n || std::memcmp(s.data() + i, w, n) != 0) return false;
    i += n;
    return true;
  }

  // A plain string (no escape, no control byte) at i, read where it stands; text known to be
  // well-formed UTF-8.
  bool plain_text(std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    const std::size_t j = string_stop(i + 1);
    if (j >= s.size() || s[j] != '"') return false;
    out.assign(s.data() + i + 1, j - i - 1);
    i = j + 1;
    return true;
  }

  // A record written as the writer writes one without other members: "body", "id", "position"
  // (an integer) and "v", in that order, compact. False when the text at i is anything else; the
  // caller then reads the record from where it started by the general rules, which give the same
  // record for this form.
  bool writer_record(RecordText& rec) {
    if (!utf8_checked || depth + 1 > kMaxJsonDepth) return false;
    if (!lit("{\"body\":") || !plain_text(rec.body) || !lit(",\"id\":") || !plain_text(rec.id) ||
        !lit(",\"position\":") || i >= s.size() || !(digit(s[i]) || s[i] == '-') || !position(rec.position) ||
        !lit(",\"v\":"))
      return false;
    ++depth;
    const bool ok = cells(rec.v) && lit("}");
    --depth;
    if (!ok) return false;
    rec.object = rec.has_id = true;
    return true;
  }

  // One element of "rows" at i (after any space) into `rec`; `key` is room for a member's name.
  bool element(RecordText& rec, std::string& key) {
    const std::size_t start = i;
    const int d = depth;
    if (writer_record(rec)) return true;
    i = start;
    depth = d;
    rec = RecordText();
    if (i >= s.size() || s[i] != '{') {
      Json ignored;
      return value(ignored);
    }
    rec.object = true;
    ++i;
    if (!enter()) return false;
    ws();
    bool seen_id = false, seen_body = false, seen_pos = false;
    if (!eat('}')) {
      while (true) {
        ws();
        std::string_view k;
        if (!plain_string(k, key)) return false;
        ws();
        if (!eat(':')) return false;
        ws();
        const bool text = i < s.size() && s[i] == '"';
        const Known known = known_key(k);
        Json v;
        if (known == Known::V || known == Known::Values) {
          if (!cells(known == Known::V ? rec.v : rec.values)) return false;
        } else if (known == Known::Id && text) {
          std::string_view id;
          if (!once(seen_id) || !plain_string(id, rec.id)) return false;
          if (id.data() != rec.id.data()) rec.id.assign(id);
          rec.has_id = true;
        } else if (known == Known::Body && text) {
          if (!once(seen_body) || !string(rec.body)) return false;
        } else if (known == Known::Position && i < s.size() && (digit(s[i]) || s[i] == '-')) {
          if (!once(seen_pos) || !position(rec.position)) return false;
        } else if (known != Known::Other) {
          if (!once(known == Known::Id ? seen_id : known == Known::Body ? seen_body : seen_pos) || !value(v))
            return false;
          if (known == Known::Position && v.is_number()) rec.position = v.get<double>();
        } else {
          if (!value(v)) return false;
          if (!rec.members.emplace(std::string(k), std::move(v)).second) return false;
        }
        ws();
        if (eat('}')) break;
        if (!eat(',')) return false;
      }
    }
    --depth;
    return true;
  }

  // The elements of "rows", each record handed over as it is read.
  template <typename F>
  bool records(F&& each) {
    if (!eat('[') || !enter()) return false;
    ws();
    if (eat(']')) return --depth, true;
    std::string key;
    for (std::size_t n = 0;; ++n) {
      RecordText rec;
      ws();
      if (!element(rec, key)) return false;
      each(std::move(rec), n);
      ws();
      if (eat(']')) return --depth, true;
      if (!eat(',')) return false;
    }
  }

  // The elements of "rows" from i, where one starts, up to `stop`, where the next run's first
  // one starts (none: to the end of the array, i then past its bracket), each handed over with
  // its index in the run. False also when the elements do not end exactly at `stop`, or when
  // `cancel` is set by another run.
  template <typename F>
  bool run(F&& each, std::optional<std::size_t> stop, std::size_t& count, const std::atomic<bool>& cancel) {
    std::string key;
    for (std::size_t n = 0;; ++n) {
      if (cancel.load(std::memory_order_relaxed)) return false;
      RecordText rec;
      ws();
      if (!element(rec, key)) return false;
      each(std::move(rec), n);
      ws();
      if (eat(']')) {
        --depth;
        count = n + 1;
        return !stop;
      }
      if (!eat(',')) return false;
      if (stop && i >= *stop) {
        count = n + 1;
        return i == *stop;
      }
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

bool read_value(std::string_view text, Json& out) {
  Reader r{text};
  if (!r.value(out)) return false;
  r.ws();
  return r.i == text.size();
}

namespace {

// The top-level object at r.i into `top`, its "rows" array, when it is one, read by `rows(r)`
// from its bracket to past its end.
template <typename Rows>
bool top_level(Reader& r, JsonMap& top, Rows&& rows) {
  const std::string_view text = r.s;
  r.ws();
  if (!r.eat('{') || !r.enter()) return false;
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
      if (std::string_view(key) == std::string_view("rows")) {
        if (rows_seen) return false;
        rows_seen = true;
        if (r.i < text.size() && text[r.i] == '[') {
          if (!rows(r)) return false;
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

// Where a record of the writer's form starts after the one before it: the text from its brace.
constexpr std::string_view kRecordAfter = "},{\"body\":\"";

// The starts of records of the writer's form nearest after the cuts of the text into `runs`
// pieces, without repeats; fewer when the text has no more. The first piece is a share of
// `threads` threads, the others split the rest evenly. Only a guess: a text may hold these bytes
// elsewhere (a nested value of a cell, a hand-written document), which the runs find out.
std::vector<std::size_t> cuts(std::string_view text, std::size_t runs, std::size_t threads) {
  std::vector<std::size_t> out;
  if (runs < 2) return out;
  const std::size_t first = text.size() / std::max<std::size_t>(std::min(threads, runs), 1);
  for (std::size_t k = 1; k < runs; ++k) {
    const std::size_t even = first + (text.size() - first) / (runs - 1) * (k - 1);
    const std::size_t at = text.find(kRecordAfter, std::max(even, out.empty() ? 0 : out.back()));
    if (at == std::string_view::npos) break;
    out.push_back(at + 2);  // the record's brace
  }
  return out;
}

// What one run found: the number of elements it read, and for the last run where the array ends.
struct RunEnd {
  bool ok = false;
  std::size_t count = 0;
  std::size_t end = 0;
};

}  // namespace

bool read_document(std::string_view text, JsonMap& top, const std::function<void(RecordText&&, std::size_t)>& row) {
  // Text that is not well-formed UTF-8 is no JSON document; the library's reader refuses it too.
  if (!utf8_ok(text)) return false;
  Reader r{text};
  r.utf8_checked = true;
  return top_level(r, top, [&](Reader& rd) { return rd.records(row); });
}

bool read_document_runs(std::string_view text, JsonMap& top, std::size_t runs, std::size_t threads, const RunRow& row,
                        std::vector<std::size_t>& counts) {
  const std::vector<std::size_t> at = cuts(text, runs, threads);
  counts.assign(at.size() + 1, 0);
  std::vector<RunEnd> ends(at.size());
  std::atomic<bool> cancel{false};
  // Run k + 1 checks its own bytes and reads its records at the depth the array's elements have.
  // Every cut falls on a brace, so the runs' bytes together are the whole text, split between
  // characters.
  auto later_run = [&](std::size_t k) {
    const bool last = k + 1 == at.size();
    const std::size_t to = last ? text.size() : at[k + 1];
    RunEnd& e = ends[k];
    try {
      Reader r{text};
      r.utf8_checked = true;
      r.i = at[k];
      r.depth = 2;
      e.ok = utf8_ok(text.substr(at[k], to - at[k])) &&
             r.run([&](RecordText&& rec, std::size_t n) { row(std::move(rec), k + 1, n); },
                   last ? std::nullopt : std::optional<std::size_t>(to), counts[k + 1], cancel);
      e.end = r.i;
    } catch (...) {
      e.ok = false;  // out of memory, say: the one-thread reader meets it again and reports it
    }
    if (!e.ok) cancel = true;
  };
  // The later runs go to whichever thread is free first, so that a thread the system runs late
  // holds up one run at most, and this one takes its share when it has read the first.
  std::atomic<std::size_t> next{0};
  auto later_runs = [&] {
    for (std::size_t k; !cancel && (k = next++) < at.size();) later_run(k);
  };
  bool ok = true, rows_read = false;
  {
    std::vector<std::jthread> helpers;
    // However this thread leaves (a refusal, an exception), the others stop at their next record
    // before they are waited for.
    struct StopRuns {
      std::atomic<bool>& cancel;
      ~StopRuns() { cancel = true; }
    } stop_runs{cancel};
    try {
      const std::size_t n = std::min(threads, at.size() + 1);
      helpers.reserve(n > 0 ? n - 1 : 0);
      for (std::size_t t = 1; t < n; ++t) helpers.emplace_back(later_runs);
    } catch (const std::system_error&) {
      // Fewer threads to be had now: this one reads what the others would have.
    }
    // The first run on this thread, with the members before the array.
    const std::size_t first_to = at.empty() ? text.size() : at[0];
    Reader r{text};
    r.utf8_checked = true;
    ok = utf8_ok(text.substr(0, first_to)) && top_level(r, top, [&](Reader& rd) {
           rows_read = true;
           if (!rd.eat('[') || !rd.enter()) return false;
           rd.ws();
           if (at.empty() && rd.eat(']')) return --rd.depth, true;
           const bool read = rd.run([&](RecordText&& rec, std::size_t n) { row(std::move(rec), 0, n); },
                                    at.empty() ? std::nullopt : std::optional<std::size_t>(at[0]), counts[0], cancel);
           if (!read) {
             cancel = true;
             return false;
           }
           later_runs();
           for (std::jthread& t : helpers) t.join();
           if (!at.empty()) {
             for (const RunEnd& e : ends)
               if (!e.ok) return false;
             rd.i = ends.back().end;
             --rd.depth;
           }
           return true;
         });
  }
  // Cuts outside the array read things that are no records.
  if (!ok || (!at.empty() && !rows_read)) return false;
  for (const RunEnd& e : ends)
    if (!e.ok) return false;
  return true;
}

}  // namespace views::table::model
