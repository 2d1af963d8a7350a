// The trash: moving folders and items into it and back, listing it and deleting for ever.
#include <nlohmann/json.hpp>

#include "store/ids.h"
#include "store/queries.h"
#include "store/stmt.h"
#include "store/store.h"

using store::Stmt;

namespace {

// The table of a trash entry; the name comes from this fixed pair only, never from data.
const char* table_of(bool is_folder) { return is_folder ? "folder" : "item"; }

}  // namespace

void Store::trash(const std::string& id, bool is_folder) {
  std::string sql = std::string("UPDATE ") + table_of(is_folder) + " SET deleted_at = ?2, dirty = 1 WHERE id = ?1";
  Stmt(conn, sql).bind(1, id).bind(2, store::now()).run();
}

void Store::restore(const std::string& id, bool is_folder) {
  std::string sql = std::string("UPDATE ") + table_of(is_folder) + " SET deleted_at = NULL, dirty = 1 WHERE id = ?1";
  Stmt(conn, sql).bind(1, id).run();
}

std::vector<Trashed> Store::trashed(const std::string& space_id) {
  Stmt st(conn,
          "SELECT id, 1, 'folder', name, deleted_at FROM folder WHERE space_id = ?1 AND deleted_at "
          "IS NOT NULL UNION ALL SELECT id, 0, kind, title, deleted_at FROM item WHERE space_id = "
          "?1 AND deleted_at IS NOT NULL ORDER BY 5 DESC");
  st.bind(1, space_id);
  return store::read_list<Trashed>(st, [](Stmt& s) -> std::optional<Trashed> {
    auto id = s.text(0);
    auto flag = s.integer(1);
    auto kind = s.text(2);
    auto name = s.shown_text(3);
    auto at = s.text(4);
    if (!id || !flag || !kind || !name || !at) return std::nullopt;
    return Trashed{std::move(*id), *flag == 1, std::move(*kind), std::move(*name), std::move(*at)};
  });
}

void Store::purge(const std::string& id, bool is_folder) {
  // All or nothing: a failing statement rolls back the ones before it, so a purge never leaves
  // an item without its files or files without their item.
  store::Transaction tx(conn);
  if (tx.ok() && purge_one(id, is_folder)) tx.commit();
}

bool Store::purge_all(const std::vector<Trashed>& entries) {
  // One transaction for the lot: one commit instead of one per entry, and a failure part way
  // leaves the whole trash as it was. Items go one by one; the folders go together, so that
  // each table is searched for their contents once rather than once per folder.
  store::Transaction tx(conn);
  if (!tx.ok()) return false;
  nlohmann::json folders = nlohmann::json::array();
  for (const Trashed& t : entries) {
    if (t.is_folder) folders.push_back(t.id);
    else if (!purge_one(t.id, false)) return false;
  }
  if (!folders.empty() && !purge_folders(store::subs_cte, folders.dump())) return false;
  return tx.commit();
}

bool Store::purge_one(const std::string& id, bool is_folder) {
  if (!is_folder) {
    Stmt del(conn, "DELETE FROM item WHERE id = ?1 AND deleted_at IS NOT NULL");
    if (!del.bind(1, id).run()) return false;
    if (sqlite3_changes(conn) == 0) return true;  // not in the trash: nothing to purge
    for (const char* sql : {"DELETE FROM blob WHERE item_id = ?1", "DELETE FROM item_data WHERE id = ?1",
                            "DELETE FROM item_image WHERE item_id = ?1"})
      if (!Stmt(conn, sql).bind(1, id).run()) return false;
    return true;
  }
  return purge_folders(store::sub_cte, id);
}

bool Store::purge_folders(const char* cte, const std::string& arg) {
  for (const char* tail : {
           "DELETE FROM blob WHERE item_id IN (SELECT id FROM item WHERE folder_id IN sub)",
           "DELETE FROM item_data WHERE id IN (SELECT id FROM item WHERE folder_id IN sub)",
           "DELETE FROM item_image WHERE item_id IN (SELECT id FROM item WHERE folder_id IN sub)",
           "DELETE FROM item WHERE folder_id IN sub",
           "DELETE FROM folder WHERE id IN sub",
       }) {
    std::string sql = std::string(cte) + " " + tail;
    if (!Stmt(conn, sql).bind(1, arg).run()) return false;
  }
  return true;
}
