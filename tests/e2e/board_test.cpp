// A whiteboard in the real program: seeded in the database, driven by keys, checked in the database.
#include <nlohmann/json.hpp>

#include "harness.h"
#include "store/store.h"

using namespace e2e;

namespace {

class BoardE2e : public E2eTest {
 protected:
  // A workspace whose only item is a board with one sticky note, reopened at start.
  std::string seed() {
    std::string err;
    std::filesystem::create_directories(data);
    auto store = Store::open_in(data, err);
    if (!store) return "";
    auto space = store->create_space("Boards");
    if (!space) return "";
    std::string src =
        "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Plans\",\n  \"nodes\": [\n"
        "    {\"id\":\"a00000000001\",\"type\":\"sticky\",\"x\":0,\"y\":0,\"w\":160,\"h\":160,\"color\":\"yellow\","
        "\"text\":\"Idea\"}\n  ]\n}\n";
    auto id = store->create_item(space->id, std::nullopt, "board", src);
    if (!id) return "";
    store->save_item(*id, src);
    sqlite3* db = nullptr;
    sqlite3_open((data + "/vornic.db").c_str(), &db);
    std::string sql = "INSERT OR REPLACE INTO meta(k, v) VALUES('last', '" + *id + "')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return *id;
  }
  nlohmann::json board(const std::string& id) {
    return nlohmann::json::parse(query("SELECT source FROM item WHERE id = '" + id + "'"), nullptr, false);
  }
};

TEST_F(BoardE2e, CopyAndPasteThroughTheSystemClipboardThenUndoAndReopen) {
  std::string id = seed();
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(300ms);
  for (const char* k : {"ctrl+a", "ctrl+c", "ctrl+v"}) {
    xdo(std::string("key ") + k);
    std::this_thread::sleep_for(150ms);
  }
  ASSERT_TRUE(wait_for([&] { return board(id)["nodes"].size() == 2; }, 4s)) << board(id).dump();
  nlohmann::json nodes = board(id)["nodes"];
  EXPECT_EQ(nodes[1]["text"], "Idea");
  EXPECT_EQ(nodes[1]["x"], 24);
  EXPECT_EQ(nodes[1]["y"], 24);
  EXPECT_NE(nodes[1]["id"], "a00000000001");

  // Undo takes the pasted note away again; a nudge then moves the original.
  xdo("key ctrl+z");
  xdo("key ctrl+a");
  xdo("key shift+Right");
  ASSERT_TRUE(wait_for(
      [&] {
        nlohmann::json b = board(id);
        return b["nodes"].size() == 1 && b["nodes"][0]["x"] == 10;
      },
      4s))
      << board(id).dump();
  xdo("key ctrl+q");
  ASSERT_TRUE(app.wait_exit(5s));
  std::string saved = query("SELECT source FROM item WHERE id = '" + id + "'");

  // Reopened and left without a change, the board keeps its bytes.
  launch();
  ASSERT_TRUE(window_named("^Plans"));
  xdo("key ctrl+q");
  ASSERT_TRUE(app.wait_exit(5s));
  EXPECT_EQ(query("SELECT source FROM item WHERE id = '" + id + "'"), saved);
}

}  // namespace
