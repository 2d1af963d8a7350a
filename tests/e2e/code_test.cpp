// The code editor in the real program: a function script typed with Enter, Tab and an electric
// closer, commented with Ctrl+/, saved on quit and reopened at the next start.
#include "harness.h"
#include "store/store.h"

using namespace e2e;

namespace {

// Makes the workspace with one function script and names it the item to reopen.
void seed(const std::string& data, const std::string& kind, const std::string& source) {
  std::string error;
  auto store = Store::open_in(data, error);
  ASSERT_TRUE(store) << error;
  auto space = store->current_space();
  ASSERT_TRUE(space);
  auto id = store->create_item(space->id, store->drafts_folder(space->id), kind, source);
  ASSERT_TRUE(id);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(store->conn, "INSERT OR REPLACE INTO meta (k, v) VALUES ('last', ?1)", -1, &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, id->c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
}

}  // namespace

TEST_F(E2eTest, AFunctionTypedAndCommentedIsThereAfterARestart) {
  seed(data, "fn", "// Greeter\n");
  launch();
  auto win = window_named("^Greeter");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(200ms);
  xdo("key ctrl+End");
  type(*win, "function hi() {");
  xdo("key Return BackSpace Tab");
  type(*win, "return 1;");
  xdo("key Return");
  type(*win, "}");
  xdo("key shift+Up shift+Up ctrl+slash");
  std::this_thread::sleep_for(300ms);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  const std::string want = "// Greeter\n// function hi() {\n//   return 1;\n// }";
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'fn'"), want);

  // The next start reopens the script with its text: an edit lands after the last line.
  launch();
  win = window_named("^Greeter");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(200ms);
  xdo("key ctrl+End");
  type(*win, "!");
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'fn'"), want + "!");
}
