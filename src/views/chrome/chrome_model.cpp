// The ribbon's vocabulary and the text helpers the chrome's commands and painting share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/tr.h"
#include "views/chrome/chrome.h"

namespace docui {

// Supplies the content that the painter turns into pixels: each tab's button groups, the two
// colour sets and the wording of styles, sizes and numbers. groups() builds its result anew on
// each call, so callers refer to a group by its position, which holds only while the tab stays the
// same. The shown_ helpers replace missing or non-finite values and limit the rest; the ribbon
// boxes and the picker rows both read them, so a box and its checked row agree. same_region()
// compares two actions, which is how the painter finds the hovered button.
bool ChromeAct::same_region(const ChromeAct& o) const {
  if (kind != o.kind) return false;
  // Tabs, chips and dropdowns are told apart by index, but ribbon buttons all carry index 0 and
  // differ only by id, so comparing their index would light every one of them at once.
  switch (kind) {
    case ActKind::Tab:
    case ActKind::Item:
    case ActKind::GroupChip:
    case ActKind::Field:
    case ActKind::Dropdown: return index == o.index;
    case ActKind::Button:
    case ActKind::BarButton: return id == o.id;
    default: return true;
  }
}

namespace {

// The id does more than name the button: the painter picks the icon, the lit state and the enabled
// state by it, so a renamed id must be changed in those tests too.
Button small(std::string id, std::string vi, std::string en, std::string shortcut = "") {
  return {ButtonKind::Small, std::move(id), std::move(vi), std::move(en), std::move(shortcut)};
}
// The painter judges a whole group by its first button and gives a large group a single row
// position, so large buttons belong in a one-row group of their own.
Button large(std::string id, std::string vi, std::string en, std::string shortcut = "") {
  return {ButtonKind::Large, std::move(id), std::move(vi), std::move(en), std::move(shortcut)};
}
// The width is fixed here because the text in the box changes with the selection, and the group
// must not change size with it.
Button dropdown(std::string id, uint8_t picker, float width, std::string vi, std::string en,
                std::string shortcut = "") {
  return {ButtonKind::Dropdown, std::move(id), std::move(vi), std::move(en), std::move(shortcut), picker, width};
}
// The width of 0 is never used for layout, since button_w() gives each swatch 38 px.
Button swatch(std::string id, uint8_t picker, std::string vi, std::string en) {
  return {ButtonKind::Swatch, std::move(id), std::move(vi), std::move(en), "", picker, 0};
}

}  // namespace

// Each group is its rows of buttons, its two names and a priority. Priority 0 means the group
// never folds into a chip; among the others the highest number folds first.
std::vector<Group> groups(unsigned tab) {
  switch (tab) {
    case 0:
      return {{{{large("export", "Xuất", "Export", "Ctrl+Shift+S"), large("print", "In", "Print", "Ctrl+P")}},
               "Tệp",
               "File",
               0}};
    // As the window narrows, Styles (5) folds first, then Clipboard (4), Undo (3), Paragraph (2)
    // and last Font (1).
    case 1:
      return {
          {{{small("undo", "Hoàn tác", "Undo", "Ctrl+Z")}, {small("redo", "Làm lại", "Redo", "Ctrl+Shift+Z")}},
           "Hoàn tác",
           "Undo",
           3},
          {{{small("paste", "Dán", "Paste", "Ctrl+V"), small("cut", "Cắt", "Cut", "Ctrl+X")},
            {small("copy", "Chép", "Copy", "Ctrl+C"), small("painter", "Chổi định dạng", "Format Painter")}},
           "Bảng tạm",
           "Clipboard",
           4},
          {{{dropdown("font", kFontPicker, 132, "Phông chữ", "Font"),
             dropdown("size", kSizePicker, 50, "Cỡ chữ", "Font Size")},
            {small("bold", "Đậm", "Bold", "Ctrl+B"), small("italic", "Nghiêng", "Italic", "Ctrl+I"),
             small("underline", "Gạch dưới", "Underline", "Ctrl+U"),
             small("strike", "Gạch ngang", "Strikethrough", "Ctrl+Shift+X"),
             small("sup", "Chỉ số trên", "Superscript", "Ctrl+."), small("sub", "Chỉ số dưới", "Subscript", "Ctrl+,"),
             swatch("color", kColorPicker, "Màu chữ", "Font Color"),
             swatch("bg", kBgPicker, "Màu tô sáng", "Highlight Color"),
             small("clear", "Xoá định dạng", "Clear Formatting", "Ctrl+\\")}},
           "Phông chữ",
           "Font",
           1},
          {{{small("ul", "Danh sách chấm", "Bullets", "Ctrl+Shift+8"),
             small("ol", "Danh sách số", "Numbering", "Ctrl+Shift+7"),
             small("todo", "Danh sách việc", "Checklist", "Ctrl+Shift+9"),
             small("outdent", "Giảm thụt lề", "Decrease Indent", "Ctrl+["),
             small("indent", "Tăng thụt lề", "Increase Indent", "Ctrl+]")},
            {small("al:left", "Căn trái", "Align Left", "Ctrl+Shift+L"),
             small("al:center", "Căn giữa", "Center", "Ctrl+Shift+E"),
             small("al:right", "Căn phải", "Align Right", "Ctrl+Shift+R"),
             small("al:justify", "Căn đều", "Justify", "Ctrl+Shift+J"),
             dropdown("spacing", kSpacingPicker, 40, "Giãn dòng", "Line Spacing")}},
           "Đoạn văn",
           "Paragraph",
           2},
          {{{dropdown("style", kStylePicker, 124, "Kiểu đoạn", "Paragraph Style", "Ctrl+Alt+0…3")}},
           "Kiểu",
           "Styles",
           5},
      };
    case 2:
      return {{{{large("table", "Bảng", "Table")}}, "Bảng", "Tables", 0},
              {{{large("image", "Ảnh", "Picture")}}, "Minh hoạ", "Illustrations", 0},
              {{{large("rule", "Đường kẻ", "Line"), large("pageBreak", "Ngắt trang", "Page Break", "Ctrl+↵")}},
               "Trang",
               "Pages",
               0},
              {{{large("link", "Liên kết", "Link", "Ctrl+K")}}, "Liên kết", "Links", 0}};
    case 3: return {{{{large("a4", "A4", "A4"), large("letter", "Letter", "Letter")}}, "Khổ giấy", "Size", 0}};
    case 4:
      return {{{{large("spell", "Chính tả", "Spelling"), large("wordcount", "Đếm từ", "Word Count")}},
               "Soát lỗi",
               "Proofing",
               0}};
    // Serves tab 5 and any number above it, in step with the limit in tab_name().
    default:
      return {{{{large("zoomPick", "Thu phóng", "Zoom"), large("zoom100", "100%", "100%", "Ctrl+0"),
                 large("pageWidth", "Vừa bề ngang", "Page Width")}},
               "Thu phóng",
               "Zoom",
               0},
              {{{large("ribbon", "Thu Ribbon", "Collapse Ribbon", "Ctrl+F1")}}, "Ribbon", "Ribbon", 0}};
  }
}

std::string_view tab_name(unsigned tab) {
  static constexpr std::string_view kVi[] = {"Tệp", "Trang đầu", "Chèn", "Bố trí", "Xem lại", "Dạng xem"};
  static constexpr std::string_view kEn[] = {"File", "Home", "Insert", "Layout", "Review", "View"};
  // An index past the end would read outside the arrays, so it is held at the last tab.
  tab = std::min(tab, 5u);
  return tr(kVi[tab], kEn[tab]);
}

// The returned reference points at static data and stays valid. The colours are given by position,
// so their order must follow the fields of Palette.
const Palette& palette(bool dark) {
  static constexpr Palette kLight{"#f3f3f5", "#ffffff", "#dcdce0", "#1f1f1f",          "#6b6b70", "#e9e9ec",
                                  "#d3e3fd", "#0b57d0", "#1a73e8", "rgba(0,0,0,0.18)", "#ffffff"};
  static constexpr Palette kDark{"#202124", "#2b2c2f", "#3c3d41", "#e8eaed",         "#9aa0a6", "#3a3b3f",
                                 "#2d3b52", "#8ab4f8", "#8ab4f8", "rgba(0,0,0,0.5)", "#1e1f22"};
  return dark ? kDark : kLight;
}

// Heading 4 and Code are named although the style picker has no row for them, so the style box can
// still show what the paragraph is.
std::string style_name(model::PType t) {
  switch (t.v) {
    case model::PType::H1: return std::string(tr("Tiêu đề 1", "Heading 1"));
    case model::PType::H2: return std::string(tr("Tiêu đề 2", "Heading 2"));
    case model::PType::H3: return std::string(tr("Tiêu đề 3", "Heading 3"));
    case model::PType::H4: return std::string(tr("Tiêu đề 4", "Heading 4"));
    case model::PType::Quote: return std::string(tr("Đoạn trích", "Quote"));
    case model::PType::Pre: return std::string(tr("Mã", "Code"));
    default: return std::string(tr("Văn bản thường", "Normal"));
  }
}

std::string num(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string s = buf;
  // Trailing zeros go only when there is a point: 11.00 becomes 11 and 10.50 becomes 10.5, while a
  // text without one, such as inf, stays whole.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string thousands(uint64_t v) {
  const std::string digits = std::to_string(v);
  const char sep = shell::lang_vi() ? '.' : ',';
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three. For 1234567 that
    // is at i = 1 and i = 4, giving 1,234,567; the test on i keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

float default_size(model::PType t) {
  switch (t.v) {
    case model::PType::H1: return 20;
    case model::PType::H2: return 16;
    case model::PType::H3: return 14;
    case model::PType::H4: return 12;
    case model::PType::Pre: return 10;
    default: return 11;
  }
}

float shown_size(const editor::Format& f) {
  const float s = f.marks.size.value_or(default_size(f.ptype));
  // NaN would pass through clamp unchanged, so non-finite sizes fall back to the style's default
  // first; a finite 1000 is shown as 400.
  return std::isfinite(s) ? std::clamp(s, 1.0f, 400.0f) : default_size(f.ptype);
}

float shown_line_height(const editor::Format& f) {
  const float v = f.line_height.value_or(1.15f);
  return std::isfinite(v) ? std::clamp(v, 0.5f, 5.0f) : 1.15f;
}

std::string shown_family(const editor::Format& f) {
  // An empty name counts as none, because the painter appends the result to a pixel size to form a
  // font string.
  if (!f.marks.font || f.marks.font->empty()) return "Arial";
  // A family name is at most 120 characters, as the editor stores new ones.
  const std::string& name = *f.marks.font;
  // substr counts bytes while the limit is in characters, so the limit is converted first; a plain
  // 120 could cut a multi-byte letter in half.
  return name.substr(0, model::byte_at(name, 120));
}

long zoom_percent(float zoom) {
  const double v = std::round(static_cast<double>(zoom) * 100.0);
  // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
  if (!(v > 0)) return 0;
  // The cap comes before the cast, since converting a double too large for long is undefined and
  // long may have only 32 bits.
  return v > 1e9 ? 1000000000L : static_cast<long>(v);
}

}  // namespace docui
