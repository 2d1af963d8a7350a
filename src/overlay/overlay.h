#pragma once
// The command overlay: the shell's one modal panel. A searchable list (quick open, the trash,
// spaces, item kinds), a small menu anchored at the pointer, or a one-line prompt. Every entry
// carries a command; choosing one closes the panel and hands the command and the typed text on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"
#include "overlay/act.h"

class Fonts;
namespace paint {
class Painter;
}

namespace overlay {

struct Entry {
  std::string label;
  std::string hint;  // shown dimmed at the right: a shortcut, a folder name, a mark
  Cmd act;
};

struct Point {
  float x = 0, y = 0;
};

// The input cursor area of the text field, in window px.
struct CaretArea {
  float x = 0, y = 0, h = 0;
};

// The answer to a key, a press or `run`.
struct Reply {
  enum Kind : uint8_t { Pass, Stay, Close, Run };
  Kind kind = Stay;
  std::string text{};        // Run: the typed text, exactly as typed
  std::optional<Cmd> act{};  // Run: the command
};

// Where the panel lies in a window of a given size.
struct Placement {
  float x = 0, y = 0, w = 0, h = 0;
  float rows_top = 0;  // top of the first entry row
  size_t visible = 0;  // entry rows shown, at most 10
};

inline constexpr size_t kMaxRows = 10;
inline constexpr float kRowHeight = 34;

struct Overlay {
  std::string title;
  std::string query;
  std::string preedit;
  std::vector<Entry> entries;
  std::vector<std::string> keys;  // one folded search key per entry
  std::vector<size_t> shown;      // indexes into entries that match the query, in entry order
  std::optional<Cmd> act;         // a prompt's command
  size_t sel = 0;
  size_t top = 0;
  std::optional<Point> anchor;
  bool field = false;

  static Overlay list(std::string title, std::vector<Entry> entries, bool field, std::optional<Point> anchor);
  static Overlay input(std::string title, std::string initial, Cmd act);

  bool prompt() const { return act.has_value(); }
  void refilter();
  // Appends a blank and the folded text to the key of entry `index`; does not refilter.
  void add_text(size_t index, std::string_view text);
  void type_text(std::string_view text);
  Reply key(std::string_view name, Mods mods);
  Reply run() const;

  Placement place(float width, float height) const;
  std::optional<size_t> row_at(float width, float height, float x, float y) const;
  Reply click(float width, float height, float x, float y);
  void paint(Fonts& fonts, paint::Painter& p, bool dark, bool caret, float width, float height) const;
  std::optional<CaretArea> caret_view(Fonts& fonts, float width, float height) const;

 private:
  // The words of the query the shown entries were last filtered by; a query that only narrows
  // them is matched against the shown entries alone.
  std::vector<std::string> words_;
  bool filtered_ = false;
  // Which byte values each key holds: a word with a byte its key lacks is rejected without a scan.
  using ByteSet = std::array<uint64_t, 4>;
  std::vector<ByteSet> bytes_;
  static void note_bytes(ByteSet& set, std::string_view text);
  void follow_sel();
};

}  // namespace overlay
