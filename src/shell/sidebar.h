#pragma once
// The sidebar: the current space's tree of folders and items in a 264 px column at the window's
// left edge, with a header, creation buttons and a footer. It never reads the store itself: the
// application copies folders and items into it and `rebuild` turns them into visible rows.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "store/records.h"

class Fonts;
namespace paint {
class Painter;
}

namespace shell {

inline constexpr float kSidebarWidth = 264;

struct Row {
  std::string id;
  std::string title;
  std::string kind;  // "folder" for a folder row
  uint32_t depth = 0;
  bool is_folder = false;
  bool open = false;
  bool operator==(const Row&) const = default;
};

// What a point of the sidebar lies on. Only the row variants carry an id.
struct Hit {
  enum Kind : uint8_t {
    Header,
    PageButton,
    DocButton,
    FolderButton,
    MenuButton,
    SearchButton,
    FolderRow,
    ItemRow,
    Footer,
    Blank,
  };
  Kind kind = Blank;
  std::string id;  // FolderRow and ItemRow only
  bool operator==(const Hit& o) const {
    return kind == o.kind && ((kind != FolderRow && kind != ItemRow) || id == o.id);
  }
};

struct Sidebar {
  std::optional<Hit> hover;
  std::vector<Folder> folders;
  std::vector<store::Item> items;
  std::string footer;
  std::vector<Row> rows;
  std::optional<Space> space;
  std::optional<std::string> sel;
  std::optional<std::string> current;
  std::set<std::string> open;
  float scroll = 0;
  bool dark = false;

  explicit Sidebar(std::optional<Space> s = std::nullopt) : space(std::move(s)) {}

  // Recomputes `rows` from `folders`, `items` and `open`.
  void rebuild();
  // Expands every folder above the item and rebuilds.
  void reveal(const std::string& id);
  // The folder a new folder or item goes into: the selected folder, the selected item's folder.
  std::optional<std::string> target_folder() const;
  // The part under a sidebar-local point; none outside the column.
  std::optional<Hit> hit(float height, float x, float y) const;
  // The largest scroll offset for a sidebar of this height.
  float max_scroll(float height) const;
  // Changes a wheel delta into the new scroll offset, clamped.
  void scroll_by(float height, float dy);

  void paint(Fonts& fonts, paint::Painter& p, float height) const;
  // Changes whenever the picture `paint` would draw changes.
  uint64_t paint_key(float height, float scale, float top) const;
};

}  // namespace shell
