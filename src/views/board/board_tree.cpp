// How nodes belong together: common boxes, descendants through "parent", the nodes that travel
// with a moved selection, and filing nodes into the sections that hold them.
#include <algorithm>
#include <unordered_set>

#include "views/board/board_util.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"

namespace views::board {

namespace {

// A point on an edge is outside, unlike in inside() of board_util.h, so a node centred right on a
// section's border does not belong to it.
bool strictly_inside(const doc::Bx& b, Pt c) { return b.x < c.x && c.x < b.x + b.w && b.y < c.y && c.y < b.y + b.h; }

}  // namespace

// The smallest box around the given nodes, using nbox so that text counts at its laid-out size.
// Connectors do not count, and without any other node there is no box.
std::optional<doc::Bx> BoardView::bbox_of(Fonts& fonts, const std::vector<std::string>& ids) const {
  std::unordered_set<std::string> want(ids.begin(), ids.end());
  // With every id listed once, the index finds the nodes; else every node is looked at.
  std::vector<const Node*> found;
  if (index_.size() == doc_.nodes.size()) {
    for (const std::string& id : want)
      if (const Node* n = node(id)) found.push_back(n);
  } else {
    for (const Node& n : doc_.nodes)
      if (want.contains(n.id())) found.push_back(&n);
  }
  bool any = false;
  float l = 0, t = 0, r = 0, b = 0;
  for (const Node* np : found) {
    const Node& n = *np;
    if (n.ty() == "connector") continue;
    doc::Bx bx = nbox(fonts, n);
    if (!any) {
      l = bx.x, t = bx.y, r = bx.x + bx.w, b = bx.y + bx.h;
      any = true;
    } else {
      l = std::min(l, bx.x), t = std::min(t, bx.y), r = std::max(r, bx.x + bx.w), b = std::max(b, bx.y + bx.h);
    }
  }
  if (!any || r < l) return std::nullopt;
  return doc::Bx{l, t, r - l, b - t};
}

// Goes over the nodes until a pass adds nothing, because a child may be listed before its parent.
// Each id enters the set once, so parents that form a loop still come to an end. The result is in
// document order, without the starting id.
std::vector<std::string> BoardView::descendants(const std::string& id) const {
  std::unordered_set<std::string> in{id};
  for (bool grew = true; grew;) {
    grew = false;
    for (const Node& n : doc_.nodes) {
      const std::string* p = parent_of(n);
      if (p && in.contains(*p) && in.insert(n.id()).second) grew = true;
    }
  }
  std::vector<std::string> out;
  std::unordered_set<std::string> listed;
  for (const Node& n : doc_.nodes) {
    std::string nid = n.id();
    if (nid != id && in.contains(nid) && listed.insert(nid).second) out.push_back(nid);
  }
  return out;
}

// Selected nodes that may move come first, then what diagrams and containers hold at any depth,
// then what sections hold. push keeps each id once, so a node reached in two ways is not moved
// twice.
std::vector<std::string> BoardView::moving_set(const std::vector<std::string>& ids) const {
  std::vector<std::string> out;
  std::unordered_set<std::string> have;
  auto push = [&](const std::string& id) {
    if (have.insert(id).second) out.push_back(id);
  };
  std::vector<std::string> start;
  for (const std::string& id : ids) {
    const Node* n = node(id);
    if (n && n->ty() != "connector" && !is_locked(*n)) start.push_back(id);
  }
  for (const std::string& id : start) push(id);
  for (const std::string& id : start) {
    // Not null: start holds only ids that node() has just found.
    const Node* n = node(id);
    if (n->ty() != "diagram" && !doc::is_container(*n)) continue;
    for (const std::string& d : descendants(id)) {
      const Node* dn = node(d);
      if (dn && dn->ty() != "connector") push(d);
    }
  }
  for (const std::string& id : start) {
    const Node* s = node(id);
    if (s->ty() != "section") continue;
    doc::Bx b = doc::box_of(*s);
    for (const Node& n : doc_.nodes) {
      if (n.ty() == "connector" || &n == s) continue;
      const std::string* p = parent_of(n);
      // A section takes nodes filed under it and also those whose centre lies within it, even when
      // their "parent" does not name it.
      if ((p && *p == id) || strictly_inside(b, geom::center(n))) push(n.id());
    }
  }
  return out;
}

void BoardView::reparent() {
  // Kinds, parents and boxes come from the kept node geometry, so that a board of many nodes
  // with no section near what moved costs a walk over plain records.
  const std::vector<NodeGeom>& gs = geoms();
  std::vector<std::pair<std::string, doc::Bx>> sections;
  for (size_t i = 0; i < gs.size(); ++i)
    if (gs[i].kind == NodeGeom::Section) sections.emplace_back(doc_.nodes[i].id(), gs[i].box);
  bool any = false;
  for (size_t i = 0; i < doc_.nodes.size(); ++i) {
    const NodeGeom& g = gs[i];
    if (g.kind == NodeGeom::Connector || g.kind == NodeGeom::Section) continue;
    if (g.kind == NodeGeom::El && g.child) continue;
    const Pt c{g.box.x + g.box.w * 0.5f, g.box.y + g.box.h * 0.5f};
    const std::string* holder = nullptr;
    // Searched from the last section to the first, so where sections overlap the later one in the
    // document wins.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
      if (strictly_inside(it->second, c)) {
        holder = &it->first;
        break;
      }
    // Most of the walk can end here without a look at the node's fields: no section holds it, and
    // it has no parent to clear.
    if (!holder && !g.child) continue;
    const Json* pv = doc_.nodes[i].get("parent");
    if (holder) {
      // Written only when the parent really differs, so nodes already filed right stay untouched,
      // and changed() runs once at the end, only if something moved.
      if (!pv || !pv->is_string() || pv->get_ref<const std::string&>() != *holder) {
        at_mut(i).set_str("parent", *holder);
        any = true;
      }
    } else if (pv && pv->is_string()) {
      at_mut(i).remove("parent");
      any = true;
    }
  }
  if (any) changed();
}

}  // namespace views::board
