/*
 * Builds the rows of each list as a label, a hint and the command that choosing the row yields;
 * nothing is executed here. Labels go through `tr` on each call, so a list keeps the language it
 * was built in. The command's argument is an item, folder or space id, or a kind id for `Create`,
 * and code that reads it must look at the act first. Quick open goes one step further and returns
 * a whole overlay, with body texts added to its search keys.
 */
#include "overlay/lists.h"

#include <algorithm>

#include "base/tr.h"
#include "doc-core/utf8.h"
#include "store/kinds.h"

namespace overlay {
namespace {

// An explicit copy is needed because std::string does not convert implicitly from a string_view,
// which the braced entries below would require.
std::string s(std::string_view v) { return std::string(v); }

std::string untitled() { return s(tr("Chưa đặt tên", "Untitled")); }

}  // namespace

// Trimming only decides the case: a name with some visible text comes back untouched, outer blanks
// included.
std::string shown_name(const std::string& name) { return utf8::trim(name).empty() ? untitled() : name; }

std::vector<Entry> quick_open_entries(const std::vector<store::Item>& items, const std::vector<Folder>& folders) {
  // Pointers are sorted instead of items, which spares copying whole records; they stay valid
  // because `items` is not changed here.
  std::vector<const store::Item*> order;
  order.reserve(items.size());
  for (const store::Item& it : items) order.push_back(&it);
  std::stable_sort(order.begin(), order.end(),
                   [](const store::Item* a, const store::Item* b) { return a->updated_at > b->updated_at; });
  std::vector<Entry> out;
  // An upper bound: kinds that are not creatable leave their slot unused, and the last one is for
  // the trash.
  out.reserve(items.size() + store::kKinds.size() + 1);
  for (const store::Item* it : order) {
    std::string hint;
    // The hint stays empty for an item outside any folder and for one whose folder id is not in
    // `folders`.
    if (it->folder_id) {
      auto f = std::find_if(folders.begin(), folders.end(), [&](const Folder& x) { return x.id == *it->folder_id; });
      if (f != folders.end()) hint = f->name;
    }
    out.push_back({it->title.empty() ? untitled() : it->title, std::move(hint), Cmd(Act::Open, it->id)});
  }
  for (const store::Kind& k : store::kKinds)
    if (k.creatable)
      out.push_back({s(tr("Tạo", "New")) + " " + s(tr(k.vi, k.en)), s(k.hint), Cmd(Act::Create, s(k.id))});
  out.push_back({s(tr("Thùng rác", "Trash")), "", Cmd(Act::ShowTrash)});
  return out;
}

Overlay quick_open_list(const std::vector<store::Item>& items, const std::vector<Folder>& folders,
                        const std::unordered_map<std::string, std::string>& texts) {
  Overlay o = Overlay::list(s(tr("Tìm trang, Doc…", "Search pages, docs…")), quick_open_entries(items, folders), true,
                            std::nullopt);
  // Only `Open` commands carry an item id. A `Create` command holds a kind id in the same field,
  // which must not be looked up in `texts`.
  for (size_t i = 0; i < o.entries.size(); ++i) {
    const Cmd& c = o.entries[i].act;
    if (c.act != Act::Open) continue;
    if (auto t = texts.find(c.arg); t != texts.end()) o.add_text(i, t->second);
  }
  // No refilter is needed after the added texts: the query is still empty, so every entry is
  // already shown.
  return o;
}

std::vector<Entry> trash_entries(const std::vector<Trashed>& trashed) {
  std::vector<Entry> out;
  for (const Trashed& t : trashed) {
    // The date part of the time of deletion, when it ends on a character boundary.
    std::string date;
    // The date is the first 10 bytes, so "2024-05-01T08:30" gives "2024-05-01". Byte 10 must not
    // be a UTF-8 continuation byte (binary 10xxxxxx), or the cut would split a character. A value
    // that is shorter or fails this test leaves the date empty.
    if (t.deleted_at.size() >= 10 &&
        (t.deleted_at.size() == 10 || (static_cast<unsigned char>(t.deleted_at[10]) & 0xC0) != 0x80))
      date = t.deleted_at.substr(0, 10);
    out.push_back(
        {shown_name(t.name), store::kind_label(t.kind) + " · " + date, Cmd(Act::TrashedMenu, t.id, t.is_folder)});
  }
  if (!trashed.empty()) out.push_back({s(tr("Dọn sạch thùng rác…", "Empty trash…")), "", Cmd(Act::EmptyTrash)});
  return out;
}

std::vector<Entry> space_entries(const std::vector<Space>& spaces, const std::optional<std::string>& current) {
  std::vector<Entry> out;
  // With no current space the optional compares unequal to every id, so no row gets the mark.
  for (const Space& sp : spaces) out.push_back({sp.name, current == sp.id ? "✓" : "", Cmd(Act::OpenSpace, sp.id)});
  out.push_back({s(tr("Đổi tên space…", "Rename space…")), "", Cmd(Act::RenameSpacePrompt)});
  out.push_back({s(tr("Space mới…", "New space…")), "", Cmd(Act::NewSpacePrompt)});
  return out;
}

std::vector<Entry> new_entries() {
  std::vector<Entry> out;
  for (const store::Kind& k : store::kKinds)
    if (k.creatable) out.push_back({s(tr(k.vi, k.en)), s(k.hint), Cmd(Act::Create, s(k.id))});
  out.push_back({s(tr("Tải tệp lên…", "Upload File…")), "", Cmd(Act::Upload)});
  out.push_back({s(tr("Thư mục", "Folder")), "", Cmd(Act::NewFolderPrompt)});
  return out;
}

// For a folder the last two flags are ignored, and `editing` counts only together with
// `open_item`. Inside a folder only rename and trash carry its id; the creating commands do not
// say which folder they are for.
std::vector<Entry> row_entries(const std::string& id, bool is_folder, bool open_item, bool editing) {
  std::vector<Entry> out;
  if (is_folder) {
    out.push_back({s(tr("Trang mới bên trong", "New page inside")), "", Cmd(Act::NewPage)});
    out.push_back({s(tr("Doc mới bên trong", "New Doc inside")), "", Cmd(Act::NewDoc)});
    // The kinds with a command of their own (page, document) have their entries above.
    for (const store::Kind& k : store::kKinds)
      if (k.creatable && k.hint.empty())
        out.push_back({s(tr("Tạo", "New")) + " " + s(tr(k.vi, k.en)), "", Cmd(Act::Create, s(k.id))});
    out.push_back({s(tr("Tải tệp lên…", "Upload File…")), "", Cmd(Act::Upload)});
    out.push_back({s(tr("Thư mục con…", "Subfolder…")), "", Cmd(Act::NewFolderPrompt)});
    out.push_back({s(tr("Đổi tên…", "Rename…")), "", Cmd(Act::RenameFolderPrompt, id)});
    out.push_back({s(tr("Đưa vào thùng rác", "Move to trash")), "", Cmd(Act::Trash, id, true)});
    return out;
  }
  out.push_back({s(tr("Mở", "Open")), "", Cmd(Act::Open, id)});
  out.push_back({s(tr("Đổi tên…", "Rename…")), "", Cmd(Act::RenameItemPrompt, id)});
  out.push_back({s(tr("Nhân bản", "Duplicate")), "", Cmd(Act::Duplicate, id)});
  // The label names the mode the command leads to, not the present one: while editing it reads
  // "View".
  if (open_item) out.push_back({editing ? s(tr("Xem", "View")) : s(tr("Sửa", "Edit")), "", Cmd(Act::ToggleMode)});
  out.push_back({s(tr("Đưa vào thùng rác", "Move to trash")), "", Cmd(Act::Trash, id, false)});
  return out;
}

std::vector<Entry> trashed_entries(const std::string& id, bool is_folder) {
  // The folder flag travels with the id because the id alone does not tell a folder from an item.
  return {{s(tr("Khôi phục", "Restore")), "", Cmd(Act::Restore, id, is_folder)},
          {s(tr("Xoá hẳn…", "Delete forever…")), "", Cmd(Act::DeleteForever, id, is_folder)}};
}

std::vector<Entry> footer_entries() {
  return {{s(tr("Thùng rác", "Trash")), "", Cmd(Act::ShowTrash)},
          {s(tr("Nhập tệp…", "Import file…")), "Ctrl+O", Cmd(Act::Import)}};
}

}  // namespace overlay
