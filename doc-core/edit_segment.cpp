// Grapheme cluster stops and word boundaries.
#include "doc-core/edit_segment.h"

#include <algorithm>

#include "doc-core/model.h"
#include "doc-core/utf8.h"

namespace edit {

namespace {

// Class of a character for word_at: 0 word character, 1 whitespace, 2 other.
int char_class(char32_t c) {
  if (is_word_char(c)) return 0;
  if (model::is_space(c)) return 1;
  return 2;
}

}  // namespace

bool is_word_char(char32_t c) { return c == U'\'' || c == U'_' || model::is_alnum(c); }

std::vector<std::size_t> grapheme_stops(std::string_view text) {
  std::vector<std::size_t> out = utf8::grapheme_bounds(text);
  if (utf8::count(text) == text.size()) return out;  // ASCII: byte offsets are character offsets
  // Byte offsets to character offsets, counting as the model does: every byte that is not a
  // continuation byte starts a character.
  std::size_t k = 1, chars = 0, from = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    chars += utf8::count(text.substr(from, out[i] - from));
    from = out[i];
    if (chars > out[k - 1]) out[k++] = chars;
  }
  out.resize(k);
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
