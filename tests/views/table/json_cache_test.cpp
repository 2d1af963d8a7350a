// The kept JSON text, patched record by record, is always the text the whole table writes, and
// the records moved one by one stand where a full order puts them.
#include <random>

#include "fixture.h"
#include "views/table/row_order.h"

using namespace table_test;
using views::table::Prop;

TEST_F(TableViewTest, AfterEveryKindOfChangeTheTextAndOrderAreThoseOfTheWholeTable) {
  std::mt19937 rng(5);
  const Json values[] = {Json("apple"),
                         Json("Tiếng Việt"),
                         Json("quote \" back \\ tab\t"),
                         Json("bad \xff byte"),
                         Json(""),
                         Json(7),
                         Json(-3),
                         Json(2.5),
                         Json(1e16),
                         Json(true),
                         Json(),
                         Json("o1"),
                         Json("o2"),
                         Json::array({"o1", "o2"}),
                         Json("a much longer text than any of the others")};
  const char* cols[] = {"t", "n", "s", "c", "d", "x"};  // "x" is no column: a key the record keeps
  Json doc = Json::parse(kTasks);
  doc["views"][0]["sort"] = Json::parse(R"([{"pid":"t","dir":"asc"}])");
  doc["views"][0]["filters"] = Json::parse(R"([{"pid":"n","op":"gt","value":0}])");
  for (int i = 4; i < 40; ++i)
    doc["rows"].push_back({{"id", "r" + std::to_string(i)},
                           {"v", {{"t", "w" + std::to_string(rng() % 9)}, {"n", i % 4}}},
                           {"position", i},
                           {"extra", i % 3 == 0 ? Json(i) : Json()}});
  TableView& v = open(doc.dump().c_str());
  ViewCtx c = ctx();
  v.set_cell(c, "r1", "t", Json("first"), std::nullopt);  // from here on the record holds the table's own text
  for (int k = 0; k < 400; ++k) {
    const int what = static_cast<int>(rng() % 11);
    const std::string row = "r" + std::to_string(1 + rng() % 45), col = cols[rng() % std::size(cols)];
    if (what < 4) {
      v.set_cell(c, row, col, values[rng() % std::size(values)], std::nullopt);
    } else if (what == 4) {
      // A cell together with a change of its column (a new option), as the drop-down makes it.
      std::optional<Prop> before;
      if (Prop* p = v.table.prop("s")) {
        before = *p;
        p->options.push_back({"n" + std::to_string(k), "New " + std::to_string(k), "red"});
      }
      v.set_cell(c, v.table.rows[rng() % v.table.rows.size()].id, "s", Json("n" + std::to_string(k)), before);
    } else if (what == 5 && !v.vis_rows.empty()) {
      // A block over the visible rows from a random one on, growing the table when it runs out.
      v.sel = std::pair<size_t, size_t>{rng() % v.vis_rows.size(), 0};
      std::string block;
      for (int r = 0; r < 1 + static_cast<int>(rng() % 4); ++r)
        block += "w" + std::to_string(rng() % 9) + "\t5\tDone\n";
      if (rng() % 4 == 0) block += "fresh\t9\tBrand new option\n";
      v.paste_cells(c, block);
    } else if (what == 10 && !v.table.rows.empty()) {
      // Records moving to other indices, so that an undo finds its records by id.
      const std::string victim = v.table.rows[rng() % v.table.rows.size()].id;
      using views::table::Act;
      const Act acts[] = {
          Act::of(Act::DeleteRow, victim), Act::of(Act::DupRow, victim), Act::of(Act::SortBy, col, "", rng() % 2 == 0),
          Act::of(Act::Hide, "n"),         Act::of(Act::ShowHidden),     Act::of(Act::ClearSort)};
      v.act(c, acts[rng() % std::size(acts)]);
    } else if (what < 8) {
      v.command(c, "undo");
    } else {
      v.command(c, "redo");
    }
    ASSERT_EQ(store->data(id).value_or(""), v.table.to_json()) << "step " << k << " kind " << what;
    ASSERT_EQ(v.vis_rows, views::table::model::order(v.table, 0)) << "step " << k << " kind " << what;
  }
  EXPECT_GT(v.table.rows.size(), 40u);  // some pastes added records
}
