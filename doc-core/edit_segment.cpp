// Grapheme cluster stops (ICU, extended clusters) and word boundaries.
#include "doc-core/edit_segment.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>

#include "doc-core/model.h"

namespace edit {

namespace {

struct BrkClose {
  void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

// Class of a character for word_at: 0 word character, 1 whitespace, 2 other.
int char_class(char32_t c) {
  if (is_word_char(c)) return 0;
  if (model::is_space(c)) return 1;
  return 2;
}

}  // namespace

bool is_word_char(char32_t c) { return c == U'\'' || c == U'_' || model::is_alnum(c); }

std::vector<std::size_t> grapheme_stops(std::string_view text) {
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // ASCII: every character is a cluster of its own except CR LF.
    for (std::size_t i = 1; i < text.size(); ++i)
      if (!(text[i - 1] == '\r' && text[i] == '\n')) out.push_back(i);
    out.push_back(text.size());
    return out;
  }
  std::u32string cs = model::to_u32(text);
  // When no character can join a neighbour (grapheme break class Other, Control, CR or LF), every
  // character is a cluster of its own except CR LF; that covers most text without ICU's iterator.
  bool simple = std::all_of(cs.begin(), cs.end(), [](char32_t c) {
    int v = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return v == U_GCB_OTHER || v == U_GCB_CONTROL || v == U_GCB_CR || v == U_GCB_LF;
  });
  if (simple) {
    for (std::size_t i = 1; i < cs.size(); ++i)
      if (!(cs[i - 1] == U'\r' && cs[i] == U'\n')) out.push_back(i);
    out.push_back(cs.size());
    return out;
  }
  std::u16string u16;
  u16.reserve(cs.size() + 8);
  std::vector<std::size_t> char_of;  // UTF-16 index -> character index
  char_of.reserve(cs.size() + 8);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    char32_t c = cs[i];
    if (c >= 0x10000) {
      c -= 0x10000;
      u16 += static_cast<char16_t>(0xD800 + (c >> 10));
      u16 += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      char_of.push_back(i);
      char_of.push_back(i);
    } else {
      u16 += static_cast<char16_t>(c);
      char_of.push_back(i);
    }
  }
  char_of.push_back(cs.size());
  UErrorCode st = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BrkClose> it(
      ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()), &st));
  if (U_FAILURE(st) || !it) {
    // Without segmentation data every character stands alone.
    for (std::size_t i = 1; i <= cs.size(); ++i) out.push_back(i);
    return out;
  }
  for (int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) {
    std::size_t c = char_of[std::min<std::size_t>(static_cast<std::size_t>(b), u16.size())];
    if (c > out.back()) out.push_back(c);
  }
  if (out.back() != cs.size()) out.push_back(cs.size());
  return out;
}

std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t offset) {
  std::u32string cs = model::to_u32(text);
  std::size_t n = cs.size();
  if (n == 0) return {0, 0};
  std::size_t o = std::min(offset, n);
  int cls = char_class(cs[o < n ? o : n - 1]);
  std::size_t start = o, end = o;
  while (start > 0 && char_class(cs[start - 1]) == cls) --start;
  if (o < n)
    while (end < n && char_class(cs[end]) == cls) ++end;
  return {start, end};
}

std::size_t word_left(std::string_view text, std::size_t offset) {
  std::u32string cs = model::to_u32(text);
  std::size_t i = std::min(offset, cs.size());
  while (i > 0 && !is_word_char(cs[i - 1])) --i;
  while (i > 0 && is_word_char(cs[i - 1])) --i;
  return i;
}

std::size_t word_right(std::string_view text, std::size_t offset) {
  std::u32string cs = model::to_u32(text);
  std::size_t n = cs.size();
  std::size_t i = std::min(offset, n);
  while (i < n && !is_word_char(cs[i])) ++i;
  while (i < n && is_word_char(cs[i])) ++i;
  return i;
}

}  // namespace edit
