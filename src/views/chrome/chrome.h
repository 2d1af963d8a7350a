#pragma once
// The document's chrome: the tab row, the ribbon with its groups, the pop-out panel of a
// collapsed group, the drop-down pickers, the find and link bars, the status line, tooltips and
// the format painter. It never holds the editor: each call that needs it receives it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/editor.h"
#include "keys.h"
#include "render/canvas.h"

class Fonts;
namespace platform {
class Clipboard;
}

namespace docui {

enum class ActKind : uint8_t {
  None,
  Tab,
  RibbonToggle,
  ModeToggle,
  Button,
  Dropdown,
  Item,
  GroupChip,
  ZoomOut,
  ZoomIn,
  CountToggle,
  Field,
  BarButton,
  Block
};

// What a press on a region does: a kind with an index (tab, picker, item, group, field) or an id.
struct ChromeAct {
  ActKind kind = ActKind::None;
  uint32_t index = 0;
  std::string id;
  bool operator==(const ChromeAct&) const = default;
  // The same region for hover purposes.
  bool same_region(const ChromeAct& o) const;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const Rect&) const = default;
};

enum class ButtonKind : uint8_t { Small, Large, Dropdown, Swatch };

struct Button {
  ButtonKind kind = ButtonKind::Small;
  std::string id;
  std::string vi, en, shortcut;
  uint8_t picker = 0;  // Dropdown and Swatch
  float width = 0;     // Dropdown
};

struct Group {
  std::vector<std::vector<Button>> rows;
  std::string vi, en;
  uint8_t priority = 0;  // 0 never collapses; higher collapses earlier
};

// The ribbon's groups of a tab; every number above 4 gives the View tab.
std::vector<Group> groups(unsigned tab);
std::string_view tab_name(unsigned tab);

// Picker numbers.
inline constexpr uint8_t kFontPicker = 0, kSizePicker = 1, kStylePicker = 2, kSpacingPicker = 3, kColorPicker = 4,
                         kBgPicker = 5, kZoomPicker = 6, kTablePicker = 7, kNoPicker = 255;

struct Palette {
  std::string_view band, panel, border, text, muted_text, hover_fill, active_fill, active_text, accent, shadow,
      input_fill;
};
const Palette& palette(bool dark);

std::string style_name(model::PType t);
// Two decimals with trailing zeros and point removed: 11, 10.5, 1.15.
std::string num(float v);
// Digits grouped by three with "." (Vietnamese) or ",".
std::string thousands(uint64_t v);
// Default size in points of a paragraph type.
float default_size(model::PType t);
// What the ribbon and the pickers show of a stored size, line height and family: the size of the
// paragraph type when none is set, and out-of-range values clamped (the document keeps its own).
float shown_size(const editor::Format& f);
float shown_line_height(const editor::Format& f);
std::string shown_family(const editor::Format& f);
// The zoom as a whole per cent, halves away from zero, never below 0.
long zoom_percent(float zoom);

// The shadow the painter casts under a rectangle (four widening layers), drawn on its own.
void shadow_under(render::Canvas& p, bool dark, Rect r, float blur, float offset);

// Draws a button's icon centred at (cx, cy) in one colour.
void icon(render::Canvas& p, std::string_view id, std::string_view color, float cx, float cy);

// The open find and replace bar or link bar.
struct Bar {
  std::string fields[2];
  std::string search_key;
  std::optional<std::string> preedit;
  size_t carets[2] = {0, 0};
  unsigned focus = 0;
  uint64_t searched_version = ~uint64_t{0};
  bool link = false;
  bool replace_open = false;
  bool match_case = false;
  bool match_marks = false;
};

using Clock = std::chrono::steady_clock;

// What the shell does after a press.
inline constexpr uint8_t kToEditing = 0, kToViewing = 1, kAskImage = 2, kAskExport = 3, kSaid = 4, kOutside = 5,
                         kConsumed = 6;

enum class ChromeCursor : uint8_t { Arrow, Hand, Text };

struct DocChrome {
  struct Menu {
    unsigned group = 0;
    float x = 0, y = 0;
  };
  std::optional<Menu> menu;
  std::vector<std::pair<Rect, ChromeAct>> hits;
  std::vector<std::pair<Rect, std::string>> tips;
  std::optional<Bar> bar;
  std::optional<std::pair<std::string, Clock::time_point>> status;
  std::optional<model::Marks> painter;
  ChromeAct hover;  // kind None: nothing hovered
  unsigned tab = 1;
  float pointer_x = 0, pointer_y = 0;
  unsigned grid_row = 0, grid_col = 0;
  uint8_t picker = kNoPicker;
  float picker_x = 0, picker_y = 0;
  // A list too long for the view (the installed font families) shows a window of its rows from
  // this one, moved by the wheel; `picker_scrolls` tells the last frame needed it.
  size_t picker_first = 0;
  bool picker_scrolls = false;
  bool dark = false;
  bool collapsed = false;
  bool peek = false;
  bool viewing = false;
  bool field_focus = false;
  bool show_chars = false;
  platform::Clipboard* clipboard = nullptr;  // set by the owner before each call; null fails
  // The font families the font picker offers; empty: the standard eight.
  std::vector<std::string> families;

  const std::vector<std::string>& font_list() const;

  // The top of the page area: 32 while the ribbon is not drawn in place, else 112; 40 more with a bar.
  float page_top() const;

  // ---- painting (chrome_paint.cpp, chrome_bars_paint.cpp, chrome_pickers.cpp) ----
  void paint(Fonts& fonts, render::Canvas& p, editor::Editor& ed, layout::Metrics& m, float w, float h);
  void paint_group(Fonts& fonts, render::Canvas& p, const Group& g, float x, float y, float gw,
                   const editor::Editor& ed, const editor::Format& f, const Palette& pal);
  static float group_w(Fonts& fonts, const Group& g);
  // One flag per group: shown collapsed as one chip.
  static std::vector<bool> compact(Fonts& fonts, const std::vector<Group>& gs, float view_w);

  // ---- input (chrome_input.cpp) ----
  uint8_t pointer_down(uint32_t clicks, editor::Editor& ed, float x, float y);
  bool pointer_move(float x, float y);
  // The pointer left the view: nothing is hovered. True when something was.
  bool pointer_leave();
  std::optional<ChromeCursor> cursor(float x, float y) const;
  bool key(std::string_view name, Mods mods, editor::Editor& ed);
  void set_view_mode(bool viewing, editor::Editor& ed);
  const ChromeAct* hit(float x, float y) const;
  // A wheel turn over the chrome: moves a scrolling picker's rows; false when nothing scrolls.
  bool wheel(float dy);

  // ---- commands (chrome_commands.cpp) ----
  std::optional<uint8_t> run(std::string_view id, editor::Editor& ed);
  void doc_pointer_up(editor::Editor& ed);
  void say(std::string message);
  // Applies element i of the open picker and closes it.
  void apply_item(uint32_t i, editor::Editor& ed);

  // ---- bars (chrome_bars.cpp) ----
  void open_find(bool replace, editor::Editor& ed);
  void open_link(editor::Editor& ed);
  void close_find(editor::Editor& ed);
  void refind(editor::Editor& ed, bool force);
  void bar_run(std::string_view id, editor::Editor& ed);
  void type_text(std::string_view text, editor::Editor& ed);
  void compose(std::string_view text);
  void compose_end(std::string_view text, editor::Editor& ed);
  bool field_key(std::string_view name, Mods mods, editor::Editor& ed);

 private:
  void close_transients() {
    picker = kNoPicker;
    menu.reset();
  }
  void open_picker_below(std::string_view id, uint8_t number);
  void zoom_step(editor::Editor& ed, bool in);
  void paint_tabs(Fonts& fonts, render::Canvas& p, const Palette& pal, float w);
  void paint_ribbon(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const editor::Format& f,
                    const Palette& pal, float w);
  void paint_tooltip(Fonts& fonts, render::Canvas& p, float w, float h);
  void paint_bar(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const Palette& pal, float w);
  void paint_status(Fonts& fonts, render::Canvas& p, editor::Editor& ed, const Palette& pal, float w, float h);
  void paint_picker(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const editor::Format& f,
                    const Palette& pal, float w, float h);
};

}  // namespace docui
