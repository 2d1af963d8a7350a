#pragma once
// The table of item kinds: one row for each kind with everything that differs by kind. The rows
// the user can create come first, in the order of the "create new" menu; then the kinds that are
// only listed and stored, and the folder, which rows and trash entries label and draw like a kind.
// A kind the table does not hold is read by the row `kOtherKind`. The views fill the columns the
// store cannot see (the view an item opens in, the source a new item starts with) row for row in
// views/open.cpp.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

// The icon of a sidebar row.
enum class KindIcon : uint8_t { Folder, Page, Doc, Html, Script, File, Board, Mindmap, Table, Other };

// How `title_of` reads the title from a source and `rename_source` writes a new one into it: the
// page's heading, the first line, the first "//" comment, the document's header, the HTML title
// element, or the "name" of a JSON object.
enum class TitleRule : uint8_t { Page, FirstLine, Comment, Document, HtmlTitle, JsonName };

// What quick open searches of an item: its source, or its source without tags.
enum class SearchText : uint8_t { Source, Untagged };

// The mode an item opens in: editing, or viewing when the setting "open_mode" is exactly "view".
enum class OpenMode : uint8_t { Edit, Setting };

// Where the bytes of an export come from: the open view (in the chosen format), the item's data
// record, or the uploaded file.
enum class ExportFrom : uint8_t { View, Data, Blob };

// A format a kind exports to: the file extension and the name of the save dialog's filter.
struct FileFormat {
  std::string_view ext{};
  std::string_view filter{};
};

struct Kind {
  std::string_view id{};
  std::string_view vi{}, en{};  // the label in each interface language
  // The shortcut of the kind's own command (new page, new document), shown as the menus' hint;
  // empty when it has none.
  std::string_view hint{};
  bool creatable = false;        // a row of the "create new" menu
  std::string_view stored_as{};  // the kind a new item is stored as; empty: this kind
  KindIcon icon = KindIcon::Other;
  TitleRule title = TitleRule::Page;
  SearchText search = SearchText::Source;
  OpenMode open = OpenMode::Edit;
  ExportFrom export_from = ExportFrom::View;
  // The save dialog's filters; the first one's extension is offered. None: an uploaded file, which
  // offers its own stored name.
  std::span<const FileFormat> formats{};
};

namespace kind_formats {
inline constexpr FileFormat kWord[] = {{"docx", "Word (.docx)"}, {"html", "HTML"}};
inline constexpr FileFormat kMarkdown[] = {{"md", "Markdown"}};
inline constexpr FileFormat kHtml[] = {{"html", "HTML"}};
inline constexpr FileFormat kScript[] = {{"js", "JavaScript"}};
inline constexpr FileFormat kJson[] = {{"json", "JSON"}};
}  // namespace kind_formats

inline constexpr std::array<Kind, 13> kKinds = {{
    {.id = "note",
     .vi = "Trang",
     .en = "Page",
     .hint = "Ctrl+N",
     .creatable = true,
     .icon = KindIcon::Page,
     .formats = kind_formats::kMarkdown},
    {.id = "doc",
     .vi = "Doc",
     .en = "Doc",
     .hint = "Ctrl+Shift+N",
     .creatable = true,
     .icon = KindIcon::Doc,
     .title = TitleRule::Document,
     .search = SearchText::Untagged,
     .open = OpenMode::Setting,
     .formats = kind_formats::kWord},
    {.id = "db",
     .vi = "Bảng dữ liệu",
     .en = "Table",
     .creatable = true,
     .icon = KindIcon::Table,
     .title = TitleRule::FirstLine,
     .open = OpenMode::Setting,
     .export_from = ExportFrom::Data,
     .formats = kind_formats::kJson},
    {.id = "html",
     .vi = "Trang HTML",
     .en = "HTML page",
     .creatable = true,
     .icon = KindIcon::Html,
     .title = TitleRule::HtmlTitle,
     .formats = kind_formats::kHtml},
    {.id = "mindmap",
     .vi = "Mindmap",
     .en = "Mindmap",
     .creatable = true,
     .icon = KindIcon::Mindmap,
     .formats = kind_formats::kMarkdown},
    {.id = "board",
     .vi = "Whiteboard",
     .en = "Whiteboard",
     .creatable = true,
     .icon = KindIcon::Board,
     .title = TitleRule::JsonName,
     .formats = kind_formats::kJson},
    // A diagram is a whiteboard made from the diagram template; no item is stored as one.
    {.id = "diagram",
     .vi = "Diagram",
     .en = "Diagram",
     .creatable = true,
     .stored_as = "board",
     .icon = KindIcon::Board,
     .formats = kind_formats::kJson},
    {.id = "fn",
     .vi = "Function",
     .en = "Function",
     .creatable = true,
     .icon = KindIcon::Script,
     .title = TitleRule::Comment,
     .formats = kind_formats::kScript},
    {.id = "file",
     .vi = "Tệp",
     .en = "File",
     .icon = KindIcon::File,
     .title = TitleRule::FirstLine,
     .export_from = ExportFrom::Blob},
    {.id = "folder", .vi = "Thư mục", .en = "Folder", .icon = KindIcon::Folder, .formats = kind_formats::kJson},
    {.id = "ds",
     .vi = "Design System",
     .en = "Design System",
     .title = TitleRule::JsonName,
     .formats = kind_formats::kJson},
    {.id = "design", .vi = "Design", .en = "Design", .title = TitleRule::JsonName, .formats = kind_formats::kJson},
    {.id = "animate", .vi = "Animate", .en = "Animate", .title = TitleRule::JsonName, .formats = kind_formats::kJson},
}};

// Every other kind.
inline constexpr Kind kOtherKind = {.vi = "Mục", .en = "Item", .formats = kind_formats::kJson};

// The row of a kind (compared exactly); `kOtherKind` for a kind the table does not hold.
constexpr const Kind& kind(std::string_view id) {
  for (const Kind& k : kKinds)
    if (k.id == id) return k;
  return kOtherKind;
}

// The kind's label in the interface language ("Item" for a kind without a row).
std::string kind_label(std::string_view kind);

}  // namespace store
