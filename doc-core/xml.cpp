/*
 * Turns XML text into a pool of fixed-size nodes and answers queries on them with slices of that
 * same text. parse_owned walks the text once by offset; Builder links each node under the element
 * on top of its stack, and read_attrs files the attributes. Decoded text is written over its own
 * source, so stored names, texts and values are offsets into Pool::src, whose length must not
 * change once parsing has begun. The X methods follow first and next through the pool, and the
 * views they return live only as long as it does.
 */
#include "doc-core/xml.h"

#include "doc-core/utf8.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace xml {

namespace {

// Elements that may be open at once, not counting the pseudo-root. The cap also bounds the
// recursion of find and text, which go one call deeper per level.
constexpr size_t kMaxOpen = 256;

// Byte length of the Unicode White_Space character at s[i], 0 when there is none.
size_t ws_len(std::string_view s, size_t i) {
  // next moves j past one character, and the condition is evaluated before j - i, so the
  // difference is that character's length in bytes. Both callers compare i with the size first.
  size_t j = i;
  return utf8::is_space(utf8::next(s, j)) ? j - i : 0;
}

size_t skip_ws(std::string_view s, size_t i) {
  while (i < s.size()) {
    size_t n = ws_len(s, i);
    if (!n) break;
    i += n;
  }
  return i;
}

using utf8::trim;

// Takes what stands between & and ; in a numeric reference. "#x41" gives 4, then 4 * 16 + 1 = 65,
// the same as "#65". out is written only on success.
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
    // Leaving as soon as v passes 32 bits keeps the 64-bit sum from wrapping, however many digits
    // follow.
    if (v > 0xFFFFFFFFu) return false;
  }
  // Surrogates and values past the last code point are no characters, so unescape leaves such a
  // reference as it was written.
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Decodes the references of src[at, at + len) in place (a decoded text is never longer than its
// source); the decoded length.
uint32_t decode_in_place(std::string& src, size_t at, size_t len) {
  std::string_view piece(src.data() + at, len);
  if (piece.find('&') == std::string_view::npos) return static_cast<uint32_t>(len);
  std::string t = unescape(piece);
  // Overwrites exactly t.size() bytes, so src keeps its length and later offsets stay right.
  // "a&lt;b" becomes "a<b" followed by the stale bytes "t;b", which the returned length of 3 keeps
  // out of the slice.
  src.replace(at, t.size(), t);
  return static_cast<uint32_t>(t.size());
}

}  // namespace

// Fixed-size records in chunks, so that growing never moves the records already made (and never
// holds two copies of them while it grows).
template <class T>
class Chunked {
 public:
  // A chunk holds 4096 records: index 5000 is in chunk 5000 >> 12 = 1 at slot 5000 & 4095 = 904.
  // Neither operator checks its index, which must be below size().
  static constexpr uint32_t kBits = 12, kMask = (1u << kBits) - 1;
  const T& operator[](uint32_t i) const { return chunks_[i >> kBits][i & kMask]; }
  T& operator[](uint32_t i) { return chunks_[i >> kBits][i & kMask]; }
  uint32_t size() const { return size_; }
  uint32_t push(const T& v) {
    // A multiple of 4096 means that the last chunk is full or that there is none yet.
    if ((size_ & kMask) == 0) chunks_.push_back(std::make_unique<T[]>(kMask + 1));
    (*this)[size_] = v;
    return size_++;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  uint32_t size_ = 0;
};

struct Attr {
  uint32_t name_at, name_len, val_at, val_len;
};

// Nodes hold a pointer to their Pool, so its address must stay the same for their whole life.
// parse_owned keeps it behind a shared_ptr, and passing on the ownership does not move it.
struct Pool {
  std::string src;
  Chunked<X> nodes;
  Chunked<Attr> attrs;
  std::string_view slice(uint32_t at, uint32_t len) const { return std::string_view(src).substr(at, len); }
};

namespace {

// The parse in progress: the open elements (index 0 the pseudo-root) with the last child of each.
struct Builder {
  Pool& pool;
  struct Open {
    // last remembers the newest child, so append can link the next one without walking the
    // siblings.
    uint32_t node, last;
  };
  std::vector<Open> stack;

  explicit Builder(Pool& p) : pool(p) {
    X root;
    root.pool = &pool;
    stack.push_back({pool.nodes.push(root), X::kNone});
  }
  // Appends a node as the last child of the top element; its index.
  uint32_t append(X node) {
    node.pool = &pool;
    uint32_t i = pool.nodes.push(node);
    Open& top = stack.back();
    // The first child hangs on its parent, a later one on the sibling before it.
    if (top.last == X::kNone) pool.nodes[top.node].first = i;
    else pool.nodes[top.last].next = i;
    top.last = i;
    return i;
  }
  void text(uint32_t at, uint32_t len) {
    X t;
    t.name_at = at;
    t.name_len = len;
    t.is_text = 1;
    append(t);
  }
};

// base is the offset of rest in pool.src. For `<w:p a="1">` at offset 0, base is 4 and rest is `
// a="1"`: the name is at 4 + 1 = 5, and the opening quote at 3 puts the value at 4 + 3 + 1 = 8.
void read_attrs(Pool& pool, size_t base, std::string_view rest, X& el) {
  size_t i = 0;
  // One element's attributes are pushed in a single run with no other element's between them, so a
  // start and a count are enough to find them.
  el.attr_at = pool.attrs.size();
  while (true) {
    i = skip_ws(rest, i);
    size_t eq = rest.find('=', i);
    if (eq == std::string_view::npos) return;
    std::string_view name = trim(rest.substr(i, eq - i));
    size_t q = skip_ws(rest, eq + 1);
    // An unquoted value ends the reading, and so does a missing closing quote, but the attributes
    // already pushed stay: `a="1" b=2 c="3"` yields only a.
    if (q >= rest.size() || (rest[q] != '"' && rest[q] != '\'')) return;
    size_t close = rest.find(rest[q], q + 1);
    if (close == std::string_view::npos) return;
    uint32_t name_at = static_cast<uint32_t>(base + static_cast<size_t>(name.data() - rest.data()));
    size_t val_at = base + q + 1;
    // The closing quote was found before decoding, so a quote that comes out of &quot; cannot cut
    // the value short.
    uint32_t len = decode_in_place(pool.src, val_at, close - q - 1);
    pool.attrs.push({name_at, static_cast<uint32_t>(name.size()), static_cast<uint32_t>(val_at), len});
    ++el.attr_count;
    i = close + 1;
  }
}

}  // namespace

// A text node keeps its text in the same two fields, hence the test of is_text here and in
// content.
std::string_view X::name() const { return is_text ? std::string_view() : pool->slice(name_at, name_len); }

std::string_view X::content() const { return is_text ? pool->slice(name_at, name_len) : std::string_view(); }

X::Children X::children() const { return {pool, is_text ? kNone : first}; }

const X& X::Children::It::operator*() const { return pool_->nodes[at_]; }

// The last sibling's next is kNone, which is what end() holds. An iterator at the end must not be
// advanced, since kNone is not an index.
X::Children::It& X::Children::It::operator++() {
  at_ = pool_->nodes[at_].next;
  return *this;
}

const X* X::child(std::string_view n) const {
  for (const X& c : children())
    if (!c.is_text && c.name() == n) return &c;
  return nullptr;
}

const X* X::find(std::string_view n) const {
  for (const X& c : children()) {
    if (c.is_text) continue;
    if (c.name() == n) return &c;
    if (const X* hit = c.find(n)) return hit;
  }
  return nullptr;
}

std::optional<std::string_view> X::attr(std::string_view n) const {
  for (uint32_t k = 0; k < attr_count; ++k) {
    const Attr& a = pool->attrs[attr_at + k];
    if (pool->slice(a.name_at, a.name_len) == n) return pool->slice(a.val_at, a.val_len);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> X::attrs() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  for (uint32_t k = 0; k < attr_count; ++k) {
    const Attr& a = pool->attrs[attr_at + k];
    out.emplace_back(pool->slice(a.name_at, a.name_len), pool->slice(a.val_at, a.val_len));
  }
  return out;
}

std::optional<std::string_view> X::val() const {
  if (auto v = attr("w:val")) return v;
  return attr("val");
}

// `<w:b/>` is on because it has no value, `<w:b w:val="0"/>` is off, and a value outside the four
// listed, such as "single", is on. A missing child is off.
bool X::on(std::string_view n) const {
  const X* c = child(n);
  if (!c) return false;
  auto v = c->val();
  if (!v) return true;
  return !(*v == "0" || *v == "off" || *v == "none" || *v == "false");
}

std::string X::text() const {
  if (is_text) return std::string(content());
  std::string out;
  for (const X& c : children()) {
    if (c.is_text) out += c.content();
    else out += c.text();
  }
  return out;
}

// Goes over the input once and never looks at its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<".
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
    // The semicolon must come within 12 bytes of the '&', which leaves 11 for the name. The short
    // window also keeps text full of lone '&' from being searched to its end each time.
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
    // Not a known reference: the '&' is kept as text and reading goes on right behind it.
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
        // Other control characters are dropped, since XML 1.0 does not allow them even as
        // references.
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

Result<Tree> parse(std::string_view text) { return parse_owned(std::string(text)); }

Result<Tree> parse_owned(std::string text) {
  using R = Result<Tree>;
  // Offsets and node indices are 32 bits wide and kNone stands for no node, so the text has to
  // stay shorter than that.
  if (text.size() >= X::kNone) return R::fail("XML quá lớn");
  auto owned = std::make_shared<Pool>();
  Pool& pool = *owned;
  pool.src = std::move(text);
  std::string& src = pool.src;
  const std::string_view s = src;  // the buffer never moves; decoding writes only behind p
  Builder b(pool);
  auto open_name = [&](size_t k) { return pool.nodes[b.stack[k].node].name(); };
  size_t p = 0;
  while (p < s.size()) {
    if (s[p] != '<') {
      size_t lt = s.find('<', p);
      if (lt == std::string_view::npos) lt = s.size();
      uint32_t len = decode_in_place(src, p, lt - p);
      if (len) b.text(static_cast<uint32_t>(p), len);
      p = lt;
      continue;
    }
    std::string_view rest = s.substr(p);
    // Comments and CDATA have to be tested before the general "<!" case, which would stop at the
    // first '>' even if that is part of their content.
    if (rest.size() >= 4 && rest.starts_with("<!--")) {
      size_t end = s.find("-->", p);
      // An unclosed comment or declaration ends the parse and keeps the nodes made so far, whereas
      // an unclosed CDATA section or tag fails it.
      if (end == std::string_view::npos) break;
      p = end + 3;
    } else if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) {
      size_t end = s.find("]]>", p + 9);
      if (end == std::string_view::npos) return R::fail("CDATA không đóng");
      // CDATA is stored undecoded, so "&lt;" in it stays four characters.
      b.text(static_cast<uint32_t>(p + 9), static_cast<uint32_t>(end - p - 9));
      p = end + 3;
    } else if (rest.size() >= 2 && (rest.starts_with("<?") || rest.starts_with("<!"))) {
      size_t end = s.find('>', p + 1);
      if (end == std::string_view::npos) break;
      p = end + 1;
    } else if (rest.starts_with("</")) {
      size_t end = s.find('>', p + 2);
      if (end == std::string_view::npos) return R::fail("thẻ đóng hỏng");
      std::string_view name = trim(s.substr(p + 2, end - p - 2));
      // Searches from the innermost element outwards, and a match also closes what is open inside
      // it: with a and b open, "</a>" matches at k = 1 and leaves just the pseudo-root. A closing
      // tag that matches nothing is ignored.
      for (size_t k = b.stack.size() - 1; k > 0; --k) {
        if (open_name(k) == name) {
          b.stack.resize(k);
          break;
        }
      }
      p = end + 1;
    } else {
      if (p + 1 >= s.size()) return R::fail("thẻ không đóng");
      size_t end = std::string_view::npos;
      char quote = 0;
      // A '>' inside quotes does not end the tag, so `<a t="x>y">` is read as one.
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
      if (end == std::string_view::npos) return R::fail("thẻ không đóng");
      std::string_view content = s.substr(p + 1, end - p - 1);
      bool self_closing = !content.empty() && content.back() == '/';
      if (self_closing) content.remove_suffix(1);
      size_t name_end = 0;
      while (name_end < content.size() && !ws_len(content, name_end)) ++name_end;
      if (!self_closing && b.stack.size() > kMaxOpen) return R::fail("XML lồng quá sâu");
      X el;
      el.name_at = static_cast<uint32_t>(p + 1);
      el.name_len = static_cast<uint32_t>(name_end);
      // The attributes have to be read before append, which stores a copy of el. Decoding them
      // changes only bytes before end, so the scan can go on from there.
      read_attrs(pool, p + 1 + name_end, content.substr(name_end), el);
      uint32_t i = b.append(el);
      if (!self_closing) b.stack.push_back({i, X::kNone});
      p = end + 1;
    }
  }
  // The first element at the top level becomes the root; text around it is passed over. Elements
  // left open at the end of the text are accepted.
  for (const X& c : pool.nodes[0].children()) {
    if (c.is_text) continue;
    Tree t;
    static_cast<X&>(t) = c;
    t.owner = std::move(owned);
    return R::ok(std::move(t));
  }
  return R::fail("XML trống");
}

}  // namespace xml
