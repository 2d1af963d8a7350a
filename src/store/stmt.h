#pragma once
// A prepared statement that finalizes itself, with binding and strict column reading.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ids.h"

namespace store {

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Parameters are numbered from 1. Binding failures surface at the next step; a statement that
  // could not be prepared fails every call.
  Stmt& bind(int i, std::string_view text);
  Stmt& bind(int i, const std::string& text) { return bind(i, std::string_view(text)); }
  Stmt& bind(int i, const char* text) { return bind(i, std::string_view(text)); }
  Stmt& bind(int i, const std::optional<std::string>& text);  // none binds NULL
  // Binds without copying: the text must stay unchanged until the statement is done (large texts).
  Stmt& bind_kept(int i, std::string_view text);
  Stmt& bind(int i, double value);
  Stmt& bind_bytes(int i, const std::vector<uint8_t>& bytes);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  // Steps to the end; the last result code (SQLITE_DONE when it completed).
  int exec();
  // Steps to the end; true when the statement completed without error.
  bool run() { return exec() == SQLITE_DONE; }

  // Column readers for the current row; they refuse values of the wrong type.
  std::optional<std::string> text(int col) const;
  // The text of a column without a copy, valid until the next step; none as text() gives none.
  std::optional<std::string_view> view(int col) const;
  // A text column that may be NULL, without a copy: outer none when unreadable, inner for NULL.
  std::optional<std::optional<std::string_view>> opt_view(int col) const;
  // A text column read for showing (names, titles, sources): bytes that are not UTF-8 become
  // U+FFFD instead of making the row unreadable; none only when the value is not text.
  std::optional<std::string> shown_text(int col) const;
  std::optional<double> real(int col) const;
  std::optional<int64_t> integer(int col) const;
  std::optional<std::vector<uint8_t>> bytes(int col) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool bind_failed_ = false;
};

// Steps through a list statement, adding what read(stmt) gives for each row; rows it cannot read
// (none) are skipped and a stepping failure ends the list.
template <typename T, typename Read>
std::vector<T> read_list(Stmt& st, Read read) {
  std::vector<T> out;
  while (st.step() == SQLITE_ROW)
    if (std::optional<T> row = read(st)) out.push_back(std::move(*row));
  return out;
}

// Runs an insert under a fresh id, with further fresh ids while the id is taken; the id stored,
// or none when the engine refused the row.
template <typename Insert>
std::optional<std::string> insert_new(Insert insert) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = new_id();
    int rc = insert(id);
    if (rc == SQLITE_DONE) return id;
    if (rc != SQLITE_CONSTRAINT_PRIMARYKEY) break;
  }
  return std::nullopt;
}

// Runs every statement of a batch in order; empty text when all succeeded, else the engine's
// error text.
std::string run_batch(sqlite3* db, std::string_view sql);

// All-or-nothing scope for the statements of one operation; rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool ok() const { return open_; }
  bool commit();

 private:
  sqlite3* db_;
  bool open_ = false;
};

}  // namespace store
