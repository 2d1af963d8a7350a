#include "harness.h"

using namespace e2e;

namespace {

// Runs statements on the program's database while the program is not running.
void write_db(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

}  // namespace

TEST_F(E2eTest, NamesThatAreNotUtf8AndAHugeFolderNameStillOpenTheWorkspace) {
  launch();
  ASSERT_TRUE(window_named("^Welcome to Vornic"));
  ASSERT_TRUE(wait_for([&] { return !query("SELECT v FROM meta WHERE k = 'last'").empty(); }, 3s));
  app.kill_now();
  const std::string note = query("SELECT id FROM item WHERE kind = 'note'");
  // The space's name, the page's title and source hold bytes that are not UTF-8, and a folder
  // has a name of 200,000 characters.
  write_db(data + "/vornic.db",
           "UPDATE space SET name = CAST(x'4d79ff' AS TEXT);"
           "UPDATE item SET title = CAST(x'4d696e65ff' AS TEXT), source = CAST(x'23204d696e65ff0a' AS TEXT) "
           "WHERE id = '" +
               note +
               "';"
               "INSERT INTO folder (id, space_id, name, position, updated_at) SELECT 'huge', id, "
               "replace(hex(zeroblob(100000)), '0', 'w'), 5, 't' FROM space;");
  const std::string source = query("SELECT hex(source) FROM item WHERE id = '" + note + "'");
  launch();
  auto win = window_named("^Mine", 10s);
  ASSERT_TRUE(win) << "the page did not open";
  EXPECT_EQ(query("SELECT count(*) FROM space"), "1");
  EXPECT_EQ(query("SELECT count(*) FROM item"), "2");
  EXPECT_EQ(query("SELECT v FROM meta WHERE k = 'last'"), note);
  // Showing the page wrote nothing back: the bytes stay until the user edits them.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(query("SELECT hex(source) FROM item WHERE id = '" + note + "'"), source);
  EXPECT_EQ(query("SELECT hex(name) FROM space"), "4D79FF");
}
