// Copy, cut and paste of cells and of the editor's text.
#include "fixture.h"

using namespace table_test;

TEST_F(TableViewTest, CopyPutsTheEditingTextAndCutEmptiesTheCell) {
  Json doc = Json::parse(kTasks);
  doc["rows"][0]["v"]["n"] = 1234.5;
  doc["rows"][0]["v"]["c"] = true;
  TableView& v = open(doc.dump().c_str());
  v.sel = std::pair<size_t, size_t>{0, 1};
  command("copy");
  EXPECT_EQ(clip.text_, "1234.5");
  v.sel = std::pair<size_t, size_t>{0, 3};
  command("cut");
  EXPECT_EQ(clip.text_, "true");
  EXPECT_EQ(cell("r1", "c"), false);
  v.sel = std::pair<size_t, size_t>{1, 1};
  command("copy");  // an empty cell puts the empty text
  EXPECT_EQ(clip.text_, "");
  // Nothing selected, or the drop-down open: the clipboard keeps what it held.
  clip.text_ = "kept";
  v.sel.reset();
  command("copy");
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  ASSERT_TRUE(v.drop);
  command("copy");
  EXPECT_EQ(clip.text_, "kept");
  key("Escape");
  // A refused write still empties the cell on cut; view-only mode copies but keeps it.
  clip.fail = true;
  v.sel = std::pair<size_t, size_t>{0, 0};
  command("cut");
  EXPECT_EQ(cell("r1", "t"), Json());
  EXPECT_EQ(clip.text_, "kept");
  clip.fail = false;
  v.sel = std::pair<size_t, size_t>{1, 0};
  v.set_read_only(true);
  command("cut");
  EXPECT_EQ(clip.text_, "pear");
  EXPECT_EQ(cell("r2", "t"), "pear");
}

TEST_F(TableViewTest, TheEditorCopiesCutsAndPastesItsOwnText) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  key("Enter");
  command("selectAll");
  command("cut");
  EXPECT_EQ(clip.text_, "apple");
  EXPECT_EQ(v.edit->field.text, "");
  clip.text_ = "one\ntwo\tthree";
  command("paste");
  EXPECT_EQ(v.edit->field.text, "one two three");
  EXPECT_EQ(cell("r1", "t"), "apple");  // nothing is written before the commit
  key("Enter");
  EXPECT_EQ(cell("r1", "t"), "one two three");
  command("selectAll");  // only a cell selected: nothing to select
  EXPECT_FALSE(v.edit);
}

TEST_F(TableViewTest, SingleCellPastes) {
  struct Case {
    const char* text;
    size_t col;
    const char* cellid;
    Json want;
  } cases[] = {
      {"x\r\n\r\n", 0, "t", "x"}, {"1.234", 1, "n", 1234}, {"abc", 1, "n", Json()},
      {"", 0, "t", Json()},       {"yes", 3, "c", true},   {"7/3/2024", 4, "d", "2024-03-07"},
  };
  for (const Case& c : cases) {
    TableView& v = open();
    v.sel = std::pair<size_t, size_t>{0, c.col};
    clip.text_ = c.text;
    command("paste");
    EXPECT_EQ(cell("r1", c.cellid), c.want) << c.text;
    EXPECT_LE(v.undo.size(), 1u);
  }
  // A new option for a select cell comes back out with one undo.
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{1, 2};
  clip.text_ = "Blocked";
  command("paste");
  ASSERT_EQ(stored()["properties"][2]["options"].size(), 3u);
  EXPECT_EQ(cell("r2", "s"), stored()["properties"][2]["options"][2]["id"]);
  ASSERT_EQ(v.undo.size(), 1u);
  command("undo");
  EXPECT_EQ(stored()["properties"][2]["options"].size(), 2u);
  EXPECT_EQ(cell("r2", "s"), Json());
}

TEST_F(TableViewTest, ABlockPasteFillsTheGridAppendsRecordsAndIsOneUndoStep) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{2, 0};  // the last row
  clip.text_ = "a\tb\nc\t\t\nd\t5\t\tyes\ttoo\tmany";
  command("paste");
  Json doc = stored();
  ASSERT_EQ(doc["rows"].size(), 5u);
  EXPECT_EQ(cell("r3", "t"), "a");
  EXPECT_EQ(cell("r3", "n"), Json());  // "b" is no number
  const std::string r4 = doc["rows"][3]["id"], r5 = doc["rows"][4]["id"];
  EXPECT_EQ(r4.size(), 12u);
  EXPECT_EQ(doc["rows"][3]["position"], 3);
  EXPECT_EQ(doc["rows"][4]["position"], 4);
  EXPECT_EQ(cell(r4, "t"), "c");
  EXPECT_EQ(cell(r5, "t"), "d");
  EXPECT_EQ(cell(r5, "n"), 5);
  EXPECT_EQ(cell(r5, "c"), true);
  EXPECT_EQ(cell(r5, "d"), Json());  // "too" is no date; "many" lies past the last column
  EXPECT_EQ(v.sel_ids()->first, "r3");
  ASSERT_EQ(v.undo.size(), 1u);
  command("undo");
  EXPECT_EQ(stored()["rows"].size(), 3u);
  EXPECT_EQ(cell("r3", "t"), "fig");
  // Hidden columns are skipped over; a trailing tab empties the next cell.
  v.table.views[0].hidden = {"n"};
  v.refresh(true);
  v.sel = std::pair<size_t, size_t>{0, 0};
  clip.text_ = "kiwi\t";
  command("paste");
  EXPECT_EQ(cell("r1", "t"), "kiwi");
  EXPECT_EQ(cell("r1", "n"), 3);
  EXPECT_EQ(cell("r1", "s"), Json());
}

TEST_F(TableViewTest, PasteDoesNothingInViewOnlyModeOrWithoutText) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  clip.text_.reset();
  command("paste");
  v.set_read_only(true);
  clip.text_ = "x";
  command("paste");
  EXPECT_EQ(cell("r1", "t"), "apple");
  EXPECT_TRUE(v.undo.empty());
}

TEST_F(TableViewTest, LinuxEditingKeysWorkInTheEditor) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  type("one two three");
  const Mods ctrl{false, false, true};
  key("ArrowLeft", ctrl, true);  // a word back
  EXPECT_EQ(v.edit->field.caret, 8u);
  key("Backspace", ctrl, true);  // the word before
  EXPECT_EQ(v.edit->field.text, "one three");
  key("Home", ctrl, true);  // the start of the text, without leaving the cell
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.caret, 0u);
  key("End", Mods{true, false, false});
  EXPECT_EQ(v.edit->field.anchor, 0u);
  EXPECT_EQ(v.edit->field.caret, 9u);
  key("Delete", Mods{true, false, false});  // Shift+Delete cuts
  EXPECT_EQ(clip.text_, "one three");
  EXPECT_EQ(v.edit->field.text, "");
  key("Insert", Mods{true, false, false});  // Shift+Insert pastes
  EXPECT_EQ(v.edit->field.text, "one three");
  key("Enter");
  EXPECT_EQ(cell("r1", "t"), "one three");
}
