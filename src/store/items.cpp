// Items: listing, reading, creating, saving, renaming and the searchable texts of a space.
#include "store/ids.h"
#include "store/kinds.h"
#include "store/queries.h"
#include "store/stmt.h"
#include "store/store.h"
#include "store/titles.h"

using store::Stmt;

namespace {

// `read_item` reads these columns by index, 0 to 6, so a change of order or number must be made
// there too, and in `item`, which expects the source at index 7.
constexpr const char* item_columns = "id, space_id, folder_id, kind, title, position, updated_at";

// Reads the item columns of the current row into a fresh record; false, leaving it unspecified,
// when one of them is unreadable. The texts are copied once, straight from the statement.
bool read_item(const Stmt& s, store::Item& out) {
  auto id = s.view(0);
  auto space = s.view(1);
  auto folder = s.opt_view(2);
  auto kind = s.view(3);
  auto title = s.shown_text(4);
  auto pos = s.real(5);
  auto updated = s.view(6);
  if (!id || !space || !folder || !kind || !title || !pos || !updated) return false;
  out.id = *id;
  out.space_id = *space;
  // A NULL folder is a valid value and leaves `folder_id` empty; only an unreadable one made the
  // check above fail.
  if (*folder) out.folder_id.emplace(**folder);
  out.kind = *kind;
  out.title = std::move(*title);
  out.position = *pos;
  out.updated_at = *updated;
  return true;
}

}  // namespace

std::vector<store::Item> Store::items(const std::string& space_id) {
  // The NULL test is needed for items outside any folder: in SQL, NULL NOT IN a non-empty set is
  // not true, so they would vanish from the list.
  std::string sql = std::string(store::dead_cte) + " SELECT " + item_columns +
                    " FROM item WHERE space_id = ?1 AND deleted_at IS NULL AND (folder_id IS NULL "
                    "OR folder_id NOT IN dead) ORDER BY position";
  Stmt st(conn, sql);
  st.bind(1, space_id);
  // Rows are read in place at the end of the list; an unreadable one is dropped again.
  std::vector<store::Item> out;
  // The size of the previous listing plus an eighth serves as a guess that saves regrowing: after
  // 800 items, room is made for 900. It is only a hint, since the previous call may have listed
  // another space.
  out.reserve(listed_items_ + listed_items_ / 8);
  while (st.step() == SQLITE_ROW)
    if (!read_item(st, out.emplace_back())) out.pop_back();
  listed_items_ = out.size();
  return out;
}

// There is no test of `deleted_at`, so an item marked as deleted is still found by its id.
std::optional<std::pair<store::Item, std::string>> Store::item(const std::string& id) {
  Stmt st(conn, std::string("SELECT ") + item_columns + ", source FROM item WHERE id = ?");
  st.bind(1, id);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  store::Item it;
  auto source = st.shown_text(7);
  if (!read_item(st, it) || !source) return std::nullopt;
  return std::pair{std::move(it), std::move(*source)};
}

std::optional<std::string> Store::latest_item(const std::string& space_id) {
  // The same conditions as in `items`, so the result is an item that the listing can contain.
  // Timestamps of this fixed-width format sort as text in order of time.
  std::string sql = std::string(store::dead_cte) +
                    " SELECT id FROM item WHERE space_id = ?1 AND deleted_at IS NULL AND "
                    "(folder_id IS NULL OR folder_id NOT IN dead) ORDER BY updated_at DESC LIMIT 1";
  Stmt st(conn, sql);
  st.bind(1, space_id);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  return st.text(0);
}

std::optional<std::string> Store::create_item(const std::string& space_id, const std::optional<std::string>& folder_id,
                                              const std::string& kind, const std::string& source) {
  bool in_drafts = false;
  if (folder_id) {
    Stmt st(conn, "SELECT kind = 'drafts' FROM folder WHERE id = ?");
    st.bind(1, *folder_id);
    // A missing folder row or a NULL kind counts as an ordinary folder.
    in_drafts = st.step() == SQLITE_ROW && st.integer(0).value_or(0) == 1;
  }
  // New items go to the top of the drafts folder and to the end of any other place. With siblings
  // from 3 to 7 the position is 2 in drafts and 8 elsewhere.
  double pos =
      in_drafts ? bound(space_id, folder_id, store::Bound::Min) - 1 : bound(space_id, folder_id, store::Bound::Max) + 1;
  std::string title = store::title_of(kind, source);
  return store::insert_new([&](const std::string& id) {
    Stmt st(conn,
            "INSERT INTO item (id, space_id, folder_id, kind, title, source, position, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    // Parameter 8 fills both time columns, so a new item has equal creation and update times.
    return st.bind(1, id)
        .bind(2, space_id)
        .bind(3, folder_id)
        .bind(4, kind)
        .bind(5, title)
        .bind(6, source)
        .bind(7, pos)
        .bind(8, store::now())
        .exec();
  });
}

store::Saved Store::save_item(const std::string& id, const std::string& source, store::Wait wait) {
  // The fallback lets a title be worked out even when no kind can be read. If the item does not
  // exist, the update below matches no row and `written` stays false.
  std::string kind = "note";
  {
    Stmt st(conn, "SELECT kind FROM item WHERE id = ?");
    st.bind(1, id);
    if (st.step() == SQLITE_ROW)
      if (auto k = st.text(0)) kind = std::move(*k);
  }
  store::Saved out{store::title_of(kind, source), false};
  Stmt st(conn, "UPDATE item SET source = ?2, title = ?3, updated_at = ?4, dirty = 1 WHERE id = ?1");
  st.bind(1, id).bind(2, source).bind(3, out.title).bind(4, store::now());
  // A save that must not hold up typing meets another writer's lock without waiting for it.
  if (wait == store::Wait::No) sqlite3_busy_timeout(conn, 0);
  // An update that matches no row still succeeds in SQLite, so the change count tells a real save
  // from an unknown id.
  out.written = st.run() && sqlite3_changes(conn) > 0;
  if (wait == store::Wait::No) sqlite3_busy_timeout(conn, store::kBusyTimeoutMs);
  return out;
}

std::optional<std::string> Store::rename_item(const std::string& id, const std::string& title) {
  auto found = item(id);
  if (!found) return std::nullopt;
  // The title is changed inside the source, and `save_item` then derives the stored title from
  // that source, so the column and the text agree. The caller gets the new source back.
  std::string source = store::rename_source(found->first.kind, found->second, title);
  if (!save_item(id, source).written) return std::nullopt;
  return source;
}

std::unordered_map<std::string, std::string> Store::texts(const std::string& space_id) {
  std::unordered_map<std::string, std::string> out;
  // The cut at 20000 characters comes before tags are stripped, so markup uses up part of that
  // length and text beyond it is not included.
  Stmt st(conn,
          "SELECT id, kind, substr(source, 1, 20000) FROM item WHERE space_id = ? AND deleted_at "
          "IS NULL");
  st.bind(1, space_id);
  while (st.step() == SQLITE_ROW) {
    auto id = st.text(0);
    auto kind = st.text(1);
    auto body = st.shown_text(2);
    if (!id || !kind || !body) continue;
    const bool untagged = store::kind(*kind).search == store::SearchText::Untagged;
    out[std::move(*id)] = untagged ? store::strip_tags(*body) : std::move(*body);
  }
  return out;
}

bool Store::delete_if_empty_unsynced(const std::string& id) {
  // The conditions are part of the DELETE itself, so no other write can fall between the check and
  // the removal. The result is true only when a row was removed.
  Stmt st(conn, "DELETE FROM item WHERE id = ? AND source = '' AND remote = 0");
  st.bind(1, id);
  return st.run() && sqlite3_changes(conn) > 0;
}
