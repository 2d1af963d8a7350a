#pragma once
// Seeds a workspace with one item of a kind before the program starts and names it the item
// the program reopens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "store/store.h"

namespace e2e {

inline void seed_item(const std::string& data, const std::string& kind, const std::string& source) {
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

}  // namespace e2e
