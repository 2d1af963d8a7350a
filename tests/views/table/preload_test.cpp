// The table a start reopens, read ahead on another thread: it opens as the view's own read
// opens it, and only the first view asked for may take it.
#include "fixture.h"
#include "views/table/table_preload.h"

using namespace table_test;
using views::table::TablePreload;

namespace {

struct Opened {
  Json table;
  bool locked = false;
  std::string status;
  std::vector<std::string> messages;
  std::optional<std::string> stored;
};

}  // namespace

class TablePreloadTest : public TableViewTest {
 protected:
  void run(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(test_connection(*store), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // Opens the item through `preload` (or views::open without one) with `json` as its record
  // (none when null), and gives what the view and the store then show.
  Opened open_with(const char* json, bool ahead) {
    run("DELETE FROM item_data WHERE id = '" + id + "'");
    if (json) store->set_data(id, json);
    TablePreload preload;
    if (ahead) preload = TablePreload(dir, id, false);
    host.messages.clear();
    ViewCtx c = ctx();
    std::unique_ptr<View> v = preload.open("db", "Tasks", c);
    auto* t = dynamic_cast<TableView*>(v.get());
    if (!t) return {};
    return {Json::parse(t->table.to_json()), t->locked, t->status(), host.messages, store->data(id)};
  }
};

TEST_F(TablePreloadTest, ATableReadAheadOpensAsTheViewsOwnReadOpensIt) {
  struct Case {
    const char* name;
    const char* json;
  };
  for (const Case& k : {Case{"stored table", kTasks}, Case{"damaged text", "not json at all"},
                        Case{"not a table", "[]"}, Case{"no record", nullptr}}) {
    SCOPED_TRACE(k.name);
    Opened read = open_with(k.json, false);
    Opened ahead = open_with(k.json, true);
    EXPECT_EQ(ahead.locked, read.locked);
    EXPECT_EQ(ahead.status, read.status);
    EXPECT_EQ(ahead.messages, read.messages);
    if (k.json) {
      EXPECT_EQ(ahead.table, read.table);
      // Nothing is written over a stored record, readable or not.
      EXPECT_EQ(ahead.stored, std::optional<std::string>(k.json));
    } else {
      // The default table is made and written at once, as without the read ahead.
      ASSERT_TRUE(ahead.stored);
      EXPECT_EQ(Json::parse(*ahead.stored)["properties"].size(), 3u);
      // Its ids are fresh: the columns are compared by name and type.
      ASSERT_EQ(ahead.table["properties"].size(), read.table["properties"].size());
      for (size_t i = 0; i < read.table["properties"].size(); ++i) {
        EXPECT_EQ(ahead.table["properties"][i]["name"], read.table["properties"][i]["name"]);
        EXPECT_EQ(ahead.table["properties"][i]["type"], read.table["properties"][i]["type"]);
      }
      EXPECT_FALSE(ahead.locked);
    }
  }
  // The damaged table still says so.
  Opened damaged = open_with("not json at all", true);
  EXPECT_TRUE(damaged.locked);
  ASSERT_EQ(damaged.messages.size(), 1u);
  EXPECT_NE(damaged.messages[0].find("can't be read"), std::string::npos);
}

TEST_F(TablePreloadTest, OnlyTheFirstViewTakesItAndOnlyForItsItem) {
  store->set_data(id, kTasks);
  const std::string changed = std::string(kTasks).replace(std::string(kTasks).find("apple"), 5, "melon");
  auto first_title = [](View& v) { return static_cast<TableView&>(v).table.rows.at(0).v.get("t"); };
  ViewCtx c = ctx();
  {
    // The first view is the item's: it takes the table read ahead.
    TablePreload preload(dir, id, false);
    std::unique_ptr<View> v = preload.open("db", "Tasks", c);
    ASSERT_TRUE(v);
    EXPECT_EQ(first_title(*v), "apple");
    EXPECT_FALSE(preload.pending());
    // Later views read the store, which may have changed since.
    store->set_data(id, changed);
    v = preload.open("db", "Tasks", c);
    EXPECT_EQ(first_title(*v), "melon");
  }
  auto space = store->current_space();
  const std::string page = store->create_item(space->id, std::nullopt, "note", "# Page").value_or("");
  const std::string other = store->create_item(space->id, std::nullopt, "db", "Other").value_or("");
  for (auto [kind, item] : {std::pair<std::string, std::string>{"note", page}, {"db", other}}) {
    SCOPED_TRACE(kind);
    // Another item opens first: the table read ahead is dropped, and the table opened after a
    // change shows the change.
    store->set_data(id, kTasks);
    TablePreload preload(dir, id, false);
    ViewCtx oc = ctx();
    oc.id = item;
    std::unique_ptr<View> o = preload.open(kind, kind == "db" ? "Other" : "# Page", oc);
    ASSERT_TRUE(o);
    if (auto* t = dynamic_cast<TableView*>(o.get())) EXPECT_TRUE(t->table.rows.empty());
    else EXPECT_EQ(kind, "note");
    EXPECT_FALSE(preload.pending());
    store->set_data(id, changed);
    std::unique_ptr<View> v = preload.open("db", "Tasks", c);
    EXPECT_EQ(first_title(*v), "melon");
  }
  {
    // A reader that cannot open the file leaves the read to the view.
    const std::filesystem::path missing = std::filesystem::path(dir) / "missing";
    TablePreload preload(missing.string(), id, false);
    std::unique_ptr<View> v = preload.open("db", "Tasks", c);
    EXPECT_EQ(first_title(*v), "melon");
    EXPECT_FALSE(std::filesystem::exists(missing));  // the reader makes nothing
  }
}

TEST_F(TablePreloadTest, AStartReadsAheadOnlyWhenItsLastItemIsATable) {
  auto space = store->current_space();
  const std::string page = store->create_item(space->id, std::nullopt, "note", "# Page").value_or("");
  struct Case {
    const char* name;
    std::optional<std::string> last;
    bool reads;
  };
  for (const Case& k :
       {Case{"no last item", std::nullopt, false}, Case{"a page", page, false},
        Case{"an item that is gone", std::string("0123456789ab"), false}, Case{"the table", id, true}}) {
    SCOPED_TRACE(k.name);
    if (k.last) store->set_meta("last", *k.last);
    else run("DELETE FROM meta WHERE k = 'last'");
    EXPECT_EQ(TablePreload::last_of(*store, dir, false).pending(), k.reads);
  }
}
