/*
 * Turns short literals into model objects and turns blocks back into text that a test can compare
 * or print. The builders nest: txt() makes a run, para() and item() wrap runs, doc() wraps blocks.
 * In the other direction show() calls show_para(), which calls show_marks().
 */
#pragma once
// Small builders for documents in the format tests.
#include <string>
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace fmt_test {

inline model::Run txt(std::string t, model::Marks m = {}) { return model::Run::text_run(std::move(t), std::move(m)); }

inline model::Para para(std::vector<model::Run> runs, model::PType t = model::PType::P) {
  model::Para p;
  // The runs are kept as given, without normalize(), so a test can set up neighbouring runs with
  // equal marks.
  p.runs = std::move(runs);
  p.ptype = t;
  return p;
}

// An empty text still gives one run, not a paragraph without runs.
inline model::Para para(std::string text, model::PType t = model::PType::P) { return para({txt(std::move(text))}, t); }

inline model::Para item(std::string text, model::ListKind k, int level, bool checked = false) {
  model::Para p = para(std::move(text));
  // The level must fit in 8 bits: 256 would wrap to 0.
  p.list = model::ListInfo{k, std::uint8_t(level), checked};
  return p;
}

inline model::Doc doc(std::vector<model::Block> blocks, std::string title = "") {
  model::Doc d;
  d.title = std::move(title);
  d.blocks = std::move(blocks);
  return d;
}

}  // namespace fmt_test

namespace fmt_test {

// A readable one-line-per-block form of blocks, for comparisons and failure messages.
inline std::string show_marks(const model::Marks& m) {
  std::string o;
  // Marks that are off or unset print nothing, so bold red text ends in "|b|color=red".
  auto f = [&](bool on, const char* n) {
    if (on) o += std::string("|") + n;
  };
  f(m.bold, "b");
  f(m.italic, "i");
  f(m.underline, "u");
  f(m.strike, "s");
  f(m.sup, "sup");
  f(m.sub, "sub");
  f(m.code, "code");
  if (m.color) o += "|color=" + *m.color;
  if (m.background) o += "|bg=" + *m.background;
  // std::to_string prints six decimals, so 10.5 shows as 10.500000.
  if (m.size) o += "|size=" + std::to_string(*m.size);
  if (m.font) o += "|font=" + *m.font;
  if (m.link) o += "|link=" + *m.link;
  return o;
}

inline std::string show_para(const model::Para& p) {
  // Both tables are indexed by the enum's value, so they must keep its order and grow with it.
  static const char* types[] = {"p", "h1", "h2", "h3", "h4", "quote", "pre"};
  static const char* kinds[] = {"bullet", "ordered", "check"};
  std::string o = types[p.ptype];
  if (p.list)
    o += std::string(" ") + kinds[p.list->kind] + std::to_string(p.list->level) + (p.list->checked ? "x" : "");
  if (p.align != model::Align::Left) o += " align" + std::to_string(int(p.align));
  if (p.indent != 0) o += " indent" + std::to_string(p.indent);
  if (p.line_height) o += " lh" + std::to_string(*p.line_height);
  o += ":";
  // Each run has its own brackets, so "[ab]" and "[a][b]" tell one run from two. A ticked check
  // item at level 1 reads "p check1x:[milk]".
  for (const model::Run& r : p.runs) {
    if (r.img)
      o += "[img " + r.img->src + (r.img->width ? " w" + std::to_string(*r.img->width) : "") +
           (r.img->alt.empty() ? "" : " alt=" + r.img->alt) + show_marks(r.marks) + "]";
    else o += "[" + r.text + show_marks(r.marks) + "]";
  }
  return o;
}

inline std::string show(const std::vector<model::Block>& blocks) {
  std::string o;
  for (const model::Block& b : blocks) {
    if (const model::Para* p = b.as_para()) o += show_para(*p);
    else if (const model::Separator* s = b.as_sep()) o += s->page_break ? "---page" : "---";
    else {
      o += "table";
      // A block that is neither paragraph nor separator is taken to be a table, with no null
      // check.
      for (const auto& row : b.as_table()->rows) {
        o += " {";
        for (const model::Cell& c : row) {
          o += " <";
          if (c.header) o += "th ";
          // Both spans are printed when either is above 1: a header cell two columns wide gives
          // "<th 2x1 p:[a]>".
          if (c.cols() > 1 || c.rows() > 1) o += std::to_string(c.colspan) + "x" + std::to_string(c.rowspan) + " ";
          if (c.background) o += "bg=" + *c.background + " ";
          o += show_para(c.para) + ">";
        }
        o += " }";
      }
    }
    o += "\n";
  }
  return o;
}

}  // namespace fmt_test
