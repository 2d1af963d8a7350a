/*
 * Turns a document model into HTML text. The blocks are walked once and cut into entries: a
 * separator, a table, a plain paragraph or a whole run of list paragraphs. Each entry is handed
 * over as a small writer function, so the same walk can fill a list of strings or one joined body.
 * The writers append to a caller's string, and lists are built by two functions calling each
 * other, one splitting items into sibling lists and one writing a single list with its deeper
 * items inside.
 */
#include "doc-core/html_write.h"

#include <algorithm>
#include <cmath>

#include "doc-core/html_text.h"
#include "doc-core/json.h"

namespace html {

namespace {

using model::Para;
using Items = std::span<const Para* const>;

void put_esc_text(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\xC2':
        if (i + 1 < s.size() && s[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
}

// Quotes must be escaped here because the values are written between double quotes.
void put_esc_attr(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

const char* ptype_tag(model::PType t) {
  switch (t) {
    case model::PType::H1: return "h1";
    case model::PType::H2: return "h2";
    case model::PType::H3: return "h3";
    case model::PType::H4: return "h4";
    case model::PType::Quote: return "blockquote";
    case model::PType::Pre: return "pre";
    default: return "p";
  }
}

// Null means that no text-align is written, which is the case for every alignment not listed.
const char* align_css(model::Align a) {
  switch (a) {
    case model::Align::Center: return "center";
    case model::Align::Right: return "right";
    case model::Align::Justify: return "justify";
    default: return nullptr;
  }
}

// A paragraph outside a list counts as level 0, so mixed items can be compared by level.
int eff_level(const Para* p) { return p->list ? p->list->level : 0; }

// Writes the whole style attribute with its leading space, or nothing when no property differs
// from the default. The value needs no escaping because it is built from fixed words and numbers.
void put_block_style(std::string& out, const Para& p) {
  std::string d;
  if (const char* a = align_css(p.align)) {
    d += "text-align:";
    d += a;
  }
  // A line height within 0.001 of 1.15 is taken as the default and left out; the tolerance absorbs
  // float rounding.
  if (p.line_height && std::fabs(*p.line_height - 1.15f) > 0.001f) {
    if (!d.empty()) d += ';';
    d += "line-height:";
    d += json::num(*p.line_height);
  }
  if (p.indent > 0) {
    if (!d.empty()) d += ';';
    d += "margin-left:";
    // Rounded to whole pixels: an indent of 12.6 is written as 13px.
    d += json::num(std::round(double(p.indent)));
    d += "px";
  }
  if (d.empty()) return;
  out += " style=\"";
  out += d;
  out += '"';
}

void put_run(std::string& out, const model::Run& r) {
  // An image run ends here: its text and its marks are not written, though a link around it still
  // is, since the caller opens that.
  if (r.img) {
    out += "<img src=\"";
    put_esc_attr(out, r.img->src);
    out += '"';
    if (!r.img->alt.empty()) {
      out += " alt=\"";
      put_esc_attr(out, r.img->alt);
      out += '"';
    }
    if (r.img->width) {
      out += " width=\"";
      out += std::to_string(*r.img->width);
      out += '"';
    }
    out += '>';
    return;
  }
  const model::Marks& m = r.marks;
  // The order here must match that of the flags below. Tags open in this order and close in
  // reverse, so bold and italic give "<strong><em>x</em></strong>", with the style span innermost.
  static constexpr const char* kTags[] = {"strong", "em", "u", "s", "sup", "sub", "code"};
  const bool flags[] = {m.bold, m.italic, m.underline, m.strike, m.sup, m.sub, m.code};
  for (int k = 0; k < 7; ++k)
    if (flags[k]) {
      out += '<';
      out += kTags[k];
      out += '>';
    }
  std::string decl;
  auto add = [&](std::string_view name, std::string_view value) {
    if (!decl.empty()) decl += ';';
    decl += name;
    decl += value;
  };
  if (m.color) add("color:", *m.color);
  if (m.background) add("background-color:", *m.background);
  if (m.size) add("font-size:", json::num(*m.size) + "pt");
  if (m.font) {
    std::string f = *m.font;
    // Double quotes around a font name become single ones, which CSS reads alike, so they need no
    // escaping inside the attribute.
    std::replace(f.begin(), f.end(), '"', '\'');
    add("font-family:", f);
  }
  if (!decl.empty()) {
    out += "<span style=\"";
    // Colours and font names are free strings from the model, so the joined declarations are
    // escaped as one value.
    put_esc_attr(out, decl);
    out += "\">";
  }
  // Element text never holds a line feed: each becomes "<br>".
  std::string_view t = r.text;
  // The piece after the last line feed is written too, even when empty: "a\nb" gives "a<br>b" and
  // "a\n" gives "a<br>".
  std::size_t i = 0;
  while (true) {
    std::size_t nl = t.find('\n', i);
    put_esc_text(out, t.substr(i, nl == std::string_view::npos ? std::string_view::npos : nl - i));
    if (nl == std::string_view::npos) break;
    out += "<br>";
    i = nl + 1;
  }
  if (!decl.empty()) out += "</span>";
  for (int k = 7; k-- > 0;)
    if (flags[k]) {
      out += "</";
      out += kTags[k];
      out += '>';
    }
}

// Whether the inline HTML, with every "<br>" removed, is empty or white space only.
bool blank_inline(std::string_view h) {
  // Any tag other than "<br>" starts with "<", which is not white space, so an empty-looking
  // "<strong> </strong>" counts as content.
  std::size_t i = 0;
  while (i < h.size()) {
    if (h.substr(i, 4) == "<br>") {
      i += 4;
      continue;
    }
    if (!utf8::is_space(utf8::next(h, i))) return false;
  }
  return true;
}

void put_para_inner(std::string& out, const Para& p) {
  std::size_t start = out.size();
  // Points at the link of the current group of runs and is valid only while in_group is true, so
  // in_group has to be tested first. Neighbouring runs with equal links share one "<a>" element
  // even when their other marks differ.
  const std::optional<std::string>* open_link = nullptr;
  bool in_group = false;
  for (const model::Run& r : p.runs) {
    // Skipped runs neither open nor close a link. This holds for images as well: an image run is
    // written only if its text is not empty.
    if (r.text.empty()) continue;
    if (!in_group || r.marks.link != *open_link) {
      if (in_group && *open_link) out += "</a>";
      open_link = &r.marks.link;
      in_group = true;
      if (*open_link) {
        out += "<a href=\"";
        put_esc_attr(out, **open_link);
        out += "\">";
      }
    }
    put_run(out, r);
  }
  if (in_group && *open_link) out += "</a>";
  bool ends_lf = false;
  for (auto it = p.runs.rbegin(); it != p.runs.rend(); ++it)
    if (!it->text.empty()) {
      ends_lf = it->text.back() == '\n';
      break;
    }
  // Browsers do not show a line break that ends a block, so a text ending in a line feed gets a
  // second one: "a\n" becomes "a<br><br>".
  if (ends_lf) out += "<br>";
  // This view points into out, so it must not be used after the resize below. Only the part from
  // start on is judged, as out may already hold earlier entries.
  std::string_view mine = std::string_view(out).substr(start);
  if (blank_inline(mine) && mine.find("<img ") == std::string_view::npos) {
    out.resize(start);
    out += "<br>";
  }
}

void put_list_at(std::string& out, Items items, int level);

// Splits the items into sibling lists at their lowest level m. A piece that starts with a list
// item ends before the next item at level m that has another kind or no list; one that starts with
// a plain paragraph ends before the next list item at level m. For example, ordered 0, bullet 1,
// bullet 0 gives an "ol" holding the first two items, then a "ul".
void put_nested(std::string& out, Items items) {
  if (items.empty()) return;
  int m = eff_level(items[0]);
  for (const Para* p : items) m = std::min(m, eff_level(p));
  std::size_t s = 0;
  while (s < items.size()) {
    const Para* first = items[s];
    std::size_t t = s + 1;
    if (!first->list) {
      while (t < items.size() && !(items[t]->list && eff_level(items[t]) == m)) ++t;
    } else {
      while (t < items.size() &&
             !(eff_level(items[t]) == m && (!items[t]->list || items[t]->list->kind != first->list->kind)))
        ++t;
    }
    put_list_at(out, items.subspan(s, t - s), m);
    s = t;
  }
}

void put_list_at(std::string& out, Items items, int level) {
  const char* tag = "ul";
  bool check = false;
  // The first item at exactly this level decides the kind of list; without one it stays a plain
  // "ul".
  for (const Para* p : items)
    if (eff_level(p) == level) {
      if (p->list && p->list->kind == model::ListKind::ordered) tag = "ol";
      else if (p->list && p->list->kind == model::ListKind::check) check = true;
      break;
    }
  out += '<';
  out += tag;
  if (check) out += " data-check";
  out += '>';
  std::size_t d = 0;
  while (d < items.size()) {
    std::size_t e = d + 1;
    while (e < items.size() && items[e]->list && items[e]->list->level > level) ++e;
    const Para* item = items[d];
    // A deeper item with no item before it to hold it, as when levels run 1, 0: its list goes
    // straight into this one, without an "li". The nested items all lie above this level, so the
    // recursion climbs and must end.
    if (item->list && item->list->level > level) {
      put_nested(out, items.subspan(d, e - d));
    } else {
      out += "<li";
      if (check && item->list && item->list->checked) out += " data-checked";
      put_block_style(out, *item);
      out += '>';
      // An item of another kind than body text (a numbered heading) keeps it as the one element
      // inside the item; a reader that does not know the form still reads the item's text.
      const char* inner = item->ptype == model::PType::P ? nullptr : ptype_tag(item->ptype);
      if (inner) {
        out += '<';
        out += inner;
        out += '>';
      }
      put_para_inner(out, *item);
      if (inner) {
        out += "</";
        out += inner;
        out += '>';
      }
      // Deeper items go inside the "li" they follow. A jump from level 0 to 2 adds just one inner
      // list, since nesting starts at the lowest level found.
      if (e > d + 1) put_nested(out, items.subspan(d + 1, e - d - 1));
      out += "</li>";
    }
    d = e;
  }
  out += "</";
  out += tag;
  out += '>';
}

void put_table(std::string& out, const model::Table& t) {
  out += "<table><tbody>";
  for (const auto& row : t.rows) {
    out += "<tr>";
    for (const model::Cell& c : row) {
      const char* tag = c.header ? "th" : "td";
      out += '<';
      out += tag;
      // A span of 1 is the HTML default and is left out.
      if (c.colspan >= 2) {
        out += " colspan=\"";
        out += std::to_string(c.colspan);
        out += '"';
      }
      if (c.rowspan >= 2) {
        out += " rowspan=\"";
        out += std::to_string(c.rowspan);
        out += '"';
      }
      std::string d;
      // Of the cell paragraph's block properties only the alignment is written, together with the
      // cell's own background.
      if (const char* a = align_css(c.para.align)) {
        d += "text-align:";
        d += a;
      }
      if (c.background) {
        if (!d.empty()) d += ';';
        d += "background-color:";
        d += *c.background;
      }
      if (!d.empty()) {
        out += " style=\"";
        put_esc_attr(out, d);
        out += '"';
      }
      out += '>';
      put_para_inner(out, c.para);
      out += "</";
      out += tag;
      out += '>';
    }
    out += "</tr>";
  }
  out += "</tbody></table>";
}

// Appends the entries of the document, calling `sep` before every entry but the first.
template <class Emit>
void each_line(const model::Doc& doc, Emit&& emit) {
  const auto& blocks = doc.blocks;
  if (blocks.empty()) {
    // An empty document still yields one blank paragraph, so the output always has at least one
    // entry.
    emit([](std::string& out) { out += "<p><br></p>"; });
    return;
  }
  // Reused for every list run and read by reference in the writer, so emit has to call the writer
  // before it returns.
  std::vector<const Para*> group;
  std::size_t i = 0;
  while (i < blocks.size()) {
    const model::Block& b = blocks[i];
    if (const model::Separator* s = b.as_sep()) {
      emit([&](std::string& out) { out += s->page_break ? "<hr data-page>" : "<hr>"; });
      ++i;
    } else if (const model::Table* t = b.as_table()) {
      emit([&](std::string& out) { put_table(out, *t); });
      ++i;
    } else {
      const Para& p = *b.as_para();
      if (!p.list) {
        emit([&](std::string& out) {
          const char* tag = ptype_tag(p.ptype);
          out += '<';
          out += tag;
          if (p.ptype != model::PType::Pre) put_block_style(out, p);
          out += '>';
          put_para_inner(out, p);
          out += "</";
          out += tag;
          out += '>';
        });
        ++i;
        continue;
      }
      // A run of list paragraphs up to the first non-list block or level-0 item of another kind.
      group.clear();
      group.push_back(&p);
      std::size_t j = i + 1;
      for (; j < blocks.size(); ++j) {
        const Para* q = blocks[j].as_para();
        // Items of another kind at deeper levels stay in the group, where the nesting code sorts
        // them out.
        if (!q || !q->list || (q->list->level == 0 && q->list->kind != p.list->kind)) break;
        group.push_back(q);
      }
      emit([&](std::string& out) {
        int m = eff_level(group[0]);
        for (const Para* q : group) m = std::min(m, eff_level(q));
        const bool ordered = p.list->kind == model::ListKind::ordered;
        const bool check = p.list->kind == model::ListKind::check;
        // Adds one wrapper list for each level missing below the lowest item: a group starting at
        // level 2 gets two wrappers, and its items then sit three lists deep.
        for (int k = 0; k < m; ++k) out += ordered ? "<ol>" : check ? "<ul data-check>" : "<ul>";
        // `nested` writes a group that starts at its lowest level exactly as one list would,
        // and in addition keeps a change of kind at that level.
        if (group.size() == 1) put_list_at(out, group, eff_level(group[0]));
        else put_nested(out, group);
        for (int k = 0; k < m; ++k) out += ordered ? "</ol>" : "</ul>";
      });
      i = j;
    }
  }
}

}  // namespace

std::string esc_text(std::string_view s) {
  std::string out;
  put_esc_text(out, s);
  return out;
}

std::string esc_attr(std::string_view s) {
  std::string out;
  put_esc_attr(out, s);
  return out;
}

std::string block_style(const Para& p) {
  std::string out;
  put_block_style(out, p);
  return out;
}

std::string para_inner(const Para& p) {
  std::string out;
  put_para_inner(out, p);
  return out;
}

std::string list_html_at(Items items, int level) {
  std::string out;
  put_list_at(out, items, level);
  return out;
}

std::string nested(Items items) {
  std::string out;
  put_nested(out, items);
  return out;
}

std::string head_line(const model::Doc& doc) {
  // The values are added raw because they have already been quoted as JSON.
  json::Obj o;
  o.raw("title", json::quote(doc.title));
  o.raw("size", json::quote(doc.page == model::PageSize::Letter ? "letter" : "a4"));
  return "<!--vorn:doc " + o.finish() + "-->";
}

// One string per entry, without the head line. Each writer finishes before the next string is
// added, so growing the vector cannot invalidate the reference it writes to.
std::vector<std::string> to_lines(const model::Doc& doc) {
  std::vector<std::string> lines;
  each_line(doc, [&](auto&& write) {
    lines.emplace_back();
    write(lines.back());
  });
  return lines;
}

std::string to_body(const model::Doc& doc) {
  std::string out;
  bool first = true;
  each_line(doc, [&](auto&& write) {
    // The line feed goes between entries only, so the body does not end with one.
    if (!first) out += '\n';
    first = false;
    write(out);
  });
  return out;
}

std::string to_source(const model::Doc& doc) {
  std::string out = head_line(doc);
  out += '\n';
  out += to_body(doc);
  return out;
}

}  // namespace html
