/*
 * Opens stores over real temporary folders and checks how the data folder is chosen and made, what
 * schema, page size and permissions the database gets, when its write-ahead log is copied back,
 * and how failed openings are reported. The fixture gives each test a fresh folder and afterwards
 * puts back the environment and the working folder, which are shared by the whole process. Tests
 * typically prepare a file or folder, open a store over it, and then look through the store's own
 * connection or at the file itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "store_fixture.h"
#include "tests/support/file_alone.h"

namespace fs = std::filesystem;

namespace {

using store_test::exec;
using store_test::query;

// Saves and restores the variables and the working folder that choose the data folder.
class OpenTest : public ::testing::Test {
 protected:
  // Values are copied into strings because a later setenv may invalidate the pointer getenv
  // returned. An unset variable is kept as nullopt, apart from one set to empty text, since the
  // two choose different folders.
  void SetUp() override {
    for (const char* v : vars) {
      const char* value = std::getenv(v);
      saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    cwd = fs::current_path();
    dir = store_test::make_temp_dir();
  }
  void TearDown() override {
    // The saved values were pushed in the order of vars, so the same index pairs a variable with
    // its old value.
    for (size_t i = 0; i < std::size(vars); ++i) set(vars[i], saved[i]);
    // Some tests make dir the working folder, so the process leaves it before it is removed.
    fs::current_path(cwd);
    // Deleting entries needs write and search permission on the folder that holds them, so the
    // owner's bits are added first.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  // An empty optional removes the variable; an optional holding empty text sets it to empty.
  static void set(const char* var, const std::optional<std::string>& value) {
    if (value) setenv(var, value->c_str(), 1);
    else unsetenv(var);
  }
  static mode_t mode_of(const fs::path& p) {
    // Zero-initialised, so a path that cannot be read gives mode 0 and fails the comparison
    // instead of yielding a random value.
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static constexpr const char* vars[] = {"VORNIC_DATA", "XDG_DATA_HOME", "HOME", "USERPROFILE"};
  std::vector<std::optional<std::string>> saved;
  fs::path cwd, dir;
};

// In the four variables nullopt means unset and "" means set but empty; folder is the exact text
// expected back.
struct FolderCase {
  std::optional<std::string> data, xdg, home, profile;
  std::string folder;
};

TEST_F(OpenTest, DataFolderChoice) {
  const std::string share = ".local/share/Vornic";
  // VORNIC_DATA wins whenever it is set, even to empty text, and is taken as written:
  // "rel/~$HOME/" comes back unexpanded. XDG_DATA_HOME counts only as an absolute path, so "" and
  // "relative/data" both fall through to HOME. HOME goes before USERPROFILE, and with none of them
  // set the result is a relative path.
  const FolderCase cases[] = {
      {"/x/y", "/xdg", "/home/u", std::nullopt, "/x/y"},
      {"rel/~$HOME/", std::nullopt, "/home/u", std::nullopt, "rel/~$HOME/"},
      {"", "/xdg", "/home/u", std::nullopt, ""},
      {std::nullopt, "/xdg/data", "/home/u", std::nullopt, "/xdg/data/Vornic"},
      {std::nullopt, "", "/home/u", std::nullopt, "/home/u/" + share},
      {std::nullopt, "relative/data", "/home/u", std::nullopt, "/home/u/" + share},
      {std::nullopt, std::nullopt, "/home/u", "/users/p", "/home/u/" + share},
      {std::nullopt, std::nullopt, std::nullopt, "/users/p", "/users/p/" + share},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, share},
  };
  for (const auto& c : cases) {
    set("VORNIC_DATA", c.data);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    set("USERPROFILE", c.profile);
    EXPECT_EQ(store::data_folder(), c.folder);
  }
}

TEST_F(OpenTest, MissingParentsAreCreatedForTheOwnerOnly) {
  fs::path data = dir / "a" / "b" / "c";
  set("VORNIC_DATA", data.string());
  std::string error;
  auto s = Store::open(error);
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(fs::is_regular_file(data / "vornic.db"));
  EXPECT_FALSE(fs::exists(data / "Library"));
  // Every level that had to be made is checked, not just the last one, since an open parent would
  // let others list what is below it.
  for (const auto& p : {dir / "a", dir / "a" / "b", data}) EXPECT_EQ(mode_of(p), 0700u) << p;
  EXPECT_EQ(query(test_connection(*s), "PRAGMA journal_mode"), "wal");
  // Foreign key enforcement is a setting of each SQLite connection and is not stored in the file,
  // so it has to be read on the store's own connection.
  EXPECT_EQ(query(test_connection(*s), "PRAGMA foreign_keys"), "0");
}

TEST_F(OpenTest, TheDatabaseAndItsLogFilesAreTheOwnersOnly) {
  // An open umask and an existing folder that anyone may read do not widen the files.
  fs::path data = dir / "open";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  // With a umask of 0 the files get exactly the mode they are created with, so nothing but the
  // store can narrow them. The umask belongs to the whole process and is put back right after the
  // opening, before an assertion can leave the test.
  mode_t old = umask(0);
  std::string error;
  auto s = Store::open_in(data.string(), error);
  umask(old);
  ASSERT_TRUE(s) << error;
  // The store stays open through the checks below, because SQLite removes the -wal and -shm files
  // when the last connection closes.
  ASSERT_TRUE(s->create_space("S"));
  for (const char* name : {"vornic.db", "vornic.db-wal", "vornic.db-shm"}) {
    ASSERT_TRUE(fs::exists(data / name)) << name;
    EXPECT_EQ(mode_of(data / name), 0600u) << name;
  }
}

TEST_F(OpenTest, AnEmptyDataFolderMeansTheWorkingFolder) {
  fs::current_path(dir);
  set("VORNIC_DATA", "");
  std::string error;
  // The store is a temporary that closes at the end of this statement; only the file it leaves
  // behind is looked at.
  ASSERT_TRUE(Store::open(error)) << error;
  EXPECT_TRUE(fs::is_regular_file(dir / "vornic.db"));
}

TEST_F(OpenTest, WithoutAHomeTheFolderIsMadeUnderTheWorkingFolder) {
  fs::current_path(dir);
  set("VORNIC_DATA", std::nullopt);
  set("XDG_DATA_HOME", std::nullopt);
  set("HOME", std::nullopt);
  set("USERPROFILE", std::nullopt);
  std::string error;
  ASSERT_TRUE(Store::open(error)) << error;
  EXPECT_TRUE(fs::is_regular_file(dir / ".local/share/Vornic/vornic.db"));
}

struct Column {
  std::string name, type;
  int notnull;
  std::string dflt;
  int pk;
  bool operator==(const Column&) const = default;
};

std::vector<Column> columns(sqlite3* db, const std::string& table) {
  std::vector<Column> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    // A column without a default has NULL there, which becomes empty text in dflt.
    auto txt = [&](int c) {
      auto p = sqlite3_column_text(st, c);
      return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    out.push_back({txt(1), txt(2), sqlite3_column_int(st, 3), txt(4), sqlite3_column_int(st, 5)});
  }
  sqlite3_finalize(st);
  return out;
}

TEST_F(OpenTest, TheSchemaHasEveryTableColumnAndIndex) {
  std::string error;
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  using C = std::vector<Column>;
  // These three columns end both space and folder. The item table is spelled out in full instead,
  // because base and base_at stand between its deleted_at and dirty.
  auto sync = C{{"deleted_at", "TEXT", 0, "", 0}, {"dirty", "INTEGER", 1, "1", 0}, {"remote", "INTEGER", 1, "0", 0}};
  auto with_sync = [&](C c) {
    c.insert(c.end(), sync.begin(), sync.end());
    return c;
  };
  // The TEXT primary keys show notnull 0: SQLite does not imply NOT NULL for them, and table_info
  // reports only what was declared.
  EXPECT_EQ(columns(test_connection(*s), "meta"), (C{{"k", "TEXT", 0, "", 1}, {"v", "TEXT", 1, "", 0}}));
  EXPECT_EQ(columns(test_connection(*s), "space"), with_sync({{"id", "TEXT", 0, "", 1},
                                                              {"name", "TEXT", 1, "", 0},
                                                              {"opened_at", "TEXT", 1, "", 0},
                                                              {"created_at", "TEXT", 1, "", 0},
                                                              {"updated_at", "TEXT", 1, "", 0}}));
  EXPECT_EQ(columns(test_connection(*s), "folder"), with_sync({{"id", "TEXT", 0, "", 1},
                                                               {"space_id", "TEXT", 1, "", 0},
                                                               {"parent_id", "TEXT", 0, "", 0},
                                                               {"name", "TEXT", 1, "", 0},
                                                               {"kind", "TEXT", 0, "", 0},
                                                               {"position", "REAL", 1, "0", 0},
                                                               {"updated_at", "TEXT", 1, "", 0}}));
  EXPECT_EQ(columns(test_connection(*s), "item"), (C{{"id", "TEXT", 0, "", 1},
                                                     {"space_id", "TEXT", 1, "", 0},
                                                     {"folder_id", "TEXT", 0, "", 0},
                                                     {"kind", "TEXT", 1, "", 0},
                                                     {"title", "TEXT", 1, "", 0},
                                                     {"source", "TEXT", 1, "", 0},
                                                     {"position", "REAL", 1, "0", 0},
                                                     {"created_at", "TEXT", 1, "", 0},
                                                     {"updated_at", "TEXT", 1, "", 0},
                                                     {"deleted_at", "TEXT", 0, "", 0},
                                                     {"base", "TEXT", 0, "", 0},
                                                     {"base_at", "TEXT", 0, "", 0},
                                                     {"dirty", "INTEGER", 1, "1", 0},
                                                     {"remote", "INTEGER", 1, "0", 0}}));
  EXPECT_EQ(columns(test_connection(*s), "blob"), (C{{"item_id", "TEXT", 0, "", 1},
                                                     {"name", "TEXT", 1, "", 0},
                                                     {"mime", "TEXT", 1, "", 0},
                                                     {"data", "BLOB", 1, "", 0},
                                                     {"updated_at", "TEXT", 1, "", 0}}));
  EXPECT_EQ(columns(test_connection(*s), "item_data"),
            (C{{"id", "TEXT", 0, "", 1}, {"data", "TEXT", 1, "", 0}, {"updated_at", "TEXT", 1, "", 0}}));
  // Indexes are compared by their columns in order, since a search can use an index only from its
  // leading column on.
  EXPECT_EQ(query(test_connection(*s), "SELECT group_concat(name) FROM pragma_index_info('item_place')"),
            "space_id,folder_id");
  EXPECT_EQ(query(test_connection(*s), "SELECT group_concat(name) FROM pragma_index_info('folder_place')"),
            "space_id,parent_id");
  EXPECT_EQ(query(test_connection(*s), "SELECT tbl_name FROM sqlite_master WHERE name = 'folder_place'"), "folder");
}

// Flattens the contents and schema of the database into one string, so that two states can be
// compared with a single equality. Ordering by the first column keeps the result independent of
// how rows lie in the file.
std::string rows(sqlite3* db) {
  std::string out;
  for (const char* t : {"space", "folder", "item", "blob", "item_data", "meta"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + t + " ORDER BY 1").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        auto p = sqlite3_column_blob(st, c);
        // The length comes from SQLite and not from a terminator, so a blob such as {0, 1, 2} is
        // kept whole. A null pointer, which SQLite gives for NULL and also for an empty blob, is
        // written as the four letters NULL.
        out.append(p ? static_cast<const char*>(p) : "NULL", p ? sqlite3_column_bytes(st, c) : 4);
        out += '\x1f';
      }
      out += '\n';
    }
    sqlite3_finalize(st);
  }
  // The schema is added so that a changed or extra table or index shows up as well. Automatic
  // indexes have no SQL text, which makes their joined value NULL, and group_concat skips those.
  return out + query(db,
                     "SELECT group_concat(name || sql, '|') FROM (SELECT * FROM sqlite_master "
                     "ORDER BY name)");
}

TEST_F(OpenTest, ReopeningAFileChangesNothing) {
  std::string before;
  {
    std::string error;
    auto s = Store::open_in(dir.string(), error);
    ASSERT_TRUE(s) << error;
    // A new file already has a current space, although nothing here created one.
    auto sp = *s->current_space();
    auto id = *s->create_item(sp.id, s->drafts_folder(sp.id), "note", "# Kept\nbody");
    s->put_blob(id, "a.bin", "application/octet-stream", {0, 1, 2});
    ASSERT_TRUE(s->set_data(id, "{\"x\":1}"));
    ASSERT_TRUE(exec(test_connection(*s), "INSERT INTO meta (k, v) VALUES ('last', '" + id + "')"));
    before = rows(test_connection(*s));
  }
  // The second round shows that the first reopening left nothing behind that would alter the next
  // one.
  for (int i = 0; i < 2; ++i) {
    std::string error;
    auto s = Store::open_in(dir.string(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(rows(test_connection(*s)), before);
    // Reopening must not add another starting space beside the existing one.
    EXPECT_EQ(s->spaces().size(), 1u);
  }
}

// A new file gets large pages; an existing one keeps its own, and opening it again leaves
// every byte of it as it was.
TEST_F(OpenTest, PageSizesOfNewAndExistingFiles) {
  struct Case {
    std::optional<int> made_with;  // none: the store makes the file
    int page_size;
    int log_cap_pages;  // 64 MB of pages
  };
  // Both caps come to the same size: 2048 pages of 32768 bytes and 16384 pages of 4096 bytes are
  // each 67108864 bytes. The cap is set in pages, so it has to follow the page size the file
  // really has.
  for (const Case& c : {Case{std::nullopt, 32768, 2048}, Case{4096, 4096, 16384}}) {
    fs::path folder = dir / std::to_string(c.page_size);
    fs::create_directory(folder);
    if (c.made_with) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((folder / "vornic.db").c_str(), &db), SQLITE_OK);
      // The page size goes first, because it can no longer be changed once the file is in WAL
      // mode.
      ASSERT_TRUE(exec(db, "PRAGMA page_size = " + std::to_string(*c.made_with) +
                               "; PRAGMA journal_mode = WAL;"
                               "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
                               "INSERT INTO meta VALUES ('dark', '1');"));
      sqlite3_close(db);
    }
    std::string id;
    {
      std::string error;
      auto s = Store::open_in(folder.string(), error);
      ASSERT_TRUE(s) << error;
      auto sp = *s->current_space();
      id = *s->create_item(sp.id, s->drafts_folder(sp.id), "note", std::string(30000, 'x'));
    }
    // Read after the store above has closed: closing the last connection copies the log into the
    // file, so these bytes include the new item.
    std::string before = read_file(folder / "vornic.db");
    for (int i = 0; i < 2; ++i) {
      std::string error;
      auto s = Store::open_in(folder.string(), error);
      ASSERT_TRUE(s) << error;
      EXPECT_EQ(query(test_connection(*s), "PRAGMA page_size"), std::to_string(c.page_size));
      EXPECT_EQ(query(test_connection(*s), "PRAGMA wal_autocheckpoint"), std::to_string(c.log_cap_pages));
      EXPECT_EQ(query(test_connection(*s), "PRAGMA journal_mode"), "wal");
      auto sp = s->spaces().at(0);
      EXPECT_EQ(s->items(sp.id).size(), 1u);
      EXPECT_EQ(s->item(id)->second.size(), 30000u);
      EXPECT_EQ(s->texts(sp.id).size(), 1u);
      if (c.made_with) {
        EXPECT_EQ(s->meta("dark"), "1");
      }
    }
    // The rounds above only read, so opening and closing are the only things that could have
    // altered the file.
    EXPECT_EQ(read_file(folder / "vornic.db"), before) << c.page_size;
  }
}

TEST_F(OpenTest, SavesLeaveTheLogForTheCheckpoint) {
  std::string error;
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(s->checkpoint());  // an empty log
  auto sp = *s->current_space();
  auto id = *s->create_item(sp.id, std::nullopt, "note", "# One");
  // Brings "# One" into the main file, which gives the checks below a known old value to find
  // there.
  EXPECT_TRUE(s->checkpoint());
  const std::string title = "SELECT title FROM item WHERE id = '" + id + "'";
  EXPECT_EQ(in_file_alone(dir, title), "One");
  // About 40 MB of saves: past the engine's own default for copying back, short of the cap.
  for (int i = 0; i < 150; ++i) {
    // 150 bodies of 262144 bytes are 1200 pages of 32768 bytes: more than the 1000 pages at which
    // SQLite copies back by default, fewer than the cap of 2048.
    std::string body(256 << 10, static_cast<char>('a' + i % 26));  // every page changes
    ASSERT_TRUE(s->save_item(id, "# Two " + std::to_string(i) + "\n" + body).written);
  }
  // The connection reads through the log and sees the newest title, while the main file still
  // holds the old one.
  EXPECT_EQ(query(test_connection(*s), title), "Two 149");
  EXPECT_EQ(in_file_alone(dir, title), "One");  // no save copied the log back
  EXPECT_TRUE(s->checkpoint());
  EXPECT_EQ(in_file_alone(dir, title), "Two 149");
}

// Every kind of write counts as changes waiting in the log, and the copy takes the count back to
// none, so that the shell copies the log after a table's data writes as after item saves.
TEST_F(OpenTest, EveryWriteLeavesChangesForTheCopyToTake) {
  std::string error;
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  auto sp = *s->current_space();
  auto id = *s->create_item(sp.id, std::nullopt, "db", "Table");
  // Creating the item was itself a write, so the count is brought to zero before the cases start.
  ASSERT_TRUE(s->checkpoint());
  EXPECT_EQ(s->uncopied_changes(), 0u);
  const std::string data = "SELECT data FROM item_data WHERE id = '" + id + "'";
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  // The last case runs SQL directly on the connection, so the count has to notice writes that do
  // not pass through the store's own methods.
  const Case cases[] = {
      {"data", [&] { s->set_data(id, "{\"properties\":[]}"); }},
      {"save", [&] { s->save_item(id, "Renamed table"); }},
      {"setting", [&] { s->set_meta("last", id); }},
      {"the shell's own statement", [&] { exec(test_connection(*s), "UPDATE item SET remote = 0"); }},
  };
  // Each case starts from zero because the one before it ended with a copy; a count above zero can
  // then only come from its own write.
  for (const Case& c : cases) {
    c.write();
    EXPECT_GT(s->uncopied_changes(), 0u) << c.what;
    EXPECT_TRUE(s->checkpoint()) << c.what;
    EXPECT_EQ(s->uncopied_changes(), 0u) << c.what;
  }
  EXPECT_EQ(in_file_alone(dir, data), "{\"properties\":[]}");
  // Reading changes nothing.
  s->data(id);
  s->items(sp.id);
  EXPECT_EQ(s->uncopied_changes(), 0u);
}

TEST_F(OpenTest, ALogPastItsCapIsCopiedBackAndReused) {
  std::string error;
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  auto sp = *s->current_space();
  auto small = *s->create_item(sp.id, std::nullopt, "file", "");
  ASSERT_TRUE(s->checkpoint());
  // One megabyte is far below the cap, so the blob stays in the log and the main file still counts
  // none.
  s->put_blob(small, "small.bin", "application/octet-stream", std::vector<uint8_t>(1 << 20, 1));
  EXPECT_EQ(in_file_alone(dir, "SELECT count(*) FROM blob"), "0");
  // One write that takes the log past 64 MB is copied back right after it.
  auto big = *s->create_item(sp.id, std::nullopt, "file", "");
  // 66 << 20 is 69206016 bytes, above the cap of 67108864, so this single write crosses it.
  s->put_blob(big, "big.bin", "application/octet-stream", std::vector<uint8_t>(66 << 20, 2));
  // Both blobs appear, since copying back takes the earlier write along with the one that crossed
  // the cap.
  EXPECT_EQ(in_file_alone(dir, "SELECT count(*) FROM blob"), "2");
  // Later writes start the log over at the beginning of its file instead of growing it.
  auto log_size = fs::file_size(dir / "vornic.db-wal");
  // Copying back does not shorten the log file. An unchanged size therefore means these saves
  // overwrote its beginning; appending them would have made it longer.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(s->save_item(small, "# Small " + std::to_string(i)).written);
  EXPECT_EQ(fs::file_size(dir / "vornic.db-wal"), log_size);
  EXPECT_EQ(s->blob(big)->data.size(), 66u << 20);
}

// The existing meta table has a column the store does not use, and the later table is unknown to
// it. Both survive with their contents, while a table that is missing, such as item, is added
// beside them.
TEST_F(OpenTest, AFileOfAnotherLayoutIsUsedUnchanged) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "vornic.db").c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(exec(db,
                     "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL, extra TEXT);"
                     "INSERT INTO meta VALUES ('dark', '1', 'kept');"
                     "CREATE TABLE later (x);"));
    sqlite3_close(db);
  }
  std::string error;
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->meta("dark"), "1");
  EXPECT_EQ(query(test_connection(*s), "SELECT extra FROM meta"), "kept");
  EXPECT_EQ(query(test_connection(*s), "SELECT count(*) FROM sqlite_master WHERE name = 'later'"), "1");
  EXPECT_EQ(query(test_connection(*s), "SELECT count(*) FROM sqlite_master WHERE name = 'item'"), "1");
}

TEST_F(OpenTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  // The file must have content, because SQLite takes a zero-length file for a new database and
  // would fill it.
  std::string junk(10000, 'j');
  junk.replace(0, 20, "this is not sqlite..");
  { std::ofstream(dir / "vornic.db", std::ios::binary) << junk; }
  std::string error;
  EXPECT_FALSE(Store::open_in(dir.string(), error));
  EXPECT_EQ(error, "file is not a database");
  EXPECT_EQ(read_file(dir / "vornic.db"), junk);
}

TEST_F(OpenTest, AFolderThatCannotBeMadeIsReportedWithItsPath) {
  { std::ofstream(dir / "file") << "x"; }
  std::string error;
  // The first path has a plain file as its parent, the second is that plain file itself; both must
  // give the same reason after the full path asked for.
  for (const fs::path& p : {dir / "file" / "sub", dir / "file"}) {
    EXPECT_FALSE(Store::open_in(p.string(), error));
    EXPECT_EQ(error, p.string() + ": Not a directory");
  }
  // Here the data folder is fine but a folder occupies the database's name, so the failure comes
  // from SQLite and not from making folders.
  fs::create_directory(dir / "vornic.db");
  EXPECT_FALSE(Store::open_in(dir.string(), error));
  EXPECT_THAT(error, ::testing::HasSubstr("unable to open"));
}

// Runs a permission check as an ordinary user. The superuser passes every permission test, so
// under root the folder is handed to "nobody" and the check runs in a child that has given up
// root for that account. The check gives an empty text when it holds, else what went wrong.
template <typename Check>
void as_ordinary_user(const fs::path& dir, Check check) {
  // An ordinary user is already subject to permission checks, so no child process is needed.
  if (geteuid() != 0) {
    EXPECT_EQ(check(), "");
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
  // The pipe carries the child's message back, since an exit status has room for only a small
  // number.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    std::string failed;
    int code = 0;
    // The group is changed first: once the process has given up root as its user, it may no longer
    // change its group.
    if (setgid(gid) != 0 || setuid(uid) != 0) {
      failed = "could not become nobody";
    } else if (access(dir.c_str(), R_OK | W_OK | X_OK) != 0) {
      code = 3;  // a folder above the temporary one keeps nobody out
    } else {
      failed = check();
    }
    // Any message turns into status 1. With an empty one the code stays 0 for a check that held,
    // or 3 for a folder that cannot be reached.
    if (!failed.empty()) code = 1;
    if (write(fds[1], failed.data(), failed.size()) < 0) code = 1;
    // Ends the child on the spot. Returning would carry on with the test run in a second process,
    // and its TearDown would delete the folder the parent still uses.
    std::_Exit(code);
  }
  // The read loop ends only when every write end is closed, so keeping this one open would make
  // the parent wait forever.
  close(fds[1]);
  std::string failed;
  char buf[256];
  // Reading comes before waitpid, so a child with a long message cannot block on a full pipe while
  // the parent waits for it to exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) failed.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the check did not finish";
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "nobody cannot reach " << dir;
  EXPECT_EQ(WEXITSTATUS(status), 0) << failed;
}

TEST_F(OpenTest, AFolderWithoutWritePermissionIsReported) {
  // Problems are returned as text instead of using EXPECT, because under root this runs in a child
  // whose recorded failures would never reach the parent.
  as_ordinary_user(dir, [&]() -> std::string {
    // Made inside the check, so that it belongs to the account that is then refused.
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    // The folder exists and can be entered, so the opening gets as far as SQLite, which cannot
    // create the file. The path tried next fails earlier, when the missing subfolder cannot be
    // made, and so reports the path.
    if (Store::open_in((dir / "ro").string(), error)) return "opened in a read-only folder";
    if (error.find("unable to open") == std::string::npos) return "first error: " + error;
    if (Store::open_in((dir / "ro" / "sub").string(), error)) return "made a folder in it";
    if (error != (dir / "ro" / "sub").string() + ": Permission denied") return "second error: " + error;
    return "";
  });
}

TEST_F(OpenTest, AWriteProtectedFileIsRefusedAndLeftAlone) {
  as_ordinary_user(dir, [&]() -> std::string {
    {
      std::string error;
      auto s = Store::open_in(dir.string(), error);
      if (!s) return "first open: " + error;
      s->current_space();
    }
    // With the log files gone, the main file is all there is to open. Removing a file that is
    // already absent is not an error here.
    fs::remove(dir / "vornic.db-wal");
    fs::remove(dir / "vornic.db-shm");
    // Only the file is protected; the folder stays writable, so the refusal has to come from the
    // file itself.
    fs::permissions(dir / "vornic.db", fs::perms::owner_read);
    std::string before = read_file(dir / "vornic.db");
    std::string error;
    if (Store::open_in(dir.string(), error)) return "opened a write-protected file";
    // SQLite opens a file it may not write as read-only, so the refusal appears at the first write
    // and not as a failure to open.
    if (error != "attempt to write a readonly database") return "error: " + error;
    if (read_file(dir / "vornic.db") != before) return "the file changed";
    return "";
  });
}

TEST_F(OpenTest, ADatabaseLockedByAnotherConnectionIsReportedAfterWaiting) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vornic.db").c_str(), &other), SQLITE_OK);
  // The exclusive transaction is left open with 43 not yet committed. In SQLite's default journal
  // mode it keeps other connections from reading as well as from writing.
  ASSERT_TRUE(exec(other,
                   "CREATE TABLE t (x); INSERT INTO t VALUES (42); BEGIN EXCLUSIVE;"
                   "INSERT INTO t VALUES (43);"));
  std::string error;
  EXPECT_FALSE(Store::open_in(dir.string(), error));
  EXPECT_EQ(error, "database is locked");
  ASSERT_TRUE(exec(other, "COMMIT"));
  sqlite3_close(other);
  auto s = Store::open_in(dir.string(), error);
  ASSERT_TRUE(s) << error;
  // Both values are there, so the refused opening disturbed neither the other connection's open
  // transaction nor its table.
  EXPECT_EQ(query(test_connection(*s), "SELECT group_concat(x) FROM t"), "42,43");
}

}  // namespace
