/*
 * Turns HTML into document blocks by walking a parsed tree at two levels. The block walk gathers
 * loose inline nodes in a pending list and flushes them into a paragraph before it adds a block,
 * which keeps document order. Paragraphs, list items and table cells hand their content to the
 * inline walk, which appends runs to a list shared through Walk, and finish_para then trims and
 * merges those runs. The public functions near the end create a Walk for one call; its caches hold
 * views into the tree, so the tree must outlive that call.
 */
#include "doc-core/html_read.h"

#include <algorithm>
#include <unordered_map>

#include "doc-core/html_css.h"
#include "doc-core/html_text.h"
#include "doc-core/json.h"

namespace html {

namespace {

using namespace std::string_view_literals;
using model::Block;
using model::Marks;
using model::Para;
using model::Run;

constexpr std::string_view kMarker = "<!--vorn:doc";

// The view points into the element's own attribute string, so it is valid only while the tree is.
std::optional<std::string_view> attr_of(const El& e, std::string_view name) {
  if (const std::string* v = e.attr(name)) return std::string_view(*v);
  return std::nullopt;
}

// An element never counts as white space here, even an empty one; flush therefore looks again at
// the finished paragraph.
bool is_space_text(const Node& n) {
  const Text* t = n.text();
  return t && text::all_space(t->text);
}

// The elements that make one paragraph of their own type.
bool is_para_tag(std::string_view tag) {
  return tag == "p" || tag == "pre" || tag == "blockquote" ||
         (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
}

bool is_list_para(const Block& b) {
  const Para* p = b.as_para();
  return p && p->list;
}

// Finds the last run with text; when it is a text run without a trailing line feed, adds one.
void line_break(std::vector<Run>& out, const Marks& marks) {
  // While no run has text nothing is added, so a block at the very start makes no empty first
  // line. Two calls in a row, as between `</div>` and `<div>`, give one line feed, because the
  // second finds the first one's.
  for (auto it = out.rbegin(); it != out.rend(); ++it)
    if (!it->text.empty()) {
      if (it->text.back() != '\n') out.push_back(Run::text_run("\n", marks));
      return;
    }
}

// The inline walk works on one set of marks that each element changes for its children and
// restores afterwards, so that nesting does not copy the marks at every level.
// What one walk over a tree reuses: the declarations of the "style" (and "align") attributes met
// so far, by their texts (documents repeat the same few styles on most of their runs and blocks,
// and each is read only once), and the list in which a paragraph's runs are gathered before they
// are copied out at their final count.
class Walk {
 public:
  // What a block element's attributes declare: for the block names (`block`), for the block and
  // the inline names (`item`), or for a table cell.
  enum Kind { block, item, cell };

  // The map keeps a view of `style` as its key, so pass only text owned by the tree, never a
  // temporary string. The returned reference stays valid when later styles are added, as an
  // unordered_map does not move its elements.
  const Decls& inline_decls(std::string_view style) {
    auto it = inline_.find(style);
    if (it == inline_.end()) it = inline_.emplace(style, css(style, kInlineNames)).first;
    return it->second;
  }

  // The two attribute texts form the cache key, with `align` ignored for cells. Should the
  // declarations ever depend on another attribute, it must join the key, or elements that differ
  // only there would share one result.
  const Decls& block_decls(const El& e, Kind kind) {
    // A missing attribute declares what an empty one does.
    const std::string* align = kind == cell ? nullptr : e.attr("align");
    const std::string* style = e.attr("style");
    const Key key{align ? std::string_view(*align) : std::string_view{},
                  style ? std::string_view(*style) : std::string_view{}};
    // Each kind has its own map, because the same style text is read against different property
    // names for each.
    auto& seen = blocks_[kind];
    auto it = seen.find(key);
    if (it == seen.end()) {
      Decls d = kind == cell   ? css(key.second, kCellNames)
                : kind == item ? html::block_decls(e.attrs, kInlineNames)
                               : html::block_decls(e.attrs, {});
      it = seen.emplace(key, std::move(d)).first;
    }
    return it->second;
  }

  // Shared by the paragraphs of a walk, which works because gathering one paragraph never starts
  // another: para_from clears the list first and finish_para empties it at the end.
  std::vector<Run> runs;

 private:
  using Key = std::pair<std::string_view, std::string_view>;  // align, style
  struct KeyHash {
    // The standard library has no hash for a pair. The factor 31 makes the order count, so the
    // same text as align or as style gives different hashes in general.
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>{}(k.first) * 31 + std::hash<std::string_view>{}(k.second);
    }
  };
  // Keys point into the tree being read.
  std::unordered_map<std::string_view, Decls> inline_;
  // Indexed by Kind, so a new kind needs a larger array.
  std::unordered_map<Key, Decls, KeyHash> blocks_[3];
};

void inline_node(const Node& node, Marks& marks, int depth, bool pre, std::vector<Run>& out, Walk& walk);

void inline_children(const Nodes& nodes, Marks& marks, int depth, bool pre, std::vector<Run>& out, Walk& walk) {
  for (const Node& n : nodes) inline_node(n, marks, depth, pre, out, walk);
}

// Maps a "size" of 1 to 7 to points, after dropping one plus sign and leading zeros: "+3" and
// "003" both give "12pt". "0", "12", "-1" and an empty value give none.
std::optional<std::string> font_size_attr(std::string_view v) {
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty() || !std::all_of(v.begin(), v.end(), text::is_digit)) return std::nullopt;
  while (v.size() > 1 && v[0] == '0') v.remove_prefix(1);
  if (v.size() > 1) return std::nullopt;
  int n = v[0] - '0';
  static constexpr const char* kSizes[] = {"8pt", "10pt", "12pt", "14pt", "18pt", "24pt", "36pt"};
  if (n < 1 || n > 7) return std::nullopt;
  return kSizes[n - 1];
}

// Tags that change the marks by themselves (without a style attribute).
bool changes_marks(std::string_view t) {
  // This list must hold every tag that set_flag knows, besides "a", "mark" and "font", which
  // inline_node handles itself. A tag left out would be passed through as a plain container
  // whenever it has no style attribute.
  switch (t.size()) {
    case 1: return t[0] == 'b' || t[0] == 'i' || t[0] == 'u' || t[0] == 's' || t[0] == 'a';
    case 2: return t == "em";
    case 3: return t == "ins" || t == "del" || t == "sub" || t == "sup";
    case 4: return t == "code" || t == "mark" || t == "font";
    case 6: return t == "strong" || t == "strike";
    default: return false;
  }
}

// A small copy of just the marks set_flag can change, so that plain formatting tags need not copy
// a whole Marks. A flag added to set_flag must be added here too, or it would stay set after its
// element ends.
struct Flags {
  bool bold, italic, underline, strike, sup, sub, code;
  static Flags of(const Marks& m) { return {m.bold, m.italic, m.underline, m.strike, m.sup, m.sub, m.code}; }
  void into(Marks& m) const {
    m.bold = bold;
    m.italic = italic;
    m.underline = underline;
    m.strike = strike;
    m.sup = sup;
    m.sub = sub;
    m.code = code;
  }
};

// Sets the flag of a formatting tag; false for tags that set no flag.
bool set_flag(std::string_view tag, Marks& m) {
  if (tag == "b" || tag == "strong") m.bold = true;
  else if (tag == "i" || tag == "em") m.italic = true;
  else if (tag == "u" || tag == "ins") m.underline = true;
  else if (tag == "s" || tag == "del" || tag == "strike") m.strike = true;
  else if (tag == "sub") {
    // Subscript and superscript exclude each other and the inner tag wins: in
    // `<sup>a<sub>b</sub></sup>` the "b" is subscript only.
    m.sub = true;
    m.sup = false;
  } else if (tag == "sup") {
    m.sup = true;
    m.sub = false;
  } else if (tag == "code") m.code = true;
  else return false;
  return true;
}

// Appends the runs of one node. `marks` is shared with the siblings that follow, so each path that
// changes it must restore it before returning.
void inline_node(const Node& node, Marks& marks, int depth, bool pre, std::vector<Run>& out, Walk& walk) {
  if (const Text* t = node.text()) {
    const std::string& in = t->text;
    if (in.empty()) return;
    std::string s;
    s.reserve(in.size());
    // One compare for the common byte; only control characters look further.
    auto is_break = [pre](char c) {
      // Outside "pre", a stretch of CR, LF and tab becomes one space while ordinary spaces are
      // kept: "a\r\n\tb" gives "a b". Inside "pre" only CR is treated, and line feeds and tabs are
      // copied.
      return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || (!pre && (c == '\n' || c == '\t')));
    };
    std::size_t i = 0;
    while (i < in.size()) {
      std::size_t j = i;
      while (j < in.size() && !is_break(in[j])) ++j;
      s.append(in, i, j - i);
      if (j == in.size()) break;
      if (pre) {
        // CR LF and a lone CR both become LF.
        s += '\n';
        i = j + 1 < in.size() && in[j + 1] == '\n' ? j + 2 : j + 1;
      } else {
        s += ' ';
        i = j;
        while (i < in.size() && is_break(in[i])) ++i;
      }
    }
    out.push_back(Run::text_run(std::move(s), marks));
    return;
  }
  const El& e = *node.el();
  // This bounds the recursion of the inline walk. Tags below the limit are no longer interpreted,
  // so their content comes out as one text run with the current marks.
  if (depth > kMaxInlineDepth) {
    std::string s;
    for (const Node& c : e.children) text_of_into(c, s);
    // An empty run would only be dropped later; leaving it out keeps the backward search of
    // `line_break` short.
    if (!s.empty()) out.push_back(Run::text_run(std::move(s), marks));
    return;
  }
  const std::string_view tag = e.tag;
  if (tag == "br") {
    // Added without the check in line_break, so two "br" in a row give two line feeds.
    out.push_back(Run::text_run("\n", marks));
    return;
  }
  if (tag == "img") {
    std::optional<std::string> src = safe_src(attr_of(e, "src"));
    // An image whose address is refused leaves no run, and its "alt" text is dropped with it.
    if (!src) return;
    model::Img img;
    img.src = std::move(*src);
    // Only one to four digits count as a width, which also keeps stoul within range; "100px" or
    // "12000" leaves the width unset.
    if (const std::string* w = e.attr("width");
        w && !w->empty() && w->size() <= 4 && std::all_of(w->begin(), w->end(), text::is_digit))
      img.width = std::uint32_t(std::stoul(*w));
    if (const std::string* a = e.attr("alt")) img.alt = std::string(text::first_chars(*a, 300));
    out.push_back(Run::image(std::move(img), marks));
    return;
  }
  if (is_block_tag(tag)) {
    // A block met inside inline content cannot start a paragraph here, so it is set on lines of
    // its own: `a<div>b</div>c` becomes "a", "b" and "c" separated by line feeds.
    line_break(out, marks);
    inline_children(e.children, marks, depth + 1, pre || tag == "pre", out, walk);
    line_break(out, marks);
    return;
  }
  const std::string* style_attr = e.attr("style");
  // Nothing changes the marks here, so there is nothing to save.
  if (!style_attr && !changes_marks(tag)) {
    inline_children(e.children, marks, depth + 1, pre, out, walk);
    return;
  }
  if (!style_attr && tag != "mark" && tag != "a" && tag != "font") {
    const Flags saved = Flags::of(marks);
    set_flag(tag, marks);
    inline_children(e.children, marks, depth + 1, pre, out, walk);
    saved.into(marks);
    return;
  }
  // A style, link or background can change marks beyond the flags, so the whole set is saved.
  Marks saved = marks;
  Marks& m = marks;
  if (tag == "b") {
    // A "b" whose style sets a normal weight is only a wrapper and must not turn its content bold.
    // Spaces are removed first so that "font-weight: normal" matches as well.
    std::string st;
    if (style_attr)
      for (char c : *style_attr)
        if (c != ' ') st += c;
    if (st.find("font-weight:normal") == std::string::npos && st.find("font-weight:400") == std::string::npos)
      m.bold = true;
  } else if (tag == "mark") {
    m.background = "#ffff00";
  } else if (tag == "a") {
    // A refused address leaves the link as it was, so the text itself is still kept.
    if (auto href = safe_href(attr_of(e, "href"))) m.link = std::move(*href);
  } else {
    set_flag(tag, m);
  }
  if (tag == "font") {
    // The old attributes are rewritten as declarations ahead of the style text, so that all go
    // through the same reading: color "red" with size "3" becomes "color:red;font-size:12pt".
    std::vector<std::string> parts;
    if (const std::string* c = e.attr("color")) parts.push_back("color:" + *c);
    if (const std::string* f = e.attr("face")) parts.push_back("font-family:" + *f);
    if (const std::string* z = e.attr("size"))
      if (auto pt = font_size_attr(*z)) parts.push_back("font-size:" + *pt);
    if (style_attr) parts.push_back(*style_attr);
    std::string style;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k) style += ';';
      style += parts[k];
    }
    // The joined text is local to this block, so it bypasses the cache in Walk, whose keys would
    // be left pointing at a destroyed string.
    apply_inline_css(m, css(std::string_view(style), kInlineNames));
  } else {
    if (style_attr) apply_inline_css(m, walk.inline_decls(*style_attr));
  }
  inline_children(e.children, m, depth + 1, pre, out, walk);
  marks = std::move(saved);
}

// The paragraph of the gathered runs; empties `runs` for the next one.
Para finish_para(model::PType ptype, std::vector<Run>& runs, const Marks& marks) {
  Para p;
  p.ptype = ptype;
  // Drops one line feed at the end of the text, such as the one line_break adds after a last
  // block; "a\n\n" keeps its first. A run left empty by this is removed below.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (!it->text.empty()) {
      if (!it->img && it->text.back() == '\n') it->text.pop_back();
      break;
    }
  // Normalised in place: empty runs go, neighbouring text runs with equal marks merge, and
  // without any text left one empty run keeps the marks of the first run (or the given ones).
  std::size_t kept = 0;
  // The first `kept` entries are the finished runs. Bold "a", an empty run, bold "b" and plain "c"
  // end as "ab" and "c" with `kept` at 2.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    if (r.text.empty() && !r.img) continue;
    // Images never merge, so text on either side of one stays in separate runs.
    if (kept > 0 && !r.img && !runs[kept - 1].img && runs[kept - 1].marks == r.marks) {
      runs[kept - 1].text += r.text;
      continue;
    }
    // The test avoids moving a run onto itself.
    if (kept != i) runs[kept] = std::move(r);
    ++kept;
  }
  if (kept == 0) {
    // With nothing kept no run has been moved, so the first one still has its marks.
    Marks first = runs.empty() ? marks : std::move(runs.front().marks);
    p.runs.assign(1, Run::text_run("", std::move(first)));
  } else {
    // Moves out just the kept runs, leaving the shared list's storage for the next paragraph.
    p.runs.assign(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.begin() + std::ptrdiff_t(kept)));
  }
  runs.clear();
  return p;
}

Para para_from(model::PType ptype, const NodeRefs& nodes, const Marks& marks, bool pre, Walk& walk);

// Makes the pending inline nodes of a block walk into a paragraph, unless they hold nothing
// but white space.
void flush(NodeRefs& pending, std::vector<Block>& out, Walk& walk) {
  // This first test skips the white space between blocks without building a paragraph for it.
  bool any = std::any_of(pending.begin(), pending.end(), [](const Node* n) { return !is_space_text(*n); });
  if (any) {
    Para p = para_from(model::PType::P, pending, Marks{}, false, walk);
    bool blank =
        std::all_of(p.runs.begin(), p.runs.end(), [](const Run& r) { return !r.img && text::all_space(r.text); });
    // Elements may still yield only white space, as `<b> </b>` does, and that gives no paragraph
    // either.
    if (!blank) out.emplace_back(std::move(p));
  }
  pending.clear();
}

// Collects rows in document order, entering only the section elements. Rows of a table nested in a
// cell are therefore not taken as rows of the outer one.
void walk_rows(const El& e, std::vector<const El*>& rows) {
  for (const Node& c : e.children) {
    const El* x = c.el();
    if (!x) continue;
    if (x->tag == "tr"sv) rows.push_back(x);
    else if (x->tag == "tbody"sv || x->tag == "thead"sv || x->tag == "tfoot"sv) walk_rows(*x, rows);
  }
}

// Reads a span of 0 to 2 digits after leading zeros, so the result is 1 to 99 and fits the byte.
// "+3" gives 3 and "007" gives 7, while "0", "-2" and "100" give 1.
std::uint8_t span_attr(const El& e, std::string_view name) {
  const std::string* v = e.attr(name);
  if (!v) return 1;
  std::string_view s = *v;
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), text::is_digit)) return 1;
  std::size_t z = 0;
  while (z < s.size() && s[z] == '0') ++z;
  s.remove_prefix(z);
  if (s.empty() || s.size() > 2) return 1;
  return std::uint8_t(std::stoi(std::string(s)));
}

Para para_from(model::PType ptype, const NodeRefs& nodes, const Marks& marks, bool pre, Walk& walk) {
  walk.runs.clear();
  // The walk needs marks it can change; the untouched originals go to finish_para for a paragraph
  // that ends up without runs.
  Marks m = marks;
  for (const Node* n : nodes) inline_node(*n, m, 0, pre, walk.runs, walk);
  return finish_para(ptype, walk.runs, marks);
}

Para para_from(model::PType ptype, const Nodes& nodes, const Marks& marks, bool pre, Walk& walk) {
  walk.runs.clear();
  Marks m = marks;
  inline_children(nodes, m, 0, pre, walk.runs, walk);
  return finish_para(ptype, walk.runs, marks);
}

std::optional<Block> table_from(const El& table, Walk& walk) {
  std::vector<const El*> rows;
  walk_rows(table, rows);
  model::Table t;
  // Rows without cells are skipped but still count towards the limit, as `r` counts the rows
  // found. Rows and cells past the limits are dropped.
  for (std::size_t r = 0; r < rows.size() && r < model::Table::kMaxRows; ++r) {
    std::vector<model::Cell> cells;
    for (const Node& c : rows[r]->children) {
      const El* x = c.el();
      if (!x || (x->tag != "td"sv && x->tag != "th"sv)) continue;
      if (cells.size() == model::Table::kMaxCols) break;
      model::Cell cell;
      // A cell holds a single paragraph, so blocks inside it, even a nested table, go through the
      // inline walk and become lines of text.
      cell.para = para_from(model::PType::P, x->children, Marks{}, false, walk);
      const Decls& d = walk.block_decls(*x, Walk::cell);
      apply_block_css(cell.para, d);
      for (const auto& [n, v] : d)
        if (n == "background-color") cell.background = v;
      cell.header = x->tag == "th"sv;
      cell.colspan = span_attr(*x, "colspan");
      cell.rowspan = span_attr(*x, "rowspan");
      cells.push_back(std::move(cell));
    }
    if (!cells.empty()) t.rows.push_back(std::move(cells));
  }
  if (t.rows.empty()) return std::nullopt;
  return Block(std::move(t));
}

// Appends one paragraph per item, each carrying its list kind and level, since nesting is stored
// as a number and not as a tree. An "ol" is ordered even within a check list, while a "ul"
// inherits the check kind through `check`.
void list_into(const El& list, int level, bool check, std::vector<Block>& out, Walk& walk) {
  const model::ListKind kind = list.tag == "ol"sv                     ? model::ListKind::ordered
                               : check || list.has_attr("data-check") ? model::ListKind::check
                                                                      : model::ListKind::bullet;
  const bool inner_check = kind == model::ListKind::check;
  // Lists nested deeper than level 8 are still read, but their items share that level.
  level = std::min(level, 8);
  const Decls& list_decls = walk.block_decls(list, Walk::block);
  const model::ListInfo plain{kind, std::uint8_t(level), false};
  NodeRefs pending;
  bool had_child_list = false;
  // Loose content between the items becomes an item of its own, never a checked one, and white
  // space alone gives none.
  auto flush_list = [&] {
    bool any = std::any_of(pending.begin(), pending.end(), [](const Node* n) { return !is_space_text(*n); });
    if (any) {
      Para p = para_from(model::PType::P, pending, Marks{}, false, walk);
      apply_block_css(p, list_decls);
      p.list = plain;
      out.emplace_back(std::move(p));
    }
    pending.clear();
  };
  for (const Node& c : list.children) {
    const El* x = c.el();
    if (x && x->tag == "li"sv) {
      // Must come before the item is added, or loose content ahead of it would end up behind it.
      flush_list();
      had_child_list = true;
      // Lists directly inside the item are set aside and follow its paragraph: "a", a nested list
      // and "b" give one item "ab" and then the nested items.
      std::vector<const El*> lists;
      NodeRefs content;
      for (const Node& k : x->children) {
        const El* y = k.el();
        if (y && (y->tag == "ul"sv || y->tag == "ol"sv)) lists.push_back(y);
        else content.push_back(&k);
      }
      // An item whose content is one paragraph element takes that element's children, and its
      // kind unless it is "p": a numbered heading is written as "<li><h1>...</h1></li>".
      model::PType ptype = model::PType::P;
      bool pre = false;
      // Nested lists are already out of the count, but a white space text node beside the element
      // still counts and prevents this case.
      if (const El* only = content.size() == 1 ? content[0]->el() : nullptr; only && is_para_tag(only->tag)) {
        // The result is used unchecked, so a tag added to is_para_tag must also be a name that
        // from_name knows.
        ptype = *model::PType::from_name(only->tag);
        pre = ptype == model::PType::Pre;
        NodeRefs inner;
        for (const Node& k : only->children) inner.push_back(&k);
        content = std::move(inner);
      }
      const Decls& item_decls = walk.block_decls(*x, Walk::item);
      Marks m;
      // The item's style serves twice: its inline properties set the starting marks of the text,
      // and its block properties go to the paragraph below.
      apply_inline_css(m, item_decls);
      Para p = para_from(ptype, content, m, pre, walk);
      apply_block_css(p, list_decls);
      // The item's own declarations are applied last, after those of the list.
      apply_block_css(p, item_decls);
      p.list = model::ListInfo{kind, std::uint8_t(level), inner_check && x->has_attr("data-checked")};
      out.emplace_back(std::move(p));
      for (const El* l : lists) list_into(*l, level + 1, inner_check, out, walk);
    } else if (x && (x->tag == "ul"sv || x->tag == "ol"sv)) {
      flush_list();
      had_child_list = true;
      // A list placed directly in a list, without an item around it, counts as one level deeper.
      list_into(*x, level + 1, inner_check, out, walk);
    } else {
      pending.push_back(&c);
    }
  }
  flush_list();
  // A list without items still leaves one empty item, so `<ul></ul>` after a plain paragraph stays
  // visible. Nothing is added when the last block is already a list paragraph, as when flush_list
  // has just made one.
  if (!had_child_list && (out.empty() || !is_list_para(out.back()))) {
    Para p;
    p.list = plain;
    out.emplace_back(std::move(p));
  }
}

// Loose nodes wait in `pending` until a block or the end of the siblings, so neighbouring text and
// inline elements share one paragraph.
void blocks_into(const Nodes& nodes, int depth, std::vector<Block>& out, Walk& walk) {
  NodeRefs pending;
  for (const Node& n : nodes) {
    const El* e = n.el();
    if (!e) {
      pending.push_back(&n);
      continue;
    }
    const std::string_view tag = e->tag;
    if (auto pt = is_para_tag(tag) ? model::PType::from_name(tag) : std::nullopt) {
      flush(pending, out, walk);
      const bool pre = tag == "pre";
      Para p = para_from(*pt, e->children, Marks{}, pre, walk);
      // A "pre" takes none of its block declarations.
      if (!pre) apply_block_css(p, walk.block_decls(*e, Walk::block));
      out.emplace_back(std::move(p));
    } else if (tag == "ul" || tag == "ol") {
      flush(pending, out, walk);
      list_into(*e, 0, false, out, walk);
    } else if (tag == "hr") {
      flush(pending, out, walk);
      out.emplace_back(model::Separator{e->has_attr("data-page")});
    } else if (tag == "table") {
      flush(pending, out, walk);
      // A table without any cell adds no block, though the text before it has already been
      // flushed.
      if (auto t = table_from(*e, walk)) out.push_back(std::move(*t));
    } else if (is_block_tag(tag)) {
      if (depth > kMaxBlockDepth) {
        // Too deep to enter, the container joins the loose inline content, where the inline walk
        // turns its blocks into lines.
        pending.push_back(&n);
        continue;
      }
      flush(pending, out, walk);
      // Only a "div" without a direct block child becomes a paragraph itself, even when empty.
      // Other containers, such as a "div" holding a "p", are entered, and their own declarations
      // are not passed on to the blocks inside.
      bool block_child = tag != "div" || std::any_of(e->children.begin(), e->children.end(), [](const Node& c) {
                           const El* x = c.el();
                           return x && is_block_tag(x->tag);
                         });
      if (!block_child) {
        Para p = para_from(model::PType::P, e->children, Marks{}, false, walk);
        apply_block_css(p, walk.block_decls(*e, Walk::block));
        out.emplace_back(std::move(p));
      } else {
        blocks_into(e->children, depth + 1, out, walk);
      }
    } else if (tag == "html" || tag == "body") {
      flush(pending, out, walk);
      blocks_into(e->children, depth + 1, out, walk);
    } else if (depth <= kMaxBlockDepth &&
               std::any_of(e->children.begin(), e->children.end(), [](const Node& c) { return has_block(c); })) {
      // An inline element that holds a block somewhere below is entered as a container, so
      // `<span><p>a</p><p>b</p></span>` gives two paragraphs and not one with a line break.
      flush(pending, out, walk);
      blocks_into(e->children, depth + 1, out, walk);
    } else {
      pending.push_back(&n);
    }
  }
  flush(pending, out, walk);
}

}  // namespace

void inline_runs(const Nodes& nodes, const Marks& marks, int depth, bool pre, std::vector<Run>& out) {
  // Runs go straight to the caller's list and are not trimmed or merged, as finish_para is not
  // called.
  Walk walk;
  Marks m = marks;
  inline_children(nodes, m, depth, pre, out, walk);
}

Para para_from(model::PType ptype, const NodeRefs& nodes, const Marks& marks, bool pre) {
  Walk walk;
  return para_from(ptype, nodes, marks, pre, walk);
}

Para para_from(model::PType ptype, const Nodes& nodes, const Marks& marks, bool pre) {
  Walk walk;
  return para_from(ptype, nodes, marks, pre, walk);
}

// Looks through the whole subtree, unlike the test for a "div" in blocks_into, which sees direct
// children only.
bool has_block(const Node& node) {
  const El* e = node.el();
  if (!e) return false;
  if (is_block_tag(e->tag)) return true;
  return std::any_of(e->children.begin(), e->children.end(), [](const Node& c) { return has_block(c); });
}

std::optional<Block> table_from(const El& table) {
  Walk walk;
  return table_from(table, walk);
}

void list_into(const El& list, int level, bool check, std::vector<Block>& out) {
  Walk walk;
  list_into(list, level, check, out, walk);
}

void blocks_into(const Nodes& nodes, int depth, std::vector<Block>& out) {
  Walk walk;
  blocks_into(nodes, depth, out, walk);
}

std::vector<Block> blocks_of(const El& root) {
  std::vector<Block> out;
  blocks_into(root.children, 0, out);
  if (out.empty()) out.emplace_back(Para{});
  return out;
}

std::vector<Block> parse_body(std::string_view text) { return blocks_of(parse_tree(text)); }

// The returned view points into `source`. Fields of `doc` that the header does not give keep their
// values.
std::string_view split_source(std::string_view source, model::Doc& doc) {
  std::string_view body = source;
  std::string_view lead = text::trim_start(source);
  if (lead.size() >= 13 && lead.starts_with(kMarker)) {
    // The marker has 12 characters, so this also skips the one after it, such as the space in
    // `<!--vorn:doc {"title":"A"}-->`.
    std::string_view rest = lead.substr(13);
    std::size_t close = rest.find("-->");
    std::optional<json::Json> head;
    if (close != std::string_view::npos) {
      json::Parsed j = json::parse(text::trim(rest.substr(0, close)));
      if (j.ok()) head = j.value();
    }
    std::size_t lf = rest.find('\n');
    // The header line never holds a line feed. A header without its "-->", or one whose "-->"
    // lies past a line feed with no readable JSON before it, ends at the first line feed, so
    // the body is kept.
    if (close == std::string_view::npos || (lf < close && !(head && head->as_obj()))) {
      std::string_view line = lf == std::string_view::npos ? rest : rest.substr(0, lf);
      json::Parsed j = json::parse(text::trim(line));
      // The first attempt may have read a value that is not an object, which must not survive if
      // this line fails to parse.
      head.reset();
      if (j.ok()) head = j.value();
      body = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    } else {
      body = rest.substr(close + 3);
      // One line feed after the header belongs to it; further ones stay in the body.
      if (body.starts_with('\n')) body.remove_prefix(1);
    }
    // A header that is not a JSON object sets nothing, but it is still cut from the body.
    if (head && head->as_obj()) {
      if (const json::Json* t = head->get("title"); t && t->as_str())
        doc.title = std::string(text::first_chars(*t->as_str(), 200));
      if (const json::Json* s = head->get("size"); s && s->as_str() && *s->as_str() == "letter")
        doc.page = model::PageSize::Letter;
    }
  }
  return body;
}

model::Doc parse_source(std::string_view source) {
  model::Doc doc;
  // split_source sets title and page size on the same `doc` before its result is parsed into
  // blocks.
  doc.blocks = parse_body(split_source(source, doc));
  return doc;
}

}  // namespace html
