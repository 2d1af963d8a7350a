#pragma once
// UTF-8 encoding, checked decoding and validation, shared by the readers of outside text and the
// editors.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UBreakIterator;  // ICU's

namespace utf8 {

// Appends one character; surrogates and values past U+10FFFF become U+FFFD.
void append(std::string& out, char32_t c);
// Decodes the character at byte i and moves i past it. A malformed or overlong sequence, a
// surrogate or a truncated tail reads as U+FFFD one byte long.
char32_t next(std::string_view s, size_t& i);
// The character at byte i, its length in `len`; a malformed byte reads as -1 (not U+FFFD, so that
// callers can keep a stray byte as it stands), one byte long.
int32_t decode(std::string_view s, size_t i, size_t& len);
// The text with every malformed sequence replaced by U+FFFD.
std::string lossy(std::string_view s);
// Whether the text is well-formed UTF-8: no malformed or overlong sequence, surrogate, value past
// U+10FFFF or truncated tail.
bool valid(std::string_view s);
// The first character when the text is exactly one well-formed character; none otherwise.
std::optional<char32_t> only_char(std::string_view s);

// Start of the character that ends just before byte i (i > 0), as next() reads it: a lead byte with
// its continuation bytes when they form one character ending at i, else the byte at i - 1 alone.
size_t prev(std::string_view s, size_t i);
// Character boundaries, the places that stepping with next() from the start reaches, for carets:
// the first one after byte i (the end stays the end), the last one before i (0 stays 0), and the
// last one at or before i. A place past the end counts as the end. Inside a well-formed character
// the floor is its start; a continuation byte that belongs to none is a boundary of its own.
size_t next_boundary(std::string_view s, size_t i);
size_t prev_boundary(std::string_view s, size_t i);
size_t floor_boundary(std::string_view s, size_t i);
// The first n characters of the text as next() reads them (each malformed byte counts as one), or
// all of it when it is shorter.
std::string_view first_chars(std::string_view s, size_t n);
// Characters in the text, counting every byte that is not a continuation byte.
size_t count(std::string_view s);
// How many of the eight bytes at p start a character (are not continuation bytes).
inline size_t starts_in8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t ones = ((~w | (w << 1)) & kHigh) >> 7;  // 1 in each byte that starts a character
  return static_cast<size_t>((ones * 0x0101010101010101ull) >> 56);
}

// Unicode White_Space.
bool is_space(char32_t c);
// The text without the White_Space characters at its start, its end, or both.
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// Finds the extended grapheme clusters of Unicode Standard Annex #29, keeping ICU's iterator and
// its buffers from one text to the next.
class Graphemes {
 public:
  Graphemes() = default;
  Graphemes(const Graphemes&) = delete;
  Graphemes& operator=(const Graphemes&) = delete;
  ~Graphemes();
  // Byte offsets of the cluster boundaries in order: 0, each inner boundary and the length ({0}
  // for an empty text). Characters are read as next() reads them, so a malformed byte is a U+FFFD
  // of its own. Text in which no character joins a neighbour (ASCII, most text) needs no ICU
  // iterator.
  void bounds(std::string_view s, std::vector<size_t>& out);

 private:
  UBreakIterator* it_ = nullptr;
  std::u16string u16_;
  std::vector<size_t> byte_of_;  // UTF-16 index -> byte offset
};
// The same with an iterator of its own.
std::vector<size_t> grapheme_bounds(std::string_view s);

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The text with its ASCII capitals made small; every other byte stays.
std::string ascii_lower(std::string_view s);

}  // namespace utf8
