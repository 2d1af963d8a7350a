#pragma once
// The whiteboard editor: the board document, its selection and history, the in-place text edit,
// the pointer drag in progress and the camera (pan and zoom).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "render/fonts.h"
#include "views/board/board_history.h"
#include "views/board/board_paint.h"
#include "views/board/board_text_layout.h"
#include "views/board/doc.h"
#include "views/board/route.h"
#include "views/view.h"

namespace views::board {

using doc::End;
using doc::Json;
using doc::Node;
using doc::Pt;

// The open in-place edit of one node's text.
struct Edit {
  std::string id;
  std::string text;     // without the preedit
  std::string preedit;  // the input method's uncommitted composition
  std::string key;      // "text", or "label" on connectors
  size_t caret = 0;     // byte offset into text; the preedit shows just before it
  bool checkpointed = false;
};

namespace drag {
struct Pan {
  Pt start, pan0;
};
struct Move {
  struct Item {
    std::string id;
    float x = 0, y = 0;
  };
  std::vector<Item> items;
  Pt press;
  bool moved = false;
};
struct Resize {
  std::string id, handle;
  doc::Bx orig;
  Pt press;
  bool started = false;
};
struct Marquee {
  std::vector<std::string> base;
  Pt start, current;
};
struct NewShape {
  Pt start, current;
  uint8_t kind = 3;
};
struct Connect {
  struct Handle {
    std::string id;
    char side = 'r';
    Pt press;  // view pixels
  };
  std::optional<std::string> target;
  std::optional<Handle> handle;
  End from, to;
};
}  // namespace drag
using Drag = std::variant<drag::Pan, drag::Move, drag::Resize, drag::Marquee, drag::NewShape, drag::Connect>;

// One clickable entry of the tool bar, the zoom group or the context bar.
struct Ui {
  enum Kind : uint8_t { Tool, ZoomOut, ZoomIn, Zoom100, Fit, Color, Shape, Style } kind = Tool;
  uint8_t tool = 0;    // Tool
  std::string name{};  // Color, Shape, Style
  bool operator==(const Ui&) const = default;
};

// What hit testing and culling read of a node, kept while the nodes stay as they are.
struct NodeGeom {
  enum Kind : uint8_t { Other, Text, Sticky, Shape, Section, Diagram, Connector, Draw, Stamp, El } kind = Other;
  bool container = false;  // a notation element that holds others
  bool child = false;      // the node names a parent
  doc::Bx box;             // the node's own box
};

// What painting keeps of one node between frames while the node, the meeting and the fonts stay as
// they are: the text it shows, laid out, the shaped runs of its drawn lines (empty for a line that
// draws nothing), and for text nodes the box grown to the text.
struct PaintedText {
  doc::Json src;  // the node's members when this was made
  bool made = false;
  std::string text;
  std::optional<Lay> lay;
  std::vector<Shaped> runs;
  std::optional<doc::Bx> box;
  size_t pos = SIZE_MAX;  // the list position it was last matched to
};

// Tools, as the tool bar numbers them.
enum Tool : uint8_t { kSelect = 0, kHand, kSticky, kRect, kEllipse, kText, kArrow, kSection };

using Pairs = std::vector<std::pair<std::string, Json>>;

class BoardView final : public View {
 public:
  BoardView(std::string_view source, bool dark);

  // View.
  void paint(ViewCtx& ctx, render::Canvas& p, bool caret) override;
  void resize(float w, float h) override;
  bool key(ViewCtx& ctx, std::string_view name, Mods mods) override;
  void type_text(ViewCtx& ctx, std::string_view text) override;
  void compose_update(ViewCtx& ctx, std::string_view preedit) override;
  void compose_end(ViewCtx& ctx, std::string_view text) override;
  bool composing() const override { return edit_ && !edit_->preedit.empty(); }
  void pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) override;
  void pointer_move(ViewCtx& ctx, float x, float y) override;
  void pointer_up(ViewCtx& ctx, float x, float y) override;
  bool dragging() const override { return drag_.has_value(); }
  Cursor hover(ViewCtx& ctx, float x, float y) override;
  void scroll_by(float dx, float dy) override;
  void zoom_at(float x, float y, float factor) override;
  bool take_dirty() override { return std::exchange(dirty_, false); }
  std::string source() const override;
  void set_dark(bool dark) override { dark_ = dark; }
  void set_read_only(bool read_only) override;
  std::optional<CaretView> caret_view(ViewCtx& ctx) override;
  bool command(ViewCtx& ctx, std::string_view name) override;
  std::string status() const override;
  void flush(ViewCtx& ctx) override {
    settle(ctx.fonts);
    finish_edit(ctx.fonts);
  }

  // State.
  const doc::Doc& doc() const { return doc_; }
  const std::vector<std::string>& selection() const { return selection_; }
  void select(std::vector<std::string> ids) { selection_ = std::move(ids); }
  const std::optional<Edit>& edit() const { return edit_; }
  const std::optional<Drag>& current_drag() const { return drag_; }
  uint8_t tool() const { return tool_; }
  Pt pan() const { return pan_; }
  void set_pan(Pt p) { pan_ = p; }
  float zoom() const { return zoom_; }
  Pt view_size() const { return view_size_; }
  bool read_only() const { return read_only_; }
  bool unreadable() const { return unreadable_; }
  bool modified() const { return modified_; }
  bool space_pan() const { return space_pan_; }
  uint32_t paste_count() const { return paste_count_; }
  const std::string& last_clip() const { return last_clip_; }
  const History& history() const { return history_; }
  const LineCache& line_cache() const { return line_cache_; }
  // What painting keeps of a node, if anything.
  const PaintedText* kept_painting(const std::string& id) const {
    auto it = painted_.find(id);
    return it == painted_.end() || !it->second.made ? nullptr : &it->second;
  }

  // Nodes.
  void changed();
  void reindex();
  const Node* node(const std::string& id) const;
  Node* node_mut(const std::string& id);
  std::optional<geom::Route> route(const Node& conn) const;
  // Kind and box of every node, in list order.
  const std::vector<NodeGeom>& geoms() const;
  // The node box of node i: its own box, grown to its text for text nodes.
  doc::Bx nbox_at(Fonts& fonts, size_t i) const;
  void fit(Fonts& fonts, float largest);

  // History.
  void checkpoint() { history_.checkpoint(doc_.nodes, selection_); }
  void undo_step(bool redo);

  // Commands and clipboard.
  bool command_in(Fonts& fonts, std::string_view name, platform::Clipboard* clipboard = nullptr);
  std::vector<Node> clip_nodes(const std::vector<std::string>& ids) const;
  static std::string clip_payload(const std::vector<Node>& nodes);
  void paste_text(Fonts& fonts, std::string_view text);
  std::vector<std::string> paste_nodes(const std::vector<Node>& nodes, float dx, float dy);
  void duplicate(Fonts& fonts);
  void remove_ids(const std::vector<std::string>& ids);
  void delete_sel();
  void set_all(const std::string& key, const Json& value);

  // Keyboard.
  bool key_in(Fonts& fonts, std::string_view name, Mods mods, platform::Clipboard* clipboard = nullptr);
  void nudge(float dx, float dy);

  // Creation.
  static Pairs base(std::string_view type, float x, float y, float w, float h);
  std::string add(Node node);
  std::string new_sticky(float x, float y);
  std::string new_text(float x, float y);
  std::string new_link(const End& from, const End& to, Pairs extra);
  Pairs link_extra(const std::string& from, const std::string& to) const;

  // Hit testing: the node under a board point, in stacking order.
  std::optional<std::string> hit(Fonts& fonts, float px, float py) const;
  // Resize handles by name and connector handles by side, in view pixels.
  std::pair<std::vector<std::pair<std::string, Pt>>, std::vector<std::pair<char, Pt>>> handles(Fonts& fonts) const;

  // Structure.
  std::optional<doc::Bx> bbox_of(Fonts& fonts, const std::vector<std::string>& ids) const;
  std::vector<std::string> descendants(const std::string& id) const;
  std::vector<std::string> moving_set(const std::vector<std::string>& ids) const;
  void reparent();

  // Text layout.
  std::optional<Lay> lay(Fonts& fonts, const Node& node, std::string_view text) const;
  doc::Bx nbox(Fonts& fonts, const Node& node) const;
  std::string shown_text(const Node& node) const;
  // The open edit's text with its composition at the caret.
  std::string edit_shown() const;

  // In-place editing.
  void start_edit(const std::string& id, bool checkpointed);
  void edit_insert(std::string_view text);
  void sync_edit();
  void finish_edit(Fonts& fonts);
  bool edit_multiline() const;
  std::optional<std::pair<Lay, std::string>> edit_lay(Fonts& fonts) const;
  std::optional<CaretView> caret_world(Fonts& fonts) const;

  // Painting.
  void paint_all(Fonts& fonts, render::Canvas& p, bool caret);
  void draw_text(render::Canvas& p, const Lay& l, std::string_view text, std::string_view color,
                 const std::vector<Shaped>* runs = nullptr) const;
  // What painting keeps of node i, matched to the node as it is now; null when it cannot be kept.
  PaintedText* painted(Fonts& fonts, size_t i) const;
  // Lays out and draws a node's text; `shown` gives the text, asked only when it is not kept.
  void draw_node_text(Fonts& fonts, render::Canvas& p, const Node& n, std::string_view color,
                      const std::function<std::string()>& shown) const;
  static std::vector<Pt> points(const Node& n);
  void paint_link(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n, const geom::Route& r,
                  bool selected, bool editing) const;
  void paint_el(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const;
  doc::Bx section_label(Fonts& fonts, const Node& n) const;

  // Bars.
  std::vector<std::pair<doc::Bx, Ui>> ctxbar(Fonts& fonts) const;
  std::optional<Ui> ui_at(Fonts& fonts, float x, float y) const;
  void press_ui(Fonts& fonts, const Ui& ui);
  void paint_bars(Fonts& fonts, render::Canvas& p, const Palette& pal) const;
  const std::optional<Ui>& hover_ui() const { return hover_ui_; }

  // Board point under a view point, and back.
  Pt to_board(float x, float y) const { return {(x - pan_.x) / zoom_, (y - pan_.y) / zoom_}; }
  Pt centre() const { return to_board(view_size_.x / 2, view_size_.y / 2); }

 private:
  bool edit_key(Fonts& fonts, std::string_view name, Mods mods, platform::Clipboard* clipboard);
  void copy(platform::Clipboard* clipboard, bool cut);
  void paste_payload(Fonts& fonts, const Json& nodes_array, std::string_view text);
  void paste_lines(std::string_view text);
  void zoom_centre(float z);
  // The node at a list position, for a change in place (the history learns of it).
  Node& at_mut(size_t i);
  // The same for a change of the node's shown text alone ("text", or a connector's "label"),
  // which moves no node and reroutes no connector.
  Node& at_text_mut(size_t i);
  // Calls f with the position of every node changed in place after version `since` (a position
  // may come more than once); false, calling nothing, when changes that old are no longer listed.
  template <class F>
  bool each_touched(uint64_t since, F&& f) const {
    if (since < touch_log_from_) return false;
    for (auto it = touch_log_.rbegin(); it != touch_log_.rend() && it->second > since; ++it) f(it->first);
    return true;
  }
  void insert_node(size_t pos, Node node);
  void keep_nodes(const std::vector<bool>& keep);
  // After nodes were inserted or removed or the list replaced.
  void list_changed();
  // Closes the edit and tidies its node: titles, empty text nodes; the id of a node still there.
  std::optional<std::string> close_edit();
  // Grows a shape to its text, sizes an auto text node to it.
  void fit_to_text(Fonts& fonts, const std::string& id);
  // Fits the nodes whose edit entering viewing mode closed.
  void settle(Fonts& fonts);
  void mark() {
    modified_ = dirty_ = true;
    ++version_;
  }
  void down(Fonts& fonts, float x, float y, bool shift, int clicks);
  void place_caret(Fonts& fonts, Pt p);
  void copy_beside(const Node& src, char side, Pt centre, std::string& new_id);
  void paint_section(Fonts& fonts, render::Canvas& p, const Node& n) const;
  void paint_diagram(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_node(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_table(render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_embed(render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_draw(render::Canvas& p, const Node& n) const;
  void paint_stamp(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_connect_preview(Fonts& fonts, render::Canvas& p, const Palette& pal);
  void paint_edit_frame(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const;
  void paint_marks(Fonts& fonts, render::Canvas& p, const Palette& pal, bool caret);
  void paint_overlays(Fonts& fonts, render::Canvas& p, const Palette& pal);
  // Paints the board layer; with `only`, just what may show inside that board rectangle.
  void paint_board(Fonts& fonts, render::Canvas& p, const Palette& pal, const doc::Bx* only = nullptr);
  // What node i paints now, in board units; empty when it paints nothing.
  doc::Bx extent_at(Fonts& fonts, size_t i) const;
  // After the whole layer was painted: what it shows of each node.
  void keep_layer_nodes(Fonts& fonts);
  // The board rectangle to paint again over the kept layer for what changed since it was made
  // (nothing: an empty one); none when the whole layer must be painted.
  std::optional<doc::Bx> layer_damage(Fonts& fonts, const std::vector<std::string>& kept_selection,
                                      const std::string& kept_edit);
  // After only the camera moved since the kept layer was made, from `was`: moves its pixels and
  // paints what the move uncovered. False when the layer must be painted whole.
  bool scroll_layer(Fonts& fonts, render::Canvas& p, const Palette& pal, uint64_t old_key, Pt was);

  doc::Doc doc_;
  std::string loaded_;
  std::vector<std::string> selection_;
  History history_;
  std::string last_clip_;
  std::optional<Edit> edit_;
  std::vector<std::string> pending_fit_;  // nodes whose edit closed without the fonts at hand
  std::optional<Drag> drag_;
  std::optional<Ui> hover_ui_;
  std::unordered_map<std::string, size_t> index_;
  mutable geom::RouteCache route_cache_;
  // Raised by every change of the node list; what is derived from the nodes is kept per value.
  uint64_t version_ = 0;
  // Raised when nodes are inserted or removed or the list is replaced; and per position the
  // version at which the node there was last handed out for a change in place.
  uint64_t list_version_ = 0;
  std::vector<uint64_t> touched_at_;
  // The changes in place since the version `touch_log_from_`, as (position, version), oldest first.
  std::vector<std::pair<size_t, uint64_t>> touch_log_;
  uint64_t touch_log_from_ = 0;
  // Raised by every change of the node list except one of shown text alone: what routes read.
  uint64_t shape_version_ = 0;
  // Whether two nodes share an id (the index then holds the later one).
  bool shared_ids_ = false;
  mutable uint64_t obstacles_version_ = ~uint64_t{0};
  mutable geom::ObstacleBoxes obstacles_;
  mutable uint64_t geoms_version_ = ~uint64_t{0};
  mutable uint64_t geoms_list_version_ = ~uint64_t{0};
  mutable std::vector<NodeGeom> geoms_;
  mutable size_t geoms_items_ = 0;  // nodes that are not connectors
  mutable uint64_t routes_version_ = ~uint64_t{0};
  mutable std::vector<std::optional<std::optional<geom::Route>>> routes_;
  mutable LineCache line_cache_;
  // Kept painting by node id, and by list position for the current node list version.
  mutable std::unordered_map<std::string, PaintedText> painted_;
  mutable std::vector<PaintedText*> painted_at_;
  mutable uint64_t painted_version_ = ~uint64_t{0};
  mutable uint64_t painted_list_version_ = ~uint64_t{0};
  mutable const Fonts* painted_fonts_ = nullptr;
  mutable std::optional<Json> painted_meeting_;
  // What the board layer (canvas, grid, nodes and connectors) shows; its pixels are kept under a
  // key that changes with it.
  struct LayerState {
    uint64_t version = 0;
    Pt pan, size;
    float zoom = 0;
    bool dark = false, vi = false;
    const Fonts* fonts = nullptr;
    std::vector<std::string> selection;
    // The node being edited and the text it shows (with the composition), or empty.
    std::string edit_id, edit_shown;
    bool operator==(const LayerState&) const = default;
  };
  LayerState layer_state_;
  // What the kept layer shows of each node, for the list version it was made at.
  struct LayerNode {
    NodeGeom geom;
    doc::Bx extent;
  };
  std::vector<LayerNode> layer_nodes_;
  uint64_t layer_nodes_list_ = ~uint64_t{0};
  uint64_t layer_nodes_version_ = ~uint64_t{0};
  const Fonts* layer_nodes_fonts_ = nullptr;
  uint64_t layer_key_ = 0;
  render::Layer layer_;
  Pt view_size_;
  Pt pan_;
  float zoom_ = 1;
  uint32_t paste_count_ = 0;
  bool modified_ = false;
  bool unreadable_ = false;
  bool dark_ = false;
  bool read_only_ = false;
  bool fitted_ = false;
  bool space_pan_ = false;
  bool dirty_ = false;
  uint8_t tool_ = kSelect;
};

}  // namespace views::board
