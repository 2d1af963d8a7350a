#include "doc-core/xml.h"

#include "doc-core/utf8.h"

#include <cstdint>

namespace xml {

namespace {

constexpr size_t kMaxOpen = 256;

// Byte length of the white-space character at s[i], 0 when there is none.
size_t ws_len(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  if (b < 0x80) return 0;
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (b == 0xE2 && at(1) == 0x80) {
    unsigned c = at(2);
    if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;  // U+2000-200A, 2028, 2029, 202F
  }
  if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

size_t skip_ws(std::string_view s, size_t i) {
  while (i < s.size()) {
    size_t n = ws_len(s, i);
    if (!n) break;
    i += n;
  }
  return i;
}

std::string_view trim(std::string_view s) {
  size_t a = skip_ws(s, 0);
  size_t b = s.size();
  // Trim from the end: step back over whole white-space characters.
  while (b > a) {
    size_t k = b - 1;
    while (k > a && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    if (ws_len(s, k) != b - k) break;
    b = k;
  }
  return s.substr(a, b - a);
}

bool char_ref(std::string_view name, uint32_t& out) {
  if (name.size() < 2 || name[0] != '#') return false;
  bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Moves the top element off the stack into its parent.
void close_top(std::vector<X>& stack) {
  X top = std::move(stack.back());
  stack.pop_back();
  stack.back().children.emplace_back().v.emplace<0>(std::make_unique<X>(std::move(top)));
}

void read_attrs(std::string_view rest, X& el) {
  size_t i = 0;
  while (true) {
    i = skip_ws(rest, i);
    size_t eq = rest.find('=', i);
    if (eq == std::string_view::npos) return;
    std::string name(trim(rest.substr(i, eq - i)));
    size_t q = skip_ws(rest, eq + 1);
    if (q >= rest.size() || (rest[q] != '"' && rest[q] != '\'')) return;
    size_t close = rest.find(rest[q], q + 1);
    if (close == std::string_view::npos) return;
    el.attrs.emplace_back(std::move(name), unescape(rest.substr(q + 1, close - q - 1)));
    i = close + 1;
  }
}

}  // namespace

const X* XNode::el() const {
  auto* p = std::get_if<std::unique_ptr<X>>(&v);
  return p ? p->get() : nullptr;
}

const std::string* XNode::text() const { return std::get_if<std::string>(&v); }

const X* X::child(std::string_view n) const {
  for (auto& c : children)
    if (auto* e = c.el(); e && e->name == n) return e;
  return nullptr;
}

const X* X::find(std::string_view n) const {
  for (auto& c : children) {
    const X* e = c.el();
    if (!e) continue;
    if (e->name == n) return e;
    if (const X* hit = e->find(n)) return hit;
  }
  return nullptr;
}

const std::string* X::attr(std::string_view n) const {
  for (auto& [k, v] : attrs)
    if (k == n) return &v;
  return nullptr;
}

const std::string* X::val() const {
  if (auto* v = attr("w:val")) return v;
  return attr("val");
}

bool X::on(std::string_view n) const {
  const X* c = child(n);
  if (!c) return false;
  const std::string* v = c->val();
  if (!v) return true;
  return !(*v == "0" || *v == "off" || *v == "none" || *v == "false");
}

std::string X::text() const {
  std::string out;
  for (auto& c : children) {
    if (auto* t = c.text()) out += *t;
    else if (auto* e = c.el()) out += e->text();
  }
  return out;
}

std::string unescape(std::string_view s) {
  size_t amp = s.find('&');
  if (amp == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, amp));
  size_t i = amp;
  while (i < s.size()) {
    if (s[i] != '&') {
      size_t next = s.find('&', i);
      if (next == std::string_view::npos) next = s.size();
      out.append(s.substr(i, next - i));
      i = next;
      continue;
    }
    size_t semi = s.substr(0, std::min(s.size(), i + 13)).find(';', i + 1);
    if (semi != std::string_view::npos) {
      std::string_view name = s.substr(i + 1, semi - i - 1);
      const char* named = name == "lt"     ? "<"
                          : name == "gt"   ? ">"
                          : name == "amp"  ? "&"
                          : name == "quot" ? "\""
                          : name == "apos" ? "'"
                                           : nullptr;
      uint32_t cp;
      if (named) {
        out += named;
        i = semi + 1;
        continue;
      }
      if (char_ref(name, cp)) {
        utf8::append(out, cp);
        i = semi + 1;
        continue;
      }
    }
    out += '&';
    ++i;
  }
  return out;
}

std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t':
      case '\n':
      case '\r': out += static_cast<char>(c); break;
      default:
        if (c < 0x20) break;
        // U+FFFE and U+FFFF cannot stand in XML either.
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF)) {
          i += 2;
          break;
        }
        out += static_cast<char>(c);
    }
  }
  return out;
}

Result<X> parse(std::string_view s) {
  std::vector<X> stack(1);
  stack[0].name = "#doc";
  size_t p = 0;
  while (p < s.size()) {
    if (s[p] != '<') {
      size_t lt = s.find('<', p);
      if (lt == std::string_view::npos) lt = s.size();
      std::string t = unescape(s.substr(p, lt - p));
      if (!t.empty()) stack.back().children.push_back(XNode{std::move(t)});
      p = lt;
      continue;
    }
    std::string_view rest = s.substr(p);
    if (rest.size() >= 4 && rest.starts_with("<!--")) {
      size_t end = s.find("-->", p);
      if (end == std::string_view::npos) break;
      p = end + 3;
    } else if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) {
      size_t end = s.find("]]>", p + 9);
      if (end == std::string_view::npos) return Result<X>::fail("CDATA không đóng");
      stack.back().children.push_back(XNode{std::string(s.substr(p + 9, end - p - 9))});
      p = end + 3;
    } else if (rest.size() >= 2 && (rest.starts_with("<?") || rest.starts_with("<!"))) {
      size_t end = s.find('>', p + 1);
      if (end == std::string_view::npos) break;
      p = end + 1;
    } else if (rest.starts_with("</")) {
      size_t end = s.find('>', p + 2);
      if (end == std::string_view::npos) return Result<X>::fail("thẻ đóng hỏng");
      std::string_view name = trim(s.substr(p + 2, end - p - 2));
      for (size_t k = stack.size() - 1; k > 0; --k) {
        if (stack[k].name == name) {
          while (stack.size() > k) close_top(stack);
          break;
        }
      }
      p = end + 1;
    } else {
      if (p + 1 >= s.size()) return Result<X>::fail("thẻ không đóng");
      size_t end = std::string_view::npos;
      char quote = 0;
      for (size_t i = p + 1; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          end = i;
          break;
        }
      }
      if (end == std::string_view::npos) return Result<X>::fail("thẻ không đóng");
      std::string_view content = s.substr(p + 1, end - p - 1);
      bool self_closing = !content.empty() && content.back() == '/';
      if (self_closing) content.remove_suffix(1);
      size_t name_end = 0;
      while (name_end < content.size() && !ws_len(content, name_end)) ++name_end;
      X el;
      el.name = std::string(content.substr(0, name_end));
      read_attrs(content.substr(name_end), el);
      if (self_closing) {
        stack.back().children.emplace_back().v.emplace<0>(std::make_unique<X>(std::move(el)));
      } else {
        if (stack.size() > kMaxOpen) return Result<X>::fail("XML lồng quá sâu");
        stack.push_back(std::move(el));
      }
      p = end + 1;
    }
  }
  while (stack.size() > 1) close_top(stack);
  for (auto& c : stack[0].children) {
    if (auto* e = std::get_if<std::unique_ptr<X>>(&c.v)) return Result<X>::ok(std::move(**e));
  }
  return Result<X>::fail("XML trống");
}

}  // namespace xml
