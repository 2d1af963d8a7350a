/*
 * Counts words line by line and keeps a running total that is patched after an edit.
 * WordCount::count asks the lines which range changed since the revision it last saw, takes the
 * old counts of that range out of the total, resizes the per-line list to match and adds fresh
 * counts from line_words. When the change cannot be mapped onto the stored counts, it counts
 * everything again.
 */
#include "md/md_words.h"

#include <algorithm>

#include "md/md_text.h"

namespace md {

namespace {

bool ascii_word(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool ascii_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

uint64_t line_words(std::string_view line) {
  uint64_t n = 0;
  bool in_piece = false, has_word = false;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    bool space, word;
    if (b < 0x80) {
      space = ascii_space(b);
      word = ascii_word(b);
      ++i;
    } else {
      std::size_t len = 1;
      const int cp = ::utf8::decode(line, i, len);
      space = cp >= 0 && text::is_space(static_cast<char32_t>(cp));
      // A malformed byte decodes to -1, which is neither space nor word, so it extends a piece
      // without making it count.
      word = text::is_word_char(cp);
      i += std::max<std::size_t>(len, 1);
    }
    if (space) {
      if (in_piece && has_word) ++n;
      in_piece = has_word = false;
    } else {
      in_piece = true;
      has_word = has_word || word;
    }
  }
  // The end of the line closes the last piece, as a space would: "don't - 42" gives 2.
  if (in_piece && has_word) ++n;
  return n;
}

uint64_t WordCount::count(const Lines& lines) {
  const std::size_t n = lines.size();
  const Lines::Span span = lines.changes_since(revision_);
  // The lines [from, to) now stand where the old lines [from, old_to) stood.
  const bool follows =
      counted_ && span.known && span.from <= span.to && span.to <= n && per_line_.size() + span.to >= n + span.from;
  if (!follows) {
    per_line_.resize(n);
    total_ = 0;
    std::size_t i = 0;
    for (const std::string& line : lines) total_ += per_line_[i++] = static_cast<uint32_t>(line_words(line));
  } else if (span.from < span.to || per_line_.size() != n) {
    // With 5 stored counts, 7 lines now and a span of 2 to 5, old_to is 3: one old line became
    // three.
    const std::size_t old_to = per_line_.size() + span.to - n;
    // Old counts must leave the total before the list is resized and overwritten.
    for (std::size_t i = span.from; i < old_to; ++i) total_ -= per_line_[i];
    const auto at = per_line_.begin() + static_cast<std::ptrdiff_t>(span.from);
    if (span.to - span.from > old_to - span.from)
      per_line_.insert(per_line_.begin() + static_cast<std::ptrdiff_t>(old_to),
                       (span.to - span.from) - (old_to - span.from), 0);
    else
      per_line_.erase(at + static_cast<std::ptrdiff_t>(span.to - span.from),
                      at + static_cast<std::ptrdiff_t>(old_to - span.from));
    for (std::size_t i = span.from; i < span.to; ++i)
      total_ += per_line_[i] = static_cast<uint32_t>(line_words(lines[i]));
  }
  revision_ = lines.revision();
  counted_ = true;
  return total_;
}

}  // namespace md
