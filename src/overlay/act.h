#pragma once
// The workspace commands that overlays and menus produce and the shell runs.
#include <cstdint>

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
};
}  // namespace overlay
