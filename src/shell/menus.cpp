/*
 * Builds the menu bar and the two written forms of its shortcuts. A shortcut is written once, as
 * in "CmdOrCtrl+Shift+N", and item() derives from it both the accelerator text for GTK and the
 * label to read. digit_shortcut later searches a built bar by that accelerator text, so the
 * modifiers must stand in the same order on both sides.
 */
#include "shell/menus.h"

#include <functional>

#include "base/text.h"
#include "base/tr.h"

namespace shell {
namespace {

using platform::Menu;
using platform::MenuItem;
using platform::NativeItem;

// Without a shortcut both accel and shortcut stay empty. The label is copied when the item is
// made, so a change of language shows only in a bar built afterwards.
MenuItem item(std::string_view vi, std::string_view en, const char* id, std::string_view shortcut = {}) {
  MenuItem it;
  it.label = std::string(tr(vi, en));
  it.id = id;
  it.accel = gtk_accel(shortcut);
  it.shortcut = shortcut_label(shortcut);
  return it;
}

// Sets a native kind and no id, so digit_shortcut never returns such an item.
MenuItem native(std::string_view vi, std::string_view en, NativeItem kind) {
  MenuItem it;
  it.label = std::string(tr(vi, en));
  it.native = kind;
  return it;
}

// An item with nothing set stands for the dividing line.
MenuItem separator() { return MenuItem{}; }

// GTK's name of the key after the last "+" of a shortcut.
std::string key_name(std::string_view key) {
  // GTK key names are case-sensitive and call this key Return; the space bar is "space" with a
  // small s.
  if (key == "Enter") return "Return";
  if (key == "Space") return "space";
  // Beyond those two, only single characters have a name here: "F5" gives an empty one, and
  // gtk_accel then returns no accelerator.
  if (key.size() != 1) return {};
  const char c = key[0];
  // The letter carries no Shift of its own; that comes only from the "<Shift>" modifier.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(1, ascii_lower(c));
  if (c >= '0' && c <= '9') return std::string(1, c);
  switch (c) {
    case '\\': return "backslash";
    case '=': return "equal";
    case '-': return "minus";
    case '[': return "bracketleft";
    case ']': return "bracketright";
    default: return {};
  }
}

}  // namespace

// Takes the modifiers off the front one at a time, then names the key that is left:
// "CmdOrCtrl+Shift+N" gives "<Control>", then "<Shift>", then "n", so "<Control><Shift>n". An
// unknown modifier or a key without a name empties the whole result, since a partial one would
// bind a different chord.
std::string gtk_accel(std::string_view shortcut) {
  if (shortcut.empty()) return {};
  std::string mods;
  while (true) {
    // The key itself may be "+" or "-", so only a "+" before the last character splits.
    const size_t plus = shortcut.size() > 1 ? shortcut.find('+') : std::string_view::npos;
    if (plus == std::string_view::npos || plus + 1 >= shortcut.size()) break;
    std::string_view part = shortcut.substr(0, plus);
    if (part == "CmdOrCtrl") mods += "<Control>";
    else if (part == "Shift") mods += "<Shift>";
    else if (part == "Alt") mods += "<Alt>";
    else return {};
    shortcut.remove_prefix(plus + 1);
  }
  std::string key = key_name(shortcut);
  return key.empty() ? std::string() : mods + key;
}

// Swaps each "CmdOrCtrl" for "Ctrl" and copies the rest character by character: "CmdOrCtrl+Alt+0"
// reads "Ctrl+Alt+0". The key is not checked here as it is in gtk_accel.
std::string shortcut_label(std::string_view shortcut) {
  constexpr std::string_view kCmd = "CmdOrCtrl";
  std::string out;
  while (!shortcut.empty()) {
    // substr stops at the end of the text, so a remainder shorter than the word simply compares
    // unequal.
    if (shortcut.substr(0, kCmd.size()) == kCmd) {
      out += "Ctrl";
      shortcut.remove_prefix(kCmd.size());
    } else {
      out += shortcut[0];
      shortcut.remove_prefix(1);
    }
  }
  return out;
}

// Finds the id bound to Control and a digit, with Shift and Alt as given: '8' with shift looks for
// "<Control><Shift>8", which is "ul" in the bar below. Menus are searched in order, and the first
// match wins.
std::optional<std::string> digit_shortcut(const std::vector<Menu>& bar, char digit, bool shift, bool alt) {
  std::string want = "<Control>";
  // Shift goes before Alt because the text is compared whole: a shortcut written
  // "CmdOrCtrl+Alt+Shift+8" would not be found.
  if (shift) want += "<Shift>";
  if (alt) want += "<Alt>";
  want += digit;
  // A std::function, so that the lambda can call itself for the items nested under an item.
  const std::function<std::optional<std::string>(const std::vector<MenuItem>&)> find =
      [&](const std::vector<MenuItem>& items) -> std::optional<std::string> {
    for (const MenuItem& it : items) {
      if (!it.id.empty() && it.accel == want) return it.id;
      if (std::optional<std::string> id = find(it.items)) return id;
    }
    return std::nullopt;
  };
  for (const Menu& m : bar)
    if (std::optional<std::string> id = find(m.items)) return id;
  return std::nullopt;
}

// Ids are matched as text: App::user_event handles those it knows and, with no overlay open, hands
// the others to the view. Renaming one here means renaming it there too.
std::vector<Menu> build_menu() {
  std::vector<Menu> bar;
  bar.push_back({"Vornic",
                 {
                     native("Giới thiệu Vornic", "About Vornic", NativeItem::About),
                     separator(),
                     item("Thoát Vornic", "Quit Vornic", "quit", "CmdOrCtrl+Q"),
                 }});
  // Rename, duplicate and trash act on the current item and do nothing without one; "run" and the
  // two page sizes go on to the open view.
  bar.push_back({std::string(tr("Tệp", "File")),
                 {
                     item("Trang mới", "New Page", "newPage", "CmdOrCtrl+N"),
                     item("Doc mới", "New Doc", "newDoc", "CmdOrCtrl+Shift+N"),
                     item("Thư mục mới", "New Folder", "newFolder"),
                     item("Tạo mới…", "New…", "newMenu", "CmdOrCtrl+Alt+N"),
                     item("Tải tệp lên…", "Upload File…", "upload"),
                     separator(),
                     item("Mở nhanh…", "Quick Open…", "search", "CmdOrCtrl+K"),
                     item("Nhập tệp…", "Import File…", "import", "CmdOrCtrl+O"),
                     item("Xuất…", "Export…", "export", "CmdOrCtrl+Shift+S"),
                     separator(),
                     item("Đổi tên…", "Rename…", "rename"),
                     item("Nhân bản", "Duplicate", "duplicate"),
                     item("Đưa vào thùng rác", "Move to Trash", "trash"),
                     item("Thùng rác…", "Trash…", "trashView"),
                     separator(),
                     item("Chạy trang HTML", "Run HTML Page", "run", "CmdOrCtrl+R"),
                     separator(),
                     item("Khổ giấy A4", "Page Size A4", "a4"),
                     item("Khổ giấy Letter", "Page Size Letter", "letter"),
                 }});
  // While an overlay is open, the two paste commands fill its field and the other commands of this
  // menu are dropped.
  bar.push_back({std::string(tr("Sửa", "Edit")),
                 {
                     item("Hoàn tác", "Undo", "undo", "CmdOrCtrl+Z"),
                     item("Làm lại", "Redo", "redo", "CmdOrCtrl+Shift+Z"),
                     separator(),
                     item("Cắt", "Cut", "cut", "CmdOrCtrl+X"),
                     item("Chép", "Copy", "copy", "CmdOrCtrl+C"),
                     item("Dán", "Paste", "paste", "CmdOrCtrl+V"),
                     item("Dán không định dạng", "Paste as Plain Text", "pastePlain", "CmdOrCtrl+Shift+V"),
                     item("Chọn tất cả", "Select All", "selectAll", "CmdOrCtrl+A"),
                     separator(),
                     item("Tìm…", "Find…", "find", "CmdOrCtrl+F"),
                     item("Tìm và thay thế…", "Find and Replace…", "replace", "CmdOrCtrl+Shift+H"),
                 }});
  bar.push_back({std::string(tr("Chèn", "Insert")),
                 {
                     item("Bảng 3 × 3", "Table 3 × 3", "table"),
                     item("Đường kẻ ngang", "Horizontal Line", "rule"),
                     item("Ngắt trang", "Page Break", "pageBreak", "CmdOrCtrl+Enter"),
                     item("Ảnh…", "Image…", "image"),
                 }});
  // CmdOrCtrl+E has two uses: user_event takes "al:center" as the view/edit switch when the open
  // view has a preview, and passes it on as a content command otherwise.
  bar.push_back({std::string(tr("Định dạng", "Format")),
                 {
                     item("Đậm", "Bold", "bold", "CmdOrCtrl+B"),
                     item("Nghiêng", "Italic", "italic", "CmdOrCtrl+I"),
                     item("Gạch dưới", "Underline", "underline", "CmdOrCtrl+U"),
                     item("Gạch ngang", "Strikethrough", "strike", "CmdOrCtrl+Shift+X"),
                     item("Xoá định dạng", "Clear Formatting", "clear", "CmdOrCtrl+Shift+Space"),
                     separator(),
                     item("Văn bản thường", "Normal Text", "ty:p", "CmdOrCtrl+Alt+0"),
                     item("Tiêu đề 1", "Heading 1", "ty:h1", "CmdOrCtrl+Alt+1"),
                     item("Tiêu đề 2", "Heading 2", "ty:h2", "CmdOrCtrl+Alt+2"),
                     item("Tiêu đề 3", "Heading 3", "ty:h3", "CmdOrCtrl+Alt+3"),
                     item("Đoạn trích", "Quote", "ty:quote"),
                     separator(),
                     item("Danh sách chấm", "Bulleted List", "ul", "CmdOrCtrl+Shift+8"),
                     item("Danh sách số", "Numbered List", "ol", "CmdOrCtrl+Shift+7"),
                     item("Danh sách việc", "Checklist", "todo", "CmdOrCtrl+Shift+9"),
                     item("Thụt vào", "Indent", "indent", "CmdOrCtrl+]"),
                     item("Thụt ra", "Outdent", "outdent", "CmdOrCtrl+["),
                     separator(),
                     item("Căn trái", "Align Left", "al:left", "CmdOrCtrl+Shift+L"),
                     item("Căn giữa", "Align Center", "al:center", "CmdOrCtrl+E"),
                     item("Căn phải", "Align Right", "al:right", "CmdOrCtrl+Shift+R"),
                     item("Căn đều", "Justify", "al:justify", "CmdOrCtrl+Shift+J"),
                 }});
  // Digits 0 and 1 serve here with Control alone and under Format with Alt added, so the alt flag
  // of digit_shortcut is what tells "zoom100" from "ty:p". A view that does not take "fit" is
  // asked again with "zoomFit".
  bar.push_back({std::string(tr("Xem", "View")),
                 {
                     item("Ẩn / hiện thanh bên", "Toggle Sidebar", "sidebar", "CmdOrCtrl+\\"),
                     item("Xem / Sửa", "View / Edit", "mode", "CmdOrCtrl+Shift+E"),
                     separator(),
                     item("Phóng to", "Zoom In", "zoomIn", "CmdOrCtrl+="),
                     item("Thu nhỏ", "Zoom Out", "zoomOut", "CmdOrCtrl+-"),
                     item("Cỡ thật", "Actual Size", "zoom100", "CmdOrCtrl+0"),
                     item("Vừa cửa sổ", "Fit to Window", "fit", "CmdOrCtrl+1"),
                     separator(),
                     item("Nền sáng", "Light", "light"),
                     item("Nền tối", "Dark", "dark"),
                     separator(),
                     native("Toàn màn hình", "Enter Full Screen", NativeItem::FullScreen),
                 }});
  bar.push_back({std::string(tr("Cửa sổ", "Window")),
                 {
                     native("Thu nhỏ", "Minimize", NativeItem::Minimize),
                 }});
  return bar;
}

}  // namespace shell
