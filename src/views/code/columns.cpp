/*
 * Translates between byte offsets in a UTF-8 line and display columns, and classifies characters
 * for caret moves and word selection. Both directions, col_of and byte_at_col, decode with
 * next_char and add widths with advance, so a position measured one way agrees with the other.
 * Offsets passed in are expected to lie on character boundaries.
 */
#include "views/code/columns.h"

#include <unicode/uchar.h>

#include "doc-core/utf8.h"

#include <cmath>

namespace views::code {

char32_t next_char(std::string_view s, size_t& i) { return utf8::next(s, i); }

size_t prev_char_start(std::string_view s, size_t i) { return utf8::prev(s, i); }

// Covers combining marks, the zero-width joiner, variation selectors and emoji skin tones, which
// attach to the character before them.
bool is_mark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200D ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool is_white(char32_t c) { return utf8::is_space(c); }

// Control characters take no column, including a carriage return kept at the end of a line.
static bool zero_width(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || is_mark(c); }

static bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x1FA70 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A tab goes to the next multiple of 4, so from 5 to 8, and from 4 also to 8. Marks are tested
// before wide, because the skin tones fall in both ranges.
uint64_t advance(uint64_t col, char32_t c) {
  if (c == '\t') return col / 4 * 4 + 4;
  if (zero_width(c)) return col;
  return col + (wide(c) ? 2 : 1);
}

uint64_t col_of(std::string_view line, size_t offset) {
  size_t end = std::min(offset, line.size());
  uint64_t col = 0;
  for (size_t i = 0; i < end;) {
    auto b = static_cast<unsigned char>(line[i]);
    if (b >= 0x20 && b < 0x7F) {  // printable ASCII: one column, the common case
      ++col;
      ++i;
    } else {
      col = advance(col, next_char(line, i));
    }
  }
  return col;
}

// Needs i below the size. A character after a joiner belongs to the cluster even if it is no mark
// itself.
size_t cluster_end(std::string_view s, size_t i) {
  char32_t c = next_char(s, i);
  bool joined = c == 0x200D;
  while (i < s.size()) {
    size_t j = i;
    char32_t d = next_char(s, j);
    if (!is_mark(d) && !joined) break;
    joined = d == 0x200D;
    i = j;
  }
  return i;
}

// Picks the cluster boundary nearest to x; a tie keeps the left one. For "a\tb" and x = 2.6 the
// boundaries are 0, 1, 4 and 5, and 4 is nearest, so it returns byte 2.
size_t byte_at_col(std::string_view line, float x) {
  size_t best = 0;
  double best_d = std::fabs(static_cast<double>(x));
  uint64_t col = 0;
  size_t i = 0;
  while (i < line.size()) {
    const size_t end = cluster_end(line, i);
    while (i < end) col = advance(col, next_char(line, i));
    double d = std::fabs(static_cast<double>(col) - x);
    if (d < best_d) {
      best = i;
      best_d = d;
    } else if (static_cast<double>(col) > x) {
      break;
    }
  }
  return best;
}

std::string_view leading_ws(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return line.substr(0, n);
}

// The directory is cut off first so that a dot in it is not taken. Names such as ".profile" or
// "a." have no extension.
std::string ext_of(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  std::string_view part = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = part.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == part.size()) return {};
  return utf8::ascii_lower(part.substr(dot + 1));
}

bool is_word(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
  // Marks count as word characters, so a letter written with a separate accent does not split its
  // word.
  if (is_mark(c)) return true;
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

}  // namespace views::code
