#include "store/doc_html.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "store/text.h"

namespace store::detail {
namespace {

void put_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

int digit(char c, int radix) {
  int d = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'z' ? c - 'a' + 10
          : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                 : 99;
  return d < radix ? d : -1;
}

// The character of a reference body ("amp", "#38", "#x26"), or 0 when it is not a valid one.
uint32_t ref_char(std::string_view body) {
  if (body.empty() || body[0] != '#') {
    std::string low(body);
    for (char& c : low)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (low == "lt") return '<';
    if (low == "gt") return '>';
    if (low == "amp") return '&';
    if (low == "quot") return '"';
    if (low == "apos") return '\'';
    if (low == "nbsp") return 0xa0;
    return 0;
  }
  std::string_view n = body.substr(1);
  int radix = 10;
  if (!n.empty() && (n[0] == 'x' || n[0] == 'X')) {
    radix = 16;
    n.remove_prefix(1);
  }
  if (!n.empty() && n[0] == '+') n.remove_prefix(1);
  if (n.empty()) return 0;
  uint64_t v = 0;
  for (char c : n) {
    int d = digit(c, radix);
    if (d < 0) return 0;
    v = v * radix + d;  // a body has at most 9 bytes, so this cannot overflow
  }
  if (v == 0 || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
  return static_cast<uint32_t>(v);
}

struct Header {
  std::string title;
  bool letter = false;
  std::string_view body;
};

Header read_header(std::string_view source) {
  Header h;
  h.body = source;
  std::string_view t = text::trim_start(source);
  constexpr std::string_view marker = "<!--vorn:doc";
  if (t.size() < 13 || t.substr(0, marker.size()) != marker) return h;
  size_t end = t.find("-->", 13);
  if (end == std::string_view::npos) return h;
  std::string_view inner = text::trim(t.substr(13, end - 13));
  auto j = nlohmann::json::parse(inner.begin(), inner.end(), nullptr, false);
  if (j.is_object()) {
    auto it = j.find("title");
    if (it != j.end() && it->is_string())
      h.title = std::string(text::first_chars(it->get_ref<const std::string&>(), 200));
    auto sz = j.find("size");
    h.letter = sz != j.end() && sz->is_string() && sz->get_ref<const std::string&>() == "letter";
  }
  h.body = t.substr(end + 3);
  if (!h.body.empty() && h.body[0] == '\n') h.body.remove_prefix(1);
  return h;
}

}  // namespace

std::string decode_refs(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, amp - i));
    size_t semi = s.find(';', amp + 1);
    if (semi != std::string_view::npos && semi - amp - 1 <= 9) {
      if (uint32_t c = ref_char(s.substr(amp + 1, semi - amp - 1))) {
        put_utf8(out, c);
        i = semi + 1;
        continue;
      }
    }
    out += '&';
    i = amp + 1;
  }
  return out;
}

std::string json_quote(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string doc_title(std::string_view source) { return read_header(source).title; }

std::string doc_rename(std::string_view source, std::string_view title) {
  Header h = read_header(source);
  std::string out = "<!--vorn:doc {\"title\":" + json_quote(title) + ",\"size\":\"" +
                    (h.letter ? "letter" : "a4") + "\"}-->\n";
  out.append(h.body);
  return out;
}

}  // namespace store::detail
