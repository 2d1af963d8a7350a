// A database file deleted or moved under the open store is written back from the connection.
#include <filesystem>
#include <fstream>
#include <functional>

#include "store_fixture.h"

namespace fs = std::filesystem;
using namespace store_test;

namespace {

class KeepFileTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto space = s().current_space();
    ASSERT_TRUE(space);
    space_id = space->id;
    ids.clear();
    for (int i = 0; i < 3; ++i)
      ids.push_back(*s().create_item(space_id, std::nullopt, "note", "# Item " + std::to_string(i)));
    s().set_data(ids[0], "{\"rows\":[]}");
    s().put_blob(ids[1], "a.bin", "application/octet-stream", {1, 2, 3});
  }
  // What a fresh store over the folder finds: every item's source, its data and its file.
  std::string contents(const fs::path& folder) {
    std::string error;
    auto other = Store::open_in(folder.string(), error);
    if (!other) return "cannot open: " + error;
    std::string out;
    if (other->items(space_id).size() != ids.size()) return "items missing";
    for (const std::string& id : ids) out += other->item(id)->second + ";";
    out += other->data(ids[0]).value_or("no data") + ";";
    auto blob = other->blob(ids[1]);
    out += blob ? blob->name : "no blob";
    out += ";" + query(test_connection(*other), "PRAGMA integrity_check");
    return out;
  }
  fs::path db() const { return dir / "vornic.db"; }

  std::string space_id;
  std::vector<std::string> ids;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kWhole = "# Item 0;# Item 1;# Item 2;{\"rows\":[]};a.bin;ok";

}  // namespace

TEST_F(KeepFileTest, AFileThatIsStillThereIsLeftAlone) {
  EXPECT_EQ(s().keep_file(), store::FileCheck::Same);
  EXPECT_FALSE(fs::exists(dir / "vornic.db.restoring"));
}

TEST_F(KeepFileTest, AVanishedOrMovedFileIsWrittenBackWholeAndLaterWritesReachIt) {
  const std::string unsaved = "# Item 0 changed after the file went";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> lose;  // given the data folder
  } cases[] = {
      {"the database file deleted", [](const fs::path& d) { fs::remove(d / "vornic.db"); }},
      {"with its log and shared memory",
       [](const fs::path& d) {
         for (const char* f : {"vornic.db", "vornic.db-wal", "vornic.db-shm"}) fs::remove(d / f);
       }},
      {"the whole folder", [](const fs::path& d) { fs::remove_all(d); }},
      {"moved away",
       [](const fs::path& d) { fs::rename(d / "vornic.db", d.parent_path() / (d.filename().string() + ".moved")); }},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    c.lose(dir);
    // Written to the lost file: only the connection has it until the check.
    ASSERT_TRUE(s().save_item(ids[0], unsaved).written) << c.what;
    EXPECT_EQ(s().keep_file(), store::FileCheck::Restored) << c.what;
    EXPECT_EQ(s().keep_file(), store::FileCheck::Same) << c.what;
    EXPECT_EQ(contents(dir), unsaved + ";# Item 1;# Item 2;{\"rows\":[]};a.bin;ok") << c.what;
    ASSERT_TRUE(s().save_item(ids[2], "# Item 2 after").written);
    EXPECT_EQ(contents(dir), unsaved + ";# Item 1;# Item 2 after;{\"rows\":[]};a.bin;ok") << c.what;
    EXPECT_FALSE(fs::exists(dir / "vornic.db.restoring"));
    store.reset();  // closing keeps it all
    EXPECT_EQ(contents(dir), unsaved + ";# Item 1;# Item 2 after;{\"rows\":[]};a.bin;ok") << c.what;
  }
  // The moved copy holds everything written before it was moved.
  const fs::path moved = dir.parent_path() / (dir.filename().string() + ".moved");
  fs::path away = dir.parent_path() / (dir.filename().string() + "-away");
  fs::create_directories(away);
  fs::rename(moved, away / "vornic.db");
  EXPECT_EQ(contents(away), unsaved + ";# Item 1;# Item 2;{\"rows\":[]};a.bin;ok");
  fs::remove_all(away);
}

TEST_F(KeepFileTest, WhatIsPutInTheFilesPlaceIsNeverReplaced) {
  // Someone else's file at the path stays; the store cannot write back and says so, and goes on
  // reading and writing through its connection.
  fs::remove(db());
  std::ofstream(db()) << "someone else's";
  EXPECT_EQ(s().keep_file(), store::FileCheck::Lost);
  EXPECT_EQ(slurp(db()), "someone else's");
  EXPECT_EQ(s().items(space_id).size(), 3u);
  // Once the place is free the file is written back.
  fs::remove(db());
  EXPECT_EQ(s().keep_file(), store::FileCheck::Restored);
  EXPECT_EQ(contents(dir), kWhole);
}
