// Folders: listing, creating, renaming, the drafts folder and sibling positions.
#include "store/ids.h"
#include "store/queries.h"
#include "store/stmt.h"
#include "store/store.h"

using store::Stmt;

// Folders with equal positions are ordered by name.
std::vector<Folder> Store::folders(const std::string& space_id) {
  std::string sql = std::string(store::dead_cte) +
                    " SELECT id, space_id, parent_id, name, position FROM folder WHERE space_id = "
                    "?1 AND id NOT IN dead ORDER BY position, name";
  Stmt st(conn, sql);
  st.bind(1, space_id);
  // Each row is built in place at the end of the list once all its columns read; an unreadable
  // row is left out.
  std::vector<Folder> out;
  while (st.step() == SQLITE_ROW) {
    auto id = st.view(0);
    auto space = st.view(1);
    // Two levels of optional: the outer is empty when the column is unreadable, which drops the
    // row, and the inner is empty for NULL, which makes a top-level folder.
    auto parent = st.opt_view(2);
    auto name = st.shown_text(3);
    auto pos = st.real(4);
    if (!id || !space || !parent || !name || !pos) continue;
    Folder& f = out.emplace_back();
    // The texts are copied here because SQLite may release a row's column memory at the next step.
    f.id = *id;
    f.space_id = *space;
    if (*parent) f.parent_id.emplace(**parent);
    f.name = std::move(*name);
    f.position = *pos;
  }
  return out;
}

// Folders and items under one parent share a single sequence of positions, so both tables are
// searched. `IS ?2` rather than `=` lets a null parent match the top level. With folders at 1 and
// 2 and an item at 5, Max gives 5; with no live siblings the aggregate is NULL and the result is
// 0.
double Store::bound(const std::string& space_id, const std::optional<std::string>& parent_id, store::Bound which) {
  // The aggregate's name comes from this fixed pair only, never from data.
  const char* agg = which == store::Bound::Min ? "MIN" : "MAX";
  std::string sql = std::string("SELECT ") + agg +
                    "(p) FROM (SELECT position p FROM folder WHERE space_id = ?1 AND parent_id IS "
                    "?2 AND deleted_at IS NULL UNION ALL SELECT position FROM item WHERE space_id "
                    "= ?1 AND folder_id IS ?2 AND deleted_at IS NULL)";
  Stmt st(conn, sql);
  st.bind(1, space_id).bind(2, parent_id);
  if (st.step() != SQLITE_ROW) return 0;
  return st.real(0).value_or(0);
}

std::optional<std::string> Store::create_folder(const std::string& space_id,
                                                const std::optional<std::string>& parent_id, const std::string& name) {
  // One past the largest position puts the folder after its siblings: 6 when the last is at 5, 1
  // when there are none.
  double pos = bound(space_id, parent_id, store::Bound::Max) + 1;
  return store::insert_new([&](const std::string& id) {
    Stmt st(conn,
            "INSERT INTO folder (id, space_id, parent_id, name, position, updated_at)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    return st.bind(1, id).bind(2, space_id).bind(3, parent_id).bind(4, name).bind(5, pos).bind(6, store::now()).exec();
  });
}

void Store::rename_folder(const std::string& id, const std::string& name) {
  // The dirty mark is set in the same statement as the name, so neither is stored without the
  // other. An unknown id changes no row.
  Stmt(conn, "UPDATE folder SET name = ?2, updated_at = ?3, dirty = 1 WHERE id = ?1")
      .bind(1, id)
      .bind(2, name)
      .bind(3, store::now())
      .run();
}

std::optional<std::string> Store::drafts_folder(const std::string& space_id) {
  {
    // The folder is recognised by its kind, not its name, so it is still found after a rename. The
    // block ends this statement before anything is inserted.
    Stmt st(conn, "SELECT id FROM folder WHERE space_id = ? AND kind = 'drafts' AND deleted_at IS NULL");
    st.bind(1, space_id);
    if (st.step() == SQLITE_ROW)
      if (auto id = st.text(0)) return id;
  }
  // One below the smallest position puts the folder ahead of its siblings: 0 when the first is at
  // 1, -1 in an empty space.
  double pos = bound(space_id, std::nullopt, store::Bound::Min) - 1;
  return store::insert_new([&](const std::string& id) {
    Stmt st(conn,
            "INSERT INTO folder (id, space_id, parent_id, name, kind, position, updated_at)"
            " VALUES (?1, ?2, NULL, 'Drafts', 'drafts', ?3, ?4)");
    return st.bind(1, id).bind(2, space_id).bind(3, pos).bind(4, store::now()).exec();
  });
}
