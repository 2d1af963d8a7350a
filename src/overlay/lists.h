#pragma once
// The entries of the lists and menus the shell opens: quick open, the trash, the spaces, the
// "create new" menu, a sidebar row's menu and the sidebar footer's menu.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "overlay/overlay.h"
#include "store/records.h"

namespace overlay {

// The space's items, newest change first (equal times keep their order), each hinted with its
// folder's name; then one "New …" entry per kind and the trash.
std::vector<Entry> quick_open_entries(const std::vector<store::Item>& items, const std::vector<Folder>& folders);
// The quick-open list over those entries, each item's key extended by its body text from
// `texts` (item id to text) when there is one.
Overlay quick_open_list(const std::vector<store::Item>& items, const std::vector<Folder>& folders,
                        const std::unordered_map<std::string, std::string>& texts);
// One entry per trash entry, in the given order, then "Empty trash…" when there is any.
std::vector<Entry> trash_entries(const std::vector<Trashed>& trashed);
std::vector<Entry> space_entries(const std::vector<Space>& spaces, const std::optional<std::string>& current);
std::vector<Entry> new_entries();
// `open_item`: the row is the open item; `editing`: the open item is being edited.
std::vector<Entry> row_entries(const std::string& id, bool is_folder, bool open_item, bool editing);
std::vector<Entry> trashed_entries(const std::string& id, bool is_folder);
std::vector<Entry> footer_entries();

// "Untitled" for a title that is empty after trimming, else the title.
std::string shown_name(const std::string& name);

}  // namespace overlay
