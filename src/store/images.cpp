// Images kept with their item.
#include "store/stmt.h"
#include "store/store.h"

using store::Stmt;

// Ordering by `src` makes the list independent of the order in which images were stored.
std::vector<store::ItemImage> Store::images(const std::string& item_id) {
  Stmt st(conn, "SELECT src, bytes FROM item_image WHERE item_id = ?1 ORDER BY src");
  st.bind(1, item_id);
  return store::read_list<store::ItemImage>(st, [](Stmt& row) -> std::optional<store::ItemImage> {
    auto src = row.text(0);
    auto bytes = row.bytes(1);
    if (!src || !bytes) return std::nullopt;
    return store::ItemImage{std::move(*src), std::move(*bytes)};
  });
}

// An item has one row for each `src`, so storing the same `src` again replaces the bytes.
void Store::put_image(const std::string& item_id, const std::string& src, const std::vector<uint8_t>& bytes) {
  Stmt(conn,
       "INSERT INTO item_image (item_id, src, bytes) VALUES (?1, ?2, ?3) ON CONFLICT(item_id, src) DO UPDATE SET "
       "bytes = ?3")
      .bind(1, item_id)
      .bind(2, src)
      .bind_bytes(3, bytes)
      .run();
}

// The copy runs inside SQLite. Images that only the target has stay, and those with the same `src`
// are overwritten. The WHERE clause also lets SQLite's parser tell ON CONFLICT from the ON of a
// join.
void Store::copy_images(const std::string& from_id, const std::string& to_id) {
  Stmt(conn,
       "INSERT INTO item_image (item_id, src, bytes) SELECT ?2, src, bytes FROM item_image WHERE item_id = ?1 "
       "ON CONFLICT(item_id, src) DO UPDATE SET bytes = excluded.bytes")
      .bind(1, from_id)
      .bind(2, to_id)
      .run();
}
