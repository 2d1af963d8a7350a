/*
 * Holds a parsed board and the data derived from its nodes, with version counters deciding when
 * derived data is stale. Changes to one node go through at_mut or at_text_mut, while insertions
 * and removals end in list_changed. geoms and route compare the version they were built at with
 * the current one and rebuild on demand. The id index is outside this scheme: it is right again
 * only after reindex, so changed() has to follow a list change before ids are looked up. The
 * camera maps a board point to the view as board * zoom + pan.
 */
#include "views/board/board_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/tr.h"
#include "views/board/palette.h"

namespace views::board {

namespace {

constexpr float kMinZoom = 0.1f, kMaxZoom = 4.0f;

bool blank_text(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

}  // namespace

BoardView::BoardView(std::string_view source, bool dark) : loaded_(source), dark_(dark) {
  if (auto d = doc::parse(source)) {
    doc_ = std::move(*d);
  } else {
    // Blank text opens as an empty, editable board. Other text that fails to parse locks the
    // board, and source() then keeps returning it as loaded.
    unreadable_ = !blank_text(source);
  }
  read_only_ = unreadable_;
  history_.replaced(doc_.nodes.size());
  list_changed();
  reindex();
}

// --- nodes -------------------------------------------------------------------------------------

void BoardView::reindex() {
  index_.clear();
  index_.reserve(doc_.nodes.size());
  for (size_t i = 0; i < doc_.nodes.size(); ++i) index_[doc_.nodes[i].id()] = i;
  // Ids a, a, b give two index entries for three nodes, and that difference reveals the duplicate.
  shared_ids_ = index_.size() != doc_.nodes.size();
}

void BoardView::changed() {
  mark();
  reindex();
}

const Node* BoardView::node(const std::string& id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &doc_.nodes[it->second];
}

Node* BoardView::node_mut(const std::string& id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &at_mut(it->second);
}

// The reference points into the node vector, so it must not be held across an insertion or
// removal. Asking for it already counts as a change and makes routes stale.
Node& BoardView::at_mut(size_t i) {
  ++shape_version_;
  return at_text_mut(i);
}

Node& BoardView::at_text_mut(size_t i) {
  // Runs before the caller receives the reference, so the history hears of the node while it still
  // has its old value.
  history_.touched(i);
  ++version_;
  if (i < touched_at_.size()) touched_at_[i] = version_;
  // Typing into one node changes it again and again: it stays one entry.
  if (!touch_log_.empty() && touch_log_.back().first == i) {
    // Raising the last entry keeps the log in ascending version order, which each_touched needs to
    // stop early on its backward walk.
    touch_log_.back().second = version_;
  } else if (touch_log_.size() >= std::max<size_t>(256, doc_.nodes.size())) {
    // Past that many, readers scan every position instead.
    touch_log_.clear();
    // This change goes unlogged, yet no reader misses it: one older than this version is refused
    // by each_touched and falls back to touched_at_.
    touch_log_from_ = version_;
  } else {
    touch_log_.emplace_back(i, version_);
  }
  return doc_.nodes[i];
}

// Positions may now mean other nodes, so per-position records restart at the new version and all
// three counters rise.
void BoardView::list_changed() {
  ++version_;
  ++list_version_;
  ++shape_version_;
  touched_at_.assign(doc_.nodes.size(), version_);
  touch_log_.clear();
  touch_log_from_ = version_;
}

void BoardView::insert_node(size_t pos, Node node) {
  pos = std::min(pos, doc_.nodes.size());
  doc_.nodes.insert(doc_.nodes.begin() + static_cast<ptrdiff_t>(pos), std::move(node));
  history_.inserted(pos);
  list_changed();
}

// Compacts in place, keeping order; `keep` needs one entry per node. With {true, false, true},
// node 2 moves to slot 1 and the list shrinks to two.
void BoardView::keep_nodes(const std::vector<bool>& keep) {
  size_t out = 0;
  for (size_t i = 0; i < doc_.nodes.size(); ++i)
    if (keep[i]) {
      if (out != i) doc_.nodes[out] = std::move(doc_.nodes[i]);
      ++out;
    }
  doc_.nodes.resize(out);
  history_.kept(keep);
  list_changed();
}

std::optional<geom::Route> BoardView::route(const Node& conn) const {
  geom::Find find = [this](const std::string& id) { return node(id); };
  // Passed as a callable, so the boxes are built only if the router asks for them, and then once
  // per shape version.
  auto obstacles = [this]() -> const geom::ObstacleBoxes& {
    if (obstacles_version_ != shape_version_) {
      // What geom::obstacle_boxes reads of the nodes, from the kept geometry.
      obstacles_.boxes.clear();
      for (const NodeGeom& g : geoms()) {
        using K = NodeGeom::Kind;
        if (g.kind == K::Draw || g.kind == K::Stamp || g.kind == K::Section || g.kind == K::Diagram ||
            g.kind == K::Connector || g.container || !(g.box.w > 0) || !(g.box.h > 0))
          continue;
        // A 16 unit margin on each side: a 50 by 20 box at (100, 100) blocks (84, 84) to (166,
        // 136).
        Pt a{g.box.x - 16, g.box.y - 16}, b{(g.box.x + g.box.w) + 16, (g.box.y + g.box.h) + 16};
        if (!geom::routable(a) || !geom::routable(b)) continue;
        obstacles_.boxes.push_back({a.x, a.y, b.x, b.y});
      }
      obstacles_version_ = shape_version_;
    }
    return obstacles_;
  };
  // Routes of the board's own connectors are kept until the nodes change.
  const Node* first = doc_.nodes.data();
  // A connector that is not an element of the node vector has no slot, so its route is computed on
  // each call.
  if (&conn < first || &conn >= first + doc_.nodes.size())
    return geom::connector_route(find, conn, obstacles, route_cache_);
  if (routes_version_ != shape_version_) {
    routes_.assign(doc_.nodes.size(), std::nullopt);
    routes_version_ = shape_version_;
  }
  auto& slot = routes_[static_cast<size_t>(&conn - first)];
  // The outer optional says whether the route was computed, the inner one whether there is a
  // route, so a missing route is remembered too.
  if (!slot) slot = geom::connector_route(find, conn, obstacles, route_cache_);
  return *slot;
}

const std::vector<NodeGeom>& BoardView::geoms() const {
  if (geoms_version_ == version_) return geoms_;
  static const std::unordered_map<std::string, NodeGeom::Kind> kinds = {
      {"text", NodeGeom::Text},       {"sticky", NodeGeom::Sticky},   {"shape", NodeGeom::Shape},
      {"section", NodeGeom::Section}, {"diagram", NodeGeom::Diagram}, {"connector", NodeGeom::Connector},
      {"draw", NodeGeom::Draw},       {"stamp", NodeGeom::Stamp},     {"el", NodeGeom::El}};
  const size_t count = doc_.nodes.size();
  const bool all = geoms_list_version_ != list_version_ || geoms_.size() != count || touched_at_.size() != count;
  auto read = [&](size_t i) {
    const Node& n = doc_.nodes[i];
    auto it = kinds.find(n.ty());
    const Json* parent = n.get("parent");
    // Takes out the old kind's share before adding the new one, so reading a position twice leaves
    // the count right.
    geoms_items_ -= geoms_[i].kind != NodeGeom::Connector;
    geoms_[i] = {it == kinds.end() ? NodeGeom::Other : it->second, doc::is_container(n), parent && parent->is_string(),
                 doc::box_of(n)};
    geoms_items_ += geoms_[i].kind != NodeGeom::Connector;
  };
  if (all) {
    // Starting every slot as a connector, which counts as zero items, keeps the first subtraction
    // in read from going below zero.
    geoms_.assign(count, NodeGeom{NodeGeom::Connector, false, false, {}});
    geoms_items_ = 0;
    for (size_t i = 0; i < count; ++i) read(i);
  } else if (!each_touched(geoms_version_, read)) {
    // With the list as it was, only the nodes changed in place since are read again.
    for (size_t i = 0; i < count; ++i)
      if (touched_at_[i] > geoms_version_) read(i);
  }
  geoms_version_ = version_;
  geoms_list_version_ = list_version_;
  return geoms_;
}

doc::Bx BoardView::nbox_at(Fonts& fonts, size_t i) const {
  const NodeGeom& g = geoms()[i];
  if (g.kind != NodeGeom::Text) return g.box;
  const Node& n = doc_.nodes[i];
  // The node being edited is measured afresh on each call; other text nodes keep their grown box
  // in the painting entry when there is one.
  PaintedText* e = edit_ && edit_->id == n.id() ? nullptr : painted(fonts, i);
  if (!e) return nbox(fonts, n);
  if (!e->box) e->box = nbox(fonts, n);
  return *e->box;
}

// --- camera ------------------------------------------------------------------------------------

void BoardView::resize(float w, float h) {
  if (fitted_ && view_size_.x > 0) {
    // Half the size change keeps the same board point in the centre: widening from 800 to 1000
    // moves the pan by 100.
    pan_.x += (w - view_size_.x) / 2;
    pan_.y += (h - view_size_.y) / 2;
  }
  view_size_ = {w, h};
}

void BoardView::zoom_at(float x, float y, float factor) {
  float z = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  // std::clamp lets NaN through, and storing it would spoil pan and zoom for good.
  if (!std::isfinite(z)) return;
  // Keeps the board point under x in place. With x = 100, pan 0 and zoom going from 1 to 2, pan
  // becomes -100, and (100 + 100) / 2 is still 100.
  pan_.x = x - (x - pan_.x) / zoom_ * z;
  pan_.y = y - (y - pan_.y) / zoom_ * z;
  zoom_ = z;
}

void BoardView::zoom_centre(float z) { zoom_at(view_size_.x / 2, view_size_.y / 2, z / zoom_); }

void BoardView::scroll_by(float dx, float dy) {
  pan_.x -= dx;
  pan_.y -= dy;
}

void BoardView::fit(Fonts& fonts, float largest) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  float l = inf, t = inf, r = -inf, b = -inf;
  bool any = false;
  for (const Node& n : doc_.nodes) {
    if (n.ty() == "connector") continue;
    doc::Bx bx = nbox(fonts, n);
    l = std::min(l, bx.x);
    t = std::min(t, bx.y);
    r = std::max(r, bx.x + bx.w);
    b = std::max(b, bx.y + bx.h);
    any = true;
  }
  if (!any) {
    pan_ = {view_size_.x / 2, view_size_.y / 2};
    zoom_ = 1;
    return;
  }
  // Leaves 60 pixels at each side, 70 above and 100 below. A 1000 by 800 view offers 880 by 630,
  // centred on (500, 385).
  float aw = view_size_.x - 120, ah = view_size_.y - 170;
  // The minimum extent of 1 avoids dividing by zero when the content has no width or height.
  float z = std::min(aw / std::max(r - l, 1.0f), ah / std::max(b - t, 1.0f));
  z = std::clamp(z, kMinZoom, largest);
  if (!std::isfinite(z)) z = 1;
  Pt target{view_size_.x / 2, 70 + (view_size_.y - 170) / 2};
  pan_ = {target.x - z * (l + r) / 2, target.y - z * (t + b) / 2};
  zoom_ = z;
}

// --- what the shell reads ----------------------------------------------------------------------

std::string BoardView::source() const {
  // An unmodified board returns its loaded text byte for byte, without a pass through the
  // serializer.
  if (modified_ && !unreadable_) return doc::serialize(doc_);
  return loaded_;
}

std::string BoardView::status() const {
  // Called for its side effect: it brings geoms_items_ up to date.
  geoms();
  const size_t n = geoms_items_;
  std::string word = shell::lang_vi() ? "mục" : n == 1 ? "item" : "items";
  return " — " + std::to_string(n) + " " + word;
}

void BoardView::set_read_only(bool read_only) {
  read_only_ = read_only || unreadable_;
  if (!read_only_) return;
  // The open edit is committed as leaving the item would commit it. Fitting the node to its text
  // needs the fonts, so that part waits for the next call that brings them.
  if (auto id = close_edit()) pending_fit_.push_back(*id);
  if (tool_ >= kSticky) tool_ = kSelect;
}

void BoardView::settle(Fonts& fonts) {
  // The list is emptied before the loop, so ids queued meanwhile wait for the next call.
  for (const std::string& id : std::exchange(pending_fit_, {})) fit_to_text(fonts, id);
}

// --- history -----------------------------------------------------------------------------------

void BoardView::undo_step(bool redo) {
  if (!history_.step(redo, doc_.nodes, selection_)) return;
  // The nodes were just replaced by the history, so the open edit is dropped without being
  // committed.
  edit_.reset();
  list_changed();
  changed();
  // Needs the index rebuilt by changed() to drop selected ids that the restored list lacks.
  std::erase_if(selection_, [&](const std::string& id) { return !index_.contains(id); });
}

}  // namespace views::board
