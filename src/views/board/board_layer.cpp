// What changed over the kept board layer: what each node painted when the layer was made, and
// the board rectangle a frame paints again when only some nodes changed in place since.
#include <algorithm>
#include <cmath>

#include "render/box.h"
#include "render/fonts.h"
#include "views/board/board_view.h"

namespace views::board {

namespace {

using K = NodeGeom::Kind;

using render::box_empty;
using render::box_grown;
using render::box_join;
using render::box_overlaps;

void box_join(doc::Bx& to, Pt p) { box_join(to, doc::Bx{p.x, p.y, 1e-3f, 1e-3f}); }

// Kinds whose painting stays near their box and reads no other node, so that one of them can be
// painted again on its own.
bool alone(const NodeGeom& g) {
  return !g.container && !g.child &&
         (g.kind == K::Text || g.kind == K::Sticky || g.kind == K::Shape || g.kind == K::Connector);
}

}  // namespace

doc::Bx BoardView::extent_at(Fonts& fonts, size_t i) const {
  const NodeGeom& g = geoms()[i];
  const Node& n = doc_.nodes[i];
  const doc::Bx& b = g.box;
  const bool editing = edit_ && edit_->id == n.id();
  switch (g.kind) {
    case K::Connector: {
      auto r = route(n);
      if (!r) return {};
      doc::Bx e;
      for (Pt q : r->samples) box_join(e, q);
      for (Pt q : r->points) box_join(e, q);
      box_join(e, r->tip);
      box_join(e, r->label);
      e = box_grown(e, 16);  // the head and the stroke
      // The label's pill, drawn for the label being edited even while it is empty.
      std::string label = editing ? edit_shown() : n.text("label");
      if (editing || !label.empty()) {
        const float w = (label.empty() ? 8.0f : std::max(fonts.shape(font(true, 14), label).width, 8.0f)) + 20;
        box_join(e, doc::Bx{r->label.x - w / 2 - 2, r->label.y - 15, w + 4, 30});
      }
      return e;
    }
    case K::Section: return {b.x - 2, b.y - 34, b.w + 4, b.h + 36};
    case K::Stamp: return {b.x - 20, b.y, b.w + 40, b.h + 20};
    default: break;
  }
  doc::Bx e;
  if (g.kind == K::Shape) {
    e = b;
    // A shape's text may stand out of a shape drawn smaller than it.
    auto block = [&](const Lay& l) {
      box_join(e, doc::Bx{l.x, l.y, l.w, static_cast<float>(l.lines.size()) * l.line_height + l.size});
    };
    if (editing) {
      if (auto l = lay(fonts, n, shown_text(n))) block(*l);
    } else if (const PaintedText* t = painted(fonts, i); t && t->made && t->lay) {
      block(*t->lay);
    }
    e = box_grown(e, 4);
  } else {
    e = box_grown(nbox_at(fonts, i), 8);  // shadows and strokes
  }
  // The edit frame: 3 outside the node box, its stroke 2 view pixels wide.
  if (editing) box_join(e, box_grown(nbox_at(fonts, i), 3 + 2 / zoom_));
  return e;
}

void BoardView::keep_layer_nodes(Fonts& fonts) {
  // What a node paints is in board units: a layer painted again for another camera shows the
  // nodes as the last one did.
  if (layer_nodes_version_ == version_ && layer_nodes_list_ == list_version_ && layer_nodes_fonts_ == &fonts) return;
  const auto& gs = geoms();
  layer_nodes_.resize(gs.size());
  for (size_t i = 0; i < gs.size(); ++i) layer_nodes_[i] = {gs[i], extent_at(fonts, i)};
  layer_nodes_list_ = list_version_;
  layer_nodes_version_ = version_;
  layer_nodes_fonts_ = &fonts;
}

std::optional<doc::Bx> BoardView::layer_damage(Fonts& fonts, const std::vector<std::string>& kept_selection,
                                               const std::string& kept_edit) {
  const size_t count = doc_.nodes.size();
  if (layer_nodes_list_ != list_version_ || layer_nodes_.size() != count || touched_at_.size() != count ||
      layer_nodes_fonts_ != &fonts || layer_nodes_version_ != layer_state_.version)
    return std::nullopt;
  const uint64_t since = layer_state_.version;
  const auto& gs = geoms();
  // The nodes to paint again: those changed in place since, and the one edited then and now.
  std::vector<size_t> changed;
  if (!each_touched(since, [&](size_t i) { changed.push_back(i); }))
    for (size_t i = 0; i < count; ++i)
      if (touched_at_[i] > since) changed.push_back(i);
  const std::string edit_id = edit_ ? edit_->id : std::string();
  if (edit_ || !kept_edit.empty()) {
    // Every node with an id shows its edit: one of two nodes sharing an id is not found by it.
    if (shared_ids_) return std::nullopt;
    for (const std::string* id : {&kept_edit, &edit_id})
      if (auto it = index_.find(*id); !id->empty() && it != index_.end()) changed.push_back(it->second);
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  doc::Bx damage;
  std::vector<std::string> moved_ids;
  std::vector<doc::Bx> moved_boxes;  // old and new own boxes of the changed nodes
  for (size_t i : changed) {
    const LayerNode& was = layer_nodes_[i];
    if (!alone(was.geom) || !alone(gs[i]) || (was.geom.kind == K::Connector) != (gs[i].kind == K::Connector))
      return std::nullopt;
    box_join(damage, was.extent);
    doc::Bx now = extent_at(fonts, i);
    box_join(damage, now);
    // A node that only shows other text moves no connector.
    const bool moved = !(was.geom.box == gs[i].box && was.geom.kind == gs[i].kind);
    layer_nodes_[i] = {gs[i], now};
    if (!moved) continue;
    moved_ids.push_back(doc_.nodes[i].id());
    moved_boxes.push_back(was.geom.box);
    moved_boxes.push_back(gs[i].box);
  }
  auto listed = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  auto repaint = [&](size_t i) {
    box_join(damage, layer_nodes_[i].extent);
    doc::Bx now = extent_at(fonts, i);
    box_join(damage, now);
    layer_nodes_[i].extent = now;
  };
  if (!moved_ids.empty()) {
    // Connectors that did not change themselves still move with their ends, take another way
    // round a node that moved near them (an elbow route sees the nodes within 400 of its ends), or
    // change colour with the selection.
    for (size_t i = 0; i < count; ++i) {
      if (gs[i].kind != K::Connector || touched_at_[i] > since) continue;
      const Node& n = doc_.nodes[i];
      const LayerNode& was = layer_nodes_[i];
      bool affected = listed(selection_, n.id()) != listed(kept_selection, n.id());
      for (const char* key : {"from", "to"}) {
        const End e = n.end(key);
        if (e.kind == End::NodeRef && listed(moved_ids, e.id)) affected = true;
      }
      if (!affected && n.text("style") == "elbow") {
        const doc::Bx window = box_empty(was.extent) ? doc::Bx{} : box_grown(was.extent, 450);
        for (const doc::Bx& b : moved_boxes)
          if (box_empty(window) || box_overlaps(window, box_grown(b, 17))) affected = true;
      }
      if (affected) repaint(i);
    }
  } else if (selection_ != kept_selection) {
    // Nothing moved: only connectors that joined or left the selection change colour.
    std::vector<size_t> flipped;
    auto flip = [&](size_t i) {
      if (gs[i].kind == K::Connector && touched_at_[i] <= since) flipped.push_back(i);
    };
    const std::vector<std::string>* both[] = {&selection_, &kept_selection};
    for (const std::vector<std::string>* ids : both)
      for (const std::string& id : *ids) {
        if (listed(selection_, id) == listed(kept_selection, id)) continue;
        if (!shared_ids_) {
          if (auto it = index_.find(id); it != index_.end()) flip(it->second);
        } else {
          for (size_t i = 0; i < count; ++i)
            if (doc_.nodes[i].id() == id) flip(i);
        }
      }
    std::sort(flipped.begin(), flipped.end());
    flipped.erase(std::unique(flipped.begin(), flipped.end()), flipped.end());
    for (size_t i : flipped) repaint(i);
  }
  layer_nodes_version_ = version_;
  return damage;
}

}  // namespace views::board
