/*
 * Reads and writes a mind map as plain text: a heading line for the root, then one bullet per
 * idea, nested by two spaces a level, with image and note lines indented below their idea. An
 * idea's settings follow its text after "%%". Parsing builds a flat list of nodes that refer to
 * each other by index, and writing walks those indices. The two sides depend on each other's exact
 * spacing: a change to how a line is written needs the matching change where it is read.
 */
#include "views/mindmap/doc.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "views/mindmap/text.h"

namespace views::mindmap::doc {

namespace {

bool is_ascii_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hex_val(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a "%% layout=value" line; none when the line is not one.
std::optional<std::string_view> layout_value(std::string_view line) {
  // The marker must stand at the very start of the line; spaces around the name and the equals
  // sign are allowed, so "%%layout = down" gives "down".
  if (line.substr(0, 2) != "%%") return std::nullopt;
  std::string_view r = text::trim_start(line.substr(2));
  if (r.substr(0, 6) != "layout") return std::nullopt;
  r = text::trim_start(r.substr(6));
  if (r.empty() || r[0] != '=') return std::nullopt;
  r = text::trim_start(r.substr(1));
  size_t n = 0;
  while (n < r.size() && is_ascii_word(r[n])) ++n;
  if (n == 0) return std::nullopt;
  return r.substr(0, n);
}

// An image line: "![alt](src)" with an address free of whitespace.
std::optional<Media> image_of(std::string_view t) {
  if (t.substr(0, 2) != "![" || t.empty() || t.back() != ')') return std::nullopt;
  // Tries each "](" in turn, until what follows is an address without whitespace: "![a](b
  // c](d.png)" fails at the first and gives the address "d.png" with the alt text "a](b c".
  for (size_t k = t.find("](", 2); k != std::string_view::npos; k = t.find("](", k + 1)) {
    size_t a = k + 2, e = t.size() - 1;
    if (a > e) break;
    std::string_view src = t.substr(a, e - a);
    if (src.empty()) continue;
    bool clean = true;
    for (size_t i = 0, len; i < src.size(); i += len)
      if (text::space_at(src, i, len)) {
        clean = false;
        break;
      }
    if (clean) return Media{std::string(src), std::string(t.substr(2, k - 2))};
  }
  return std::nullopt;
}

// Halves go up, so 2.5 gives 3 and -2.5 gives -2. Values outside the range are held at its ends,
// since casting them would be undefined.
int64_t round_half_up(double x) {
  if (std::isnan(x)) return 0;
  double r = std::floor(x + 0.5);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// A token that passed is_num, read independently of the process locale.
double read_num(std::string_view s) {
  double x = 0;
  std::from_chars(s.data(), s.data() + s.size(), x);
  return x;
}

// Characters in `s` (all whitespace where it is used); with `after_bullet`, only those after the
// bullet character that follows the leading whitespace.
size_t count_spaces(std::string_view s, bool after_bullet = false) {
  if (after_bullet) s = s.substr(text::trim_start(s).data() - s.data() + 1);
  size_t n = 0;
  for (size_t i = 0, len; i < s.size(); i += len, ++n) text::decode(s, i, len);
  return n;
}

const char* box_of(const Node& n) { return n.task == 0 ? "[ ] " : n.task == 1 ? "[x] " : ""; }

}  // namespace

// Accepts an optional minus, digits, and a fraction with digits on both sides of the point: "-12"
// and "3.5" pass, "3.", ".5" and "1e5" do not.
bool is_num(std::string_view s) {
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t d = i;
  while (d < s.size() && s[d] >= '0' && s[d] <= '9') ++d;
  if (d == i) return false;
  if (d == s.size()) return true;
  if (s[d] != '.') return false;
  size_t f = d + 1;
  while (f < s.size() && s[f] >= '0' && s[f] <= '9') ++f;
  return f > d + 1 && f == s.size();
}

// Gives the indentation in columns, a tab counting as two, and the text after the bullet. That
// text is a view into the line, and parse relies on it to count the whitespace in between.
std::optional<std::pair<size_t, std::string_view>> bullet(std::string_view line) {
  size_t i = 0, cols = 0, len;
  while (text::space_at(line, i, len)) {
    cols += line[i] == '\t' ? 2 : 1;
    i += len;
  }
  if (i >= line.size() || (line[i] != '-' && line[i] != '*' && line[i] != '+')) return std::nullopt;
  if (!text::space_at(line, i + 1, len)) return std::nullopt;
  return std::pair{cols, text::trim_start(line.substr(i + 1))};
}

// Escapes byte by byte, so a space becomes %20 and the link stays one token in the settings. A
// percent sign is escaped too, which lets decode_link restore a link that already holds escapes:
// "%2F" is stored as "%252F".
std::string encode_link(std::string_view s) {
  static const std::string_view kKeep = ";,/?:@&=+$-_.!~*'()#";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kKeep.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// Undoes encode_link for UTF-8 text. One malformed escape returns the whole input unchanged, so
// the result is never half decoded.
std::string decode_link(std::string_view s) {
  static const std::string_view kReserved = ";/?:@&=+$,#";
  std::string out;
  auto escape_at = [&](size_t i) -> int {
    if (i + 2 >= s.size() || s[i] != '%') return -1;
    int h = hex_val(s[i + 1]), l = hex_val(s[i + 2]);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
  };
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '%') {
      out += s[i++];
      continue;
    }
    int b = escape_at(i);
    if (b < 0) return std::string(s);
    if (b < 0x80) {
      // An escaped reserved character stays escaped, as "a%2Fb" and "a/b" are different addresses.
      if (kReserved.find(static_cast<char>(b)) != std::string_view::npos) out.append(s.substr(i, 3));
      else out += static_cast<char>(b);
      i += 3;
      continue;
    }
    // The first byte tells how many escapes make up the character: "%C3%A9" starts with C3, so two
    // are read and i moves on by six.
    int n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0) return std::string(s);
    std::string bytes(1, static_cast<char>(b));
    for (int k = 1; k < n; ++k) {
      int c = escape_at(i + 3 * static_cast<size_t>(k));
      if (c < 0 || (c & 0xC0) != 0x80) return std::string(s);
      bytes += static_cast<char>(c);
    }
    size_t len;
    if (text::decode(bytes, 0, len) < 0 || len != bytes.size()) return std::string(s);
    out += bytes;
    i += 3 * static_cast<size_t>(n);
  }
  return out;
}

Node Node::make(std::string_view t) {
  Node n;
  size_t len;
  if (t.size() >= 4 && t[0] == '[' && (t[1] == ' ' || t[1] == 'x' || t[1] == 'X') && t[2] == ']' &&
      text::space_at(t, 3, len)) {
    n.task = t[1] == ' ' ? 0 : 1;
    n.text = std::string(text::trim_start(t.substr(3)));
  } else {
    n.text = std::string(t);
  }
  return n;
}

// Splits a line into its text and its settings; lead is the count of whitespace characters before
// t. An empty idea with settings is written as "-  %% b", with two; "- %% b" has one, and there
// the marks are ordinary text.
Node mk_line(std::string_view t, size_t lead) {
  size_t at = std::string_view::npos;
  if (lead >= 2 && t.substr(0, 2) == "%%") at = 0;  // an empty text followed by its settings
  for (size_t k = t.find("%%", 1); at == std::string_view::npos && k != std::string_view::npos; k = t.find("%%", k + 1))
    if (text::space_before(t, k)) at = k;
  if (at == std::string_view::npos) return Node::make(t);
  std::string_view before = t.substr(0, at), trimmed = text::trim_end(before);
  Node n = Node::make(trimmed);
  // A task box followed by two or more whitespace characters and the settings: an empty task.
  const size_t trailing = count_spaces(before.substr(trimmed.size()));
  // Node::make needs whitespace after the box, which the trim removed, so "- [ ]  %% b" is
  // recognised here instead.
  if (trailing >= 2 && (trimmed == "[ ]" || trimmed == "[x]" || trimmed == "[X]")) {
    n.task = trimmed[1] == ' ' ? 0 : 1;
    n.text.clear();
  }
  std::vector<std::string_view> tokens;
  std::string_view rest = t.substr(at + 2);
  for (size_t i = 0; i < rest.size();) {
    size_t len;
    if (text::space_at(rest, i, len)) {
      i += len;
      continue;
    }
    size_t e = i;
    while (e < rest.size() && !text::space_at(rest, e, len)) {
      text::decode(rest, e, len);
      e += len;
    }
    tokens.push_back(rest.substr(i, e - i));
    i = e;
  }
  size_t first = 0;
  if (tokens.size() >= 2 && is_num(tokens[0]) && is_num(tokens[1])) {
    n.offset = {read_num(tokens[0]), read_num(tokens[1])};
    first = 2;
  }
  for (size_t k = first; k < tokens.size(); ++k) {
    std::string_view tok = tokens[k];
    size_t eq = tok.find('=');
    std::string_view key = tok.substr(0, eq);
    std::string_view val = eq == std::string_view::npos ? std::string_view() : tok.substr(eq + 1);
    if (key == "b") {
      n.style.bold = true;
      continue;
    }
    if (val.empty()) continue;
    std::string v(val);
    if (key == "shape") n.style.shape = v;
    else if (key == "color") n.style.color = v;
    else if (key == "size") n.style.size = v;
    else if (key == "line") n.style.line = v;
    else if (key == "msize") n.style.msize = v;
    else if (key == "mpos") n.style.mpos = v;
    else if (key == "link") n.style.link = decode_link(val);
  }
  return n;
}

void append_meta(std::string& out, const Node& n) {
  const size_t start = out.size();
  auto token = [&](std::string_view t) {
    out += out.size() == start ? " %% " : " ";
    out += t;
  };
  if (n.offset) {
    // An offset that rounds to zero both ways is left out: 0.4 and -0.3 write nothing, 12.5 and -3
    // write "13 -3". It goes first because mk_line looks for it there.
    int64_t dx = round_half_up(n.offset->first), dy = round_half_up(n.offset->second);
    if (dx != 0 || dy != 0) {
      token(std::to_string(dx));
      token(std::to_string(dy));
    }
  }
  auto kv = [&](std::string_view key, const std::optional<std::string>& v) {
    if (!v || v->empty()) return;
    token(key);
    out += '=';
    out += *v;
  };
  kv("shape", n.style.shape);
  kv("color", n.style.color);
  kv("size", n.style.size);
  kv("msize", n.style.msize);
  kv("mpos", n.style.mpos);
  if (n.style.bold) token("b");
  kv("line", n.style.line);
  if (n.style.link && !n.style.link->empty()) kv("link", encode_link(*n.style.link));
}

std::string meta_of(const Node& n) {
  std::string out;
  append_meta(out, n);
  return out;
}

namespace {

// The line of one idea, after its indentation: the root's heading or a bullet.
void idea_text(std::string& out, const Node& n, bool root, bool settings) {
  out += root ? "# " : "- ";
  out += box_of(n);
  out += n.text;
  if (settings) append_meta(out, n);
}

}  // namespace

std::string Map::idea_line(size_t idx, size_t depth) const {
  std::string out;
  const bool is_root = idx == root;
  if (!is_root) out.append(depth * 2, ' ');
  idea_text(out, nodes[idx], is_root, true);
  return out;
}

// Writes an idea and all below it, using its own stack so that a deep map can't exhaust the call
// stack. The offset stored for the marked idea is that of its line, before the indentation; if the
// mark isn't met, the target is left alone.
void Map::push_node(std::string& out, size_t idx, size_t depth, bool settings, size_t mark, size_t* at) const {
  auto line = [&](size_t d) {
    if (!out.empty()) out += '\n';
    out.append(d * 2, ' ');
  };
  std::vector<std::pair<size_t, size_t>> stack{{idx, depth}};
  while (!stack.empty()) {
    auto [i, d] = stack.back();
    stack.pop_back();
    const Node& n = nodes[i];
    if (!out.empty()) out += '\n';
    if (i == mark && at) *at = out.size();
    out.append(d * 2, ' ');
    idea_text(out, n, false, settings);
    if (n.media) {
      line(d + 1);
      out += "![";
      // Brackets and line breaks in the alt text would move the "](" that image_of looks for or
      // split the line.
      for (char c : n.media->alt) out += c == '\n' || c == '[' || c == ']' ? ' ' : c;
      out += "](";
      out += n.media->src;
      out += ')';
    }
    std::string_view note = n.note;
    for (size_t a = 0; a <= note.size();) {
      size_t e = note.find('\n', a);
      if (e == std::string_view::npos) e = note.size();
      std::string_view piece = text::trim(note.substr(a, e - a));
      if (!piece.empty()) {
        line(d + 1);
        out += piece;
      }
      a = e + 1;
    }
    // Pushed backwards, so the first child is popped first and the order holds.
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, d + 1});
  }
}

std::string Map::serialize() const {
  size_t at = 0;
  return serialize(root, at);
}

std::string Map::serialize(size_t mark, size_t& at) const {
  std::string out;
  if (layout == 1) out = "%% layout=right\n";
  if (layout == 2) out = "%% layout=down\n";
  // The root keeps its task box across a save; the reader accepts it on the root line.
  if (mark == root) at = out.size();
  idea_text(out, nodes[root], true, true);
  for (size_t c : nodes[root].children) push_node(out, c, 0, true, mark, &at);
  return out;
}

Map Map::parse(std::string_view src) {
  Map m;
  std::vector<std::pair<size_t, size_t>> path;  // (level, node index)
  bool have_root = false;
  auto make_root = [&](Node n) {
    m.nodes.push_back(std::move(n));
    path = {{0, 0}};
    have_root = true;
  };
  for (size_t a = 0; a <= src.size();) {
    size_t e = src.find('\n', a);
    if (e == std::string_view::npos) e = src.size();
    std::string_view line = src.substr(a, e - a);
    a = e + 1;

    if (auto v = layout_value(line)) {
      if (*v == "both") m.layout = 0;
      else if (*v == "right") m.layout = 1;
      else if (*v == "down") m.layout = 2;
      continue;
    }
    if (text::trim(line).empty()) continue;
    if (!have_root) {
      size_t len;
      // Only the first line with content can be the heading. With any other start the root is made
      // empty and the line is read as an idea.
      if (line[0] == '#' && (line.size() == 1 || text::space_at(line, 1, len))) {
        std::string_view after = line.substr(1), rest = text::trim_start(after);
        make_root(mk_line(rest, count_spaces(after.substr(0, after.size() - rest.size()))));
        continue;
      }
      make_root(Node{});
    }
    auto b = bullet(line);
    size_t len0;
    // Indented text without a bullet belongs to the last idea read. The root takes none: before
    // the first bullet such a line becomes an idea of its own.
    if (!b && text::space_at(line, 0, len0) && path.size() > 1) {
      Node& top = m.nodes[path.back().second];
      std::string_view t = text::trim(line);
      auto img = image_of(t);
      if (img && !top.media) {
        top.media = std::move(*img);
      } else {
        if (!top.note.empty()) top.note += '\n';
        top.note += t;
      }
      continue;
    }
    // Indentation of 0 gives level 1, 2 or 3 gives 2, and 4 gives 3; a line without a bullet goes
    // right under the root.
    size_t level = b ? b->first / 2 + 1 : 1;
    Node n =
        b ? mk_line(b->second, count_spaces(line.substr(0, static_cast<size_t>(b->second.data() - line.data())), true))
          : mk_line(text::trim(line));
    while (path.size() > 1 && path.back().first >= level) path.pop_back();
    auto [plevel, parent] = path.back();
    n.parent = parent;
    // The push may move the nodes, so the parent is reached by index, not by a reference taken
    // before.
    size_t idx = m.nodes.size();
    m.nodes.push_back(std::move(n));
    m.nodes[parent].children.push_back(idx);
    // An indent that skips levels is stored as one below the parent: six spaces under a
    // first-level idea mean level 4 but are stored as 2, so a line with two spaces next becomes
    // its sibling.
    path.push_back({std::min(level, plevel + 1), idx});
  }
  // Even an empty source gives a map with one node, so root is a valid index.
  if (m.nodes.empty()) m.nodes.push_back(Node{});
  m.root = 0;
  return m;
}

}  // namespace views::mindmap::doc
