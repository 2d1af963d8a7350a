// Hit testing, presses, column sizing, new rows and scrolling.
#include "fixture.h"

using namespace table_test;
using views::table::Spot;

namespace {
// Column edges with the task table: 44, 284 (title 240), 444, 604, 694 (check box 90), 854.
constexpr float kRow0 = 82 + 17;
}  // namespace

TEST_F(TableViewTest, HitTesting) {
  TableView& v = open();
  struct Case {
    float x, y;
    Spot::Kind kind;
    size_t row, col;
  } cases[] = {
      {284, 60, Spot::ColEdge, 0, 0},
      {280, 60, Spot::ColEdge, 0, 0},
      {279, 60, Spot::Head, 0, 0},
      {289, 60, Spot::Head, 0, 1},
      {857, 60, Spot::ColEdge, 0, 4},
      {859, 60, Spot::NewCol, 0, 0},
      {899, 60, Spot::Nothing, 0, 0},
      {20, 60, Spot::Nothing, 0, 0},
      {20, kRow0, Spot::RowHead, 0, 0},
      {300, kRow0 + 34, Spot::GridCell, 1, 1},
      {10, 82 + 34 * 3 + 5, Spot::NewRow, 0, 0},
      {853, 82 + 34 * 3 + 5, Spot::NewRow, 0, 0},
      {860, 82 + 34 * 3 + 5, Spot::Nothing, 0, 0},
      {300, 82 + 34 * 4 + 5, Spot::Nothing, 0, 0},
      {900, kRow0, Spot::Nothing, 0, 0},
  };
  for (const Case& c : cases) {
    Spot s = v.hit(c.x, c.y);
    EXPECT_EQ(s.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(s.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(s.col, c.col) << c.x << "," << c.y;
  }
  // Without visible columns the add-column button starts at the gutter.
  v.vis_cols.clear();
  EXPECT_EQ(v.hit(50, 60).kind, Spot::NewCol);
  EXPECT_EQ(v.hit(50, kRow0).kind, Spot::Nothing);
  EXPECT_EQ(v.hit(40, 82 + 34 * 3 + 5).kind, Spot::NewRow);
}

TEST_F(TableViewTest, PressesSelectThenEditAndToggleCheckBoxes) {
  TableView& v = open();
  click(300, kRow0);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 1}));
  EXPECT_FALSE(v.edit);
  click(300, kRow0);
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.text, "3");
  // A press on another cell commits the editor and acts on the pressed cell.
  v.edit->field.text = "4";
  click(100, kRow0 + 34, 2);
  EXPECT_EQ(cell("r1", "n"), 4);
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.text, "pear");
  key("Escape");
  // The box of an unselected check box toggles at once; the rest of the cell first selects.
  click(610, kRow0);
  EXPECT_EQ(cell("r1", "c"), true);
  click(680, kRow0 + 34);
  EXPECT_EQ(cell("r2", "c"), Json());
  click(680, kRow0 + 34);
  EXPECT_EQ(cell("r2", "c"), true);
  // A refused commit swallows the press.
  v.sel = std::pair<size_t, size_t>{0, 4};
  type("31/4/2024");
  click(100, kRow0 + 68);
  EXPECT_TRUE(v.edit);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 4}));
  key("Escape");
  // View-only presses select but change nothing.
  v.set_read_only(true);
  click(610, kRow0 + 68);
  click(610, kRow0 + 68);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{2, 3}));
  EXPECT_EQ(cell("r3", "c"), Json());
  click(20, kRow0);
  EXPECT_FALSE(v.menu);
}

TEST_F(TableViewTest, ResizingAColumnIsOneUndoStepWithinItsLimits) {
  TableView& v = open();
  ViewCtx c = ctx();
  v.pointer_down(c, 284, 60, false, 1);
  EXPECT_TRUE(v.dragging());
  EXPECT_EQ(v.hover(c, 500, 300), Cursor::ResizeLR);
  v.pointer_move(c, 284 - 500, 60);
  EXPECT_EQ(v.table.properties[0].width, 60.0f);
  v.pointer_move(c, 284 + 900, 60);
  EXPECT_EQ(v.table.properties[0].width, 800.0f);
  v.pointer_move(c, 284 - 109.5f, 60);
  EXPECT_EQ(v.table.properties[0].width, 131.0f);
  EXPECT_FALSE(stored()["properties"][0].contains("width"));  // not saved while moving
  v.pointer_up(c, 0, 0);
  EXPECT_FALSE(v.dragging());
  EXPECT_EQ(stored()["properties"][0]["width"], 131);
  ASSERT_EQ(v.undo.size(), 1u);
  command("undo");
  EXPECT_FALSE(stored()["properties"][0].contains("width"));
  // A press and release without a move records nothing; entering view-only mode ends a drag.
  v.pointer_down(c, 284, 60, false, 1);
  v.pointer_up(c, 0, 0);
  v.pointer_down(c, 284, 60, false, 1);
  v.pointer_move(c, 400, 60);
  v.set_read_only(true);
  EXPECT_FALSE(v.dragging());
  EXPECT_EQ(v.redo.size(), 1u);
  EXPECT_TRUE(v.undo.empty());
}

TEST_F(TableViewTest, TheNewLineAddsARowAndRowMenusDuplicateAndDelete) {
  TableView& v = open();
  click(10, 82 + 34 * 3 + 5);  // the gutter of the "+ New" line
  ASSERT_EQ(stored()["rows"].size(), 4u);
  EXPECT_EQ(stored()["rows"][3]["position"], 3);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{3, 0}));
  ASSERT_TRUE(v.edit);
  type("plum");
  click(20, kRow0);  // commits, selects the row and opens its menu
  EXPECT_EQ(cell(stored()["rows"][3]["id"], "t"), "plum");
  ASSERT_TRUE(v.menu);
  ASSERT_EQ(v.menu->entries.size(), 2u);
  EXPECT_EQ(v.menu->entries[0].label, "Duplicate row");
  EXPECT_TRUE(v.menu->entries[1].danger);
  EXPECT_EQ(v.menu->y, 82 + 34);
  click(v.menu->x + 10, v.menu->y + 2);  // the margin above the first entry
  ASSERT_TRUE(v.menu);
  click(v.menu->x + 10, v.menu->y + 4 + 15);
  Json rows = stored()["rows"];
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4]["position"], 0.5);
  EXPECT_EQ(rows[4]["v"]["t"], "apple");
  EXPECT_EQ(v.table.rows[v.vis_rows[1]].id, rows[4]["id"]);  // ordered right after its source
  click(20, kRow0);
  click(v.menu->x + 10, v.menu->y + 4 + 45);
  EXPECT_EQ(stored()["rows"].size(), 4u);
  EXPECT_EQ(cell("r1", "t"), "no such row");
  // A filtered-out new row is added and saved, and nothing is selected or edited.
  v.table.views[0].extra["filters"] = Json::array({{{"pid", "t"}, {"op", "is"}, {"value", "pear"}}});
  v.refresh(true);
  v.sel.reset();
  click(10, 82 + 34 + 5);
  EXPECT_EQ(stored()["rows"].size(), 5u);
  EXPECT_FALSE(v.edit);
}

TEST_F(TableViewTest, ScrollingStopsAtTheContentAndRevealFollowsTheSelection) {
  Json doc = Json::parse(kTasks);
  for (int i = 0; i < 40; ++i) doc["rows"].push_back({{"id", "x" + std::to_string(i)}, {"position", 10 + i}});
  TableView& v = open(doc.dump().c_str(), 400, 300);
  v.scroll_by(10000, 10000);
  // Content: 43 rows + the new line + 80 high, 240+160+160+90+160+128 wide.
  EXPECT_EQ(v.scroll_y, 44 * 34 + 80 - (300 - 82));
  EXPECT_EQ(v.scroll_x, 938 - 400);
  v.scroll_by(-20000, -20000);
  EXPECT_EQ(v.scroll_y, 0);
  v.sel = std::pair<size_t, size_t>{0, 0};
  key("End", Mods{false, false, true});
  EXPECT_EQ(v.scroll_y, 42 * 34 + 34 - (300 - 82));
  EXPECT_EQ(v.scroll_x, 810 - 356);  // the last column ends at the right edge
  key("Home", Mods{false, false, true});
  EXPECT_EQ(v.scroll_y, 0);
  EXPECT_EQ(v.scroll_x, 0);
  v.header_menu(1);
  v.scroll_by(0, 5);
  EXPECT_FALSE(v.menu);
  // A view lower than its bands scrolls through the whole content height.
  v.resize(400, 50);
  v.scroll_by(0, 100000);
  EXPECT_EQ(v.scroll_y, 44 * 34 + 80);
}

TEST_F(TableViewTest, HoverCursors) {
  TableView& v = open();
  ViewCtx c = ctx();
  EXPECT_EQ(v.hover(c, 284, 60), Cursor::ResizeLR);
  EXPECT_EQ(v.hover(c, 100, 60), Cursor::Hand);
  EXPECT_EQ(v.hover(c, 100, kRow0), Cursor::Arrow);
  EXPECT_EQ(v.hover_row, 0u);
  EXPECT_EQ(v.hover(c, 100, 82 + 34 * 3 + 5), Cursor::Hand);
  EXPECT_EQ(v.hover_row, 3u);
  v.set_read_only(true);
  EXPECT_EQ(v.hover(c, 284, 60), Cursor::Arrow);
  EXPECT_EQ(v.hover(c, 100, 20), Cursor::Arrow);
  EXPECT_FALSE(v.hover_row);
}

TEST_F(TableViewTest, StoredWidthsAreClampedWhereUsedAndWrittenBackAsStored) {
  Json doc = Json::parse(kTasks);
  doc["properties"][0]["width"] = 5000;
  doc["properties"][1]["width"] = 10;
  TableView& v = open(doc.dump().c_str());
  EXPECT_EQ(v.col_w(0), 800);
  EXPECT_EQ(v.col_w(1), 60);
  EXPECT_EQ(v.hit(44 + 800 + 30, 60).kind, Spot::Head);  // the number column starts at 844
  key("ArrowDown");
  type("kiwi");
  key("Enter");
  EXPECT_EQ(stored()["properties"][0]["width"], 5000);
  EXPECT_EQ(stored()["properties"][1]["width"], 10);
}
