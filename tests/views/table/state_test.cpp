// Opening, writing and undo of the table view.
#include "fixture.h"

using namespace table_test;

// Opening with a null record has to store a full default table at once: the columns are checked in
// the stored document, not only in the view.
TEST_F(TableViewTest, AMissingRecordIsWrittenAsTheDefaultTable) {
  TableView& v = open(nullptr);
  Json doc = stored();
  ASSERT_EQ(doc["properties"].size(), 3u);
  EXPECT_EQ(doc["properties"][0]["type"], "title");
  EXPECT_EQ(doc["properties"][1]["name"], "Status");
  EXPECT_EQ(v.status(), " — 0 rows");
  EXPECT_FALSE(v.read_only);
}

TEST_F(TableViewTest, AnUnreadableTableOpensViewOnlyAndIsNeverWrittenOver) {
  // Three ways to be unreadable: an object with rows but no columns, text that is not JSON, and
  // JSON whose top level is a list.
  for (const char* junk : {"{\"rows\": []}", "not json at all", "[]"}) {
    SCOPED_TRACE(junk);
    TableView& v = open(junk);
    EXPECT_TRUE(v.read_only);
    // Asking for edit mode must not lift the lock, or the next commit could replace text the view
    // never understood.
    v.set_read_only(false);
    EXPECT_TRUE(v.read_only);
    EXPECT_FALSE(host.messages.empty());
    EXPECT_NE(v.status().find("Couldn't read the table"), std::string::npos);
    key("ArrowDown");
    type("x");
    click(300, 82 + 17);
    command("paste");
    ViewCtx c = ctx();
    v.flush(c);
    // The raw text is compared, since one of these inputs cannot be parsed at all.
    EXPECT_EQ(store->data(id), std::optional<std::string>(junk));
  }
}

TEST_F(TableViewTest, StatusCountsEveryRecordAlsoThoseTheFilterHides) {
  Json doc = Json::parse(kTasks);
  // The filter leaves only the "fig" record visible, so the visible count (1) and the status count
  // (3) differ.
  doc["views"][0]["filters"] = Json::array({{{"pid", "t"}, {"op", "is"}, {"value", "fig"}}});
  TableView& v = open(doc.dump().c_str());
  EXPECT_EQ(v.vis_rows.size(), 1u);
  EXPECT_EQ(v.status(), " — 3 rows");
}

TEST_F(TableViewTest, TypingIntoCellsWritesEachCommitAndUndoGoesBackStepByStep) {
  TableView& v = open();
  key("ArrowDown");  // selects the first cell
  for (const char* k : {"k", "i", "w", "i"}) press(k);
  // Tab commits the title and moves one column right, so the next text lands in the "n" cell of
  // the same record.
  key("Tab");
  // The dot is taken as a thousands separator: the stored number is 1234, not 1.234.
  type("1.234");
  key("Enter");
  EXPECT_EQ(cell("r1", "t"), "kiwi");
  EXPECT_EQ(cell("r1", "n"), 1234);
  // Steps are counted per commit, not per key press: four letters and a number make two.
  EXPECT_EQ(v.undo.size(), 2u);
  command("undo");
  EXPECT_EQ(cell("r1", "n"), 3);
  command("undo");
  EXPECT_EQ(cell("r1", "t"), "apple");
  command("redo");
  EXPECT_EQ(cell("r1", "t"), "kiwi");
  EXPECT_EQ(v.undo.size(), 1u);
  EXPECT_EQ(v.redo.size(), 1u);
  // A new change empties the redo list.
  key("Enter");
  type("plum");
  key("Enter");
  EXPECT_TRUE(v.redo.empty());
}

TEST_F(TableViewTest, AnUnchangedCommitRecordsNothingAndDoesNotWrite) {
  TableView& v = open();
  key("ArrowDown");
  key("Tab");
  std::string before = updated();
  key("Enter");  // opens the editor on "3"
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.text, "3");
  key("Enter");
  EXPECT_TRUE(v.undo.empty());
  EXPECT_EQ(updated(), before);
}

TEST_F(TableViewTest, TheUndoListKeepsTheNewestHundredSteps) {
  TableView& v = open();
  ViewCtx c = ctx();
  // 101 edits set 0 to 100, one more than the list holds, so the step that set 0 is dropped. The
  // oldest step left turns 1 back into 0, which is where the hundred undos stop.
  for (int i = 0; i < 101; ++i) v.set_cell(c, "r2", "n", Json(i), std::nullopt);
  EXPECT_EQ(v.undo.size(), 100u);
  for (int i = 0; i < 100; ++i) command("undo");
  EXPECT_EQ(cell("r2", "n"), 0);  // the first edit can no longer be undone
  command("undo");
  EXPECT_EQ(cell("r2", "n"), 0);
  EXPECT_EQ(v.redo.size(), 100u);
}

TEST_F(TableViewTest, WholeStepsRestoreADeletedColumnAndKeepTheSelection) {
  TableView& v = open();
  ViewCtx c = ctx();
  // The selection holds row and column indexes; sel_ids() turns them into ids, here "r2" and "n".
  v.sel = std::pair<size_t, size_t>{1, 1};
  v.act(c, views::table::Act::of(views::table::Act::DeleteCol, "n", ""));
  EXPECT_FALSE(stored()["properties"][1]["id"] == "n");
  command("undo");
  EXPECT_EQ(stored()["properties"][1]["id"], "n");
  EXPECT_EQ(cell("r1", "n"), 3);
  EXPECT_EQ(v.sel_ids(), (std::pair<std::string, std::string>{"r2", "n"}));
  command("redo");
  EXPECT_EQ(stored()["properties"].size(), 4u);
}

TEST_F(TableViewTest, RefreshKeepsTheSelectedRecordThroughASortAndClampsWhenItIsHidden) {
  TableView& v = open();
  ViewCtx c = ctx();
  v.sel = std::pair<size_t, size_t>{0, 0};  // apple
  v.act(c, views::table::Act::of(views::table::Act::SortBy, "t", "", false));
  EXPECT_EQ(v.sel_ids()->first, "r1");
  EXPECT_EQ(v.sel->first, 0u);              // apple, fig, pear
  v.sel = std::pair<size_t, size_t>{2, 0};  // pear
  // The filter is put straight into the view's data, so the visible rows change only with the
  // refresh. One row is left, and the selected row 2 is clamped to row 0.
  v.table.views[0].extra["filters"] = Json::array({{{"pid", "t"}, {"op", "is"}, {"value", "apple"}}});
  v.refresh(true);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 0}));
  // With no visible row there is nothing to clamp to, so the selection is cleared.
  v.table.views[0].extra["filters"] = Json::array({{{"pid", "t"}, {"op", "is"}, {"value", "none"}}});
  v.refresh(true);
  EXPECT_FALSE(v.sel);
}

TEST_F(TableViewTest, AFailedWriteIsShownAndTheChangeIsWrittenLater) {
  TableView& v = open();
  // Renaming the table makes the write fail while keeping its data, so renaming it back lets a
  // later write succeed.
  ASSERT_EQ(sqlite3_exec(test_connection(*store), "ALTER TABLE item_data RENAME TO kept", nullptr, nullptr, nullptr),
            SQLITE_OK);
  key("ArrowDown");
  type("kiwi");
  key("Enter");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("Couldn't save: ", 0), 0u) << host.messages[0];
  EXPECT_TRUE(v.pending);
  EXPECT_EQ(v.status(), " — 3 rows · Couldn't save");
  ASSERT_EQ(sqlite3_exec(test_connection(*store), "ALTER TABLE kept RENAME TO item_data", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ViewCtx c = ctx();
  // Nothing is edited in between: the pending change alone makes this flush write.
  v.flush(c);
  EXPECT_FALSE(v.pending);
  EXPECT_EQ(cell("r1", "t"), "kiwi");
  EXPECT_EQ(v.status(), " — 3 rows");
}

TEST_F(TableViewTest, EnteringViewOnlyModeCommitsTheEditorOrDropsARefusedOne) {
  TableView& v = open();
  key("ArrowDown");
  type("kiwi");
  // No context is passed here, so the editor's text can be committed to the table but not yet
  // stored.
  v.set_read_only(true);
  EXPECT_FALSE(v.edit);
  key("ArrowDown");  // the next call with a context writes
  EXPECT_EQ(cell("r1", "t"), "kiwi");
  v.set_read_only(false);
  v.sel = std::pair<size_t, size_t>{0, 4};
  // April has 30 days, so this is no date; the commit is refused and the text dropped, leaving the
  // cell empty and adding no undo step.
  type("31/4/2024");
  v.set_read_only(true);
  EXPECT_FALSE(v.edit);
  key("ArrowDown");
  EXPECT_EQ(cell("r1", "d"), Json());
  EXPECT_EQ(v.undo.size(), 1u);
}

TEST_F(TableViewTest, FlushCommitsTheEditorOrDropsAnUnreadableDate) {
  TableView& v = open();
  ViewCtx c = ctx();
  v.sel = std::pair<size_t, size_t>{0, 4};
  // The spaces are trimmed and month and day padded to two digits before storing.
  type(" 2024-3-7 ");
  v.flush(c);
  EXPECT_EQ(cell("r1", "d"), "2024-03-07");
  type("7/3/24");
  // Enter on a refused date keeps the editor open and marks it invalid, whereas the flush below
  // closes it and leaves the earlier date in place.
  key("Enter");
  ASSERT_TRUE(v.edit);
  EXPECT_TRUE(v.edit->invalid);
  v.flush(c);
  EXPECT_FALSE(v.edit);
  EXPECT_EQ(cell("r1", "d"), "2024-03-07");
}

TEST_F(TableViewTest, ChoosingANewOptionAndUndoingItRemovesTheOptionToo) {
  TableView& v = open();
  ViewCtx c = ctx();
  v.sel = std::pair<size_t, size_t>{0, 2};
  type("Blocked");
  ASSERT_TRUE(v.drop);
  // No option has this name yet, so Enter both adds the option and puts its id in the cell.
  key("Enter");
  EXPECT_FALSE(v.drop);
  Json opts = stored()["properties"][2]["options"];
  ASSERT_EQ(opts.size(), 3u);
  EXPECT_EQ(opts[2]["name"], "Blocked");
  EXPECT_EQ(opts[2]["color"], "yellow");
  EXPECT_EQ(cell("r1", "s"), opts[2]["id"]);
  // Both changes form one step; undoing only the option would leave the cell holding an id that no
  // option has.
  command("undo");
  EXPECT_EQ(stored()["properties"][2]["options"].size(), 2u);
  EXPECT_EQ(cell("r1", "s"), Json());
  command("redo");
  EXPECT_EQ(stored()["properties"][2]["options"].size(), 3u);
  // The redone option must keep its first id, because the cell refers to it by id.
  EXPECT_EQ(cell("r1", "s"), opts[2]["id"]);
}
