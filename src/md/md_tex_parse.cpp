/*
 * Reads a TeX formula into a node tree without reporting errors: unknown commands become visible
 * text, and unclosed groups end with the input. list collects atoms and attaches scripts and
 * primes to the last one; atom takes one character or group and passes backslashes on to command
 * and command_node, which fetch arguments through arg, raw_group and delim. They all advance the
 * same pos_. depth_, left_depth_ and flat_braces_ track the open nesting and decide whether to
 * descend further and who consumes a "}" or "\right".
 */
#include "md/md_tex_parse.h"

#include <unicode/uchar.h>

#include <array>

#include "doc-core/utf8.h"
#include "md/md_tex_symbols.h"
#include "md/md_text.h"

namespace md::tex {

namespace {

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string utf8(char32_t c) {
  std::string s;
  ::utf8::append(s, c);
  return s;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t i = 0;
  while ((i = s.find(from, i)) != std::string::npos) {
    s.replace(i, from.size(), to);
    // Going on after the inserted text keeps a replacement that contains the searched text from
    // matching again.
    i += to.size();
  }
}

Node sym(std::string text, uint8_t style, uint8_t cls) { return Node::Sym{std::move(text), style, cls}; }

// Counts Scripts nested through their bases. "x_i^2" is one link, as both scripts share a node,
// while "x^a^b" is two.
std::size_t chain_length(const Node& n) {
  std::size_t k = 0;
  for (const Node* p = &n; const auto* s = p->as<Node::Scripts>(); p = &*s->base) ++k;
  return k;
}

// atom returns from many places; the destructor takes its level back on each of them.
struct DepthGuard {
  std::size_t& d;
  explicit DepthGuard(std::size_t& depth) : d(depth) { ++d; }
  ~DepthGuard() { --d; }
};

constexpr std::array<std::string_view, 24> kFuncs = {"sin",  "cos",    "tan",    "cot",    "sec", "csc", "sinh", "cosh",
                                                     "tanh", "arcsin", "arccos", "arctan", "log", "ln",  "lg",   "exp",
                                                     "deg",  "dim",    "ker",    "arg",    "hom", "mod", "sgn",  "Pr"};
// Functions whose scripts go above and below in display mode.
constexpr std::array<std::string_view, 9> kLimitFuncs = {"lim", "liminf", "limsup", "max", "min",
                                                         "sup", "inf",    "det",    "gcd"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& a, std::string_view s) {
  for (auto x : a)
    if (x == s) return true;
  return false;
}

}  // namespace

std::optional<char32_t> Parser::peek() const {
  if (pos_ >= src_.size()) return std::nullopt;
  int cp = text::cp_at(src_, pos_);
  // Undecodable bytes read as U+FFFD, so an empty result means the end of input and nothing else.
  return cp < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(cp);
}

std::optional<char32_t> Parser::bump() {
  auto c = peek();
  if (c) pos_ = text::next_boundary(src_, pos_);
  return c;
}

void Parser::skip_ws() {
  while (pos_ < src_.size()) {
    int cp = text::cp_at(src_, pos_);
    if (cp < 0 || !text::is_space(cp)) break;
    pos_ = text::next_boundary(src_, pos_);
  }
}

// Called just after a backslash. Takes a run of ASCII letters or, failing that, one character of
// any kind: "\alpha2" gives "alpha" and leaves the 2, "\," gives ",". At the end of input the name
// is empty.
std::string Parser::command() {
  std::size_t start = pos_;
  while (pos_ < src_.size() && is_ascii_letter(static_cast<unsigned char>(src_[pos_]))) ++pos_;
  if (pos_ == start) bump();
  return std::string(src_.substr(start, pos_ - start));
}

bool Parser::at_right() const {
  std::string_view rest = src_.substr(pos_);
  if (!rest.starts_with("\\right")) return false;
  // The byte after the six of "\right" must not be a letter, or "\rightarrow" would close a
  // "\left".
  return rest.size() == 6 || !is_ascii_letter(static_cast<unsigned char>(rest[6]));
}

void Parser::add_script(NodeList& list, Node script, bool sup) {
  auto fresh = [&] {
    Node::Scripts s;
    (sup ? s.sup : s.sub) = Own<Node>(std::move(script));
    return s;
  };
  if (list.empty()) {
    // A script with nothing before it keeps the default base that fresh leaves in place.
    list.emplace_back(fresh());
    return;
  }
  Node& last = list.back();
  if (auto* s = last.as<Node::Scripts>()) {
    auto& slot = sup ? s->sup : s->sub;
    // A free slot is filled in place, so "x_i^2" and "x^2_i" give the same node. A second
    // superscript finds its slot taken and wraps the node in a new one.
    if (!slot) {
      slot = Own<Node>(std::move(script));
      return;
    }
  }
  // Repeated scripts nest without raising depth_, because list adds them in a loop. This separate
  // bound limits how deep layout has to recurse into the bases.
  if (chain_length(last) >= kMaxScriptChain) {
    // A chain this long starts again on an empty base instead of nesting deeper.
    list.emplace_back(fresh());
    return;
  }
  Node::Scripts s = fresh();
  // The old node moves into the new base before its place in the list is overwritten, so the list
  // keeps its length.
  s.base = Own<Node>(std::move(last));
  last = Node(std::move(s));
}

// Ends at the end of input, after a "}" if stop_at_brace is set, or in front of the "\right" of an
// open "\left". At top level a stray "}" is dropped.
NodeList Parser::list(bool stop_at_brace) {
  NodeList out;
  for (;;) {
    skip_ws();
    auto c = peek();
    if (!c) return out;
    if (*c == '^' || *c == '_') {
      bump();
      skip_ws();
      auto a = atom();
      // atom leaves a "}" unread, so in "{x^}" the script becomes an empty group and the brace
      // still closes the outer one.
      add_script(out, a ? std::move(*a) : Node(Node::Group{}), *c == '^');
    } else if (*c == '\'') {
      bump();
      Node prime = sym("\xE2\x80\xB2", Upright, Ord);
      // A prime is a superscript on the atom before it; with no such atom it stands as a symbol of
      // its own.
      if (out.empty()) out.push_back(std::move(prime));
      else add_script(out, std::move(prime), true);
    } else if (*c == '}') {
      bump();
      // Braces of groups that were read flat are paired off first; otherwise they would end an
      // enclosing group too early.
      if (flat_braces_ > 0) --flat_braces_;
      else if (stop_at_brace) return out;
    } else if (*c == '\\' && left_depth_ > 0 && at_right()) {
      // "\right" stays unread, since command_node consumes it together with its delimiter.
      return out;
    } else if (auto a = atom()) {
      // No atom at this point means that a "{" at the depth bound was consumed, so the loop still
      // moves forward.
      out.push_back(std::move(*a));
    }
  }
}

std::optional<Node> Parser::atom() {
  auto c = peek();
  // The brace is not consumed here: list must see it to close the group.
  if (!c || *c == '}') return std::nullopt;
  DepthGuard guard(depth_);
  std::size_t start = pos_;
  bump();
  auto slice = [&] { return std::string(src_.substr(start, pos_ - start)); };
  switch (*c) {
    case '{':
      if (depth_ >= kMaxDepth) {
        // Too deep: read the group's contents flat; its "}" is skipped by the list.
        ++flat_braces_;
        return std::nullopt;
      }
      return Node(Node::Group{list(true)});
    case '~': return Node(Node::Space{0.33f});
    case '&': return Node(Node::Space{1.0f});
    case '\\': return command_node(command());
    case '+': return sym("+", Upright, Bin);
    // The hyphen is replaced by the real minus sign, U+2212, and "*" by the asterisk operator,
    // U+2217.
    case '-': return sym("\xE2\x88\x92", Upright, Bin);
    case '*': return sym("\xE2\x88\x97", Upright, Bin);
    case ':':
    case '<':
    case '=':
    case '>': return sym(slice(), Upright, Rel);
    case ',':
    case ';': return sym(slice(), Upright, Punct);
    case '(':
    case '[': return sym(slice(), Upright, Open);
    case ')':
    case ']': return sym(slice(), Upright, Close);
    default: break;
  }
  if (is_ascii_letter(*c)) return sym(slice(), Italic, Ord);
  // U+00AA is the first alphabetic character beyond ASCII, so lower values skip the lookup.
  // Letters of other scripts, such as a typed Greek alpha, turn italic like Latin ones; digits and
  // other signs stay upright.
  if (*c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(*c), UCHAR_ALPHABETIC)) return sym(slice(), Italic, Ord);
  return sym(slice(), Upright, Ord);
}

// An argument is a single atom, so "\frac12" is 1 over 2. A missing one becomes an empty group.
Node Parser::arg() {
  skip_ws();
  // Nothing is consumed at the bound, so the text that would have been the argument follows flat.
  // This stops a long run of commands that take each other as arguments.
  if (depth_ >= kMaxDepth) return Node::Group{};
  auto a = atom();
  return a ? std::move(*a) : Node(Node::Group{});
}

// Returns an argument as plain text, spaces included, without parsing it: "{a\}b}" gives "a}b".
// Without a brace it is one character, and an unclosed group gives the rest of the input with its
// escapes untouched.
std::string Parser::raw_group() {
  skip_ws();
  auto c = peek();
  if (!c) return {};
  if (*c != '{') {
    std::size_t start = pos_;
    bump();
    return std::string(src_.substr(start, pos_ - start));
  }
  bump();
  std::size_t start = pos_;
  int depth = 1;
  for (;;) {
    auto d = bump();
    if (!d) return std::string(src_.substr(start));
    if (*d == '\\') {
      // The character after a backslash is skipped, so "\{" and "\}" do not change the brace
      // count.
      bump();
    } else if (*d == '{') {
      ++depth;
    } else if (*d == '}' && --depth == 0) {
      // bump has already passed the closing brace, hence one byte less.
      std::string s(src_.substr(start, pos_ - 1 - start));
      replace_all(s, "\\{", "{");
      replace_all(s, "\\}", "}");
      replace_all(s, "\\ ", " ");
      return s;
    }
  }
}

std::string Parser::delim() {
  skip_ws();
  auto c = peek();
  // An empty result stands for an invisible delimiter, written "." or cut off by the end of input;
  // Lay::delim_box turns it into a narrow gap.
  if (!c || *c == '.') {
    if (c) bump();
    return {};
  }
  std::size_t start = pos_;
  bump();
  if (*c == '\\') return std::string(delim_name(command()));
  return std::string(src_.substr(start, pos_ - start));
}

Node Parser::cmd(std::string text) { return sym(std::move(text), Upright, Ord); }

std::optional<Node> Parser::command_node(const std::string& name) {
  if (name.size() == 1) {
    switch (name[0]) {
      case '#':
      case '$':
      case '%':
      case '&':
      case '_': return sym(name, Upright, Ord);
      case '{': return sym("{", Upright, Open);
      case '}': return sym("}", Upright, Close);
      case '|': return sym("\xE2\x80\x96", Upright, Ord);
      // Other one-character names, such as "," and "!", are matched further down.
      default: break;
    }
  }
  // The symbol table is asked before the names below, so an entry there wins over a test of the
  // same name.
  if (auto s = symbol(name)) return sym(std::string(s->text), s->style, s->cls);
  if (auto op = big_op(name)) return Node(Node::BigOp{op->first, op->second});
  if (one_of(kFuncs, name)) return Node(Node::Func{name, false});
  if (one_of(kLimitFuncs, name)) return Node(Node::Func{name, true});
  if (name == "operatorname") return Node(Node::Func{raw_group(), false});

  if (name == "," || name == "thinspace") return Node(Node::Space{1.0f / 6});
  if (name == ":" || name == ">" || name == "medspace") return Node(Node::Space{2.0f / 9});
  if (name == ";" || name == "thickspace") return Node(Node::Space{5.0f / 18});
  if (name == "!") return Node(Node::Space{-1.0f / 6});
  if (name == " ") return Node(Node::Space{0.33f});
  // Line breaks become a space of one em, so the formula stays on one row.
  if (name == "\\" || name == "cr" || name == "newline" || name == "quad") return Node(Node::Space{1.0f});
  if (name == "qquad") return Node(Node::Space{2.0f});

  if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
    Node num = arg();
    Node den = arg();
    return Node(Node::Frac{std::move(num), std::move(den), true});
  }
  if (name == "binom" || name == "dbinom" || name == "tbinom") {
    Node num = arg();
    Node den = arg();
    // A binomial is a fraction without its bar between parentheses, which layout fits to its
    // height.
    return Node(Node::LeftRight{"(", ")", Node(Node::Frac{std::move(num), std::move(den), false})});
  }
  if (name == "sqrt") {
    skip_ws();
    std::optional<Own<Node>> index;
    // At the depth bound the index is not read as one: its text follows flat.
    if (peek() == U'[' && depth_ < kMaxDepth) {
      bump();
      // The index ends at the first "]", even one inside braces. Without any, the rest of the
      // input is the index and the body is empty.
      std::size_t close = src_.find(']', pos_);
      std::size_t end = close == std::string_view::npos ? src_.size() : close;
      // The inner parser sees only the index text, so it cannot read past the bracket, and it
      // continues from the current depth so that the bound holds across both.
      Parser sub(src_.substr(pos_, end - pos_), depth_);
      index = Own<Node>(Node(Node::Group{sub.list(false)}));
      pos_ = close == std::string_view::npos ? src_.size() : close + 1;
    }
    Node body = arg();
    return Node(Node::Sqrt{std::move(body), std::move(index)});
  }
  if (name == "left") {
    std::string l = delim();
    // The opening delimiter is used up, but the body is not entered and follows flat.
    if (depth_ >= kMaxDepth) return Node(Node::LeftRight{std::move(l), "", Node(Node::Group{})});
    // While this count is above zero, list stops at "\right". Nested pairs each add one, so an
    // inner pair leaves the outer one open.
    ++left_depth_;
    NodeList body = list(false);
    --left_depth_;
    std::string r;
    // list(false) returns only at the end of input or at a "\right" that at_right accepted, so the
    // next letter needs no second check. At the end of input the right side stays empty.
    if (src_.substr(pos_).starts_with("\\right")) {
      pos_ += 6;
      r = delim();
    }
    return Node(Node::LeftRight{std::move(l), std::move(r), Node(Node::Group{std::move(body)})});
  }
  if (name == "right") {
    // A "\right" without its "\left" draws nothing, and its delimiter goes with it.
    delim();
    return Node(Node::Group{});
  }
  if (name == "big" || name == "Big" || name == "bigg" || name == "Bigg" || name == "bigl" || name == "bigr" ||
      name == "Bigl" || name == "Bigr" || name == "middle")
    return cmd(delim());
  if (name == "text" || name == "mbox" || name == "textrm" || name == "textit" || name == "textbf" ||
      name == "textnormal")
    return Node(Node::Text{raw_group()});

  struct Font {
    std::string_view name;
    uint8_t style;
    bool bb;
  };
  static constexpr std::array<Font, 10> kFonts = {{{"mathrm", Upright, false},
                                                   {"mathsf", Upright, false},
                                                   {"mathtt", Upright, false},
                                                   {"mathcal", Upright, false},
                                                   {"mathfrak", Upright, false},
                                                   {"mathit", Italic, false},
                                                   {"mathbf", Bold, false},
                                                   {"bm", Bold, false},
                                                   {"boldsymbol", Bold, false},
                                                   {"mathbb", Upright, true}}};
  for (const Font& f : kFonts)
    if (f.name == name) {
      Node a = arg();
      // The argument is already parsed, so the font is applied by changing its nodes.
      restyle(a, f.style, f.bb);
      return a;
    }

  struct AccentName {
    std::string_view name, mark;
  };
  // Several commands share one mark; the second column holds the names that Lay::accent compares
  // against.
  static constexpr std::array<AccentName, 11> kAccents = {{{"bar", "bar"},
                                                           {"overline", "bar"},
                                                           {"hat", "hat"},
                                                           {"widehat", "hat"},
                                                           {"vec", "vec"},
                                                           {"overrightarrow", "vec"},
                                                           {"dot", "dot"},
                                                           {"ddot", "ddot"},
                                                           {"tilde", "tilde"},
                                                           {"widetilde", "tilde"},
                                                           {"underline", "under"}}};
  for (const AccentName& a : kAccents)
    if (a.name == name) {
      Node body = arg();
      return Node(Node::Accent{std::string(a.mark), std::move(body)});
    }

  if (name == "limits" || name == "nolimits" || name == "displaystyle" || name == "textstyle")
    return Node(Node::Group{});
  if (name == "color" || name == "label" || name == "begin" || name == "end") {
    // The argument is read and dropped so that it does not show up as text: "\begin{matrix}"
    // vanishes, while what follows it is parsed as usual.
    raw_group();
    return Node(Node::Group{});
  }
  // An unknown command is shown as it was typed, backslash included.
  return sym("\\" + name, Upright, Ord);
}

NodeList parse(std::string_view formula) { return Parser(formula).list(false); }

// The flag marks integrals, which Lay enlarges by other factors and whose scripts stay at the side
// in display mode.
std::optional<std::pair<std::string, bool>> big_op(std::string_view name) {
  struct Op {
    std::string_view name, text;
    bool integral;
  };
  static constexpr std::array<Op, 10> kOps = {{{"sum", "\xE2\x88\x91", false},
                                               {"prod", "\xE2\x88\x8F", false},
                                               {"coprod", "\xE2\x88\x90", false},
                                               {"bigcup", "\xE2\x8B\x83", false},
                                               {"bigcap", "\xE2\x8B\x82", false},
                                               {"bigoplus", "\xE2\xA8\x81", false},
                                               {"int", "\xE2\x88\xAB", true},
                                               {"iint", "\xE2\x88\xAC", true},
                                               {"iiint", "\xE2\x88\xAD", true},
                                               {"oint", "\xE2\x88\xAE", true}}};
  for (const Op& o : kOps)
    if (o.name == name) return std::make_pair(std::string(o.text), o.integral);
  return std::nullopt;
}

// These capitals map to their code points among Unicode's letterlike symbols. Other characters
// come back unchanged, which tells restyle to keep their bytes.
char32_t double_struck(char32_t c) {
  switch (c) {
    case 'C': return 0x2102;
    case 'H': return 0x210D;
    case 'N': return 0x2115;
    case 'P': return 0x2119;
    case 'Q': return 0x211A;
    case 'R': return 0x211D;
    case 'Z': return 0x2124;
    default: return c;
  }
}

// Follows scripts down to their base and goes through the items of groups, so in "\mathbf{x^2}"
// the x turns bold and the 2 keeps its style. Other kinds, such as fractions, are left as they
// are.
void restyle(Node& node, uint8_t style, bool ds) {
  Node* n = &node;
  while (auto* s = n->as<Node::Scripts>()) n = &*s->base;
  if (auto* s = n->as<Node::Sym>()) {
    s->style = style;
    if (ds) {
      std::string out;
      std::string_view t = s->text;
      for (std::size_t i = 0; i < t.size();) {
        std::size_t next = text::next_boundary(t, i);
        int cp = text::cp_at(t, i);
        // Undecodable bytes get no mapping and are copied through below.
        char32_t m = cp < 0 ? 0 : double_struck(static_cast<char32_t>(cp));
        if (cp >= 0 && m != static_cast<char32_t>(cp)) out += utf8(m);
        else out.append(t.substr(i, next - i));
        i = next;
      }
      s->text = std::move(out);
    }
  } else if (auto* g = n->as<Node::Group>()) {
    for (Node& item : g->items) restyle(item, style, ds);
  }
}

}  // namespace md::tex
