#include "doc-core/html_tree.h"
#include "doc-core/utf8.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include "doc-core/html_entities.h"
#include "doc-core/html_text.h"

namespace html {

namespace {

using text::lower;

constexpr std::array<std::string_view, 21> kDropped = {
    "script", "style", "title", "head",     "template", "noscript", "textarea", "iframe", "object", "select", "button",
    "form",   "svg",   "math",  "frameset", "frame",    "xmp",      "noembed",  "canvas", "video",  "audio"};

constexpr std::array<std::string_view, 14> kVoid = {"br",   "hr",   "img",   "wbr",   "col",   "meta",  "link",
                                                    "area", "base", "input", "param", "track", "embed", "source"};

constexpr std::array<std::string_view, 36> kBlock = {
    "p",          "h1",     "h2",         "h3",      "h4",      "h5",     "h6",      "ul",     "ol",
    "blockquote", "pre",    "hr",         "table",   "div",     "li",     "tr",      "td",     "th",
    "tbody",      "thead",  "tfoot",      "section", "article", "header", "footer",  "main",   "nav",
    "aside",      "figure", "figcaption", "dl",      "dt",      "dd",     "address", "center", "caption"};

enum : std::uint8_t { kIsBlock = 1, kIsVoid = 2, kIsDropped = 4 };

// Class bits of every known name, in a small open-addressed table: one hash and usually one
// compare per tag.
std::uint8_t tag_class(std::string_view t) {
  struct Slot {
    std::string_view name;
    std::uint8_t bits = 0;
  };
  constexpr std::size_t kSlots = 128;
  auto hash = [](std::string_view n) {
    std::uint32_t h = 2166136261u;
    for (char c : n) h = (h ^ std::uint8_t(c)) * 16777619u;
    return h % kSlots;
  };
  static const std::array<Slot, kSlots> table = [&] {
    std::array<Slot, kSlots> tb{};
    auto add = [&](std::string_view n, std::uint8_t bit) {
      std::size_t k = hash(n);
      while (!tb[k].name.empty() && tb[k].name != n) k = (k + 1) % kSlots;
      tb[k].name = n;
      tb[k].bits |= bit;
    };
    for (std::string_view n : kBlock) add(n, kIsBlock);
    for (std::string_view n : kVoid) add(n, kIsVoid);
    for (std::string_view n : kDropped) add(n, kIsDropped);
    return tb;
  }();
  if (t.empty() || t.size() > 10) return 0;
  for (std::size_t k = hash(t);; k = (k + 1) % kSlots) {
    const Slot& slot = table[k];
    if (slot.name.empty()) return 0;
    if (slot.name == t) return slot.bits;
  }
}

bool is_name_char(char c) { return text::is_alpha(c) || text::is_digit(c) || c == '-' || c == ':' || c == '_'; }
bool is_tag_ws(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The six names read in any case before the whole table was known ("&Nbsp;", "&APOS;"), for a
// name the table does not hold in that case.
bool any_case_ref(std::string_view body, std::string& out) {
  if (body.size() > 4) return false;
  char buf[4];
  for (std::size_t i = 0; i < body.size(); ++i) buf[i] = lower(body[i]);
  std::string_view b(buf, body.size());
  if (b == "lt") out += '<';
  else if (b == "gt") out += '>';
  else if (b == "amp") out += '&';
  else if (b == "quot") out += '"';
  else if (b == "apos") out += '\'';
  else if (b == "nbsp") out += "\xC2\xA0";
  else return false;
  return true;
}

// A named reference at the start of s (the text after "&"): the name with ";", else, like the
// HTML standard, the longest name that may stand without it. In an attribute value such a name
// followed by "=" or a letter or digit stays as written ("?a=1&copy=2"). Returns the bytes read,
// 0 for none.
std::size_t named_ref(std::string_view s, bool in_attr, std::string& out) {
  std::size_t n = 0;
  while (n < s.size() && n <= kMaxRefName && (text::is_alpha(s[n]) || text::is_digit(s[n]))) ++n;
  if (n == 0) return 0;
  if (n < s.size() && s[n] == ';') {
    if (const NamedRef* r = n <= kMaxRefName ? find_named_ref(s.substr(0, n)) : nullptr) {
      out += r->chars;
      return n + 1;
    }
    if (any_case_ref(s.substr(0, n), out)) return n + 1;
  }
  for (std::size_t k = std::min(n, kMaxLegacyRefName); k >= 2; --k) {
    const NamedRef* r = find_named_ref(s.substr(0, k));
    if (!r || !r->legacy) continue;
    if (in_attr && k < s.size() && (s[k] == '=' || text::is_alpha(s[k]) || text::is_digit(s[k]))) return 0;
    out += r->chars;
    return k;
  }
  return 0;
}

// The character of a numeric reference body (the text between "&" and ";", "#" first), or none.
bool numeric_ref(std::string_view body, std::string& out) {
  std::string_view d = body.substr(1);
  unsigned base = 10;
  if (!d.empty() && (d[0] == 'x' || d[0] == 'X')) {
    base = 16;
    d.remove_prefix(1);
  }
  if (!d.empty() && d[0] == '+') d.remove_prefix(1);
  if (d.empty()) return false;
  std::uint64_t v = 0;
  for (char c : d) {
    unsigned x;
    if (text::is_digit(c)) x = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') x = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') x = unsigned(c - 'A' + 10);
    else return false;
    v = v * base + x;  // at most 8 digits: no overflow
  }
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  utf8::append(out, char32_t(v));
  return true;
}

// Finds "</" followed by the (lower-case) name in s, ignoring ASCII case; npos when absent.
std::size_t find_end_tag(std::string_view s, std::string_view name) {
  std::size_t k = 0;
  while ((k = s.find("</", k)) != std::string_view::npos) {
    if (text::starts_with_nocase(s.substr(k + 2), name)) return k;
    k += 2;
  }
  return std::string_view::npos;
}

// An element whose end tag has not been seen yet.
struct Open {
  std::string tag;
  Attrs attrs;
  std::size_t first;  // index of its first child in Stack::kids
};

// The parser's stack of open elements; the root always at the bottom. The children of all open
// elements wait in one list, each element's after its parent's, and move into an exactly sized
// list in the arena when the element closes.
struct Stack {
  std::pmr::polymorphic_allocator<> alloc;
  std::vector<Open> open;
  std::vector<Node> kids;

  void push(std::string tag, Attrs attrs) { open.push_back(Open{std::move(tag), std::move(attrs), kids.size()}); }
  // Removes the top element with its children from the stack.
  El take_top() {
    Open& o = open.back();
    Nodes children(alloc);
    children.reserve(kids.size() - o.first);
    for (std::size_t k = o.first; k < kids.size(); ++k) children.push_back(std::move(kids[k]));
    kids.erase(kids.begin() + std::ptrdiff_t(o.first), kids.end());
    El e(std::move(o.tag), std::move(o.attrs), std::move(children));
    open.pop_back();
    return e;
  }
  void close_top() { kids.push_back(Node{take_top()}); }
  // Closes open elements down to and including entry k (k >= 1).
  void close_through(std::size_t k) {
    while (open.size() > k) close_top();
  }
  // Index of the topmost open element with that tag above the root, 0 when none.
  std::size_t find(std::string_view tag) const {
    for (std::size_t k = open.size(); k-- > 1;)
      if (open[k].tag == tag) return k;
    return 0;
  }
  void close_to(std::string_view tag) {
    if (std::size_t k = find(tag)) close_through(k);
  }
  // Topmost `tag` above the nearest of the `stops`; 0 when a stop comes first or there is none.
  std::size_t find_before(std::string_view tag, std::string_view stop1, std::string_view stop2 = {}) const {
    for (std::size_t k = open.size(); k-- > 1;) {
      std::string_view t = open[k].tag;
      if (t == tag) return k;
      if (t == stop1 || (!stop2.empty() && t == stop2)) return 0;
    }
    return 0;
  }
  // Whether an element with that two-letter tag is open above the nearest open "tr".
  bool inside(std::string_view tag) const {
    for (std::size_t k = open.size(); k-- > 1;) {
      std::string_view t = open[k].tag;
      if (t.size() != 2) continue;
      if (t == "tr") return false;
      if (t == tag) return true;
    }
    return false;
  }
  // Adds a node to the children of the top element.
  void add(Node n) { kids.push_back(std::move(n)); }
  void add_text(std::string t) { add(Node{Text{std::move(t)}}); }
};

static_assert(std::is_nothrow_move_constructible_v<Node>, "moving nodes must not copy their lists");

}  // namespace

const std::string* El::attr(std::string_view name) const {
  for (const auto& [n, v] : attrs)
    if (n == name) return &v;
  return nullptr;
}

bool is_block_tag(std::string_view tag) { return tag_class(tag) & kIsBlock; }

namespace {

std::string decode_refs(std::string_view s, bool in_attr) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (true) {
    std::size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.substr(i));
      return out;
    }
    out.append(s.substr(i, amp - i));
    std::string_view rest = s.substr(amp + 1);
    if (!rest.starts_with('#')) {
      std::size_t used = named_ref(rest, in_attr, out);
      if (used == 0) out += '&';
      i = amp + 1 + used;
      continue;
    }
    // A numeric body may be at most 9 bytes, so look for ";" only that far.
    std::size_t semi = rest.substr(0, 10).find(';');
    if (semi != std::string_view::npos && numeric_ref(rest.substr(0, semi), out)) {
      i = amp + 1 + semi + 1;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
}

}  // namespace

std::string decode(std::string_view s) { return decode_refs(s, false); }
std::string decode_attr(std::string_view s) { return decode_refs(s, true); }

void text_of_into(const Node& node, std::string& out) {
  if (const Text* t = node.text()) {
    out += t->text;
    return;
  }
  for (const Node& c : node.el()->children) text_of_into(c, out);
}

std::string text_of(const Node& node) {
  std::string out;
  text_of_into(node, out);
  return out;
}

El parse_tree(std::string_view s) {
  auto arena = std::make_shared<std::pmr::monotonic_buffer_resource>(s.size() * 2 + 1024);
  Stack st{arena.get(), {}, {}};
  st.open.reserve(64);
  st.kids.reserve(256);
  st.push("#root", Attrs(st.alloc));
  const std::size_t n = s.size();
  constexpr auto npos = std::string_view::npos;
  std::size_t p = 0;
  while (p < n) {
    std::size_t lt = s.find('<', p);
    std::size_t text_end = lt == npos ? n : lt;
    if (text_end > p) st.add_text(decode(s.substr(p, text_end - p)));
    if (lt == npos) break;
    std::string_view r = s.substr(lt);

    if (r.size() > 3 && r.starts_with("<!--")) {
      // A comment runs to the first "-->"; "<!-->" and "<!--->" are empty comments.
      std::size_t k = r.find("-->");
      if (k == npos) break;
      p = lt + k + 3;
      continue;
    }
    if (r.starts_with("<!") || r.starts_with("<?")) {
      std::size_t k = r.find('>');
      if (k == npos) break;
      p = lt + k + 1;
      continue;
    }
    if (r.size() > 2 && r[1] == '/' && is_name_char(r[2])) {
      std::size_t e = 2;
      while (e < r.size() && is_name_char(r[e])) ++e;
      std::string name = text::lower_ascii(r.substr(2, e - 2));
      if (std::size_t k = st.find(name)) st.close_through(k);
      std::size_t gt = r.find('>');
      if (gt == npos) break;
      p = lt + gt + 1;
      continue;
    }
    if (r.size() < 2 || !text::is_alpha(r[1])) {
      st.add_text("<");
      p = lt + 1;
      continue;
    }

    // Start tag.
    std::size_t q = lt + 1;
    while (q < n && is_name_char(s[q])) ++q;
    std::string name = text::lower_ascii(s.substr(lt + 1, q - lt - 1));
    Attrs attrs(st.alloc);
    bool self_closing = false, complete = false;
    while (true) {
      while (q < n && is_tag_ws(s[q])) ++q;
      if (q >= n) break;
      char c = s[q];
      if (c == '/') {
        self_closing = true;
        ++q;
        continue;
      }
      if (c == '>') {
        ++q;
        complete = true;
        break;
      }
      std::size_t a = q;
      while (q < n && !is_tag_ws(s[q]) && s[q] != '"' && s[q] != '\'' && s[q] != '/' && s[q] != '=' && s[q] != '>') ++q;
      if (q == a) {
        ++q;  // a stray quote or "="
        continue;
      }
      std::string aname = text::lower_ascii(s.substr(a, q - a));
      self_closing = false;
      while (q < n && is_tag_ws(s[q])) ++q;
      std::string_view value;
      if (q < n && s[q] == '=') {
        ++q;
        while (q < n && is_tag_ws(s[q])) ++q;
        if (q < n && (s[q] == '"' || s[q] == '\'')) {
          std::size_t close = s.find(s[q], q + 1);
          if (close == npos) break;  // unclosed quote: the tag is incomplete
          value = s.substr(q + 1, close - q - 1);
          q = close + 1;
        } else {
          std::size_t v = q;
          while (q < n && !is_tag_ws(s[q]) && s[q] != '>') ++q;
          value = s.substr(v, q - v);
        }
      }
      bool dup = false;
      for (const auto& at : attrs)
        if (at.first == aname) dup = true;
      if (!dup) attrs.emplace_back(std::move(aname), decode_attr(value));
    }
    if (!complete) {
      st.add_text(decode(r));
      break;
    }
    p = q;

    const std::uint8_t cls = tag_class(name);
    if (cls & kIsDropped) {
      std::string_view rest = s.substr(p);
      std::size_t k = find_end_tag(rest, name);
      if (k == npos) break;
      std::size_t gt = rest.find('>', k + 2);
      if (gt == npos) break;
      p += gt + 1;
      continue;
    }
    if ((cls & kIsBlock) && st.open.size() > 1) {
      for (std::size_t k = st.open.size(); k-- > 1;) {
        std::string_view t = st.open[k].tag;
        if (t == "p") {
          if (name != "li") st.close_through(k);
          break;
        }
        if (t == "td" || t == "th" || t == "li" || t == "div" || t == "blockquote") break;
      }
    }
    if (name == "li") {
      if (std::size_t k = st.find_before("li", "ul", "ol")) st.close_through(k);
    } else if (name == "tr") {
      if (st.find_before("tr", "table")) st.close_to("tr");
    } else if (name == "td") {
      if (st.find_before("td", "tr")) st.close_to("td");
      else if (st.inside("th")) st.close_to("th");
    } else if (name == "th") {
      if (st.inside("td")) st.close_to("td");
      else if (st.inside("th")) st.close_to("th");
    }
    bool is_void = cls & kIsVoid;
    if (is_void || self_closing || st.open.size() > kMaxOpen) st.add(Node{El(std::move(name), std::move(attrs))});
    else st.push(std::move(name), std::move(attrs));
  }
  while (st.open.size() > 1) st.close_top();
  El root = st.take_top();
  root.arena = std::move(arena);
  return root;
}

}  // namespace html
