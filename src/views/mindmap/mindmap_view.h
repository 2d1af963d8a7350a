#pragma once
// The mind-map editor: the selection and an in-place text editor over one map, keys, typed text
// and composition turned into tree edits, undo snapshots, the viewport, pointer interaction and
// painting. The text to save is the serialised map, kept after every change.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/undo_history.h"
#include "views/mindmap/doc.h"
#include "views/mindmap/kept_text.h"
#include "views/mindmap/layout.h"
#include "views/mindmap/spot_grid.h"
#include "views/view.h"

namespace views::mindmap {

inline constexpr size_t kUndoLimit = 300;

// One undo step: the selection and the whole tree. A record equal to the same record of the
// newest undo step is shared with it, so a long history of a large map costs little memory.
struct Snap {
  std::optional<size_t> selected;
  std::vector<std::shared_ptr<const doc::Node>> nodes;
  size_t root = 0;
  uint8_t layout = 0;
};

// In-place editing of one idea; the text is edited live inside the map.
struct Edit {
  Snap before;
  bool composing = false;
  size_t preedit_start = 0, preedit_len = 0;
  std::string old_text;
  size_t node = 0;
  size_t caret = 0, anchor = 0;  // byte offsets into the idea's text
  bool fresh = false;            // the idea was created for this edit
};

// The pointer interaction in progress.
struct Ptr {
  enum Kind : uint8_t { None, Move, Pan, Select };
  Kind kind = None;
  size_t idx = 0;                                   // the idea moved, or the idea whose text is selected
  std::optional<std::pair<double, double>> offset;  // the moved idea's offset before the press
  float press_x = 0, press_y = 0;                   // screen point of the press
  bool moved = false;
  std::optional<Snap> snap;
  std::optional<size_t> target;          // drop target
  std::vector<unsigned char> in_branch;  // per node: inside the moved idea's branch
  float pan_x = 0, pan_y = 0;            // pan at the press
};

// What a point of the map hits.
struct Hit {
  enum Kind : uint8_t { Fold = 0, Task = 1, Idea = 2, Nothing = 3 };
  Kind kind = Nothing;
  size_t idx = 0;
};

// A fold mark: its left, top and width; it is 18 high.
struct FoldRect {
  float x = 0, y = 0, w = 0;
};

// Where the connector from a parent's box to a child's box starts and ends.
struct Ends {
  float sx = 0, sy = 0, ex = 0, ey = 0;
  bool operator==(const Ends&) const = default;
};
Ends connector_ends(const Spot& a, uint8_t a_kind, const Spot& b, uint8_t b_kind, int8_t b_side, bool down);

class MindmapView final : public View {
 public:
  MindmapView(std::string_view source, bool dark);

  // View operations.
  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override;
  void compose_update(ViewCtx& ctx, std::string_view text) override;
  void compose_end(ViewCtx& ctx, std::string_view text) override;
  bool composing() const override { return edit && edit->composing; }
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override;
  bool dragging() const override { return drag.kind != Ptr::None; }
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  void scroll_by(float dx, float dy) override;
  void zoom_at(float x, float y, float factor) override;
  bool take_dirty() override { return std::exchange(dirty, false); }
  std::string source() const override { return kept.str(); }
  void set_dark(bool d) override;
  void set_focused(bool f) override { focused = f; }
  void set_read_only(bool ro) override;
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  bool command(ViewCtx& ctx, std::string_view name) override;
  std::string status() const override;
  void flush(ViewCtx& ctx) override { commit_edit(false); }

  // State.
  std::optional<size_t> selected, hovered;
  std::optional<Edit> edit;
  Ptr drag;
  doc::Map map;
  KeptText kept;
  std::deque<Snap> undo;
  std::vector<Snap> redo;
  Layout lay;  // geos, order and bounds
  // The ideas whose text or style changed since the last layout; every idea when `edited_all`.
  std::vector<size_t> edited;
  bool edited_all = true;
  float view_w = 0, view_h = 0;
  float zoom = 1, pan_x = 0, pan_y = 0;
  bool dirty = false, dark = false, read_only = false, focused = true, fitted = true, stale = true;
  // Only the texts of the `edited` ideas changed since the last layout (their own lines alone).
  bool text_stale = false;

  // Editing steps.
  void changed();
  // The same after a change to one idea's own line alone: its text, task box or offset.
  void changed_idea(size_t idx);
  // Writes the kept text anew, cut around the line of `cut`; marks the item changed when the
  // text differs.
  void write(std::optional<size_t> cut);
  Snap snap() const;
  void push_undo(Snap s);
  auto history() { return undo::History{undo, redo, kUndoLimit}; }
  void undo_redo(bool redo_it);
  void select(Fonts& fonts, size_t idx, bool scroll);
  void start_edit(Fonts& fonts, size_t idx, std::optional<std::string_view> initial, bool fresh);
  // The idea that typed or composed text edits: the selected one, else the central idea, so
  // that the first words typed on a new map are kept.
  size_t typing_target() const { return selected.value_or(map.root); }
  bool commit_edit(bool cancel);
  void insert(std::string_view text);
  void new_child(Fonts& fonts, size_t idx);
  void new_sibling(Fonts& fonts, size_t idx, bool before);
  void remove_sel();
  void toggle_fold(size_t idx);
  void mutate(size_t idx);
  void move_sel(long step);
  std::optional<std::string> copy_text() const;
  // The part of the map pasted text adds to; true when it added ideas.
  bool paste_outline(Fonts& fonts, std::string_view text);

  // Layout and viewport.
  void ensure_layout(Fonts& fonts);
  void do_fit();
  std::optional<FoldRect> fold_rect(Fonts& fonts, size_t idx) const;
  Hit hit(Fonts& fonts, float mx, float my) const;
  const Geo* geo(size_t idx) const { return idx < lay.geos.size() && lay.geos[idx] ? &*lay.geos[idx] : nullptr; }
  // The fold mark of an idea whose box is `box`.
  std::optional<FoldRect> fold_rect_at(Fonts& fonts, size_t idx, const Spot& box) const;

 private:
  bool edit_key(ViewCtx& ctx, std::string_view name, Mods mods);
  bool idle_key(ViewCtx& ctx, std::string_view name, Mods mods);
  void navigate(Fonts& fonts, std::string_view name);
  void set_caret(size_t pos, bool extend);
  void delete_range(size_t from, size_t to);
  void scroll_into_view(size_t idx);
  // Sets the zoom, clamped, keeping the map point under the screen point in place.
  void zoom_to(float x, float y, float z);

  // The number of ideas the status shows, counted again after a change to the tree.
  mutable std::optional<size_t> idea_count_;

  // Painting. The map is drawn into a layer that is kept between frames; a frame after a change
  // to a few ideas paints again only what those showed before and show now.
  struct Look {
    std::optional<size_t> edited;  // the idea being edited
    size_t lo = 0, hi = 0;         // its text selection
    bool composing = false;        // and composition
    size_t preedit_start = 0, preedit_len = 0;
    bool caret = false;  // its caret shows
    std::optional<size_t> selected, hovered, target;
    bool operator==(const Look&) const = default;
  };
  struct Camera {
    float zoom = 0, pan_x = 0, pan_y = 0, w = 0, h = 0;
    bool dark = false, vi = false;
    const Fonts* fonts = nullptr;
    bool operator==(const Camera&) const = default;
  };
  Look look(bool caret_flag) const;
  // Draws the map; with `only`, just what may show inside that map rectangle.
  void paint_map(Fonts& fonts, render::Canvas& p, bool caret_flag, const paint::Rect* only);
  // What idea i paints, in map units: its box with rings, shadows and its fold mark.
  paint::Rect extent(Fonts& fonts, size_t idx, const Spot& box) const;
  // The map rectangle to paint again over the kept layer for what changed since it was drawn;
  // none when the whole layer must be painted.
  std::optional<paint::Rect> damage(Fonts& fonts, const Look& now);
  // After the whole layer was painted, and after a patch: what the layer shows now.
  void keep_layer(const Camera& cam, const Look& now);
  render::Layer layer_;
  uint64_t layer_key_ = 0;
  Camera layer_cam_;
  Look layer_look_;
  std::vector<Spot> layer_spots_;      // the boxes the layer shows, per idea
  std::vector<size_t> layer_changed_;  // ideas laid out anew since
  bool layer_all_ = true;              // so many that the whole layer is painted again
  // What may paint where, for painting a part of the layer again; made when first needed.
  SpotGrid grid_;
  void file_in_grid(size_t idx);
};

// The colour t of the way from b to a, as "#rrggbb"; b unchanged when either cannot be read.
std::string mix(std::string_view a, std::string_view b, float t);

}  // namespace views::mindmap
