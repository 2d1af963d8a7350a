#pragma once
// What a database file holds by itself, leaving out its write-ahead log: the query run on a copy
// of the file alone, made beside it.
#include <sqlite3.h>

#include <filesystem>
#include <string>

// The first column of the first row of `sql` on a copy of `folder`/vornic.db without its log, as
// text: "NULL" for NULL, "" when there is no row, "ERR" when the query fails.
inline std::string in_file_alone(const std::filesystem::path& folder, const std::string& sql) {
  namespace fs = std::filesystem;
  const fs::path copy = folder / "alone";
  fs::remove_all(copy);
  fs::create_directory(copy);
  fs::copy_file(folder / "vornic.db", copy / "vornic.db");
  sqlite3* db = nullptr;
  std::string out = "ERR";
  if (sqlite3_open((copy / "vornic.db").c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      const unsigned char* v = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
      out = rc == SQLITE_ROW ? (v ? reinterpret_cast<const char*>(v) : "NULL") : rc == SQLITE_DONE ? "" : "ERR";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  fs::remove_all(copy);
  return out;
}
