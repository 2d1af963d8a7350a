/*
 * Lets the edit tests build a Doc in one expression and compare it as one line of text. The
 * builders nest: item() and table() start from para(), and doc() wraps the finished blocks. show()
 * leaves out marks, alignment, indent and line height, so tests of those must look at the
 * paragraph itself.
 */
#pragma once
// Small builders and a one-line rendering of documents for the edit tests.
#include <ostream>
#include <string>
#include <vector>

#include "doc-core/edit.h"

namespace model {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to live in the
// namespace of the types they print.
inline void PrintTo(const Pos& p, std::ostream* os) { *os << "(" << p.slot << ", " << p.offset << ")"; }
// Size, colour and font are not printed, so two runs that differ only there look the same in a
// failure message.
inline void PrintTo(const Run& r, std::ostream* os) {
  *os << "\"" << r.text << "\"" << (r.marks.bold ? " bold" : "") << (r.marks.italic ? " italic" : "")
      << (r.marks.link ? " link" : "") << (r.img ? " img" : "");
}
}  // namespace model

namespace fx {

using model::Block;
using model::Doc;
using model::Marks;
using model::Para;
using model::Pos;
using model::PType;
using MRun = model::Run;

inline Marks bold() {
  Marks m;
  m.bold = true;
  return m;
}
inline Marks italic() {
  Marks m;
  m.italic = true;
  return m;
}

// Even an empty text gives one run, which lets an empty paragraph carry marks.
inline Para para(std::string text, PType t = PType::P, Marks m = {}) {
  Para p;
  p.runs = {MRun::text_run(std::move(text), std::move(m))};
  p.ptype = t;
  return p;
}
inline Para runs(std::vector<MRun> rs) {
  Para p;
  p.runs = std::move(rs);
  return p;
}
inline Para item(std::string text, model::ListKind k, std::uint8_t level = 0, bool checked = false) {
  Para p = para(std::move(text));
  p.list = model::ListInfo{k, level, checked};
  return p;
}
inline Block rule() { return Block(model::Separator{false}); }
inline Block page_break() { return Block(model::Separator{true}); }
inline Block table(std::vector<std::vector<std::string>> rows) {
  model::Table t;
  for (auto& r : rows) {
    std::vector<model::Cell> cells;
    for (auto& s : r) {
      model::Cell c;
      c.para = para(s);
      cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(cells));
  }
  return Block(std::move(t));
}
inline Doc doc(std::vector<Block> blocks) {
  Doc d;
  d.blocks = std::move(blocks);
  return d;
}

inline std::string type_name(PType t) {
  // Indexed by the enum's value: the order must follow PType, and a type added there needs an
  // entry here.
  static const char* names[] = {"", "h1:", "h2:", "h3:", "h4:", "quote:", "pre:"};
  return names[static_cast<int>(t)];
}

// "h1:Title", "ul1:item", "[x]0:done", "---" (rule), "===" (page break), "T{a,b;c}" (table).
inline std::string show(const Para& p) {
  std::string s;
  if (p.list) {
    static const char* kinds[] = {"ul", "ol", "[ ]"};
    std::string k = kinds[static_cast<int>(p.list->kind)];
    if (p.list->kind == model::ListKind::check && p.list->checked) k = "[x]";
    s += k + std::to_string(p.list->level) + ":";
  }
  return s + type_name(p.ptype) + p.text();
}
inline std::string show(const Doc& d) {
  std::string out;
  bool first = true;
  for (const Block& b : d.blocks) {
    if (!first) out += " / ";
    first = false;
    if (const Para* p = b.as_para()) {
      out += show(*p);
    } else if (const model::Separator* s = b.as_sep()) {
      out += s->page_break ? "===" : "---";
    } else {
      out += "T{";
      // Whatever is neither a paragraph nor a separator is taken to be a table, so a new kind of
      // block needs its own branch above.
      const auto& rows = b.as_table()->rows;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += ";";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
          if (c) out += ",";
          out += show(rows[r][c].para);
        }
      }
      out += "}";
    }
  }
  return out;
}

}  // namespace fx
