// The workspace commands: what each act does to the store, the sidebar and the open item, and
// the lists and menus that start them.
#include <algorithm>
#include <unordered_set>

#include "base/tr.h"
#include "doc-core/utf8.h"
#include "overlay/lists.h"
#include "shell/app.h"
#include "views/open.h"

namespace shell {
namespace {

using overlay::Act;
using overlay::Cmd;

std::string s(std::string_view v) { return std::string(v); }

std::string trimmed(const std::string& t) { return std::string(utf8::trim(t)); }

// Whether the folder is the item's folder or one above it, by the sidebar's lists. A chain that
// leaves the lists, or comes round to a folder it has passed (damaged data), ends the walk.
bool inside_folder(const Sidebar& sb, const std::string& item_id, const std::string& folder_id) {
  auto it = std::find_if(sb.items.begin(), sb.items.end(), [&](const store::Item& i) { return i.id == item_id; });
  if (it == sb.items.end()) return false;
  std::optional<std::string> f = it->folder_id;
  std::unordered_set<std::string> seen;
  while (f && seen.insert(*f).second) {
    if (*f == folder_id) return true;
    auto fo = std::find_if(sb.folders.begin(), sb.folders.end(), [&](const Folder& x) { return x.id == *f; });
    if (fo == sb.folders.end()) return false;
    f = fo->parent_id;
  }
  return false;
}

}  // namespace

// Picks the space from the store's list, taking a fresh copy of its name. An unknown id leaves no
// space set, and reload_tree then falls back to the store's current one. The folder and item lists
// stay as they were until reload_tree runs.
void App::set_space(const std::string& id) {
  sidebar.space.reset();
  for (Space& sp : store.spaces())
    if (sp.id == id) sidebar.space = sp;
}

void App::show_overlay(overlay::Overlay o) {
  overlay = std::move(o);
  poke();
}

// The work is split over two acts: the prompt names its follow-up in `then`, and that act reads
// the typed name from `text`.
void App::ask(std::string_view heading, std::string initial, Cmd then) {
  show_overlay(overlay::Overlay::input(s(heading), std::move(initial), std::move(then)));
}

bool App::confirm(const std::string& heading, const std::string& text) {
  // No dialog service: nothing is confirmed, so nothing is purged.
  if (!services.dialogs) return false;
  return services.dialogs->confirm(heading, text, s(tr("Có", "Yes")), s(tr("Không", "No")));
}

// Runs one command. What c.arg names (an item, folder, space or seed) depends on the act, and
// `text` is read only by the acts that take a name. Names are trimmed first; an empty one gets a
// default when creating and changes nothing when renaming. Cases break rather than return, so that
// poke runs after each of them.
void App::act(const Cmd& c, const std::string& text) {
  switch (c.act) {
    case Act::Open: open_item(c.arg); break;
    case Act::NewPage: create("note", ""); break;
    case Act::NewDoc: create("doc", ""); break;
    case Act::OpenSpace: {
      leave(std::nullopt);
      store.open_space(c.arg);
      // The space must be set before reload_tree, which keeps whatever space the sidebar already
      // holds.
      set_space(c.arg);
      sidebar.open.clear();
      reload_tree();
      if (std::optional<std::string> latest = store.latest_item(c.arg)) {
        open_item(*latest);
      } else {
        // An empty space has nothing to open, so the item of the space just left is cleared from
        // the state, the sidebar and the content.
        current.reset();
        sidebar.current.reset();
        content.v = std::monostate{};
      }
      break;
    }
    case Act::NewSpacePrompt: ask(tr("Tên space mới", "New space name"), "", Act::CreateSpace); break;
    case Act::CreateSpace: {
      std::string name = trimmed(text);
      if (name.empty()) name = s(tr("Space mới", "New space"));
      if (std::optional<Space> sp = store.create_space(name)) {
        store.drafts_folder(sp->id);
        act(Cmd(Act::OpenSpace, sp->id), "");
      }
      break;
    }
    case Act::RenameSpacePrompt:
      ask(tr("Đổi tên space", "Rename space"), sidebar.space ? sidebar.space->name : "", Act::RenameSpace);
      break;
    case Act::RenameSpace: {
      std::string name = trimmed(text);
      if (!sidebar.space || name.empty()) break;
      // A copy is needed: set_space resets sidebar.space before it compares ids, which would
      // destroy the string that a reference to sidebar.space->id points at.
      std::string id = sidebar.space->id;
      store.rename_space(id, name);
      set_space(id);
      break;
    }
    case Act::NewFolderPrompt: ask(tr("Tên thư mục", "Folder name"), "", Act::CreateFolder); break;
    case Act::CreateFolder: {
      if (!sidebar.space) break;
      std::optional<std::string> parent = sidebar.target_folder();
      std::string name = trimmed(text);
      if (name.empty()) name = s(tr("Thư mục mới", "New Folder"));
      std::optional<std::string> id = store.create_folder(sidebar.space->id, parent, name);
      // The parent is unfolded and the new folder selected before the reload, so that the rebuilt
      // rows show both.
      if (parent) sidebar.open.insert(*parent);
      if (id) sidebar.sel = *id;
      reload_tree();
      break;
    }
    case Act::RenameFolderPrompt: {
      std::string name;
      for (const Folder& f : sidebar.folders)
        if (f.id == c.arg) name = f.name;
      ask(tr("Đổi tên thư mục", "Rename folder"), name, Cmd(Act::RenameFolder, c.arg));
      break;
    }
    case Act::RenameFolder: {
      std::string name = trimmed(text);
      if (name.empty()) break;
      store.rename_folder(c.arg, name);
      reload_tree();
      break;
    }
    case Act::Trash: trash(c.arg, c.folder); break;
    case Act::Create: {
      views::Seed made = views::seed(c.arg);
      create(made.kind, made.source);
      break;
    }
    case Act::Upload: upload(); break;
    case Act::Import: import_files(); break;
    case Act::RenameItemPrompt: {
      std::string title;
      for (const store::Item& it : sidebar.items)
        if (it.id == c.arg) title = it.title;
      ask(tr("Đổi tên", "Rename"), title, Cmd(Act::RenameItem, c.arg));
      break;
    }
    case Act::RenameItem: rename_item(c.arg, trimmed(text)); break;
    case Act::Duplicate:
      // A bare act (from the menu bar) duplicates the open item.
      if (!c.arg.empty()) duplicate(c.arg);
      else if (current) duplicate(*current);
      break;
    case Act::ShowTrash: show_trash(); break;
    case Act::TrashedMenu:
      show_overlay(overlay::Overlay::list("", overlay::trashed_entries(c.arg, c.folder), false,
                                          overlay::Point{pointer_x, pointer_y}));
      break;
    case Act::Restore:
      store.restore(c.arg, c.folder);
      // The reload comes first because open_item reloads the lists only on a change of space, and
      // it has to reveal the restored row.
      reload_tree();
      if (!c.folder) open_item(c.arg);
      break;
    case Act::DeleteForever:
      if (confirm(s(tr("Xoá hẳn?", "Delete forever?")),
                  s(tr("Mục này sẽ mất hẳn khỏi máy, không hoàn tác được.",
                       "This item will be removed from this device. You can't undo this."))))
        store.purge(c.arg, c.folder);
      show_trash();
      break;
    case Act::EmptyTrash: empty_trash(); break;
    case Act::ToggleMode:
      edit = !edit;
      apply_mode();
      break;
  }
  poke();
}

// Moves an item or folder to the trash. The open item stays open unless it is the one moved or
// lies at any depth in the folder moved; then the newest item left in the space replaces it, or
// the content stays empty.
void App::trash(const std::string& id, bool is_folder) {
  flush();
  store.trash(id, is_folder);
  if (!current) {
    reload_tree();
    return;
  }
  // Decided on the lists as they were before the move.
  const bool goes = is_folder ? inside_folder(sidebar, *current, id) : id == *current;
  reload_tree();
  if (!goes) return;
  current.reset();
  sidebar.current.reset();
  content.v = std::monostate{};
  if (sidebar.space)
    if (std::optional<std::string> latest = store.latest_item(sidebar.space->id)) open_item(*latest);
}

void App::rename_item(const std::string& id, const std::string& name) {
  if (name.empty()) return;
  const bool was_open = current == id;
  // Remembered because open_item sets the mode anew from the kind and the open_mode setting.
  const bool was_edit = edit;
  if (was_open) {
    // Kept even when empty: it is about to be given a title.
    leave(id);
    // A save is made due now so that flush writes the view's latest text before the store renames
    // the item.
    save_at = now();
    flush();
  }
  store.rename_item(id, name);
  reload_tree();
  if (was_open) {
    // The view still holds the old title, so it is built anew from the renamed source.
    open_item(id);
    edit = was_edit;
    apply_mode();
  }
}

void App::empty_trash() {
  if (!sidebar.space) return;
  if (!confirm(s(tr("Dọn sạch thùng rác?", "Empty trash?")),
               s(tr("Mọi mục trong thùng rác sẽ mất hẳn, không hoàn tác được.",
                    "Everything in the trash will be removed. You can't undo this."))))
    return;
  std::vector<Trashed> entries = store.trashed(sidebar.space->id);
  // Items go ahead of folders, each group keeping its order: folder A, item 1, folder B, item 2
  // becomes item 1, item 2, folder A, folder B.
  std::stable_partition(entries.begin(), entries.end(), [](const Trashed& t) { return !t.is_folder; });
  store.purge_all(entries);
  reload_tree();
}

void App::quick_open() {
  // The body texts are read once per opening; typing then scans only the folded keys.
  std::unordered_map<std::string, std::string> texts;
  if (sidebar.space) texts = store.texts(sidebar.space->id);
  show_overlay(overlay::quick_open_list(sidebar.items, sidebar.folders, texts));
}

void App::show_trash() {
  if (!sidebar.space) return;
  std::vector<Trashed> trashed = store.trashed(sidebar.space->id);
  // An empty trash still opens the list, with the heading telling so.
  std::string heading =
      trashed.empty() ? s(tr("Thùng rác trống", "Trash is empty")) : s(tr("Tìm trong thùng rác…", "Search trash…"));
  show_overlay(overlay::Overlay::list(std::move(heading), overlay::trash_entries(trashed), true, std::nullopt));
}

void App::new_menu(std::optional<overlay::Point> at) {
  // With a point the menu opens there without a heading; without one it gets a heading and no
  // position.
  if (at) show_overlay(overlay::Overlay::list("", overlay::new_entries(), false, at));
  else show_overlay(overlay::Overlay::list(s(tr("Tạo mới", "Create new")), overlay::new_entries(), true, std::nullopt));
}

void App::row_menu(const std::string& id, bool is_folder, float x, float y) {
  show_overlay(overlay::Overlay::list("", overlay::row_entries(id, is_folder, current == id, edit), false,
                                      overlay::Point{x, y}));
}

void App::space_menu() {
  // The list takes its spaces from the store, so it opens even with no space set in the sidebar.
  std::optional<std::string> here;
  if (sidebar.space) here = sidebar.space->id;
  show_overlay(overlay::Overlay::list(s(tr("Tìm space…", "Find a space…")),
                                      overlay::space_entries(store.spaces(), here), true, std::nullopt));
}

void App::footer_menu(float x, float y) {
  show_overlay(overlay::Overlay::list("", overlay::footer_entries(), false, overlay::Point{x, y}));
}

}  // namespace shell
