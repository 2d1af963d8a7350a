// The one-line field and the keyboard states of the table view.
#include "fixture.h"

using namespace table_test;
using views::table::Field;

namespace {
// Mods takes shift, opt and cmd in that order; shift with cmd is written out below as {true,
// false, true}.
Mods opt() { return Mods{false, true, false}; }
Mods cmd() { return Mods{false, false, true}; }
Mods shift() { return Mods{true, false, false}; }
}  // namespace

// Carets and anchors count bytes, not characters: in "héllo" the é takes bytes 1 and 2, so
// Backspace at 3 removes both and leaves the caret at 1. A caret and an anchor that differ mean a
// selection, which Backspace deletes and a plain arrow collapses to its left or right end.
TEST(TableField, EditingKeys) {
  struct Case {
    const char* text;
    size_t caret, anchor;
    const char* key;
    Mods m;
    const char* out;
    size_t out_caret, out_anchor;
  } cases[] = {
      {"one two  ", 9, 9, "Backspace", opt(), "one ", 4, 4},
      {"one two", 3, 3, "Delete", cmd(), "one", 3, 3},
      {"one two", 7, 7, "Backspace", cmd(), "", 0, 0},
      {"one two", 0, 0, "Delete", opt(), " two", 0, 0},
      {"héllo", 3, 3, "Backspace", {}, "hllo", 1, 1},
      {"héllo", 1, 1, "Delete", {}, "hllo", 1, 1},
      {"abcdef", 4, 1, "Backspace", {}, "aef", 1, 1},
      {"abcdef", 4, 1, "ArrowLeft", {}, "abcdef", 1, 1},
      {"abcdef", 1, 4, "ArrowRight", {}, "abcdef", 4, 4},
      {"abcdef", 1, 4, "ArrowRight", shift(), "abcdef", 2, 4},
      {"ab cd  ef", 9, 9, "ArrowLeft", opt(), "ab cd  ef", 7, 7},
      {"ab cd  ef", 2, 2, "ArrowRight", opt(), "ab cd  ef", 5, 5},
      {"ab cd", 3, 3, "ArrowRight", Mods{true, false, true}, "ab cd", 5, 3},
      {"ab cd", 3, 3, "Home", shift(), "ab cd", 0, 3},
      {"ab cd", 3, 3, "a", cmd(), "ab cd", 5, 0},
  };
  for (const Case& c : cases) {
    Field f;
    f.text = c.text;
    f.caret = c.caret;
    f.anchor = c.anchor;
    EXPECT_TRUE(f.key(c.key, c.m)) << c.text << " " << c.key;
    EXPECT_EQ(f.text, c.out) << c.text << " " << c.key;
    EXPECT_EQ(f.caret, c.out_caret) << c.text << " " << c.key;
    EXPECT_EQ(f.anchor, c.out_anchor) << c.text << " " << c.key;
  }
  Field f = Field::at_end("x");
  // The field leaves Enter to its owner by returning false.
  EXPECT_FALSE(f.key("Enter", {}));
  f.compose("ă");
  EXPECT_FALSE(f.key("Backspace", {}));  // a composition holds the keys
  f.compose_end("ă\n");
  EXPECT_EQ(f.text, "xă\n");  // the input method's text stays as committed
  // In inserted text a tab or line-break character becomes one space: the tab gives one, the pair
  // \r\n gives two.
  f.insert("a\tb\r\nc");
  EXPECT_EQ(f.text, "xă\na b  c");
}

TEST(TableField, IndexAtPicksTheNearestBoundary) {
  Fonts fonts;
  // stops[i] is the x of boundary i, so 40 % of the way across "b" is still nearer to boundary 1.
  // Positions left of the text or beyond it clamp to 0 and 2.
  std::vector<float> stops = fonts.stops("13px sans-serif", "ab");
  EXPECT_EQ(Field::index_at("ab", -5, fonts), 0u);
  EXPECT_EQ(Field::index_at("ab", stops[1] + 0.1f, fonts), 1u);
  EXPECT_EQ(Field::index_at("ab", stops[1] + (stops[2] - stops[1]) * 0.4f, fonts), 1u);
  EXPECT_EQ(Field::index_at("ab", 999, fonts), 2u);
  EXPECT_EQ(Field::index_at("", 10, fonts), 0u);
}

TEST_F(TableViewTest, GridKeysMoveTheSelection) {
  // The rows are 34 px high and start 82 px down, below a tool bar of 48 px and a header of 34 px.
  TableView& v = open(kTasks, 1000, 82 + 34 * 3);  // three whole rows: a page of two
  // Tab in the last column goes on to the next row, but in the last row it returns to column 0 of
  // the same row, so {2, 4} gives {2, 0}. Shift with Tab goes the other way, and from {0, 0} it
  // lands on the last column of row 0.
  struct Case {
    size_t r, c;
    const char* key;
    Mods m;
    size_t out_r, out_c;
  } cases[] = {
      {0, 4, "Tab", {}, 1, 0},       {2, 4, "Tab", {}, 2, 0},          {1, 0, "Tab", shift(), 0, 4},
      {0, 0, "Tab", shift(), 0, 4},  {1, 2, "Home", {}, 1, 0},         {1, 2, "End", cmd(), 2, 4},
      {1, 2, "Home", cmd(), 0, 0},   {0, 1, "PageDown", {}, 2, 1},     {2, 1, "PageUp", {}, 0, 1},
      {0, 1, "ArrowUp", {}, 0, 1},   {0, 1, "ArrowDown", cmd(), 2, 1}, {1, 1, "ArrowRight", cmd(), 1, 4},
      {1, 1, "ArrowLeft", {}, 1, 0}, {1, 0, "ArrowLeft", {}, 1, 0},
  };
  for (const Case& c : cases) {
    v.sel = std::pair{c.r, c.c};
    // A key counts as handled even when the selection is at the edge and stays there, as with
    // ArrowUp in row 0.
    EXPECT_TRUE(key(c.key, c.m)) << c.key;
    EXPECT_EQ(v.sel, (std::pair{c.out_r, c.out_c})) << c.r << "," << c.c << " " << c.key;
  }
  // Escape is taken once, to clear the selection. Without a selection it and Home are left to the
  // caller, while Tab starts at the first cell.
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(v.sel);
  EXPECT_FALSE(key("Escape"));
  EXPECT_FALSE(key("Home"));
  EXPECT_TRUE(key("Tab"));
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 0}));
}

TEST_F(TableViewTest, TypedTextReplacesTheCellWhileEnterEditsIt) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  press("x");
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.text, "x");
  // The editor opened with "x" in its field, yet orig still holds the cell's own text.
  EXPECT_EQ(v.edit->orig, "apple");
  command("undo");  // puts the opening text back
  EXPECT_EQ(v.edit->field.text, "apple");
  key("Escape");
  EXPECT_FALSE(v.edit);
  EXPECT_TRUE(v.sel);
  key("Enter");
  EXPECT_EQ(v.edit->field.text, "apple");
  EXPECT_EQ(v.edit->field.caret, 5u);
  key("Escape");
  // The space bar flips a check box and starts editing elsewhere.
  v.sel = std::pair<size_t, size_t>{0, 3};
  press(" ");
  EXPECT_EQ(cell("r1", "c"), true);
  type("x");  // a check box takes no typing
  EXPECT_FALSE(v.edit);
  EXPECT_EQ(cell("r1", "c"), true);
  // Clearing a check box stores false, not null.
  key("Delete");
  EXPECT_EQ(cell("r1", "c"), false);
  v.sel = std::pair<size_t, size_t>{0, 1};
  press(" ");
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.text, " ");
}

TEST_F(TableViewTest, EditorKeysCommitAndMove) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{2, 4};
  type("1/1/2025");
  key("Tab");  // the last column of the last row: column 0 of the same row
  EXPECT_EQ(cell("r3", "d"), "2025-01-01");
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{2, 0}));
  // Tab in the last cell must not add a record.
  EXPECT_EQ(stored()["rows"].size(), 3u);
  v.sel = std::pair<size_t, size_t>{1, 1};
  type("abc");
  key("ArrowDown");  // refused: stays, red
  ASSERT_TRUE(v.edit);
  EXPECT_TRUE(v.edit->invalid);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{1, 1}));
  // A change to the text lifts the refusal at once, before another commit is tried.
  key("Backspace");
  EXPECT_FALSE(v.edit->invalid);
  key("Escape");
  // Escape left the selection on the cell, so typing opens the editor there again. The decimal
  // comma is read as a point.
  type("1,5");
  key("ArrowUp");
  EXPECT_EQ(cell("r2", "n"), 1.5);
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 1}));
  type("0.125");
  key("Enter");
  EXPECT_EQ(cell("r1", "n"), 0.125);
  // Exponent notation is refused in a number cell.
  type("1e5");
  key("Enter");
  EXPECT_TRUE(v.edit && v.edit->invalid);
  key("Escape");
  // A column-name editor ignores the up and down arrows and normalises the name.
  ViewCtx c = ctx();
  v.act(c, views::table::Act::of(views::table::Act::Rename, "n", ""));
  ASSERT_TRUE(v.edit);
  // Anchor 0 means the name is selected from its start, so the typing below replaces it instead of
  // adding to it.
  EXPECT_EQ(v.edit->field.anchor, 0u);
  EXPECT_FALSE(key("ArrowDown"));
  // Spaces at both ends go and the run of three inside becomes one, which gives "Due date".
  type("  Due   date ");
  key("Tab");
  EXPECT_FALSE(v.edit);
  EXPECT_EQ(stored()["properties"][1]["name"], "Due date");
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 1}));
}

TEST_F(TableViewTest, MenuKeysAreSwallowedAndWalkTheEntries) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  v.header_menu(1);
  ASSERT_EQ(v.menu->entries.size(), 6u);
  EXPECT_TRUE(key("x"));
  EXPECT_TRUE(key("Enter"));  // nothing highlighted
  EXPECT_TRUE(v.menu);
  // With nothing highlighted ArrowUp starts at the last of the six entries, 5, and ArrowDown wraps
  // from there to 0. Two more steps reach entry 2.
  key("ArrowUp");
  EXPECT_EQ(v.menu->hot, 5u);
  key("ArrowDown");
  EXPECT_EQ(v.menu->hot, 0u);
  key("ArrowDown");
  key("ArrowDown");  // "Sort ascending"
  // The space bar chooses the highlighted entry, and choosing closes the menu.
  key(" ");
  EXPECT_FALSE(v.menu);
  EXPECT_EQ(stored()["views"][0]["sort"], Json::parse(R"([{"dir":"asc","pid":"n"}])"));
  v.open_menu({}, 10, 100);
  EXPECT_TRUE(key("ArrowDown"));  // an empty menu takes the key and does nothing
  EXPECT_TRUE(key("Enter"));
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(v.menu);
}

TEST_F(TableViewTest, DropDownKeysChooseAndScrollTheList) {
  Json doc = Json::parse(kTasks);
  // Ten more options next to the two of kTasks make the list longer than the eight entries it
  // shows at once.
  for (int i = 0; i < 10; ++i)
    doc["properties"][2]["options"].push_back(
        {{"id", "x" + std::to_string(i)}, {"name", "Extra " + std::to_string(i)}});
  TableView& v = open(doc.dump().c_str());
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  ASSERT_TRUE(v.drop);
  ASSERT_EQ(v.drop_items().size(), 12u);
  // Wraps from the first entry to the last. The list scrolls just far enough to show it, so
  // entries 4 to 11 are in view.
  key("ArrowUp");
  EXPECT_EQ(v.drop->hot, 11u);
  EXPECT_EQ(v.drop->top, 4u);
  key("ArrowDown");
  EXPECT_EQ(v.drop->hot, 0u);
  EXPECT_EQ(v.drop->top, 0u);
  // Eight steps from 0 reach entry 8, one past the first view of 0 to 7, so top becomes 1.
  for (int i = 0; i < 8; ++i) key("ArrowDown");
  EXPECT_EQ(v.drop->hot, 8u);
  EXPECT_EQ(v.drop->top, 1u);
  key("Tab");  // an empty search: closes without choosing and moves right
  EXPECT_FALSE(v.drop);
  EXPECT_EQ(cell("r1", "s"), Json());
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 3}));
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  // The highlight opens on entry 0, so one step down is the second option, o2.
  key("ArrowDown");
  key("Enter");  // Enter chooses even with an empty search
  EXPECT_EQ(cell("r1", "s"), "o2");
  key("Enter");
  // The cell has a value now, so the list starts with Clear.
  EXPECT_EQ(v.drop_items()[0].kind, views::table::DItem::Clear);
  type("tod");
  EXPECT_EQ(v.drop_items().size(), 2u);  // "Todo" and "Create"
  // With text in the search, Tab chooses the highlighted entry before it moves right.
  key("Tab");
  EXPECT_EQ(cell("r1", "s"), "o1");
  EXPECT_EQ(v.sel, (std::pair<size_t, size_t>{0, 3}));
}
