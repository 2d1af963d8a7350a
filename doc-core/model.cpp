// Document model: UTF-8 helpers, run splitting and normalising, slot access, counts, grids.
#include "doc-core/model.h"

#include "doc-core/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace model {

// ---- UTF-8 ----

std::size_t char_len(std::string_view s) { return utf8::count(s); }

std::size_t byte_at(std::string_view s, std::size_t n) {
  if (n == 0) return 0;
  std::size_t seen = 0, i = 0;
  // Skip whole 8-byte blocks that end before character n starts.
  for (; i + 8 <= s.size(); i += 8) {
    std::size_t c = utf8::starts_in8(s.data() + i);
    if (seen + c > n) break;
    seen += c;
  }
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == n) return i;
      ++seen;
    }
  }
  return s.size();
}

std::pair<std::string, std::string> split_at_char(std::string_view s, std::size_t n) {
  std::size_t b = byte_at(s, n);
  return {std::string(s.substr(0, b)), std::string(s.substr(b))};
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

std::u32string to_u32(std::string_view s) {
  // Every byte that is not a continuation byte starts one character, as in char_len, so that
  // offsets agree even for malformed text; a malformed sequence becomes one U+FFFD.
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    std::size_t len = j - i;
    std::size_t want = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t v = 0xFFFD;
    if (want == len) {
      v = want == 1 ? c : want == 2 ? (c & 0x1F) : want == 3 ? (c & 0x0F) : (c & 0x07);
      for (std::size_t k = i + 1; k < j; ++k) v = (v << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
      static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (v < kMin[want] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
    }
    out += v;
    i = j;
  }
  return out;
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

// ---- Names ----

std::pair<float, float> page_px(PageSize p) {
  return p == PageSize::Letter ? std::pair{816.f, 1056.f} : std::pair{794.f, 1123.f};
}

std::optional<PType> PType::from_name(std::string_view n) {
  if (n == "p") return PType::P;
  if (n == "h1") return PType::H1;
  if (n == "h2") return PType::H2;
  if (n == "h3") return PType::H3;
  if (n == "h4" || n == "h5" || n == "h6") return PType::H4;
  if (n == "quote" || n == "blockquote") return PType::Quote;
  if (n == "pre") return PType::Pre;
  return std::nullopt;
}

std::optional<Align> Align::from_css(std::string_view n) {
  if (n == "left" || n == "start") return Align::Left;
  if (n == "center") return Align::Center;
  if (n == "right" || n == "end") return Align::Right;
  if (n == "justify") return Align::Justify;
  return std::nullopt;
}

std::optional<ListKind> ListKind::from_name(std::string_view n) {
  if (n == "ul") return ListKind::bullet;
  if (n == "ol") return ListKind::ordered;
  if (n == "check") return ListKind::check;
  return std::nullopt;
}

// ---- Runs and paragraphs ----

Run Run::text_run(std::string text, Marks marks) { return Run{std::move(text), std::move(marks), std::nullopt}; }

Run Run::image(Img img, Marks marks) { return Run{std::string(kObj), std::move(marks), std::move(img)}; }

std::size_t Para::len() const {
  std::size_t n = 0;
  for (const Run& r : runs) n += char_len(r.text);
  return n;
}

bool Para::is_empty() const {
  for (const Run& r : runs)
    if (!r.text.empty()) return false;
  return true;
}

std::string Para::text() const {
  std::string s;
  for (const Run& r : runs) s += r.text;
  return s;
}

std::pair<std::vector<Run>, std::vector<Run>> Para::split_runs(std::size_t at) const {
  std::vector<Run> left, right;
  std::size_t p = 0;
  for (const Run& r : runs) {
    std::size_t e = p + char_len(r.text);
    if (e <= at) {
      left.push_back(r);
    } else if (p >= at) {
      right.push_back(r);
    } else {
      auto [head, tail] = split_at_char(r.text, at - p);
      left.push_back(Run::text_run(std::move(head), r.marks));
      right.push_back(Run::text_run(std::move(tail), r.marks));
    }
    p = e;
  }
  if (left.empty()) left.push_back(Run::text_run("", runs.empty() ? Marks{} : runs.front().marks));
  if (right.empty()) right.push_back(Run::text_run("", runs.empty() ? Marks{} : runs.back().marks));
  return {std::move(left), std::move(right)};
}

Marks Para::marks_at(std::size_t at) const {
  const Run* before = nullptr;
  const Run* after = nullptr;
  std::size_t p = 0;
  for (const Run& r : runs) {
    std::size_t n = char_len(r.text);
    std::size_t e = p + n;
    if (n > 0 && p < at && at <= e) before = &r;
    if (!after && ((n == 0 && !before) || (n > 0 && p <= at && at < e))) after = &r;
    p = e;
  }
  if (!before) return after ? after->marks : Marks{};
  Marks m = before->marks;
  if (m.link && !(after && after->marks.link == m.link)) m.link.reset();
  return m;
}

void Para::normalize() {
  Marks first = runs.empty() ? Marks{} : runs.front().marks;
  std::vector<Run> out;
  out.reserve(runs.size());
  for (Run& r : runs) {
    if (r.text.empty() && !r.img) continue;
    if (!out.empty() && !out.back().img && !r.img && out.back().marks == r.marks) {
      out.back().text += r.text;
      continue;
    }
    out.push_back(std::move(r));
  }
  if (out.empty()) out.push_back(Run::text_run("", std::move(first)));
  runs = std::move(out);
}

void Para::clamp_attrs() {
  if (!std::isfinite(indent)) indent = 0;
  indent = std::clamp(indent, 0.f, 480.f);
  if (list && list->level > 8) list->level = 8;
  if (line_height) {
    if (!std::isfinite(*line_height)) line_height.reset();
    else *line_height = std::clamp(*line_height, 0.5f, 5.f);
  }
  for (Run& r : runs)
    if (r.marks.size && !(std::isfinite(*r.marks.size) && *r.marks.size > 0 && *r.marks.size < 400))
      r.marks.size.reset();
}

// ---- Tables ----

Table Table::make(std::size_t rows, std::size_t cols) {
  rows = std::clamp<std::size_t>(rows, 1, kMaxRows);
  cols = std::clamp<std::size_t>(cols, 1, kMaxCols);
  Table t;
  t.rows.assign(rows, std::vector<Cell>(cols));
  return t;
}

Grid Table::grid() const {
  Grid g(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t c = 0;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      while (c < g[r].size() && g[r][c]) ++c;
      std::size_t cs = rows[r][i].cols(), rs = rows[r][i].rows();
      for (std::size_t d = r; d < r + rs && d < rows.size(); ++d) {
        if (g[d].size() < c + cs) g[d].resize(c + cs);
        for (std::size_t k = c; k < c + cs; ++k) g[d][k] = CellIx{r, i};
      }
      c += cs;
    }
  }
  return g;
}

std::size_t Table::cell_count() const {
  std::size_t n = 0;
  for (const auto& row : rows) n += row.size();
  return n;
}

// ---- Counts ----

bool is_alnum(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_space(char32_t c) { return utf8::is_space(c); }

namespace {

// Word and character counting over a text read in pieces, character by character.
class Counter {
 public:
  Stats st;

  void put(char32_t c) {
    if (c != U'\n' && c != U'\r') ++st.chars;
    put_class(c < 0x80 ? kAscii[c] : is_alnum(c) ? kAlnum : (c == 0x2019 ? kJoiner : kOther));
  }

  // Counts a text as its characters one after the other; false (counting nothing) when the text
  // would join a character left unfinished before it, which only counting the joined text gets
  // right.
  bool text(std::string_view s) {
    std::size_t i = 0;
    if (!seen_) {
      // A text that starts with continuation bytes skips them, as decoding does.
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    } else if (!s.empty() && (static_cast<unsigned char>(s[0]) & 0xC0) == 0x80) {
      return false;
    }
    if (!s.empty()) seen_ = true;
    if (is_ascii(s)) {
      ascii(s);
      return true;
    }
    while (i < s.size()) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      if (b < 0x80 && (i + 1 == s.size() || (static_cast<unsigned char>(s[i + 1]) & 0xC0) != 0x80)) {
        if (b != '\n' && b != '\r') ++st.chars;
        put_class(kAscii[b]);
        ++i;
        continue;
      }
      // Every byte that is not a continuation byte starts one character; a malformed sequence is
      // one U+FFFD (as `to_u32` reads it).
      std::size_t j = i + 1;
      while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
      const std::size_t len = j - i;
      const std::size_t want = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
      char32_t v = 0xFFFD;
      if (want == len) {
        v = want == 2 ? (b & 0x1F) : want == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = i + 1; k < j; ++k) v = (v << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (v < kMin[want] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
      }
      if (v != kObjChar) put(v);
      i = j;
    }
    return true;
  }

 private:
  enum Class : std::uint8_t { kOther, kAlnum, kJoiner };
  static constexpr std::array<Class, 128> kAscii = [] {
    std::array<Class, 128> t{};
    for (int c = 0; c < 128; ++c)
      t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? kAlnum
             : c == '\'' || c == '-'                                                    ? kJoiner
                                                                                        : kOther;
    return t;
  }();

  // A joiner inside a word keeps the word going only when an alphanumeric character follows it:
  // after one the word is still open but "joined", and anything but an alphanumeric ends it.
  void put_class(Class k) {
    const unsigned a = k == kAlnum, j = k == kJoiner;
    st.words += a & ~in_word_ & 1u;
    joined_ = j & in_word_ & ~joined_ & 1u;
    in_word_ = a | joined_;
  }

  // A text of ASCII characters only.
  void ascii(std::string_view s) {
    std::size_t feeds = 0;
    for (char ch : s) {
      const unsigned char b = static_cast<unsigned char>(ch);
      feeds += (b == '\n') | (b == '\r');
      put_class(kAscii[b]);
    }
    st.chars += s.size() - feeds;
  }

  static bool is_ascii(std::string_view s) {
    std::size_t i = 0;
    std::uint64_t any = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      any |= w;
    }
    for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & 0x8080808080808080ull) == 0;
  }

  unsigned in_word_ = 0;
  unsigned joined_ = 0;  // in a word, just after a joiner
  bool seen_ = false;    // some byte was read
};

void paras_chars(const std::vector<Run>& runs, Stats& into) {
  Counter c;
  bool whole = true;
  for (const Run& r : runs)
    if (!(whole = c.text(r.text))) break;
  if (!whole) {
    std::string s;
    for (const Run& r : runs) s += r.text;
    c = Counter();
    c.text(s);
  }
  into.words += c.st.words;
  into.chars += c.st.chars;
}

}  // namespace

Stats text_stats(std::string_view text) {
  Counter c;
  c.text(text);
  return c.st;
}

Stats Block::stats() const {
  Stats st;
  if (const Para* p = as_para()) {
    if (p->runs.size() == 1 && p->runs[0].img) return st;
    if (!p->runs.empty()) paras_chars(p->runs, st);
  } else if (const Table* t = as_table()) {
    for (const auto& row : t->rows)
      for (const Cell& c : row) paras_chars(c.para.runs, st);
  }
  return st;
}

// ---- Document ----

Doc Doc::make_default() {
  Doc d;
  d.blocks.emplace_back(Para{});
  return d;
}

std::vector<Slot> Doc::slots() const {
  std::vector<Slot> out;
  out.reserve(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Block& bl = blocks[b];
    if (bl.is_para()) {
      out.push_back(Slot{b, std::nullopt});
    } else if (const Table* t = bl.as_table()) {
      for (std::size_t r = 0; r < t->rows.size(); ++r)
        for (std::size_t i = 0; i < t->rows[r].size(); ++i) out.push_back(Slot{b, CellIx{r, i}});
    }
  }
  return out;
}

const detail::SlotIndex& Doc::ensure_index() const {
  detail::SlotIndex& ix = index_;
  if (!ix.valid || ix.data != blocks.data() || ix.size != blocks.size()) {
    ix.slots = slots();
    ix.data = blocks.data();
    ix.size = blocks.size();
    ix.valid = true;
  }
  return ix;
}

std::optional<std::size_t> Doc::first_slot_of(std::size_t block) const {
  const auto& sl = ensure_index().slots;
  auto it = std::lower_bound(sl.begin(), sl.end(), block, [](const Slot& s, std::size_t b) { return s.block < b; });
  if (it == sl.end() || it->block != block) return std::nullopt;
  return static_cast<std::size_t>(it - sl.begin());
}

std::size_t Doc::slot_count() const { return ensure_index().slots.size(); }

std::optional<Slot> Doc::slot_at(std::size_t i) const {
  const auto* ix = &ensure_index();
  // A slot that no longer fits its block means the blocks changed by hand without `touch`.
  if (i < ix->slots.size() && !slot_para(ix->slots[i])) {
    touch();
    ix = &ensure_index();
  }
  if (i >= ix->slots.size()) return std::nullopt;
  return ix->slots[i];
}

const Para* Doc::slot_para(const Slot& s) const {
  if (s.block >= blocks.size()) return nullptr;
  const Block& b = blocks[s.block];
  if (!s.cell) return b.as_para();
  const Table* t = b.as_table();
  if (!t || s.cell->row >= t->rows.size() || s.cell->cell >= t->rows[s.cell->row].size()) return nullptr;
  return &t->rows[s.cell->row][s.cell->cell].para;
}

Para* Doc::slot_para_mut(const Slot& s) { return const_cast<Para*>(std::as_const(*this).slot_para(s)); }

const Para* Doc::para(std::size_t i) const {
  auto s = slot_at(i);
  return s ? slot_para(*s) : nullptr;
}

Para* Doc::para_mut(std::size_t i) { return const_cast<Para*>(std::as_const(*this).para(i)); }

Pos Doc::end() const {
  std::size_t n = slot_count();
  if (n == 0) return {0, 0};
  const Para* p = para(n - 1);
  return {n - 1, p ? p->len() : 0};
}

Pos Doc::clamp(Pos p) const {
  std::size_t n = slot_count();
  if (n == 0) return {0, 0};
  std::size_t s = std::min(p.slot, n - 1);
  const Para* para_ = para(s);
  std::size_t len = para_ ? para_->len() : 0;
  return {s, std::min(p.offset, len)};
}

void Doc::ensure_last() {
  if (blocks.empty() || !blocks.back().is_para()) blocks.emplace_back(Para{});
}

std::string Doc::plain_text() const {
  std::string out;
  bool first = true;
  auto line = [&](const std::string& s) {
    if (!first) out += '\n';
    out += s;
    first = false;
  };
  for (const Block& b : blocks) {
    if (const Para* p = b.as_para()) {
      std::string s;
      for (const Run& r : p->runs) {
        std::string_view t = r.text;
        for (std::size_t i = 0; i < t.size();) {
          if (t.compare(i, kObj.size(), kObj) == 0) {
            i += kObj.size();
          } else {
            s += t[i++];
          }
        }
      }
      line(s);
    } else if (const Table* t = b.as_table()) {
      for (const auto& row : t->rows) {
        std::string s;
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i) s += '\t';
          for (const Run& r : row[i].para.runs)
            for (char c : r.text) s += c == '\n' ? ' ' : c;
        }
        line(s);
      }
    }
  }
  return out;
}

void Doc::repair() {
  for (Block& b : blocks) {
    if (Para* p = b.as_para()) {
      p->clamp_attrs();
    } else if (Table* t = b.as_table()) {
      for (auto& row : t->rows)
        for (Cell& c : row) c.para.clamp_attrs();
    }
  }
  if (slot_count() == 0) ensure_last();
  touch();
}

}  // namespace model
