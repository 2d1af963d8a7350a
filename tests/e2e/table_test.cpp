// The table view in the real program: typing into cells, the system clipboard, and a column's
// menus and option drop-down, each kept across a restart.
#include <nlohmann/json.hpp>

#include "harness.h"
#include "store/store.h"
#include "tests/support/file_alone.h"
#include "tests/support/store_access.h"

using namespace e2e;
using Json = nlohmann::json;

namespace {

class TableE2e : public E2eTest {
 protected:
  // A workspace whose only item is the table "Groceries", reopened at start; `doc` becomes its data
  // record unless empty.
  void seed(const std::string& doc) {
    std::string err;
    std::optional<Store> store = Store::open_in(data, err);
    ASSERT_TRUE(store) << err;
    auto space = store->current_space();
    ASSERT_TRUE(space);
    item = store->create_item(space->id, std::nullopt, "db", "Groceries").value_or("");
    ASSERT_FALSE(item.empty());
    if (!doc.empty()) store->set_data(item, doc);
    const std::string sql = "INSERT OR REPLACE INTO meta (k, v) VALUES ('last', '" + item + "')";
    ASSERT_EQ(sqlite3_exec(test_connection(*store), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // A stored table of `rows` records, a name and a quantity each, as the writer writes it; with
  // `escapes` the sixth name holds a tab, quotes and a non-ASCII letter.
  static std::string qty_table(int rows, bool escapes) {
    Json d = {
        {"properties",
         {{{"id", "t"}, {"name", "Name"}, {"type", "title"}}, {{"id", "n"}, {"name", "Qty"}, {"type", "number"}}}},
        {"views",
         {{{"id", "v"},
           {"name", "Table"},
           {"type", "table"},
           {"filters", Json::array()},
           {"sort", Json::array()},
           {"hidden", Json::array()}}}},
        {"rows", Json::array()}};
    for (int i = 0; i < rows; ++i)
      d["rows"].push_back(
          {{"id", "r" + std::to_string(i)},
           {"body", ""},
           {"position", i},
           {"v",
            {{"t", escapes && i == 5 ? "tab\there \"q\" é" : "Item " + std::to_string(i)}, {"n", (i * 7919) % 1000}}}});
    return d.dump();
  }
  // Starts the program and finds its window and where the table's content area begins in it.
  void start(const std::string& title = "^Groceries") {
    launch();
    auto w = window_named(title);
    ASSERT_TRUE(w);
    win = *w;
    top = content_top(win);  // the menu bar sits above the 860 px content
    xdo("windowfocus --sync " + win);
    std::this_thread::sleep_for(300ms);
  }
  void click(float vx, float vy) {
    xdo("mousemove --window " + win + " " + std::to_string(static_cast<int>(264 + vx)) + " " +
        std::to_string(static_cast<int>(top + vy)) + " click 1");
    std::this_thread::sleep_for(250ms);
  }
  void keys(const std::string& k) {
    xdo("key --delay 60 " + k);
    std::this_thread::sleep_for(200ms);
  }
  void quit() {
    keys("ctrl+q");
    EXPECT_EQ(app.wait_exit(5s), 0);
  }
  Json doc() {
    std::string text = query("SELECT data FROM item_data WHERE id = '" + item + "'");
    return text.empty() ? Json() : Json::parse(text);
  }
  std::string clipboard() {
    std::string out;
    if (FILE* p = popen(("DISPLAY=" + display + " xclip -o -selection clipboard 2>/dev/null").c_str(), "r")) {
      char buf[256];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  std::string item, win;
  int top = 0;
};

const Json* option_named(const Json& col, const std::string& name) {
  for (const Json& o : col["options"])
    if (o["name"] == name) return &o;
  return nullptr;
}

}  // namespace

TEST_F(TableE2e, CellsTypedIntoATableMadeFromTheNewMenuAreThereAfterARestart) {
  start("^Welcome to Vornic");
  xdo("mousemove --window " + win + " " + std::to_string(10 + 34 * 3 + 17) + " " + std::to_string(top + 70) +
      " click 1");  // the sidebar's new-item menu: Page, Doc, Table, …
  std::this_thread::sleep_for(300ms);
  keys("Down Down Return");
  ASSERT_TRUE(window_named("^New table"));
  item = query("SELECT id FROM item WHERE kind = 'db'");
  ASSERT_FALSE(item.empty());
  Json d;
  ASSERT_TRUE(wait_for([&] { return !(d = doc()).is_null(); }, 3s));
  ASSERT_EQ(d["properties"].size(), 3u) << "the default table was not written";
  click(100, 82 + 17);  // "+ New": a record, with the editor open on its name
  type(win, "Milk");
  keys("Tab");
  type(win, "Done");  // the status column's drop-down, searching
  keys("Tab");
  type(win, "7/3/2024");
  keys("Return");
  ASSERT_TRUE(wait_for([&] { return doc()["rows"].size() == 1 && doc()["rows"][0]["v"].size() == 3; }, 3s))
      << doc().dump();
  quit();

  start("^New table");
  keys("Down Return End");
  type(win, "s");
  keys("Return");
  quit();
  d = doc();
  const Json& v = d["rows"][0]["v"];
  const std::string name = d["properties"][0]["id"], status = d["properties"][1]["id"], date = d["properties"][2]["id"];
  EXPECT_EQ(v[name], "Milks");
  const Json* done = option_named(d["properties"][1], "Done");
  ASSERT_TRUE(done);
  EXPECT_EQ(v[status], (*done)["id"]);
  EXPECT_EQ(v[date], "2024-03-07");
  EXPECT_EQ(query("SELECT dirty FROM item WHERE id = '" + item + "'"), "1");
}

TEST_F(TableE2e, SpreadsheetTextPastesAsABlockAndACellCopiesOut) {
  seed(R"({"properties":[{"id":"t","name":"Name","type":"title"},{"id":"n","name":"Qty","type":"number"}],)"
       R"("rows":[{"id":"r1","v":{"t":"a","n":1}},{"id":"r2","v":{"t":"b","n":2}}],"views":[]})");
  start();
  std::string put = "printf 'x\\t5\\r\\ny\\t1.234\\r\\nz\\t7\\r\\n' | DISPLAY=" + display +
                    " xclip -selection clipboard -i >/dev/null 2>&1";
  ASSERT_EQ(std::system(put.c_str()), 0);
  keys("Down ctrl+v");
  ASSERT_TRUE(wait_for([&] { return doc()["rows"].size() == 3; }, 3s)) << doc().dump();
  keys("Down Tab ctrl+c");
  EXPECT_TRUE(wait_for([&] { return clipboard() == "1234"; }, 3s)) << clipboard();
  quit();
  Json d = doc();
  EXPECT_EQ(d["rows"][0]["v"], Json::parse(R"({"t":"x","n":5})"));
  EXPECT_EQ(d["rows"][1]["v"], Json::parse(R"({"t":"y","n":1234})"));
  EXPECT_EQ(d["rows"][2]["v"], Json::parse(R"({"t":"z","n":7})"));
}

TEST_F(TableE2e, AColumnTurnedIntoASelectKeepsTheOptionPickedFromTheDropDown) {
  seed(R"({"properties":[{"id":"t","name":"Name","type":"title"},{"id":"k","name":"Kind","type":"text"}],)"
       R"("rows":[{"id":"r1","v":{"t":"Apple","k":"Fruit"},"position":0},)"
       R"({"id":"r2","v":{"t":"Kale","k":"Veg"},"position":1}],"views":[]})");
  start();
  click(364, 65);           // the header of "Kind": its menu at (284, 84)
  click(334, 84 + 4 + 45);  // "Type: Text ›": the type menu in its place
  click(334, 84 + 4 + 75);  // "Select"
  ASSERT_TRUE(wait_for([&] { return doc()["properties"][1]["type"] == "select"; }, 3s)) << doc().dump();
  click(364, 82 + 34 + 17);   // the Kind cell of "Kale"
  keys("Return");             // the drop-down below it: Clear, Fruit, Veg from y = 190
  click(320, 190 + 30 + 15);  // "Fruit"
  quit();

  start();
  quit();
  Json d = doc();
  const Json* fruit = option_named(d["properties"][1], "Fruit");
  ASSERT_TRUE(fruit) << d.dump();
  EXPECT_EQ(d["rows"][1]["v"]["k"], (*fruit)["id"]);
  EXPECT_EQ(d["rows"][0]["v"]["k"], (*fruit)["id"]);
}

TEST_F(TableE2e, ASortFromAColumnMenuOfAStoredTableRewritesOnlyItsViewAndUndoingItRestoresTheBytes) {
  // A stored table of 2,000 records as the writer writes it, one cell holding escapes.
  const std::string stored = qty_table(2000, true);
  seed(stored);
  start();
  auto rows_text = [](const std::string& text) {
    const size_t b = text.find("\"rows\":"), e = text.find(",\"views\":");
    return text.substr(b, e - b);
  };
  click(284 + 80, 65);                    // the header of "Qty": its menu
  click(284 + 80, 84 + 4 + 30 * 3 + 15);  // "Sort descending"
  ASSERT_TRUE(wait_for([&] { return doc()["views"][0]["sort"].size() == 1; }, 3s)) << "no sort was written";
  const std::string sorted = query("SELECT data FROM item_data WHERE id = '" + item + "'");
  EXPECT_EQ(Json::parse(sorted)["views"][0]["sort"][0], (Json{{"dir", "desc"}, {"pid", "n"}}));
  EXPECT_EQ(rows_text(sorted), rows_text(stored));  // the records' text is left as it was
  keys("ctrl+z");
  EXPECT_TRUE(wait_for([&] { return query("SELECT data FROM item_data WHERE id = '" + item + "'") == stored; }, 3s))
      << "undo did not restore the stored text";
  quit();
}

// Sorting a column down, up and down again through its menu writes each view, and a while after
// each (the program idle) the database file itself holds it, not only the write-ahead log; undoing
// every sort gives back the stored bytes.
TEST_F(TableE2e, RepeatedSortsAreWrittenAndCopiedIntoTheFileWhenIdleAndUndoToTheStoredBytes) {
  const std::string stored = qty_table(3000, false);
  seed(stored);
  start();
  const std::string sql = "SELECT data FROM item_data WHERE id = '" + item + "'";
  for (const char* dir : {"desc", "asc", "desc"}) {
    SCOPED_TRACE(dir);
    click(284 + 80, 65);  // the header of "Qty": its menu
    click(284 + 80, 84 + 4 + 30 * (std::string(dir) == "asc" ? 2 : 3) + 15);
    const Json want = {{"dir", dir}, {"pid", "n"}};
    ASSERT_TRUE(wait_for([&] { return doc()["views"][0]["sort"] == Json::array({want}); }, 3s)) << doc()["views"];
    auto in_file = [&] {
      const std::string text = in_file_alone(data, sql);
      return !text.empty() && text != "ERR" && Json::parse(text)["views"][0]["sort"] == Json::array({want});
    };
    EXPECT_TRUE(wait_for(in_file, 5s)) << "the log was not copied into the file";
  }
  for (int k = 0; k < 3; ++k) keys("ctrl+z");
  EXPECT_TRUE(wait_for([&] { return query(sql) == stored; }, 3s)) << "undo did not restore the stored text";
  quit();
}
