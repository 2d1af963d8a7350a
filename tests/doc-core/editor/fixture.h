/*
 * Builds small documents with an editor over them and reads the outcome back as plain text. The
 * builders put blocks straight into the document without running commands, so a test starts with
 * nothing to undo. Positions are a slot and an offset, where paragraphs and table cells are
 * numbered in one sequence in document order. Pointer tests turn such a position into view
 * coordinates through the editor's current layout, so they must ask again after a change to the
 * text, scroll or zoom.
 */
#pragma once
// Builders for editor tests: documents, an editor over them, keys by name, and view points of
// document positions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doc-core/editor.h"
#include "tests/support/doc_doubles.h"

namespace model {
// The test library finds this by the argument's namespace, so it has to stand in model beside Pos.
inline void PrintTo(const Pos& p, std::ostream* os) { *os << "(" << p.slot << ", " << p.offset << ")"; }
}  // namespace model

namespace doceditor_test {
using namespace doc_test;

using editor::Editor;
using editor::KeyMods;
using model::Pos;

inline model::Para para(std::string text, model::Marks m = {}) {
  model::Para p;
  p.runs = {model::Run::text_run(std::move(text), std::move(m))};
  return p;
}

inline model::Para item(std::string text, model::ListKind k, bool checked = false) {
  model::Para p = para(std::move(text));
  p.list = model::ListInfo{k, 0, checked};
  return p;
}

inline model::Block table_of(std::vector<std::vector<std::string>> rows) {
  model::Table t;
  for (auto& r : rows) {
    std::vector<model::Cell> cells;
    for (auto& c : r) {
      model::Cell cell;
      cell.para = para(c);
      cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(cells));
  }
  return t;
}

inline Editor editor_of(std::vector<model::Block> blocks) {
  Editor e;
  e.doc.blocks = std::move(blocks);
  // The blocks were assigned directly and not through an edit, so the document is told of the
  // change here.
  e.doc.touch();
  return e;
}

// The texts of every slot, in order.
inline std::vector<std::string> texts(const Editor& e) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < e.doc.slot_count(); ++i) out.push_back(e.doc.para(i)->text());
  return out;
}

inline std::string text(const Editor& e, std::size_t slot = 0) {
  const model::Para* p = e.doc.para(slot);
  return p ? p->text() : "<none>";
}

// The three flags are shift, option and command, in that order.
inline KeyMods shift() { return {true, false, false}; }
inline KeyMods opt() { return {false, true, false}; }
inline KeyMods cmd() { return {false, false, true}; }
inline KeyMods cmd_shift() { return {true, false, true}; }
inline KeyMods cmd_opt() { return {false, true, true}; }

// The view point of a document position's caret, halfway down the caret.
inline std::pair<float, float> view_at(Editor& e, FixedMetrics& m, Pos p, float dx = 0) {
  // The layout is brought up to date first, since an old one would give the caret's place before
  // the last edit.
  const layout::Layout& lay = e.fresh(m);
  auto c = lay.caret(p.slot, p.offset, false);
  EXPECT_TRUE(c.has_value());
  const paint::Viewport v = e.viewport();
  // The page's corner is already in view units, so just the distance inside the page is scaled by
  // the zoom. The dx shift is scaled too; a small positive one puts the point clearly on the
  // character after the caret.
  return {paint::page_left(lay, v) + (c->x + dx) * e.zoom,
          paint::page_top(lay, v, c->page) + (c->y + c->height / 2) * e.zoom};
}

}  // namespace doceditor_test
