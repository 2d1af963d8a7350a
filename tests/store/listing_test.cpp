// The index the sidebar listing reads from: the lists come out as they do from the rows alone,
// the listing statements are answered from it, and a file made without it gains it.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store_fixture.h"

namespace store_test {
namespace {

using ::testing::HasSubstr;

// Everything the shell lists of a space.
struct Lists {
  std::vector<store::Item> items;
  std::vector<Folder> folders;
  std::optional<std::string> latest;
  std::vector<Trashed> trashed;
  bool operator==(const Lists&) const = default;
};

class ListingTest : public StoreTest {
 protected:
  // Two spaces; in the first, nested folders, a trashed folder hiding its subtree, items trashed
  // on their own, items at the top level and in the drafts folder, and equal positions in
  // different folders.
  void SetUp() override {
    StoreTest::SetUp();
    sp = s().current_space()->id;
    std::string drafts = *s().drafts_folder(sp);
    std::string a = *s().create_folder(sp, std::nullopt, "A");
    std::string a1 = *s().create_folder(sp, a, "A1");
    std::string b = *s().create_folder(sp, std::nullopt, "B");
    std::string gone = *s().create_folder(sp, std::nullopt, "Gone");
    std::string under_gone = *s().create_folder(sp, gone, "Under gone");
    auto note = [&](const std::optional<std::string>& folder, const std::string& title) {
      return *s().create_item(sp, folder, "note", "# " + title + "\n" + std::string(3000, 'x'));
    };
    for (const char* t : {"Top one", "Top two"}) note(std::nullopt, t);
    for (const char* t : {"Draft one", "Draft two"}) note(drafts, t);
    note(a, "In A");
    note(a1, "In A1");
    note(b, "In B");
    s().trash(note(b, "Trashed in B"), false);
    s().trash(note(std::nullopt, "Trashed at the top"), false);
    note(gone, "In gone");
    note(under_gone, "Under gone");
    s().trash(gone, true);
    auto other = s().create_space("Other");
    ASSERT_TRUE(other);
    ASSERT_TRUE(s().create_item(other->id, std::nullopt, "note", "# Elsewhere"));
    // Distinct times, the latest on a hidden item, so that every order is one answer.
    run("UPDATE item SET updated_at = printf('2026-01-01T00:00:%02d.000Z', rowid)");
    run("UPDATE item SET deleted_at = printf('2026-01-02T00:00:%02d.000Z', rowid) WHERE deleted_at IS NOT NULL");
    run("UPDATE folder SET deleted_at = '2026-01-02T00:00:59.000Z' WHERE deleted_at IS NOT NULL");
  }

  // The lists with ties in position put in one order; the statements leave that order open.
  Lists lists() {
    Lists l{s().items(sp), s().folders(sp), s().latest_item(sp), s().trashed(sp)};
    EXPECT_TRUE(std::is_sorted(l.items.begin(), l.items.end(),
                               [](const auto& x, const auto& y) { return x.position < y.position; }));
    std::stable_sort(l.items.begin(), l.items.end(), [](const auto& x, const auto& y) {
      return std::tie(x.position, x.id) < std::tie(y.position, y.id);
    });
    return l;
  }

  std::string sp;
};

std::vector<std::string> titles(const std::vector<store::Item>& items) {
  std::vector<std::string> out;
  for (const auto& it : items) out.push_back(it.title);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ListingTest, ListsAreTheSameWithAndWithoutTheIndex) {
  Lists with = lists();
  EXPECT_EQ(titles(with.items),
            (std::vector<std::string>{"Draft one", "Draft two", "In A", "In A1", "In B", "Top one", "Top two"}));
  EXPECT_EQ(with.folders.size(), 4u);  // drafts, A, A1, B
  EXPECT_EQ(s().item(*with.latest)->first.title, "In B");
  ASSERT_EQ(with.trashed.size(), 3u);
  EXPECT_EQ(with.trashed[0].name, "Gone");
  EXPECT_EQ(with.trashed[1].name, "Trashed at the top");

  run("DROP INDEX item_listing");
  EXPECT_EQ(lists(), with);
}

// The statements the shell runs at start and for the trash read only the index for items.
TEST_F(ListingTest, TheListingStatementsReadTheIndexAlone) {
  std::vector<std::string> statements;
  auto trace = [](unsigned, void* ctx, void* stmt, void*) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
  };
  sqlite3* db = test_connection(s());
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &statements);
  s().items(sp);
  s().latest_item(sp);
  s().trashed(sp);
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  ASSERT_EQ(statements.size(), 3u);
  for (const auto& sql : statements) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
      plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
    sqlite3_finalize(st);
    EXPECT_THAT(plan, HasSubstr("SEARCH item USING COVERING INDEX item_listing")) << sql;
  }
}

TEST_F(ListingTest, AFileWithoutTheIndexGainsItAtItsNextOpening) {
  Lists before = lists();
  run("DROP INDEX item_listing");
  store.reset();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "vornic.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(query(db, "SELECT count(*) FROM sqlite_master WHERE name = 'item_listing'"), "0");
    sqlite3_close(db);
  }

  std::string error;
  auto opened = Store::open_in(dir.string(), error);
  ASSERT_TRUE(opened) << error;
  store.emplace(std::move(*opened));
  EXPECT_EQ(q("SELECT group_concat(name) FROM pragma_index_info('item_listing')"),
            "space_id,deleted_at,position,folder_id,kind,title,updated_at,id");
  EXPECT_EQ(lists(), before);
}

// The index is an addition of this program: a file whose item table cannot take it still opens.
TEST_F(StoreTest, AFileWhoseItemsCannotTakeTheIndexStillOpens) {
  store.reset();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "vornic.db").c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(exec(db, "CREATE TABLE item (id TEXT PRIMARY KEY, space_id TEXT NOT NULL, folder_id TEXT)"));
    sqlite3_close(db);
  }
  std::string error;
  auto opened = Store::open_in(dir.string(), error);
  ASSERT_TRUE(opened) << error;
  store.emplace(std::move(*opened));
  EXPECT_EQ(q("SELECT count(*) FROM sqlite_master WHERE name = 'item_listing'"), "0");
  EXPECT_EQ(q("SELECT count(*) FROM sqlite_master WHERE name = 'item_place'"), "1");
  EXPECT_TRUE(s().current_space());
}

}  // namespace
}  // namespace store_test
