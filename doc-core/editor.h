#pragma once
// The editing state of one open document: the document, the selection, undo and redo, the view
// (size, scroll, zoom), the cached page layout, the formatting of the next typed text, an
// input-method composition, drag state and find results. The shell and the document chrome drive
// it with keys, pointer input, named commands, the clipboard and find and replace, and set some of
// its fields directly. It never saves: its owner reads and clears `changed` and writes `doc`.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/block_seq.h"
#include "doc-core/edit_format.h"
#include "doc-core/layout.h"
#include "doc-core/layout_rest.h"
#include "doc-core/metrics.h"
#include "doc-core/model.h"
#include "doc-core/paint.h"
#include "doc-core/painter.h"
#include "doc-core/undo_history.h"

namespace editor {

using model::Pos;

// The modifier flags the editor reads. The shell maps its own flags onto these: `command` is the
// platform's shortcut key (Ctrl on Linux), `option` the word-wise modifier (Alt).
struct KeyMods {
  bool shift = false;
  bool option = false;
  bool command = false;
};

struct Sel {
  Pos anchor;
  Pos focus;              // the caret end
  bool affinity = false;  // at a wrap point: true at the end of the upper line
  bool operator==(const Sel&) const = default;

  bool collapsed() const { return anchor == focus; }
  Pos start() const { return anchor < focus ? anchor : focus; }
  Pos end() const { return anchor < focus ? focus : anchor; }
};

// One undo step: the document's title, blocks and page size with the selection. Blocks are held
// immutable and shared between steps in shared chunks, so a step costs a pointer per chunk and
// copies of the blocks its edit changed.
struct Snapshot {
  std::string title;
  BlockSeq blocks;
  model::PageSize page = model::PageSize::A4;
  Sel sel;

  model::Doc doc() const;
  // Whether the document's blocks equal the snapshot's.
  bool same_blocks(const model::Doc& doc) const;
};

enum class DragUnit : std::uint8_t { Char, Word, Para };

// A pointer drag in progress: its unit and the range the first press selected.
struct Drag {
  DragUnit unit = DragUnit::Char;
  Pos start, end;
  bool operator==(const Drag&) const = default;
};

// The input-method preedit, which lies in the document while it is shown.
struct Composition {
  Pos start;
  std::size_t len = 0;
  bool operator==(const Composition&) const = default;
};

// The caret in view coordinates.
struct CaretView {
  float x = 0, y = 0, height = 0;
  bool operator==(const CaretView&) const = default;
};

struct StatsCache {
  std::uint64_t version = 0;
  std::size_t words = 0, chars = 0;
};

// The formatting the ribbon shows for the selection.
struct Format {
  model::Marks marks;
  std::optional<float> line_height;
  float indent = 0;
  bool in_table = false;
  std::optional<model::ListInfo> list;
  model::Align align;
  model::PType ptype;
  bool operator==(const Format&) const = default;
};

// The HTML fragment and plain text of a copied range.
struct Clip {
  std::string html;
  std::string text;
};

inline constexpr std::uint8_t kKindTyping = 0;
inline constexpr std::uint8_t kKindDeleting = 1;
inline constexpr std::uint8_t kKindOther = 2;
inline constexpr std::uint8_t kKindNone = 255;
inline constexpr std::size_t kMaxUndo = 300;

struct Editor {
  model::Doc doc;
  paint::Theme theme = paint::Theme::light();
  Sel sel;
  std::deque<Snapshot> undo_stack;  // oldest first, at most kMaxUndo
  std::vector<Snapshot> redo_stack;
  std::uint8_t last_kind = kKindNone;
  // The layout from the document's start as far as the view, the caret and the queries so far
  // needed it (every block of a short document), and what the next update reuses of it; the
  // blocks after it wait in the editor, counted, until idle steps or a query place them.
  std::optional<layout::Layout> layout;
  std::optional<layout::LayoutCache> layout_cache;
  // The document changed since `layout` was made. Code that changes `doc` other than through
  // the editor's functions sets it and bumps `version`.
  bool relayout = false;
  std::uint64_t version = 0;
  bool changed = false;  // unsaved change; the owner reads and clears it
  bool reveal = false;   // bring the caret into view at the next `fresh`
  std::optional<model::Marks> pending_marks;
  std::optional<float> goal_x;  // page units
  std::optional<Drag> drag;     // the owner clears it when the pointer is released
  std::optional<Composition> composition;
  std::vector<std::pair<Pos, Pos>> find_matches;
  std::optional<std::size_t> find_current;
  std::optional<StatsCache> stats_cache;
  float view_w = 1000, view_h = 800;
  float scroll = 0;
  float zoom = 1;
  bool focused = true;
  bool read_only = false;

  // A blank source gives a new empty document; any other is read by the document formats.
  static Editor from_source(std::string_view source);

  // What the owner tells the editor and asks of it.
  // Whether the document changed since the last call; the call clears it.
  bool take_change() { return std::exchange(changed, false); }
  void set_viewport(float w, float h) {
    view_w = w;
    view_h = h;
  }
  void set_focus(bool f) { focused = f; }
  void end_drag() { drag.reset(); }

  // ---- state, undo, view (editor_state.cpp) ----

  // Called before every change: starts a new undo step unless the edit continues a run of the
  // same kind (typing, deleting).
  void checkpoint(std::uint8_t kind);
  // The current document and selection as an undo step, sharing unchanged blocks.
  Snapshot snapshot();
  // One idle step of copying the document for its first undo step, up to `blocks` blocks, so that
  // the first edit does not copy a long document; true while some are left.
  bool prepare_undo(std::size_t blocks);
  // Records a step taken before a change whose effect was known only afterwards.
  void push_undo(Snapshot before);
  void push_undo(const model::Doc& before, const Sel& s);
  void undo();
  void redo();
  bool can_undo() const { return !undo_stack.empty(); }
  bool can_redo() const { return !redo_stack.empty(); }

  // Brings the layout up to date with the document, lays out the pages the view shows and the
  // caret's (and one page past each), and the caret into view when asked; returns the layout.
  const layout::Layout& fresh(layout::Metrics& m);
  // One idle step of laying out the blocks after the layout, for about `budget` units of work
  // (`layout::settle`); true while some are left, after which the page count is exact.
  bool settle_layout(layout::Metrics& m, std::size_t budget);
  bool layout_settled() const { return rest_.done(); }
  // The whole document's layout as the editor's parts make it, leaving them as they are.
  layout::LayoutPair whole_layout(layout::Metrics& m) const;
  // Drops the layout so the next `fresh` measures everything again (the metrics' answers changed,
  // e.g. an image finished decoding); the counts stay.
  void forget_layout();
  // What the next relayout is told of the edits since the layout was made: the blocks they left
  // alone at the start and the end. Zeros when some change since then did not say which blocks it
  // touched (the relayout then compares every block).
  layout::Unchanged layout_hint() const;
  void scroll_by(float dy);
  // The caret (x, y, height) in view coordinates.
  std::optional<CaretView> caret_view(layout::Metrics& m);
  float caret_x() const;
  void move_to(Pos p, bool affinity, bool extend, bool keep_goal);
  void moved();
  // Deletes a non-collapsed selection; returns where the caret goes.
  Pos take_selection();
  model::Stats stats();
  std::uint32_t paint(layout::Metrics& m, paint::Painter& painter, bool show_caret);

  paint::Viewport viewport() const { return {view_w, view_h, scroll, zoom}; }
  // Page pitch in view pixels and the highest scroll offset, for the current layout.
  float pitch() const;
  float max_scroll() const;

  // ---- input (editor_input.cpp) ----

  bool key(layout::Metrics& m, std::string_view name, KeyMods mods);
  void type_text(std::string_view text);
  void compose_update(std::string_view preedit);
  void compose_end(std::string_view text);
  void pointer_down(layout::Metrics& m, float x, float y, bool shift, std::uint32_t clicks);
  void pointer_move(layout::Metrics& m, float x, float y);
  // Whether a check box lies under the point, and its slot.
  std::pair<bool, std::size_t> check_at(layout::Metrics& m, float x, float y);
  std::optional<std::string> link_at(layout::Metrics& m, float x, float y);
  Pos char_step(std::size_t slot, std::size_t offset, int dir) const;
  Pos word_step(std::size_t slot, std::size_t offset, int dir) const;
  std::pair<Pos, Pos> word_span(std::size_t slot, std::size_t offset) const;

  // ---- commands and clipboard (editor_commands.cpp, editor_clipboard.cpp) ----

  bool command(std::string_view name, std::string_view arg);
  void toggle(bool model::Marks::*flag, std::optional<bool> edit::MarkPatch::*patch_flag);
  void apply_marks(const edit::MarkPatch& patch);
  model::Marks typing_marks() const;
  Format format() const;
  std::optional<Clip> copy() const;
  std::optional<Clip> cut();
  void paste(std::string_view html, std::string_view text);
  bool insert_image(std::string_view src, std::string_view alt, std::optional<std::uint32_t> width);

  // ---- find and replace (editor_find.cpp) ----

  std::pair<bool, std::size_t> find_step(int dir);
  bool replace_current(std::string_view replacement);
  std::size_t replace_all(std::string_view query, std::string_view replacement, bool match_case, bool match_accents);
  Pos replace_span(Pos start, Pos end, std::string_view replacement);

  // Collapses the selection at the clamped position after an edit (affinity false, goal cleared,
  // caret revealed).
  void land(Pos p);

 private:
  // Blocks of at most this many are laid out whole at every update.
  static constexpr std::size_t kWholeBlocks = 200;
  // The blocks after `layout`, and the counts of the whole document.
  layout::Rest rest_;
  // Brings `layout` and `rest_` up to date with the document without laying anything out.
  void sync_layout();
  // Lays out as far as the view at the current scroll offset and the caret need.
  void lay_out_view(layout::Metrics& m);
  void extend_layout(layout::Metrics& m, layout::Reach r);
  // The blocks of the newest snapshot taken, so the next one shares what did not change.
  BlockSeq shared_;
  // The marks `format` combined for a selection, valid while `version` is the same.
  struct MarksCache {
    std::uint64_t version = ~std::uint64_t{0};
    Pos start, end;
    model::Marks marks;
  };
  mutable MarksCache marks_cache_;
  // Copies of the first blocks made by `prepare_undo` while the document was at `version`.
  struct Warm {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<BlockPtr> made;
  };
  Warm warm_;
  // The layout hint, valid while `version` is `hint_version_` and the document has `hint_blocks_`
  // blocks: a change that bumps the version without giving a new hint voids it.
  layout::Unchanged hint_;
  std::uint64_t hint_version_ = ~std::uint64_t{0};
  std::size_t hint_blocks_ = 0;
  // The same for `shared_`: blocks the edits since the newest snapshot left alone at either end,
  // valid while `version` is `snap_version_` and the document has `snap_blocks_` blocks.
  layout::Unchanged snap_hint_;
  std::uint64_t snap_version_ = ~std::uint64_t{0};
  std::size_t snap_blocks_ = 0;
  // The blocks an edit about to change the range from a to b may touch (theirs and one on either
  // side, which joining and deleting across a block edge reach), with the hint before it.
  struct Touch {
    layout::Unchanged before;
    std::uint64_t version = 0;  // the editor's version when the edit began
    std::size_t first = 0, last = 0, blocks = 0;
    bool last_para = false;  // the document ends with a paragraph (no paragraph gets appended)
  };
  Touch will_touch(Pos a, Pos b) const;
  bool run_command(std::string_view name, std::string_view arg);
  // Narrows the hint to the edit just made; called after its last version bump.
  void touched(const Touch& t);
  Snapshot share(const model::Doc& d, const Sel& s);
  bool command_key(layout::Metrics& m, std::string_view name, KeyMods mods);
  bool plain_key(layout::Metrics& m, std::string_view name, KeyMods mods);
  bool delete_key(bool forward, std::uint8_t unit);
  void restore(Snapshot s);
  // Makes an undo or redo step current and returns the state it replaced.
  Snapshot swap_in(Snapshot s);
  auto history() { return undo::History{undo_stack, redo_stack, kMaxUndo}; }
};

}  // namespace editor
