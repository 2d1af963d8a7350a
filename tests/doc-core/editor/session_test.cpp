// A whole editing session as the shell runs it: every key goes to `key` first and, when declined
// and not a shortcut, on to `type_text`; the document then saves and opens again unchanged.
#include <gtest/gtest.h>

#include "doc-core/html_write.h"
#include "tests/doc-core/editor/fixture.h"

namespace {

using namespace doceditor_test;

// What the shell does with one key press carrying text.
void press(Editor& e, FixedMetrics& m, std::string_view name, KeyMods mods = {}) {
  if (name != " " && e.key(m, name, mods)) return;
  if (!mods.command && name.size() == 1 && static_cast<unsigned char>(name[0]) >= 0x20) e.type_text(name);
}

void type(Editor& e, FixedMetrics& m, std::string_view s) {
  for (char c : s) press(e, m, std::string_view(&c, 1));
}

TEST(EditorSession, TypeFormatSaveAndReopen) {
  FixedMetrics m;
  RecordingPainter p;
  Editor e = Editor::from_source("");
  type(e, m, "Title");
  press(e, m, "1", cmd_opt());
  press(e, m, "End");
  press(e, m, "Enter");
  type(e, m, "Some ");
  press(e, m, "b", cmd());
  type(e, m, "bold");
  press(e, m, "b", cmd());
  type(e, m, " text.");
  press(e, m, "Enter");
  press(e, m, "8", cmd_shift());
  type(e, m, "item");
  e.paint(m, p, true);
  EXPECT_FALSE(p.named("caret").empty());

  EXPECT_EQ(texts(e), (std::vector<std::string>{"Title", "Some bold text.", "item"}));
  EXPECT_EQ(e.doc.para(0)->ptype, model::PType::H1);
  const auto& runs = e.doc.para(1)->runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[1].marks.bold);
  EXPECT_EQ(runs[1].text, "bold");
  EXPECT_TRUE(e.doc.para(2)->list);
  EXPECT_TRUE(e.changed);

  Editor again = Editor::from_source(html::to_source(e.doc));
  EXPECT_EQ(again.doc.blocks, e.doc.blocks);

  // Undo walks back word by word and step by step to the empty document.
  while (e.can_undo()) e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{""});
  EXPECT_EQ(e.doc.para(0)->ptype, model::PType::P);
  while (e.can_redo()) e.redo();
  EXPECT_EQ(e.doc.blocks, again.doc.blocks);
}

TEST(EditorSession, SelectCopyPasteElsewhere) {
  FixedMetrics m;
  Editor e = editor_of({para("alpha beta"), para("gamma")});
  e.move_to({0, 6}, false, false, false);
  press(e, m, "ArrowRight", {true, true, false});
  auto c = e.copy();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "beta");
  press(e, m, "ArrowDown", cmd());
  e.paste(c->html, c->text);
  EXPECT_EQ(texts(e), (std::vector<std::string>{"alpha beta", "gammabeta"}));
  press(e, m, "z", cmd());
  EXPECT_EQ(texts(e), (std::vector<std::string>{"alpha beta", "gamma"}));
}

}  // namespace
