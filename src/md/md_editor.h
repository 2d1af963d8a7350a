#pragma once
// The Markdown page editor: the page's text as lines, caret and selection, undo snapshots,
// and the flags through which the editor, its layout and the page's view cooperate. Styling is
// derived from the text at every layout and never stored apart from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/undo_history.h"
#include "keys.h"
#include "md/md_geometry.h"
#include "md/md_lines.h"
#include "md/md_pos.h"
#include "md/md_words.h"

namespace md {

// Input-method preedit text shown in a line at bytes start..start+len.
struct Composing {
  std::size_t line = 0, start = 0, len = 0;
  bool operator==(const Composing&) const = default;
};

// One undo step: the whole text (sharing unchanged chunks with its neighbours) and the caret.
struct Snapshot {
  Lines lines;
  Pos caret;
};

inline constexpr std::size_t kUndoLimit = 500;

// Palette indices: 0 background, 1 text, 2 markers, 3 code/table header, 4 quote bar and
// rule, 5 links and checked boxes, 6 selection, 7 caret, 8 citation pill, 9 citation
// numbers, 10 card background, 11 card border and table grid.
using Palette = std::array<std::string, 12>;
const Palette& light_palette();
const Palette& dark_palette();

struct MdEditor {
  // Splits the source at line feeds (all trailing carriage returns of each piece removed).
  explicit MdEditor(std::string_view source = {});

  // Text and selection.
  Lines lines;  // never empty
  Pos caret, anchor;
  std::optional<Composing> composing;
  std::optional<float> goal_x;

  // Undo: oldest first; undo_steps holds at most kUndoLimit snapshots.
  std::deque<Snapshot> undo_steps;
  std::vector<Snapshot> redo_steps;

  // Flags.
  bool typing = false;
  bool focused = true;
  bool dirty = false;
  bool dragging = false;
  bool reveal_caret = false;
  bool read_only = false;

  // View.
  float view_w = 800, view_h = 600;
  float scroll = 0;
  Palette palette = light_palette();

  // Folding: heading keys (heading text, occurrence number) of folded sections, and a counter
  // that every change of them increases.
  std::set<std::pair<std::string, std::size_t>> folded;
  uint64_t edit_gen = 0;

  // The page text as saved: lines joined by line feeds.
  std::string text() const { return lines.join(); }

  // What the owner tells the editor and asks of it.
  // Whether the text changed since the last call; the call clears it.
  bool take_change() { return std::exchange(dirty, false); }
  void set_viewport(float w, float h) {
    view_w = w;
    view_h = h;
  }
  void set_focus(bool f) { focused = f; }
  void end_drag() { dragging = false; }
  // Follows what a layout pass answered: opens the sections it names (a change of the folds),
  // takes its scroll, and the caret no longer waits to be revealed when the pass revealed it.
  void apply(const LayoutAnswer& a);

  // Undo.
  void snapshot();
  void undo();
  void redo();

  // Selection.
  std::pair<Pos, Pos> sel_range() const;  // (start, end) in text order
  bool has_selection() const { return caret != anchor; }
  std::string selected_text() const;

  // Editing primitives: take no snapshot and touch no flag.
  void delete_sel();
  void insert_raw(std::string_view text);

  // Editing operations.
  void type_text(std::string_view text);
  void compose_update(std::string_view preedit);
  void compose_end(std::string_view committed);
  void paste(std::string_view text);
  std::optional<std::string> cut();
  std::optional<std::string> copy() const;
  void wrap(std::string_view marker);
  void set_type(std::string_view type);
  void select_all();
  // The page's words; only the lines changed since the last call are counted again.
  uint64_t words() const { return word_count_.count(lines); }

  // Keys: true when the name is a key the editor knows and no composition is open. Row,
  // page and row-edge moves ask the page layout through geom (laying it out first).
  bool key(PageGeometry& geom, std::string_view name, Mods mods);

  // Caret movement.
  Pos next_char(Pos p) const;
  Pos prev_char(Pos p) const;
  Pos word_left(Pos p) const;
  Pos word_right(Pos p) const;
  Pos vertical(PageGeometry& geom, long rows);
  Pos row_edge(PageGeometry& geom, bool to_start);
  Pos pos_in_row(PageGeometry& geom, std::size_t row, float x) const;
  // Caret box in view coordinates (y minus the scroll) for the input method.
  std::optional<CaretBox> caret_view(PageGeometry& geom);
  // Scrolls by dy within the page, using the rows of the last layout.
  void scroll_by(const PageGeometry& geom, float dy);

  // Whether line l lies inside a fenced code block opened by an earlier line.
  bool in_fence_before(std::size_t l);

 private:
  void edited();  // the flag protocol after a text change
  void restore(Snapshot s);
  // Puts a snapshot in place and returns the lines and caret it replaced.
  Snapshot swap_in(Snapshot s);
  auto history() { return undo::History{undo_steps, redo_steps, kUndoLimit}; }
  void enter(bool shift);
  void tab(bool shift);
  void erase_key(bool backspace, Mods mods);
  void move_to(Pos p, bool extend);

  std::vector<bool> fence_before_;  // fence state before each line, valid for a prefix
  mutable WordCount word_count_;
};

}  // namespace md
