// A changed cell moves its record to where a full order puts it.
#include <functional>
#include <random>

#include "fixture.h"
#include "views/table/row_order.h"

using namespace table_test;

// A pass changes one cell, then compares vis_rows with what order() works out for the table. The
// edits pile up in one view, so a record left in the wrong place would disturb later passes too.
TEST_F(TableViewTest, OneChangedCellGivesTheOrderOfAFullSort) {
  std::mt19937 rng(11);
  const char* words[] = {"Đà Nẵng", "alpha", "Beta", "beta", "", "gamma", "Tiếng Việt"};
  Json doc = Json::parse(kTasks);
  doc["rows"] = Json::array();
  for (int i = 0; i < 60; ++i) {
    Json v = {{"t", words[rng() % 7]}, {"n", static_cast<int>(rng() % 5)}};
    // Some records get no "s" or no "c", so missing values take part in the filters and sorts.
    if (rng() % 3) v["s"] = rng() % 2 ? "o1" : "o2";
    if (rng() % 2) v["c"] = rng() % 2 == 0;
    // 60 records share 20 positions, so there are ties that position alone cannot settle.
    doc["rows"].push_back({{"id", "r" + std::to_string(i)}, {"v", v}, {"position", static_cast<int>(rng() % 20)}});
  }
  // The setups go from no filter and no sort to two of each; the last one filters on a column id
  // that the table does not have.
  struct Setup {
    const char* filters;
    const char* sort;
  } setups[] = {
      {"[]", "[]"},
      {R"([{"pid":"n","op":"gt","value":1}])", R"([{"pid":"t","dir":"desc"}])"},
      {R"([{"pid":"t","op":"contains","value":"a"},{"pid":"c","op":"unchecked"}])",
       R"([{"pid":"s","dir":"asc"},{"pid":"n","dir":"desc"}])"},
      {R"([{"pid":"gone","op":"is","value":"x"}])", R"([{"pid":"c","dir":"desc"},{"pid":"t","dir":"asc"}])"},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.sort);
    doc["views"][0]["filters"] = Json::parse(s.filters);
    doc["views"][0]["sort"] = Json::parse(s.sort);
    TableView& v = open(doc.dump().c_str());
    ViewCtx c = ctx();
    const char* cols[] = {"t", "n", "s", "c", "d"};
    for (int k = 0; k < 150; ++k) {
      const std::string row = "r" + std::to_string(rng() % 60), col = cols[rng() % 5];
      // Numbers run from -1 to 4, on both sides of the filter's 1, so an edit can move a record
      // into or out of view as well as within it. Column "d" gets null.
      Json value = col == "t"   ? Json(words[rng() % 7])
                   : col == "n" ? Json(static_cast<int>(rng() % 6) - 1)
                   : col == "s" ? Json(rng() % 3 ? "o1" : "o2")
                   : col == "c" ? Json(rng() % 2 == 0)
                                : Json();
      v.set_cell(c, row, col, value, std::nullopt);
      // Undo and redo change cells by another path, which has to keep the order as well. At k = 0
      // and k = 77 both run in one pass.
      if (k % 7 == 0) command("undo");
      if (k % 11 == 0) command("redo");
      // Stops at the first difference, because later passes build on this state.
      ASSERT_EQ(v.vis_rows, views::table::model::order(v.table, 0)) << "after edit " << k;
    }
  }
}

// Sorts keep what the order worked out for records that did not change; every kind of change to
// the records, undone and redone too, and then a sort by each column in turn, gives the order of
// a full sort.
TEST_F(TableViewTest, SortsAfterEveryKindOfRecordChangeGiveTheOrderOfAFullSort) {
  using views::table::Act;
  Json doc = Json::parse(kTasks);
  // Records without a number are filtered out, so a change to "n" can alter which rows are visible
  // and not just their order.
  doc["views"][0]["filters"] = Json::parse(R"([{"pid":"n","op":"notempty"}])");
  // Seven texts and five numbers repeat over these 26 records, which gives ties in both columns.
  for (int i = 4; i < 30; ++i)
    doc["rows"].push_back(
        {{"id", "r" + std::to_string(i)}, {"v", {{"t", "w" + std::to_string(i % 7)}, {"n", i % 5}}}, {"position", i}});
  struct Change {
    const char* what;
    std::function<void(TableView&, ViewCtx&)> apply;
  };
  const Change changes[] = {
      {"cell", [](TableView& v, ViewCtx& c) { v.set_cell(c, "r5", "t", Json("aaa"), std::nullopt); }},
      {"number", [](TableView& v, ViewCtx& c) { v.set_cell(c, "r6", "n", Json(99), std::nullopt); }},
      {"paste",
       [](TableView& v, ViewCtx& c) {
         // The paste starts at the selected cell and spans two rows and two columns; its second
         // line has an empty number field.
         v.sel = std::pair<size_t, size_t>{0, 0};
         v.paste_cells(c, "zz\t7\nyy\t\n");
       }},
      {"delete", [](TableView& v, ViewCtx& c) { v.act(c, Act::of(Act::DeleteRow, "r7")); }},
      {"duplicate", [](TableView& v, ViewCtx& c) { v.act(c, Act::of(Act::DupRow, "r8")); }},
      {"retype", [](TableView& v, ViewCtx& c) { v.act(c, Act::of(Act::SetType, "t", "number")); }},
  };
  const char* cols[] = {"t", "n", "s", "c", "d"};
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    TableView& v = open(doc.dump().c_str());
    ViewCtx c = ctx();
    // Five columns in two directions make ten sorts, compared one by one with the full order.
    auto sorts = [&](const char* after) {
      for (const char* col : cols)
        for (bool desc : {false, true}) {
          v.act(c, Act::of(Act::SortBy, col, "", desc));
          ASSERT_EQ(v.vis_rows, views::table::model::order(v.table, 0)) << after << ", sort by " << col;
        }
    };
    // Sorting before the change gives the view earlier results to keep, so a stale one for a
    // changed record would show in the sorts after it.
    sorts("before");
    ch.apply(v, c);
    sorts("after the change");
    for (int k = 0; k < 11; ++k) command("undo");  // the sorts and the change
    ASSERT_EQ(v.vis_rows, views::table::model::order(v.table, 0)) << "undone";
    sorts("after undo");
    for (int k = 0; k < 11; ++k) command("undo");
    for (int k = 0; k < 22; ++k) command("redo");
    ASSERT_EQ(v.vis_rows, views::table::model::order(v.table, 0)) << "redone";
    sorts("after redo");
  }
}
