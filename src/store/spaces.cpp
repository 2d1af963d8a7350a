// Spaces: listing, the current space, creating, renaming and opening.
#include "store/ids.h"
#include "store/stmt.h"
#include "store/store.h"

using store::Stmt;

std::vector<Space> Store::spaces() {
  // Latest opened first: current_space takes the front row as the current one.
  Stmt st(conn, "SELECT id, name FROM space WHERE deleted_at IS NULL ORDER BY opened_at DESC");
  return store::read_list<Space>(st, [](Stmt& s) -> std::optional<Space> {
    auto id = s.text(0);
    auto name = s.shown_text(1);
    // A name with broken UTF-8 is still listed, repaired; a broken id drops the row, as a repaired
    // id would no longer match it.
    if (!id || !name) return std::nullopt;
    return Space{std::move(*id), std::move(*name)};
  });
}

std::optional<Space> Store::current_space() {
  auto all = spaces();
  if (!all.empty()) return all.front();
  auto made = create_space("My space");
  if (made) drafts_folder(made->id);
  return made;
}

std::optional<Space> Store::create_space(const std::string& name) {
  auto id = store::insert_new([&](const std::string& id) {
    std::string t = store::now();
    Stmt st(conn,
            "INSERT INTO space (id, name, opened_at, created_at, updated_at)"
            " VALUES (?1, ?2, ?3, ?3, ?3)");
    // Returns the result code, not a bool: insert_new tries another id only on a primary key
    // collision.
    return st.bind(1, id).bind(2, name).bind(3, t).exec();
  });
  if (!id) return std::nullopt;
  return Space{*id, name};
}

void Store::rename_space(const std::string& id, const std::string& name) {
  Stmt(conn, "UPDATE space SET name = ?2, updated_at = ?3, dirty = 1 WHERE id = ?1")
      .bind(1, id)
      .bind(2, name)
      .bind(3, store::now())
      .run();
}

void Store::open_space(const std::string& id) {
  // The new opened_at is what makes current_space pick this space; unlike a rename, updated_at and
  // dirty stay untouched.
  Stmt(conn, "UPDATE space SET opened_at = ?2 WHERE id = ?1").bind(1, id).bind(2, store::now()).run();
}
