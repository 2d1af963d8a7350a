// The column, row and type menus, their actions, and the option drop-down.
#include "fixture.h"

using namespace table_test;
using views::table::Act;
using views::table::DItem;

namespace {
// Writes an entry as one string, with ✓ for a marked entry and ! for a dangerous one, so that a
// whole menu compares as one list. A menu must be open when this is called.
std::vector<std::string> labels(const TableView& v) {
  std::vector<std::string> out;
  for (const auto& e : v.menu->entries) out.push_back(e.label + (e.mark ? " ✓" : "") + (e.danger ? " !" : ""));
  return out;
}
}  // namespace

TEST_F(TableViewTest, ColumnMenusOfferWhatTheColumnAllows) {
  Json doc = Json::parse(kTasks);
  doc["properties"].push_back({{"id", "f"}, {"name", "Files"}, {"type", "files"}});
  // The files column follows the five of kTasks, at index 5, and is the second sort key.
  doc["views"][0]["sort"] = Json::parse(R"([{"pid":"n","dir":"desc"},{"pid":"f","dir":"asc"}])");
  TableView& v = open(doc.dump().c_str(), 1400, 600);
  // The title column can be neither retyped, hidden nor deleted, so its menu leaves those entries
  // out.
  v.header_menu(0);
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Rename", "Sort ascending", "Sort descending"}));
  v.header_menu(1);
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Rename", "Type: Number ›", "Sort ascending", "Sort descending ✓",
                                                 "Hide column", "Delete column !"}));
  // 284 is the 44 px gutter of row numbers plus the 240 px first column; 84 is 2 px below the
  // header's lower edge.
  EXPECT_EQ(v.menu->x, 284);
  EXPECT_EQ(v.menu->y, 84);
  v.header_menu(5);  // a second sort key shows no mark; a column that cannot be edited has no type entry
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Rename", "Sort ascending", "Sort descending", "Hide column",
                                                 "Delete column !"}));
  // With a column id the entries retype that column and its present type is marked. With nullopt,
  // as below, they add a column instead: the action's id is empty and there is no present type to
  // mark.
  v.types_menu(std::string("s"), 10, 10);
  EXPECT_EQ(labels(v),
            (std::vector<std::string>{"Text", "Number", "Select ✓", "Multi-select", "Date", "Checkbox", "URL"}));
  EXPECT_EQ(v.menu->entries[0].action, (Act::of(Act::SetType, "s", "text")));
  v.types_menu(std::nullopt, 10, 10);
  EXPECT_EQ(v.menu->entries[6].action, (Act::of(Act::AddCol, "", "url")));
  EXPECT_FALSE(v.menu->entries[2].mark);
}

// A menu is 232 px wide and 30 px per entry plus 8 px high. One that would cross the right or
// bottom edge is moved to end 4 px before it, but x stays at least 4 and y at least 48, the lower
// edge of the tool bar. Six entries are 188 px high: a view of 200 would give y = 8, so 48 is
// used.
TEST_F(TableViewTest, MenusArePlacedInsideTheView) {
  struct Case {
    float w, h, ax, ay;
    size_t entries;
    float x, y;
  } cases[] = {
      {300, 600, 284, 84, 6, 64, 84},   {1000, 200, 284, 84, 6, 1000 - 232 - 4, 84} /* fixed below */,
      {1000, 200, 300, 84, 6, 300, 48}, {1000, 152, 300, 84, 2, 300, 84},
      {1000, 140, 300, 84, 2, 300, 68}, {100, 600, 0, 84, 1, 4, 84},
  };
  // 900 + 232 passes the right edge, so x is 1000 - 232 - 4 = 764.
  cases[1] = {1000, 600, 900, 84, 6, 764, 84};
  // Two entries are 68 px high: from 84 they end exactly at 152 and stay put, while a view of 140
  // moves them to 140 - 68 - 4 = 68.
  for (const Case& c : cases) {
    TableView& v = open(kTasks, c.w, c.h);
    v.open_menu(std::vector<views::table::Item>(c.entries), c.ax, c.ay);
    EXPECT_EQ(v.menu->x, c.x) << c.w << "x" << c.h << " at " << c.ax;
    EXPECT_EQ(v.menu->y, c.y) << c.w << "x" << c.h << " at " << c.ax;
  }
}

TEST_F(TableViewTest, ActionsChangeTheTableAsOneUndoStepEach) {
  TableView& v = open();
  ViewCtx c = ctx();
  v.act(c, Act::of(Act::SortBy, "n", "", true));
  v.act(c, Act::of(Act::SortBy, "n", "", true));  // the same sort again still records a step
  EXPECT_EQ(v.undo.size(), 2u);
  EXPECT_EQ(stored()["views"][0]["sort"].size(), 1u);
  v.act(c, Act::of(Act::Hide, "s", ""));
  v.act(c, Act::of(Act::Hide, "s", ""));  // already hidden: nothing
  EXPECT_EQ(v.undo.size(), 3u);
  EXPECT_EQ(v.vis_cols.size(), 4u);
  // Showing the column and clearing the sort are two more steps, from 3 to 5.
  v.act(c, Act::of(Act::ShowHidden, "", ""));
  v.act(c, Act::of(Act::ClearSort, "", ""));
  EXPECT_EQ(v.vis_cols.size(), 5u);
  EXPECT_TRUE(stored()["views"][0]["sort"].empty());
  EXPECT_EQ(v.undo.size(), 5u);
  // None of these changes the table: the title column cannot be deleted or retyped, "n" is a
  // number column already, and no row or column is called "gone". A step recorded here would later
  // give an undo with no visible effect.
  for (Act a :
       {Act::of(Act::DeleteCol, "t", ""), Act::of(Act::SetType, "t", "text"), Act::of(Act::SetType, "n", "number"),
        Act::of(Act::DupRow, "gone", ""), Act::of(Act::DeleteRow, "gone", ""), Act::of(Act::Rename, "gone", "")})
    v.act(c, a);
  EXPECT_EQ(v.undo.size(), 5u);
  EXPECT_FALSE(v.edit);
  v.act(c, Act::of(Act::DupRow, "r3", ""));  // the greatest position p gives p + 1
  EXPECT_EQ(stored()["rows"][3]["position"], 3);
  // A new column scrolls fully right and opens its name, selected, for typing.
  v.act(c, Act::of(Act::AddCol, "", "number"));
  Json props = stored()["properties"];
  ASSERT_EQ(props.size(), 6u);
  EXPECT_EQ(props[5]["name"], "Number");
  EXPECT_EQ(props[5]["fmt"], "plain");
  // The maximum with 0 covers a view wider than its content, where there is nothing to scroll.
  EXPECT_EQ(v.scroll_x, std::max(v.content_w() - v.view_w, 0.0f));
  ASSERT_TRUE(v.edit);
  EXPECT_EQ(v.edit->field.anchor, 0u);
  // The caret stands after the six letters of "Number" with the anchor at 0, so "Price" replaces
  // the default name.
  EXPECT_EQ(v.edit->field.caret, 6u);
  type("Price");
  key("Enter");
  EXPECT_EQ(stored()["properties"][5]["name"], "Price");
  // The duplicate, the new column and its renaming are one step each: 5 + 3 = 8.
  EXPECT_EQ(v.undo.size(), 8u);
  // View-only mode ignores every action.
  v.set_read_only(true);
  v.act(c, Act::of(Act::ClearSort, "", ""));
  EXPECT_EQ(v.undo.size(), 8u);
}

TEST_F(TableViewTest, ATypeEntryChosenByPressOpensTheTypeMenuInPlace) {
  TableView& v = open();
  click(300, 60);  // the header of "Qty"
  ASSERT_TRUE(v.menu);
  // Entries are 30 px high and start 4 px below the menu's top, so 4 + 45 is the middle of the
  // second one, "Type".
  click(v.menu->x + 20, v.menu->y + 4 + 45);
  ASSERT_TRUE(v.menu);
  EXPECT_EQ(v.menu->x, 284);
  EXPECT_EQ(v.menu->entries.size(), 7u);
  click(v.menu->x + 20, v.menu->y + 4 + 15);  // "Text"
  EXPECT_FALSE(v.menu);
  EXPECT_EQ(stored()["properties"][1]["type"], "text");
  // Retyping converts the stored value: the number 3 becomes the text "3".
  EXPECT_EQ(cell("r1", "n"), "3");
  click(10, 10);   // nothing there
  click(870, 60);  // the add-column button
  ASSERT_TRUE(v.menu);
  EXPECT_EQ(v.menu->entries[0].action.kind, Act::AddCol);
}

TEST_F(TableViewTest, DropDownEntriesFollowTheSearch) {
  Json doc = Json::parse(kTasks);
  doc["properties"][2]["options"] = Json::parse(R"([{"id":"a","name":"Red"},{"id":"b","name":"Reed"}])");
  doc["properties"].push_back(
      {{"id", "m"}, {"name", "Tags"}, {"type", "multi"}, {"options", doc["properties"][2]["options"]}});
  doc["rows"][0]["v"]["s"] = "a";
  doc["rows"][0]["v"]["m"] = Json::array({"a"});
  TableView& v = open(doc.dump().c_str());
  // Puts the text straight into the search and returns the entries that follow from it. The
  // drop-down must be open.
  auto items = [&](const char* search) {
    v.drop->search = views::table::Field::at_end(search);
    return v.drop_items();
  };
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  ASSERT_TRUE(v.drop);
  EXPECT_EQ(items(""),
            (std::vector<DItem>{DItem::of(DItem::Clear), DItem::of(DItem::Choose, 0), DItem::of(DItem::Choose, 1)}));
  // Both names contain "re" and neither equals it, so Create comes last, carrying the typed text.
  EXPECT_EQ(items("re"), (std::vector<DItem>{DItem::of(DItem::Choose, 0), DItem::of(DItem::Choose, 1),
                                             DItem::of(DItem::Create, 0, "re")}));
  // The search is trimmed and compared without regard to case or accents, so this text and the
  // next both equal "Red". An equal name rules out Create.
  EXPECT_EQ(items("Red "), (std::vector<DItem>{DItem::of(DItem::Choose, 0)}));
  EXPECT_EQ(items("RÉD"), (std::vector<DItem>{DItem::of(DItem::Choose, 0)}));
  key("Escape");
  v.sel = std::pair<size_t, size_t>{1, 2};  // an empty select cell offers no Clear
  key("Enter");
  EXPECT_EQ(items("").size(), 2u);
  key("Escape");
  v.sel = std::pair<size_t, size_t>{0, 5};  // nor does a multi-select cell
  key("Enter");
  EXPECT_EQ(items("").size(), 2u);
  // Choosing toggles options in a multi-select cell and keeps the drop-down open.
  ViewCtx c = ctx();
  v.drop_choose(c, DItem::of(DItem::Choose, 1));
  EXPECT_EQ(cell("r1", "m"), Json::array({"a", "b"}));
  ASSERT_TRUE(v.drop);
  EXPECT_EQ(v.drop->search.text, "");
  // Taking both options off again stores null, not an empty array.
  v.drop_choose(c, DItem::of(DItem::Choose, 0));
  v.drop_choose(c, DItem::of(DItem::Choose, 1));
  EXPECT_EQ(cell("r1", "m"), Json());
  // A long name is found again by its first 100 characters.
  std::string long_name(120, 'q');
  v.drop_choose(c, DItem::of(DItem::Create, 0, long_name));
  EXPECT_EQ(stored()["properties"][5]["options"].size(), 3u);
  // One entry means that the option was found and Create is not offered, though the search has 120
  // characters.
  EXPECT_EQ(items(long_name.c_str()).size(), 1u);
  v.drop_choose(c, DItem::of(DItem::Create, 0, long_name));  // as a paste of the same name would
  EXPECT_EQ(stored()["properties"][5]["options"].size(), 3u);
}

TEST_F(TableViewTest, TheDropDownOpensBelowTheCellAndFlipsAboveOnlyWhenItFits) {
  Json doc = Json::parse(kTasks);
  // Positions from 10 up put the ten rows after the three of kTasks, so row index 10 is x7.
  for (int i = 0; i < 10; ++i) doc["rows"].push_back({{"id", "x" + std::to_string(i)}, {"position", 10 + i}});
  TableView& v = open(doc.dump().c_str(), 1000, 500);
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  // The panel starts at the lower edge of row 0. Its height is 30 px per entry plus 48 px.
  EXPECT_EQ(v.drop_rect()->y, 82 + 34);
  EXPECT_EQ(v.drop_rect()->h, 30 * 2 + 48);
  EXPECT_EQ(v.drop_rect()->w, 260);
  EXPECT_EQ(v.drop_rect()->x, 44 + 240 + 160);
  key("Escape");
  v.sel = std::pair<size_t, size_t>{10, 2};  // top 422: a panel of 108 fits above
  // The row ends at 456, and 456 + 108 would pass the view's 500, so the panel goes above it, to y
  // = 314.
  key("Enter");
  EXPECT_EQ(v.drop_rect()->y, 422 - 108);
  type("zzz");  // only "Create": 78 high
  EXPECT_EQ(v.drop_rect()->h, 78);
  // An empty search brings both options back, so the positions tried below are again those of a
  // 108 px panel.
  v.drop->search = views::table::Field();
  // Entries start 40 px down; the search field is inside without an entry; outside closes.
  auto r = *v.drop_rect();
  // drop_hit answers in two layers: an empty outer optional means outside the panel, an empty
  // inner one means inside but on no entry.
  EXPECT_EQ(v.drop_hit(r.x + 5, r.y + 45), std::optional<std::optional<DItem>>(DItem::of(DItem::Choose, 0)));
  EXPECT_EQ(v.drop_hit(r.x + 5, r.y + 20), std::optional<std::optional<DItem>>(std::optional<DItem>()));
  EXPECT_EQ(v.drop_hit(r.x - 1, r.y + 20), std::nullopt);
  click(r.x + 5, r.y + 20);
  EXPECT_TRUE(v.drop);
  // 75 is 35 px into the entries, so it falls in the second.
  click(r.x + 5, r.y + 75);  // "Done"
  EXPECT_FALSE(v.drop);
  EXPECT_EQ(cell("x7", "s"), "o2");
}
