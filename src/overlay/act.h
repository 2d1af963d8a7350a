#pragma once
// The workspace commands that overlays and menus produce and the shell runs.
#include <cstdint>
#include <string>
#include <utility>

namespace overlay {
enum class Act : uint8_t {
  Open,
  NewPage,
  NewDoc,
  OpenSpace,
  NewSpacePrompt,
  CreateSpace,
  RenameSpacePrompt,
  RenameSpace,
  NewFolderPrompt,
  CreateFolder,
  RenameFolderPrompt,
  RenameFolder,
  Trash,
  Create,
  Upload,
  RenameItemPrompt,
  RenameItem,
  Duplicate,
  ShowTrash,
  TrashedMenu,
  Restore,
  DeleteForever,
  EmptyTrash,
  ToggleMode,
  // Imports files as items (the footer menu's "Import file…").
  Import,
};

// One command with what it acts on: an item, folder or space id, or for `Create` the kind; the
// folder flag says whether a trash command moves a folder. A bare act converts to a command with
// no payload, so `App::act(Act::NewPage, "")` reads as before.
struct Cmd {
  Act act = Act::Open;
  std::string arg;
  bool folder = false;

  Cmd(Act a, std::string payload = {}, bool is_folder = false)  // NOLINT: implicit on purpose
      : act(a), arg(std::move(payload)), folder(is_folder) {}
  bool operator==(const Cmd&) const = default;
};
}  // namespace overlay
