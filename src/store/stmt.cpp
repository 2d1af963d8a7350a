#include "store/stmt.h"

#include "doc-core/utf8.h"

namespace store {

Stmt::Stmt(sqlite3* db, std::string_view sql) {
  if (!db || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

Stmt& Stmt::bind(int i, std::string_view text) {
  if (stmt_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    bind_failed_ = true;
  return *this;
}

Stmt& Stmt::bind_kept(int i, std::string_view text) {
  if (stmt_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
    bind_failed_ = true;
  return *this;
}

Stmt& Stmt::bind(int i, const std::optional<std::string>& text) {
  if (text) return bind(i, std::string_view(*text));
  if (stmt_ && sqlite3_bind_null(stmt_, i) != SQLITE_OK) bind_failed_ = true;
  return *this;
}

Stmt& Stmt::bind(int i, double value) {
  if (stmt_ && sqlite3_bind_double(stmt_, i, value) != SQLITE_OK) bind_failed_ = true;
  return *this;
}

Stmt& Stmt::bind_bytes(int i, const std::vector<uint8_t>& bytes) {
  // An empty vector has no data pointer, and a null pointer would bind NULL: bind a zero-length
  // blob instead, so an empty file stays an empty file.
  if (!stmt_) return *this;
  int rc = bytes.empty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                         : sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) bind_failed_ = true;
  return *this;
}

int Stmt::step() {
  if (!stmt_ || bind_failed_) return SQLITE_MISUSE;
  return sqlite3_step(stmt_);
}

int Stmt::exec() {
  int rc;
  while ((rc = step()) == SQLITE_ROW) {
  }
  return rc;
}

namespace {

// The bytes of a text value, whatever they hold; none for a value of another type.
std::optional<std::string_view> text_bytes(sqlite3_stmt* stmt, int col) {
  // One lookup of the column's value instead of one per question asked of it: lists read
  // thousands of rows. The value is read at once on the connection's own thread.
  sqlite3_value* value = sqlite3_column_value(stmt, col);
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (!p) return std::nullopt;
  return std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)));
}

}  // namespace

std::optional<std::string_view> Stmt::view(int col) const {
  auto v = text_bytes(stmt_, col);
  if (!v || !utf8::valid(*v)) return std::nullopt;
  return v;
}

std::optional<std::optional<std::string_view>> Stmt::opt_view(int col) const {
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::optional<std::string_view>{};
  auto v = view(col);
  if (!v) return std::nullopt;
  return std::optional<std::string_view>{*v};
}

std::optional<std::string> Stmt::text(int col) const {
  auto v = view(col);
  if (!v) return std::nullopt;
  return std::string(*v);
}

std::optional<std::string> Stmt::shown_text(int col) const {
  auto v = text_bytes(stmt_, col);
  if (!v) return std::nullopt;
  return utf8::valid(*v) ? std::string(*v) : utf8::lossy(*v);
}

std::optional<double> Stmt::real(int col) const {
  int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_double(stmt_, col);
}

std::optional<int64_t> Stmt::integer(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(stmt_, col);
}

std::optional<std::vector<uint8_t>> Stmt::bytes(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_BLOB) return std::nullopt;
  auto p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
  auto n = static_cast<size_t>(sqlite3_column_bytes(stmt_, col));
  if (!p) return std::vector<uint8_t>{};
  return std::vector<uint8_t>(p, p + n);
}

std::string run_batch(sqlite3* db, std::string_view sql) {
  const char* at = sql.data();
  const char* end = sql.data() + sql.size();
  while (at < end) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &st, &tail) != SQLITE_OK) return sqlite3_errmsg(db);
    if (!st) break;  // only white space or comments were left
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      std::string msg = sqlite3_errmsg(db);
      sqlite3_finalize(st);
      return msg;
    }
    sqlite3_finalize(st);
    at = tail;
  }
  return {};
}

// A savepoint rather than BEGIN, so the operation also nests inside a transaction that the
// caller opened on the connection.
Transaction::Transaction(sqlite3* db) : db_(db) { open_ = Stmt(db, "SAVEPOINT store_op").run(); }

Transaction::~Transaction() {
  if (!open_) return;
  Stmt(db_, "ROLLBACK TO store_op").run();
  Stmt(db_, "RELEASE store_op").run();
}

bool Transaction::commit() {
  if (!open_) return false;
  if (!Stmt(db_, "RELEASE store_op").run()) return false;  // the destructor rolls back
  open_ = false;
  return true;
}

}  // namespace store
