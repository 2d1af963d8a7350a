// Making new nodes: the base members every created node starts with, sticky notes, text nodes and
// connectors with the relation kind their diagram gives them.
#include <cmath>

#include "store/ids.h"
#include "views/board/board_view.h"
#include "views/board/rel.h"

namespace views::board {

// Builds new nodes as key-value pairs and puts them on the board. base() supplies the shared
// members, with the box rounded to whole numbers (10.5 becomes 11); the caller appends its own,
// and doc::mk makes the node. new_sticky and new_text take a checkpoint first and finish by
// reparenting and selecting the node, while add and new_link take none themselves.
Pairs BoardView::base(std::string_view type, float x, float y, float w, float h) {
  auto whole = [](float v) { return doc::num(std::round(static_cast<double>(v))); };
  return {{"id", store::new_id()}, {"type", std::string(type)}, {"x", whole(x)}, {"y", whole(y)}, {"w", whole(w)},
          {"h", whole(h)},         {"t", doc::now_ms()}};
}

std::string BoardView::add(Node node) {
  std::string id = node.id();
  std::string ty = node.ty();
  // The front of the list is the bottom of the stack, so sections and diagrams do not cover other
  // nodes.
  insert_node(ty == "section" || ty == "diagram" ? 0 : doc_.nodes.size(), std::move(node));
  changed();
  return id;
}

std::string BoardView::new_sticky(float x, float y) {
  checkpoint();
  // Half of 160 is taken off both ways, which centres the note on the point.
  Pairs p = base("sticky", x - 80, y - 80, 160, 160);
  p.emplace_back("color", "yellow");
  p.emplace_back("text", "");
  std::string id = add(doc::mk(std::move(p)));
  reparent();
  selection_ = {id};
  return id;
}

std::string BoardView::new_text(float x, float y) {
  checkpoint();
  // The point marks the left edge at half height: 14 is half of 28.
  Pairs p = base("text", x, y - 14, 20, 28);
  p.emplace_back("text", "");
  p.emplace_back("size", 20u);
  p.emplace_back("auto", true);
  std::string id = add(doc::mk(std::move(p)));
  reparent();
  selection_ = {id};
  return id;
}

std::string BoardView::new_link(const End& from, const End& to, Pairs extra) {
  // The box stays zero, since a connector's place follows from its ends.
  Pairs p = base("connector", 0, 0, 0, 0);
  p.emplace_back("from", from.to_value());
  p.emplace_back("to", to.to_value());
  for (auto& e : extra) p.push_back(std::move(e));
  Node n = doc::mk(std::move(p));
  std::string id = n.id();
  insert_node(doc_.nodes.size(), std::move(n));
  changed();
  return id;
}

Pairs BoardView::link_extra(const std::string& from, const std::string& to) const {
  Pairs fallback = {{"color", "#5B5B5B"}};
  const Node* el = node(from);
  // The from end decides if it is an "el" node, otherwise the to end; without either the link gets
  // only a colour.
  if (!el || el->ty() != "el") el = node(to);
  if (!el || el->ty() != "el") return fallback;
  geom::Find find = [this](const std::string& id) { return node(id); };
  const Node* diagram = geom::diagram_of(find, *el);
  if (!diagram) return fallback;
  std::string notation = diagram->text("notation");
  auto elbow = [](const char* rel) { return Pairs{{"rel", rel}, {"style", "elbow"}}; };
  if (notation == "c4") return elbow("c4.uses");
  if (notation == "bpmn") return elbow("bpmn.sequence");
  if (notation == "state") return elbow("state.transition");
  if (notation == "class") return elbow("class.assoc");
  if (notation == "flowchart") return elbow("flow.arrow");
  if (notation == "sequence") {
    // A new message goes one row below the lowest message of its diagram.
    std::string order = geom::next_message_order(find, doc_.nodes, *diagram);
    return {{"rel", "seq.sync"}, {"style", "straight"}, {"props", Json{{"order", order}}}};
  }
  return fallback;
}

}  // namespace views::board
