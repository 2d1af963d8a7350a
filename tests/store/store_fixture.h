#pragma once
// A store on a real file in a fresh temporary folder, with helpers to look at its rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "store/store.h"
#include "tests/support/store_access.h"

namespace store_test {

inline std::filesystem::path make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-store-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// Runs one statement and gives the first column of its first row as text ("NULL" for NULL,
// "" when there is no row, "ERR" when it fails).
inline std::string query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "ERR";
  std::string out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    auto p = sqlite3_column_text(st, 0);
    out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "NULL" : reinterpret_cast<const char*>(p);
  } else if (rc != SQLITE_DONE) {
    out = "ERR";
  }
  sqlite3_finalize(st);
  return out;
}

inline bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    std::string error;
    auto opened = Store::open_in(dir.string(), error);
    ASSERT_TRUE(opened) << error;
    store.emplace(std::move(*opened));
  }
  void TearDown() override {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  std::string q(const std::string& sql) { return query(test_connection(*store), sql); }
  void run(const std::string& sql) { ASSERT_TRUE(exec(test_connection(*store), sql)) << sql; }
  Store& s() { return *store; }

  std::filesystem::path dir;
  std::optional<Store> store;
};

}  // namespace store_test
