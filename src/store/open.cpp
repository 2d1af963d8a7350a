// The data folder, opening the database file, its pragmas and schema.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "store/stmt.h"
#include "store/store.h"

namespace fs = std::filesystem;

namespace store {
namespace {

constexpr const char* pragma_batch = "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = OFF;";

constexpr const char* schema_batch =
    "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS space (id TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " opened_at TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,"
    " deleted_at TEXT, dirty INTEGER NOT NULL DEFAULT 1, remote INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS folder (id TEXT PRIMARY KEY, space_id TEXT NOT NULL,"
    " parent_id TEXT, name TEXT NOT NULL, kind TEXT, position REAL NOT NULL DEFAULT 0,"
    " updated_at TEXT NOT NULL, deleted_at TEXT, dirty INTEGER NOT NULL DEFAULT 1,"
    " remote INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS item (id TEXT PRIMARY KEY, space_id TEXT NOT NULL,"
    " folder_id TEXT, kind TEXT NOT NULL, title TEXT NOT NULL, source TEXT NOT NULL,"
    " position REAL NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,"
    " deleted_at TEXT, base TEXT, base_at TEXT, dirty INTEGER NOT NULL DEFAULT 1,"
    " remote INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS blob (item_id TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " mime TEXT NOT NULL, data BLOB NOT NULL, updated_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS item_data (id TEXT PRIMARY KEY, data TEXT NOT NULL,"
    " updated_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS item_image (item_id TEXT NOT NULL, src TEXT NOT NULL,"
    " bytes BLOB NOT NULL, PRIMARY KEY (item_id, src));"
    "CREATE INDEX IF NOT EXISTS item_place ON item (space_id, folder_id);"
    "CREATE INDEX IF NOT EXISTS folder_place ON folder (space_id, parent_id);";

// Every column the sidebar listing, the latest item and the trash list read, in the listing's
// order, so that they are answered from this small index alone. Without it they read every item's
// row, and with sources stored in the rows that touches nearly the whole file. A file without it
// gains it here; a file whose item table cannot hold it opens all the same, only slower.
constexpr const char* listing_index =
    "CREATE INDEX IF NOT EXISTS item_listing ON item (space_id, deleted_at, position, folder_id, kind,"
    " title, updated_at, id);";

// The page size a new file is made with. A source of 20 KB then fits in its row's own page
// instead of a chain of overflow pages, so a save writes one page and a listing does not walk
// the chains to reach the columns after the source. It takes effect only when the file is still
// empty: an existing file keeps the page size it was made with.
constexpr int new_page_size = 32768;

// The write-ahead log size past which a save copies it back itself. The shell normally does that
// when idle (Store::checkpoint); this bounds the log when it does not.
constexpr int64_t log_cap_bytes = 64 << 20;

// Settings of this connection only; none of them is written to the file.
// - The file is read through a memory map of up to 256 MB, so reading a page does not copy it
//   into the page cache.
// - The log is not copied back after the default 1000 pages, which made one save in a hundred
//   slow, but only past the cap above. Its file is reused from the start after each full copy and
//   removed when the store closes; it is not cut shorter in between, as cutting a long file made
//   the save that did it slow.
std::string connection_batch(int page_size) {
  int64_t cap_pages = log_cap_bytes / (page_size > 0 ? page_size : 4096);
  return "PRAGMA mmap_size = 268435456; PRAGMA wal_autocheckpoint = " + std::to_string(cap_pages) + ";";
}

int page_size_of(sqlite3* db) {
  Stmt st(db, "PRAGMA page_size");
  return st.step() == SQLITE_ROW ? static_cast<int>(st.integer(0).value_or(0)) : 0;
}

// Opens the database file at `path` (made, for its owner only, when missing) and prepares the
// connection: flags, result codes, busy timeout, pragmas, schema and the connection's settings.
// Null with the reason in `error` when that fails; nothing then stays open.
sqlite3* open_connection(const std::string& path, std::string& error) {
  // A new database file is made readable by its owner only, whatever the umask and the folder
  // allow; the engine gives its log and shared-memory files the same mode as the database.
  if (int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM);
    sqlite3_close_v2(db);
    return nullptr;
  }
  // A write-protected file opens read-only without complaint; every save would then fail
  // silently, so it is refused here like a folder without write permission.
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = sqlite3_errstr(SQLITE_READONLY);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Only records the size wanted for an empty file; it reads and writes nothing.
  std::string page_size = "PRAGMA page_size = " + std::to_string(new_page_size);
  run_batch(db, page_size);
  for (const char* batch : {pragma_batch, schema_batch}) {
    if (std::string why = run_batch(db, batch); !why.empty()) {
      error = why;
      sqlite3_close_v2(db);
      return nullptr;
    }
  }
  run_batch(db, listing_index);
  // Failures here leave the defaults, which work, only slower.
  run_batch(db, connection_batch(page_size_of(db)));
  return db;
}

// Writes a file's data (or a folder's entries) through to the disk; failures are ignored.
void sync_path(const fs::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts `from` at `to` unless something is already there; false when it is, or on failure.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: look first.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string make_folders(const std::string& folder_text) {
  const fs::path folder = folder_text;
  if (folder.empty()) return {};
  fs::path at;
  for (const auto& part : folder) {
    at /= part;
    if (part == at.root_path() || part == at.root_directory()) continue;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  return {};
}

std::string data_folder() {
  if (const char* v = std::getenv("VORNIC_DATA")) return v;
  // The base directory rules ignore an empty or relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "Vornic").string();
  const char* base = std::getenv("HOME");
  if (!base) base = std::getenv("USERPROFILE");
  return (fs::path(base ? base : "") / ".local/share/Vornic").string();
}

}  // namespace store

std::optional<Store> Store::open(std::string& error) { return open_in(store::data_folder(), error); }

std::optional<Store> Store::open_in(const std::string& folder, std::string& error) {
  if (std::string why = store::make_folders(folder); !why.empty()) {
    error = folder + ": " + why;
    return std::nullopt;
  }
  sqlite3* db = store::open_connection((fs::path(folder) / "vornic.db").string(), error);
  if (!db) return std::nullopt;
  return Store(db);
}

std::optional<Store> Store::open_reader(const std::string& folder) {
  const std::string path = (fs::path(folder) / "vornic.db").string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, store::kBusyTimeoutMs);
  store::run_batch(db, "PRAGMA mmap_size = 268435456;");
  return Store(db);
}

bool Store::checkpoint() {
  int logged = 0, copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  // One try: what another connection keeps from being copied now goes with a later copy, and the
  // log's size cap bounds it meanwhile.
  copied_changes_ = sqlite3_total_changes64(conn);
  return rc == SQLITE_OK && copied == logged;
}

uint64_t Store::uncopied_changes() const {
  const int64_t n = conn ? sqlite3_total_changes64(conn) - copied_changes_ : 0;
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

store::FileCheck Store::keep_file() {
  using store::FileCheck;
  int moved = 0;
  if (sqlite3_file_control(conn, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0)
    return FileCheck::Same;
  const char* name = sqlite3_db_filename(conn, "main");
  if (!name || !*name) return FileCheck::Lost;
  const fs::path path = name;
  // The changes in the log go into the lost file as well, so that a moved copy is whole.
  sqlite3_wal_checkpoint_v2(conn, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (!store::make_folders(path.parent_path().string()).empty()) return FileCheck::Lost;
  // The copy is made beside the path and put in place whole, and only where nothing is: a file
  // put there by someone else is never replaced.
  const fs::path copy = path.string() + ".restoring";
  ::unlink(copy.c_str());
  int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return FileCheck::Lost;
  ::close(fd);
  bool copied = false;
  {
    store::Stmt st(conn, "VACUUM INTO ?1");
    st.bind(1, copy.string());
    copied = st.run();
  }
  if (copied) store::sync_path(copy, O_RDONLY);
  if (!copied || !store::rename_no_replace(copy, path)) {
    ::unlink(copy.c_str());
    return FileCheck::Lost;
  }
  // The log and shared-memory files at the path belong to the lost file; the new one must not
  // read them as its own. This connection keeps its handles on them until it closes.
  for (const char* suffix : {"-wal", "-shm"}) ::unlink((path.string() + suffix).c_str());
  store::sync_path(path.parent_path().empty() ? fs::path(".") : path.parent_path(), O_RDONLY | O_DIRECTORY);
  std::string error;
  sqlite3* fresh = store::open_connection(path.string(), error);
  if (!fresh) {
    // This connection stays; the next check makes the copy again.
    ::unlink(path.c_str());
    return FileCheck::Lost;
  }
  sqlite3_close_v2(conn);
  conn = fresh;
  copied_changes_ = 0;  // the fresh file holds everything; its connection counts from 0
  return FileCheck::Restored;
}

Store& Store::operator=(Store&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(conn);
    conn = std::exchange(other.conn, nullptr);
    listed_items_ = other.listed_items_;
    copied_changes_ = other.copied_changes_;
  }
  return *this;
}

Store::~Store() { sqlite3_close_v2(conn); }

std::string Store::last_error() const { return conn ? std::string(sqlite3_errmsg(conn)) : std::string(); }
