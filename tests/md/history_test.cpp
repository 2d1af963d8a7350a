#include <gtest/gtest.h>

#include <random>

#include "md/md_editor.h"
#include "md/md_geometry.h"
#include "md/md_text.h"

using md::MdEditor;
using md::Pos;

namespace {

bool on_boundary(const MdEditor& ed, Pos p) {
  if (p.line >= ed.lines.size()) return false;
  const std::string& t = ed.lines[p.line];
  return p.column <= t.size() && md::text::floor_boundary(t, p.column) == p.column;
}

Pos random_pos(const MdEditor& ed, std::mt19937& rng) {
  std::size_t l = rng() % ed.lines.size();
  const std::string& t = ed.lines[l];
  return {l, md::text::floor_boundary(t, rng() % (t.size() + 1))};
}

}  // namespace

// Any run of edits keeps the caret and the anchor on character boundaries of existing lines,
// and undoing every step gives back the text the run started from; redoing them all gives
// back the text it ended with.
TEST(EditHistory, UndoAndRedoRetraceAnyRunOfEdits) {
  std::mt19937 rng(3);
  const char* keys[] = {"Enter", "Tab", "Backspace", "Delete", "ArrowLeft", "ArrowDown", "End"};
  const char* texts[] = {"a", " ", "é", "- ", "\n", "1. x\n> q", "```\n", "世界 ", "**"};
  for (int round = 0; round < 40; ++round) {
    std::string start;
    for (int i = 0; i < 300; ++i) start += i % 7 ? "- item " + std::to_string(i) + "\n" : "para é 世\n";
    MdEditor ed(start);
    md::GridGeometry geom;
    for (int step = 0; step < 120; ++step) {
      if (rng() % 3 == 0) ed.anchor = random_pos(ed, rng);
      if (rng() % 3 == 0) ed.caret = random_pos(ed, rng);
      switch (rng() % 6) {
        case 0: ed.type_text(texts[rng() % std::size(texts)]); break;
        case 1: ed.paste(texts[rng() % std::size(texts)]); break;
        case 2: ed.key(geom, keys[rng() % std::size(keys)], {rng() % 2 == 0, rng() % 3 == 0, rng() % 5 == 0}); break;
        case 3: ed.wrap(rng() % 2 ? "**" : "~~"); break;
        case 4: ed.set_type((const char*[]){"p", "h1", "ul", "ol", "todo", "quote"}[rng() % 6]); break;
        case 5: ed.cut(); break;
      }
      ASSERT_GE(ed.lines.size(), 1u);
      ASSERT_TRUE(on_boundary(ed, ed.caret)) << step;
      ASSERT_TRUE(on_boundary(ed, ed.anchor)) << step;
      ASSERT_EQ(ed.text(), ed.lines.join());
    }
    const std::string end = ed.text();
    while (!ed.undo_steps.empty()) ed.undo();
    EXPECT_EQ(ed.text(), start);
    while (!ed.redo_steps.empty()) ed.redo();
    EXPECT_EQ(ed.text(), end);
    // No line holds a line feed: the saved text reopens as the same lines.
    EXPECT_EQ(MdEditor(end).lines, ed.lines);
  }
}
