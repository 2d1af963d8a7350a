// Document model: UTF-8 helpers, run splitting and normalising, slot access, counts, grids.
#include "doc-core/model.h"

#include "doc-core/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace model {

// ---- UTF-8 ----

std::size_t char_len(std::string_view s) { return utf8::count(s); }

// Scans from the front, so the cost grows with n. For n = 0 the answer is 0 even when the text
// opens with stray continuation bytes.
std::size_t byte_at(std::string_view s, std::size_t n) {
  if (n == 0) return 0;
  std::size_t seen = 0, i = 0;
  // Skip whole 8-byte blocks that end before character n starts.
  for (; i + 8 <= s.size(); i += 8) {
    std::size_t c = utf8::starts_in8(s.data() + i);
    // When seen + c equals n the block is still skipped, since character n then starts after it.
    // For n = 8 in ASCII text the first block gives 0 + 8, which is not above 8, and the byte loop
    // finds the start at index 8.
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

// The cut falls where a character starts or at the text's end, so the two parts joined give back
// the input.
std::pair<std::string, std::string> split_at_char(std::string_view s, std::size_t n) {
  std::size_t b = byte_at(s, n);
  return {std::string(s.substr(0, b)), std::string(s.substr(b))};
}

std::u32string to_u32(std::string_view s) {
  // Every byte that is not a continuation byte starts one character, as in char_len, so that
  // offsets agree even for malformed text; a malformed sequence becomes one U+FFFD.
  std::u32string out;
  // The byte count is an upper bound for the characters, so the string does not grow again while
  // decoding.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    std::size_t len = j - i;
    // The length that the lead byte announces. It is 0 for a byte that cannot lead a sequence, and
    // as len is at least 1 such a byte fails the comparison and stays U+FFFD.
    std::size_t want = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t v = 0xFFFD;
    if (want == len) {
      v = want == 1 ? c : want == 2 ? (c & 0x1F) : want == 3 ? (c & 0x0F) : (c & 0x07);
      // Each continuation byte adds six bits. For E2 82 AC, v goes from 2 to 130 to 8364, which is
      // U+20AC.
      for (std::size_t k = i + 1; k < j; ++k) v = (v << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
      static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 has the right
      // length but decodes to 0, below the two-byte minimum of 0x80, so it becomes U+FFFD.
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
  for (char32_t c : s) utf8::append(out, c);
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
    // An empty run lying exactly at the offset goes left, because its end equals its start.
    if (e <= at) {
      left.push_back(r);
    } else if (p >= at) {
      right.push_back(r);
    } else {
      // Only a run with characters on both sides of the offset gets here. An image run of one
      // character cannot, so building both halves as text runs loses no image.
      auto [head, tail] = split_at_char(r.text, at - p);
      left.push_back(Run::text_run(std::move(head), r.marks));
      right.push_back(Run::text_run(std::move(tail), r.marks));
    }
    p = e;
  }
  // An empty side still gets one run that carries the nearest marks, so a paragraph made from it
  // keeps the formatting: splitting a bold paragraph at 0 leaves an empty bold run on the left.
  if (left.empty()) left.push_back(Run::text_run("", runs.empty() ? Marks{} : runs.front().marks));
  if (right.empty()) right.push_back(Run::text_run("", runs.empty() ? Marks{} : runs.back().marks));
  return {std::move(left), std::move(right)};
}

// Finds the run holding the character before the offset and a run at or after it. The one before
// decides the marks; the other serves at the paragraph's start and for the link check.
Marks Para::marks_at(std::size_t at) const {
  const Run* before = nullptr;
  const Run* after = nullptr;
  std::size_t p = 0;
  for (const Run& r : runs) {
    std::size_t n = char_len(r.text);
    std::size_t e = p + n;
    if (n > 0 && p < at && at <= e) before = &r;
    // An empty run counts only while no run before the offset has been found, which lets an empty
    // paragraph pass on the marks stored in its single empty run.
    if (!after && ((n == 0 && !before) || (n > 0 && p <= at && at < e))) after = &r;
    p = e;
  }
  if (!before) return after ? after->marks : Marks{};
  Marks m = before->marks;
  // The link is kept only when the run found after the offset has the same one, so text typed at
  // the end of a link falls outside it.
  if (m.link && !(after && after->marks.link == m.link)) m.link.reset();
  return m;
}

void Para::normalize() {
  // Copied before the loop moves runs away; needed when every run is dropped, so that an emptied
  // paragraph keeps its first run's formatting.
  Marks first = runs.empty() ? Marks{} : runs.front().marks;
  std::vector<Run> out;
  out.reserve(runs.size());
  for (Run& r : runs) {
    if (r.text.empty() && !r.img) continue;
    // The comparison is with the last run kept, so runs separated by a dropped empty run also
    // merge: bold "ab", "", bold "cd" becomes bold "abcd". Images stay runs of their own.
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
  // Must come before the clamp, which would let a NaN through because its comparisons are all
  // false. An infinite indent also becomes 0, not 480.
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

// Fills the grid in reading order, each cell taking the first column of its row that no earlier
// cell covers. With A spanning two rows and B beside it, the single cell C of the next row lands
// in column 1, under B.
Grid Table::grid() const {
  Grid g(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t c = 0;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      while (c < g[r].size() && g[r][c]) ++c;
      std::size_t cs = rows[r][i].cols(), rs = rows[r][i].rows();
      // A row span is cut at the table's last row, whereas a column span widens the grid rows as
      // far as it reaches.
      for (std::size_t d = r; d < r + rs && d < rows.size(); ++d) {
        if (g[d].size() < c + cs) g[d].resize(c + cs);
        // Only the starting column is known to be free. A wide cell that runs into columns held by
        // a span from above overwrites those entries.
        for (std::size_t k = c; k < c + cs; ++k) g[d][k] = CellIx{r, i};
      }
      c += cs;
    }
  }
  return g;
}

// ---- Counts ----

bool is_alnum(char32_t c) {
  // Answers ASCII without a call into ICU.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(static_cast<UChar32>(c));
  // All three number categories count, so a superscript two or a Roman numeral character is
  // alphanumeric too.
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_space(char32_t c) { return utf8::is_space(c); }

namespace {

// Word and character counting over a text read in pieces, character by character.
class Counter {
 public:
  Stats st;

  void put(char32_t c) {
    // Line breaks are left out of the character count but still go to put_class, where they end a
    // word.
    if (c != U'\n' && c != U'\r') ++st.chars;
    // The right single quotation mark joins like the ASCII apostrophe, so a word typed with either
    // counts as one.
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
      // The caller must then start over with the joined text, since the earlier pieces are already
      // in the tallies.
      return false;
    }
    if (!s.empty()) seen_ = true;
    // An ASCII text has no continuation bytes, so i is still 0 here and the block counter can take
    // the whole text.
    if (is_ascii(s)) {
      ascii(s);
      return true;
    }
    while (i < s.size()) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      // An ASCII byte followed by a continuation byte is malformed and falls through to the
      // general decoding, which counts the pair as one U+FFFD.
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
        // No case for a length of 1 is needed: a lone ASCII byte was handled above, and one with
        // continuation bytes has want 1 but a greater len.
        v = want == 2 ? (b & 0x1F) : want == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = i + 1; k < j; ++k) v = (v << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (v < kMin[want] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
      }
      // An image placeholder is not counted and leaves the word state as it was, so an image in
      // the middle of a word does not split it.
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
    // The three updates below depend on their order, since each reads the state from before this
    // character. In "it's" the apostrophe sets joined_ and the s continues the word; in "a--b" the
    // second hyphen clears both flags, so b starts a second word.
    const unsigned a = k == kAlnum, j = k == kJoiner;
    st.words += a & ~in_word_ & 1u;
    joined_ = j & in_word_ & ~joined_ & 1u;
    in_word_ = a | joined_;
  }

  // Per byte of eight ASCII characters, the top bit set where the byte lies in [lo, hi].
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  // Needs every byte below 0x80, so that no sum carries into the next byte. The first sum sets the
  // top bit from lo up, the second only above hi. For 'c' in 'a' to 'z', 0x63 + 0x1F = 0x82 sets
  // it and 0x63 + 0x05 = 0x68 does not, so 'c' is inside.
  static std::uint64_t within(std::uint64_t x, unsigned lo, unsigned hi) {
    return (x + (0x80 - lo) * kOnes) & ~(x + (0x7F - hi) * kOnes) & kTops;
  }
  // The XOR makes matching bytes zero. Adding 0x7F to the low seven bits sets the top bit for any
  // nonzero value without a carry, so after inversion only the matching bytes keep theirs.
  static std::uint64_t equal(std::uint64_t x, unsigned v) {
    const std::uint64_t y = x ^ (v * kOnes);
    return ~(((y & ~kTops) + ~kTops) | y) & kTops;
  }
  // The top bits of eight bytes as eight bits, the first byte's lowest.
  static std::uint64_t bits(std::uint64_t tops) { return (tops * 0x0002040810204081ull) >> 56; }

  // A text of ASCII characters only, 64 at a time. A word starts at an alphanumeric character
  // unless the one before it is alphanumeric, or a joiner after an alphanumeric; `put_class`'s
  // state says what stood before the text.
  void ascii(std::string_view s) {
    // Whether the character before was alphanumeric (a1) or a joiner (j1), and whether the one
    // before that was alphanumeric (a2).
    std::uint64_t a1 = in_word_ & ~joined_ & 1u, j1 = joined_, a2 = joined_;
    std::size_t words = 0, feeds = 0;
    for (std::size_t at = 0; at < s.size(); at += 64) {
      const std::size_t n = std::min<std::size_t>(64, s.size() - at);
      std::uint64_t alnum = 0, join = 0, feed = 0;
      for (std::size_t k = 0; k < n; k += 8) {
        // Starts at zero so that a short last piece is padded with bytes that belong to none of
        // the classes.
        std::uint64_t x = 0;
        if (k + 8 <= n) {
          std::memcpy(&x, s.data() + at + k, 8);
        } else {
          std::memcpy(&x, s.data() + at + k, n - k);
        }
        // Setting bit 0x20 folds capitals onto small letters. No other ASCII character moves into
        // the range: '@' becomes 0x60 and '[' becomes 0x7B, just outside it.
        const std::uint64_t letter = within(x | 0x20 * kOnes, 'a', 'z'), digit = within(x, '0', '9');
        alnum |= bits(letter | digit) << k;
        join |= bits(equal(x, '\'') | equal(x, '-')) << k;
        feed |= bits(equal(x, '\n') | equal(x, '\r')) << k;
      }
      // A full block is handled apart because shifting a 64-bit value by 64 is undefined.
      const std::uint64_t live = n == 64 ? ~0ull : (1ull << n) - 1;
      alnum &= live;
      join &= live;
      feeds += static_cast<std::size_t>(std::popcount(feed & live));
      // Shifting left by one puts the previous character's class at each position; bit 0 comes
      // from the block or text before, so words may cross those borders.
      const std::uint64_t prev_a = (alnum << 1) | a1, prev_j = (join << 1) | j1;
      const std::uint64_t prev_a2 = (alnum << 2) | (a1 << 1) | a2;
      // For "a-b c" the alphanumeric bits are 0, 2 and 4. Bit 2 is dropped because a joiner
      // precedes it and an alphanumeric precedes that, leaving two words.
      words += static_cast<std::size_t>(std::popcount(alnum & ~(prev_a | (prev_j & prev_a2))));
      // Must be set before a1 is overwritten, since a block of one character takes the old a1 as
      // its second-last.
      a2 = n >= 2 ? (alnum >> (n - 2)) & 1 : a1;
      a1 = (alnum >> (n - 1)) & 1;
      j1 = (join >> (n - 1)) & 1;
    }
    if (!s.empty()) {
      // Turns the last two characters back into put_class's state, so that counting can go on with
      // text of either kind. An empty text leaves the state alone.
      joined_ = static_cast<unsigned>(j1 & a2);
      in_word_ = static_cast<unsigned>(a1) | joined_;
    }
    st.words += words;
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
    // Tail bytes land in the lowest byte of the accumulator, which the mask below covers as well.
    for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & 0x8080808080808080ull) == 0;
  }

  unsigned in_word_ = 0;
  unsigned joined_ = 0;  // in a word, just after a joiner
  bool seen_ = false;    // some byte was read
};

// One counter runs through all the runs, so a word whose formatting changes midway, such as "wo"
// and "rd", counts once. Results are added to the given totals, which lets a table sum its cells
// without joining words across them.
void paras_chars(const std::vector<Run>& runs, Stats& into) {
  Counter c;
  bool whole = true;
  for (const Run& r : runs)
    if (!(whole = c.text(r.text))) break;
  if (!whole) {
    std::string s;
    for (const Run& r : runs) s += r.text;
    // Throws away the partial tallies before the whole text is counted; a fresh counter never
    // refuses a text.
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

namespace {

using Index = detail::SlotIndex;

// The index of blocks [from, to): each block's first slot, and each table's rows.
Index::Chunk index_chunk(const std::vector<Block>& blocks, std::size_t from, std::size_t to) {
  // A paragraph, a 2 x 2 table, a separator and a paragraph give first = 0, 1, 5, 5, 6 and table
  // rows 0, 2, 4. Two equal neighbours in first mark a block without slots.
  Index::Chunk c;
  c.first.reserve(to - from + 1);
  std::uint32_t at = 0;
  for (std::size_t i = from; i < to; ++i) {
    c.first.push_back(at);
    if (blocks[i].is_para()) {
      ++at;
    } else if (const Table* t = blocks[i].as_table()) {
      std::vector<std::uint32_t> rows;
      rows.reserve(t->rows.size() + 1);
      std::uint32_t cells = 0;
      for (const auto& row : t->rows) {
        rows.push_back(cells);
        cells += static_cast<std::uint32_t>(row.size());
      }
      rows.push_back(cells);
      if (cells > 0) c.rows.emplace_back(static_cast<std::uint32_t>(i - from), std::move(rows));
      at += cells;
    }
  }
  c.first.push_back(at);
  return c;
}

// Blocks [from, to) indexed in chunks of at most kChunk, as even as can be.
std::vector<Index::Chunk> index_chunks(const std::vector<Block>& blocks, std::size_t from, std::size_t to) {
  std::vector<Index::Chunk> out;
  // The chunk count is rounded up: 600 blocks make three chunks of 200. With no blocks k is 0 and
  // the loop that divides by it does not run.
  const std::size_t n = to - from, k = (n + Index::kChunk - 1) / Index::kChunk;
  out.reserve(k);
  for (std::size_t i = 0; i < k; ++i) out.push_back(index_chunk(blocks, from + n * i / k, from + n * (i + 1) / k));
  return out;
}

// The chunks' first blocks and slots from chunk c on.
void restart(Index& ix, std::size_t c) {
  // The starts up to and including entry c must already be right, because the sums continue from
  // there.
  ix.block_start.resize(ix.chunks.size() + 1);
  ix.slot_start.resize(ix.chunks.size() + 1);
  for (; c < ix.chunks.size(); ++c) {
    ix.block_start[c + 1] = ix.block_start[c] + ix.chunks[c].first.size() - 1;
    ix.slot_start[c + 1] = ix.slot_start[c] + ix.chunks[c].first.back();
  }
}

// The chunk that holds block b (the last one for the end).
std::size_t chunk_of_block(const Index& ix, std::size_t b) {
  // The total at the end is left out of the search, so a block index equal to the block count
  // gives the last chunk. Without chunks the result is held at 0.
  const auto it = std::upper_bound(ix.block_start.begin(), ix.block_start.end() - 1, b);
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - ix.block_start.begin() - 1, 0));
}

}  // namespace

const detail::SlotIndex& Doc::ensure_index() const {
  detail::SlotIndex& ix = index_;
  // Comparing the storage address and block count catches growth and reallocation, but not a
  // change made inside a block; that needs `touch`.
  if (!ix.valid || ix.data != blocks.data() || ix.size != blocks.size()) {
    ix.chunks = index_chunks(blocks, 0, blocks.size());
    ix.block_start.assign(1, 0);
    ix.slot_start.assign(1, 0);
    restart(ix, 0);
    ix.data = blocks.data();
    ix.size = blocks.size();
    ix.valid = true;
  }
  return ix;
}

void Doc::replaced(std::size_t first, std::size_t removed, std::size_t added) const {
  detail::SlotIndex& ix = index_;
  // The order of the tests keeps the unsigned subtractions from wrapping. The storage address is
  // not compared, since the announced edit may itself have moved the blocks.
  if (!ix.valid || ix.chunks.empty() || first > ix.size || removed > ix.size - first ||
      ix.size - removed + added != blocks.size()) {
    ix.valid = false;
    return;
  }
  // The chunks [a, b) that held the replaced blocks, or the one the new blocks go into, with a
  // neighbour when what is left of them would be short.
  std::size_t a = chunk_of_block(ix, first);
  std::size_t b = removed == 0 ? a + 1 : chunk_of_block(ix, first + removed - 1) + 1;
  // Gives the number of blocks the chunks [a, b) cover after the edit. It reads a and b by
  // reference, so it follows the adjustments below, and block_start must still hold the old starts
  // whenever it is called.
  auto left = [&] { return ix.block_start[b] - ix.block_start[a] - removed + added; };
  // A chunk of 200 blocks that loses 100 is below 128, so it takes in the next one. If that holds
  // 200, the 300 blocks are re-indexed as two chunks of 150, which keeps deletions from leaving
  // many tiny chunks.
  if (left() < Index::kChunk / 2 && b < ix.chunks.size()) ++b;
  if (left() < Index::kChunk / 2 && a > 0) --a;
  const std::size_t lo = ix.block_start[a];
  std::vector<Index::Chunk> made = index_chunks(blocks, lo, lo + left());
  const auto at = ix.chunks.begin() + static_cast<std::ptrdiff_t>(a);
  ix.chunks.insert(ix.chunks.erase(at, ix.chunks.begin() + static_cast<std::ptrdiff_t>(b)),
                   std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  // Chunks before a are untouched, so their starts and the start of a still hold; everything later
  // may have shifted.
  restart(ix, a);
  ix.data = blocks.data();
  ix.size = blocks.size();
}

std::optional<std::size_t> Doc::first_slot_of(std::size_t block) const {
  const detail::SlotIndex& ix = ensure_index();
  if (block >= ix.size) return std::nullopt;
  const std::size_t c = chunk_of_block(ix, block);
  const std::vector<std::uint32_t>& first = ix.chunks[c].first;
  const std::size_t k = block - ix.block_start[c];
  if (first[k + 1] == first[k]) return std::nullopt;
  return ix.slot_start[c] + first[k];
}

std::size_t Doc::slot_count() const { return ensure_index().slot_start.back(); }

namespace {

// Narrows the slot index down by binary search to a chunk, a block and, for a table, a row. The
// index must match the block count, because blocks is read without a bounds check.
std::optional<Slot> locate(const Index& ix, const std::vector<Block>& blocks, std::size_t i) {
  if (i >= ix.slot_start.back()) return std::nullopt;
  const auto sc = std::upper_bound(ix.slot_start.begin(), ix.slot_start.end(), i);
  const auto c = static_cast<std::size_t>(sc - ix.slot_start.begin() - 1);
  const Index::Chunk& ch = ix.chunks[c];
  const std::size_t local = i - ix.slot_start[c];
  // The upper bound lands on the last of equal offsets, which skips blocks without slots. With
  // first = 0, 1, 5, 5, 6, local slot 5 gives block 3, the paragraph after the separator.
  const auto k =
      static_cast<std::size_t>(std::upper_bound(ch.first.begin(), ch.first.end(), local) - ch.first.begin() - 1);
  const std::size_t b = ix.block_start[c] + k;
  if (blocks[b].is_para()) return Slot{b, std::nullopt};
  const auto t =
      std::lower_bound(ch.rows.begin(), ch.rows.end(), k, [](const auto& r, std::size_t key) { return r.first < key; });
  if (t == ch.rows.end() || t->first != k) return std::nullopt;
  const std::size_t off = local - ch.first[k];
  const std::vector<std::uint32_t>& rows = t->second;
  // With rows 0, 2, 4 an offset of 3 gives row 1 and cell 3 - 2 = 1.
  const auto r = static_cast<std::size_t>(std::upper_bound(rows.begin(), rows.end(), off) - rows.begin() - 1);
  return Slot{b, CellIx{r, off - rows[r]}};
}

}  // namespace

std::optional<Slot> Doc::slot_at(std::size_t i) const {
  const detail::SlotIndex& ix = ensure_index();
  std::optional<Slot> s = locate(ix, blocks, i);
  // A slot that no longer fits its block means the blocks changed by hand without `touch`.
  if (i < ix.slot_start.back() && (!s || !slot_para(*s))) {
    // One rebuild from the present blocks is enough, and the second lookup may find no slot if the
    // document has become shorter.
    touch();
    s = locate(ensure_index(), blocks, i);
  }
  return s;
}

const Para* Doc::slot_para(const Slot& s) const {
  if (s.block >= blocks.size()) return nullptr;
  const Block& b = blocks[s.block];
  if (!s.cell) return b.as_para();
  const Table* t = b.as_table();
  if (!t || s.cell->row >= t->rows.size() || s.cell->cell >= t->rows[s.cell->row].size()) return nullptr;
  return &t->rows[s.cell->row][s.cell->cell].para;
}

// Reuses the const lookup and casts away the const that as_const added; this object itself is not
// const here.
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
  // A slot past the end becomes the last slot, but the offset is kept where it fits: with three
  // slots, the last of length 5, (99, 2) becomes (2, 2) and not the document's end.
  std::size_t s = std::min(p.slot, n - 1);
  const Para* para_ = para(s);
  std::size_t len = para_ ? para_->len() : 0;
  return {s, std::min(p.offset, len)};
}

void Doc::ensure_last() {
  if (blocks.empty() || !blocks.back().is_para()) {
    blocks.emplace_back(Para{});
    // Called after the append, as `replaced` checks its numbers against the new block count. The
    // old count is the position of the added block.
    replaced(blocks.size() - 1, 0, 1);
  }
}

std::string Doc::plain_text() const {
  std::string out;
  bool first = true;
  auto line = [&](const std::string& s) {
    // Uses a flag instead of testing whether out is empty, so that an empty first paragraph still
    // yields its own line.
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
          // Skips image placeholders. Comparing at every byte cannot match inside another
          // character, because the first byte of the placeholder is a lead byte.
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
          // Line feeds within a cell become spaces, since a line feed would break the rule of one
          // line per table row.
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
  // A document of separators alone gains a paragraph, while one that ends in a table with cells
  // already has a slot and stays as it is.
  if (slot_count() == 0) ensure_last();
  touch();
}

}  // namespace model
