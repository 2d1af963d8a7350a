#include "doc-core/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

namespace utf8 {

void append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t next(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  static const char32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < min[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

int32_t decode(std::string_view s, size_t i, size_t& len) {
  size_t j = i;
  char32_t c = next(s, j);
  len = j - i;
  // A malformed byte reads as a one-byte U+FFFD; a real U+FFFD takes three.
  return c == 0xFFFD && len == 1 ? -1 : static_cast<int32_t>(c);
}

std::string lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII, the common case, are copied whole.
    size_t ascii = i;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    out.append(s.substr(i, ascii - i));
    i = ascii;
    if (i == s.size()) break;
    size_t start = i;
    char32_t c = next(s, i);
    if (c == 0xFFFD && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) out += "\xEF\xBF\xBD";
    else out.append(s.substr(start, i - start));
  }
  return out;
}

bool valid(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII, the common case, are checked eight bytes at a time.
    while (i + 8 <= s.size()) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= s.size()) break;
    const size_t start = i;
    // next() reads anything malformed as U+FFFD one byte long; a real U+FFFD takes three.
    if (next(s, i) == 0xFFFD && i - start != 3) return false;
  }
  return true;
}

std::optional<char32_t> only_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  char32_t c = next(s, i);
  if (i != s.size() || (c == 0xFFFD && i != 3)) return std::nullopt;
  return c;
}

size_t prev(std::string_view s, size_t i) {
  size_t j = i - 1;
  while (j > 0 && i - j < 4 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
  // A stray continuation byte counts as a character of its own.
  size_t k = j;
  next(s, k);
  return k == i ? j : i - 1;
}

size_t next_boundary(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  size_t j = floor_boundary(s, i);
  next(s, j);
  return j;
}

size_t prev_boundary(std::string_view s, size_t i) {
  i = std::min(i, s.size());
  if (i == 0) return 0;
  const size_t start = floor_boundary(s, i);
  return start < i ? start : prev(s, i);
}

size_t floor_boundary(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  // A continuation byte lies inside the character of the nearest lead byte up to three bytes
  // before it when that character is well-formed and reaches past it; else it stands alone.
  const auto continues = [&](size_t k) { return (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  size_t j = i;
  while (j > 0 && i - j < 3 && continues(j)) --j;
  if (j == i || continues(j)) return i;
  size_t end = j;
  next(s, end);
  return end > i ? j : i;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string_view first_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) next(s, i);
  return s.substr(0, i);
}

size_t count(std::string_view s) {
  size_t n = 0, i = 0;
  for (; i + 8 <= s.size(); i += 8) n += starts_in8(s.data() + i);
  for (; i < s.size(); ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

bool is_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 9 && c <= 13);
  return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string_view trim_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    if (!is_space(next(s, j))) break;
    i = j;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    size_t start = prev(s, s.size()), j = start;
    if (!is_space(next(s, j))) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

namespace {

// A character that never joins a neighbour into one cluster: its grapheme break class is Other,
// Control, CR or LF.
bool stands_alone(char32_t c) {
  if (c < 0x80) return true;
  int v = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
  return v == U_GCB_OTHER || v == U_GCB_CONTROL || v == U_GCB_CR || v == U_GCB_LF;
}

}  // namespace

Graphemes::~Graphemes() {
  if (it_) ubrk_close(it_);
}

void Graphemes::bounds(std::string_view s, std::vector<size_t>& out) {
  out.assign(1, 0);
  if (s.empty()) return;
  // When no character can join a neighbour every character is a cluster of its own, except CR LF.
  bool simple = true;
  for (size_t i = 0; i < s.size() && simple;) simple = stands_alone(next(s, i));
  if (simple) {
    for (size_t i = 0; i < s.size();) {
      const bool crlf = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
      next(s, i);
      if (crlf) ++i;
      out.push_back(i);
    }
    return;
  }
  u16_.clear();
  byte_of_.clear();
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    char32_t c = next(s, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      u16_ += static_cast<char16_t>(0xD800 + (c >> 10));
      u16_ += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      byte_of_.push_back(at);
    } else {
      u16_ += static_cast<char16_t>(c);
    }
    byte_of_.push_back(at);
  }
  byte_of_.push_back(s.size());
  UErrorCode st = U_ZERO_ERROR;
  if (!it_) it_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &st);
  st = U_ZERO_ERROR;
  if (it_) ubrk_setText(it_, reinterpret_cast<const UChar*>(u16_.data()), static_cast<int32_t>(u16_.size()), &st);
  if (!it_ || U_FAILURE(st)) {
    // Without segmentation data every character stands alone.
    for (size_t i = 0; i < s.size();) {
      next(s, i);
      out.push_back(i);
    }
    return;
  }
  for (int32_t b = ubrk_next(it_); b != UBRK_DONE; b = ubrk_next(it_)) {
    const size_t at = byte_of_[std::min(static_cast<size_t>(b), u16_.size())];
    if (at > out.back()) out.push_back(at);
  }
  if (out.back() != s.size()) out.push_back(s.size());
}

std::vector<size_t> grapheme_bounds(std::string_view s) {
  std::vector<size_t> out;
  Graphemes().bounds(s, out);
  return out;
}

}  // namespace utf8
