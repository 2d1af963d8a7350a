#pragma once
// The store's records, with fields in the order their listing statements select them.
#include <optional>
#include <string>

struct Space {
  std::string id;
  std::string name;
  bool operator==(const Space&) const = default;
};

struct Folder {
  std::string id;
  std::string space_id;
  std::optional<std::string> parent_id;  // none: top level
  std::string name;
  double position = 0;
  bool operator==(const Folder&) const = default;
};

namespace store {
struct Item {
  std::string id;
  std::string space_id;
  std::optional<std::string> folder_id;  // none: top level
  std::string kind;
  std::string title;
  double position = 0;
  std::string updated_at;
  bool operator==(const Item&) const = default;
};
}  // namespace store

struct Trashed {
  std::string id;
  bool is_folder = false;
  std::string kind;  // "folder" for folders
  std::string name;
  std::string deleted_at;
  bool operator==(const Trashed&) const = default;
};
