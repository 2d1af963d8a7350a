// Item data, uploaded file blobs and settings.
#include <algorithm>

#include "doc-core/utf8.h"
#include "store/ids.h"
#include "store/stmt.h"
#include "store/store.h"

using store::Stmt;

store::DataRead Store::read_data(const std::string& item_id) {
  Stmt st(conn, "SELECT rowid, typeof(data) = 'text' FROM item_data WHERE id = ?");
  st.bind(1, item_id);
  int rc = st.step();
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) return {std::nullopt, true};
  const std::optional<int64_t> rowid = st.integer(0);
  if (!rowid || st.integer(1) != std::optional<int64_t>(1)) return {std::nullopt, true};
  // The bytes are read straight from the file's pages into the text, without the engine first
  // putting the whole value together in a buffer of its own (a table's document runs to many
  // megabytes).
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(conn, "main", "item_data", "data", *rowid, 0, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return {std::nullopt, true};
  }
  // In pieces that stay in the cache between the engine's copy and ours, so that the text is
  // written once instead of first being filled with zeros.
  const int size = sqlite3_blob_bytes(blob);
  std::string text;
  text.reserve(static_cast<size_t>(size));
  constexpr int kPiece = 128 << 10;
  char piece[kPiece];
  bool ok = true;
  for (int at = 0; ok && at < size; at += kPiece) {
    const int n = std::min(kPiece, size - at);
    ok = sqlite3_blob_read(blob, piece, n, at) == SQLITE_OK;
    text.append(piece, static_cast<size_t>(n));
  }
  sqlite3_blob_close(blob);
  if (!ok) return {std::nullopt, true};
  return {std::move(text), false};
}

std::optional<std::string> Store::data(const std::string& item_id) {
  std::optional<std::string> text = read_data(item_id).text;
  if (text && !utf8::valid(*text)) return std::nullopt;
  return text;
}

bool Store::set_data(const std::string& item_id, const std::string& text) {
  // The record and the mark on its item are written together or not at all.
  store::Transaction tx(conn);
  if (!tx.ok()) return false;
  std::string t = store::now();
  if (!Stmt(conn,
            "INSERT INTO item_data (id, data, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(id) DO "
            "UPDATE SET data = ?2, updated_at = ?3")
           .bind(1, item_id)
           .bind_kept(2, text)
           .bind(3, t)
           .run())
    return false;
  if (!Stmt(conn, "UPDATE item SET updated_at = ?2, dirty = 1 WHERE id = ?1").bind(1, item_id).bind(2, t).run())
    return false;
  return tx.commit();
}

std::optional<store::Blob> Store::blob(const std::string& item_id) {
  Stmt st(conn, "SELECT name, mime, data FROM blob WHERE item_id = ?");
  st.bind(1, item_id);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  auto name = st.text(0);
  auto mime = st.text(1);
  auto bytes = st.bytes(2);
  if (!name || !mime || !bytes) return std::nullopt;
  return store::Blob{std::move(*name), std::move(*mime), std::move(*bytes)};
}

bool Store::put_blob(const std::string& item_id, const std::string& name, const std::string& mime,
                     const std::vector<uint8_t>& bytes) {
  return Stmt(conn,
              "INSERT INTO blob (item_id, name, mime, data, updated_at) VALUES (?1, ?2, ?3, ?4, ?5) ON "
              "CONFLICT(item_id) DO UPDATE SET name = ?2, mime = ?3, data = ?4, updated_at = ?5")
      .bind(1, item_id)
      .bind(2, name)
      .bind(3, mime)
      .bind_bytes(4, bytes)
      .bind(5, store::now())
      .run();
}

uint64_t Store::blob_limit() const {
  // The limit covers the whole row, so the name, type and time need room beside the bytes.
  constexpr uint64_t kRowRoom = 64 << 10;
  const int limit = sqlite3_limit(conn, SQLITE_LIMIT_LENGTH, -1);
  return limit > static_cast<int>(kRowRoom) ? static_cast<uint64_t>(limit) - kRowRoom : 0;
}

std::optional<std::string> Store::meta(const std::string& key) {
  Stmt st(conn, "SELECT v FROM meta WHERE k = ?");
  st.bind(1, key);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  return st.text(0);
}

bool Store::set_meta(const std::string& key, const std::string& value) {
  Stmt st(conn, "INSERT INTO meta (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = ?2");
  st.bind(1, key).bind(2, value);
  return st.run();
}
