/*
 * Sorts an image source by its prefix and turns inline data into bytes. classify() tests the forms
 * in a fixed order, data and file URLs before plain paths, and a text that matches none ends as
 * Remote. data_bytes() splits at the first comma and picks Base64 or percent decoding by how the
 * header ends. File URLs go through pct_decode(), which repairs the result to valid UTF-8, while
 * data payloads stay binary. No state is kept between calls.
 */
#include "md/md_image_src.h"

#include <cstdlib>

#include "md/md_hash.h"

namespace md::media {

namespace {

int hex_val(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Bytes to text with every ill-formed sequence (its maximal valid prefix) replaced by U+FFFD.
std::string utf8_lossy(std::string_view b) {
  static constexpr std::string_view kRepl = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(b.size());
  std::size_t i = 0;
  while (i < b.size()) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t need = 0;
    // The first continuation byte has tighter bounds after E0, ED, F0 and F4, which shut out
    // overlong forms, surrogates and values past U+10FFFF. Later bytes use 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c == 0xE0) need = 2, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) need = 2;
    else if (c == 0xED) need = 2, hi = 0x9F;
    else if (c == 0xF0) need = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) need = 3;
    else if (c == 0xF4) need = 3, hi = 0x8F;
    if (need == 0) {
      out += kRepl;
      ++i;
      continue;
    }
    std::size_t j = i + 1, got = 0;
    while (got < need && j < b.size()) {
      auto d = static_cast<unsigned char>(b[j]);
      unsigned char l = got == 0 ? lo : 0x80, h = got == 0 ? hi : 0xBF;
      if (d < l || d > h) break;
      ++j;
      ++got;
    }
    if (got == need) out.append(b.substr(i, j - i));
    else out += kRepl;
    // The byte that broke the sequence is not consumed: E2 82 41 gives one U+FFFD for the first
    // two bytes, then 41 is read as "A".
    i = j;
  }
  return out;
}

std::optional<std::string> base64(std::string_view p) {
  std::string out;
  out.reserve(p.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : p) {
    int v;
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else return std::nullopt;
    // Each digit adds 6 bits, and a byte leaves from the top once 8 are held. "TQ" gives 19 << 6 |
    // 16 = 1232, then 1232 >> 4 = 77, "M"; the 4 spare bits are dropped.
    acc = (acc << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string join_home(std::string_view home, std::string_view rest) {
  // A rest that is itself absolute replaces the home directory, so "~//a" gives "/a".
  if (rest.starts_with('/')) return std::string(rest);
  std::string p(home);
  if (!p.empty() && p.back() != '/') p += '/';
  p += rest;
  return p;
}

}  // namespace

std::string pct_decode_bytes(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // An escape needs two hex digits after the sign; "%4" at the end or "%zz" is copied as it
    // stands.
    if (t[i] == '%' && i + 2 < t.size()) {
      int h = hex_val(t[i + 1]), l = hex_val(t[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h << 4 | l);
        i += 2;
        continue;
      }
    }
    out += t[i];
  }
  return out;
}

std::string pct_decode(std::string_view t) { return utf8_lossy(pct_decode_bytes(t)); }

Src classify(std::string_view s) {
  if (s.size() >= 5 && s.starts_with("data:")) return Data{std::string(s)};
  if (s.size() >= 7 && s.starts_with("file://")) {
    std::string_view r = s.substr(7);
    if (r.size() >= 9 && r.starts_with("localhost")) r.remove_prefix(9);
    std::string p = pct_decode(r);
    if (p.size() >= 4 && p[0] == '/' && p[2] == ':') return Path{p.substr(1)};
    return Path{std::move(p)};
  }
  if (s.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    if (!home) home = std::getenv("USERPROFILE");
    // With neither variable set, the text matches no later form and ends as Remote.
    if (home) return Path{join_home(home, s.substr(2))};
  }
  if (s.size() == 1) return s == "/" ? Src{Path{"/"}} : Src{Remote{}};
  if (s.empty()) return Remote{};
  if (s.starts_with('/') && !s.starts_with("//") && !s.starts_with("/f/")) return Path{std::string(s)};
  if (s.size() >= 3 && is_ascii_letter(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/'))
    return Path{std::string(s)};
  return Remote{};
}

std::optional<std::string> data_bytes(std::string_view s) {
  if (s.size() < 5 || !s.starts_with("data:")) return std::nullopt;
  std::size_t comma = s.find(',', 5);
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = s.substr(5, comma - 5), payload = s.substr(comma + 1);
  if (header.size() >= 7 && header.ends_with(";base64")) return base64(payload);
  // Raw bytes: a percent-encoded image is binary, not text.
  return pct_decode_bytes(payload);
}

uint64_t key(std::string_view s) { return Digest().text(s).finish(); }

}  // namespace md::media
