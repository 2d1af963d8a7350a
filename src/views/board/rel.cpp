/*
 * Gives diagram connectors their look and sequence messages their row. A relation name is looked
 * up for its head, tail and dash, and rel_head turns a head or tail kind into an outline placed at
 * the line's tip. Separately, next_message_order scans the connectors for those starting inside
 * one diagram, using diagram_of to climb the parents, and returns the next free row.
 */
#include "views/board/rel.h"

#include <cmath>
#include <cstdlib>

namespace views::board::geom {

std::optional<RelDef> rel_def(std::string_view rel) {
  struct Row {
    std::string_view rel, head;
    bool dashed;
    std::string_view tail;
  };
  static constexpr Row kRows[] = {
      {"c4.uses", "arrow", true, "none"},
      {"seq.sync", "arrow", false, "none"},
      {"seq.async", "open", false, "none"},
      {"seq.reply", "open", true, "none"},
      {"flow.arrow", "arrow", false, "none"},
      {"bpmn.sequence", "arrow", false, "none"},
      {"bpmn.message", "triangle", true, "none"},
      {"bpmn.association", "none", true, "none"},
      {"state.transition", "open", false, "none"},
      {"state.anchor", "none", true, "none"},
      {"class.assoc", "none", false, "none"},
      {"class.directed", "open", false, "none"},
      {"class.depend", "open", true, "none"},
      {"class.inherit", "triangle", false, "none"},
      {"class.realize", "triangle", true, "none"},
      {"class.aggregate", "none", false, "diamond"},
      {"class.compose", "none", false, "diamond-fill"},
      {"class.anchor", "none", true, "none"},
  };
  for (auto& r : kRows)
    if (r.rel == rel) return RelDef{r.head, r.dashed, r.tail};
  return std::nullopt;
}

// Builds the outline in a frame whose axis runs from behind to tip. For an arrow with tip (100,50)
// and behind (0,50), the corners are (87,56) and (87,44). If both points coincide, the angle is 0
// and the head points right.
std::optional<Head> rel_head(std::string_view kind, Pt tip, Pt behind) {
  if (kind == "none") return std::nullopt;
  float th = std::atan2(tip.y - behind.y, tip.x - behind.x);
  float ux = std::cos(th), uy = std::sin(th), nx = -uy, ny = ux;
  auto at = [&](float back, float side) { return Pt{tip.x - back * ux + side * nx, tip.y - back * uy + side * ny}; };
  Head h;
  if (kind == "open") {
    // The open head is two strokes, each 0.45 radians off the line, and its path is left unclosed.
    Pt l{tip.x - 12 * std::cos(th - 0.45f), tip.y - 12 * std::sin(th - 0.45f)};
    Pt r{tip.x - 12 * std::cos(th + 0.45f), tip.y - 12 * std::sin(th + 0.45f)};
    h.segs = {Seg::move(l.x, l.y), Seg::line(tip.x, tip.y), Seg::line(r.x, r.y)};
    h.fill = "none";
    return h;
  }
  if (kind == "arrow" || kind == "triangle") {
    float back = kind == "arrow" ? 13.0f : 16.0f, side = kind == "arrow" ? 6.0f : 9.0f;
    Pt p1 = at(back, side), p2 = at(back, -side);
    h.segs = {Seg::move(tip.x, tip.y), Seg::line(p1.x, p1.y), Seg::line(p2.x, p2.y), Seg::close()};
    h.fill = kind == "arrow" ? "ink" : "panel";
    return h;
  }
  // Every kind not handled above ends up as a diamond, 22 long and 12 wide; only "diamond-fill" is
  // filled with ink.
  Pt p1 = at(11, 6), p2 = at(22, 0), p3 = at(11, -6);
  h.segs = {Seg::move(tip.x, tip.y), Seg::line(p1.x, p1.y), Seg::line(p2.x, p2.y), Seg::line(p3.x, p3.y), Seg::close()};
  h.fill = kind == "diamond-fill" ? "ink" : "panel";
  return h;
}

const doc::Node* diagram_of(const Find& find, const doc::Node& node) {
  const doc::Node* n = &node;
  // The step limit also ends the climb when parents form a loop.
  for (int k = 0; k < 20 && n; ++k) {
    if (n->ty() == "diagram") return n;
    const doc::Json* parent = n->get("parent");
    if (!parent || !parent->is_string()) return nullptr;
    n = find(parent->get<std::string>());
  }
  return nullptr;
}

std::string next_message_order(const Find& find, const std::vector<doc::Node>& nodes, const doc::Node& diagram) {
  long long rows = 0;
  for (const doc::Node& n : nodes) {
    if (n.ty() != "connector" || !n.text("rel").starts_with("seq.")) continue;
    doc::End from = n.end("from");
    if (from.kind != doc::End::NodeRef) continue;
    const doc::Node* a = find(from.id);
    // Compares addresses, so the diagram passed in must be the very node that find returns; a copy
    // would match nothing.
    if (!a || diagram_of(find, *a) != &diagram) continue;
    const doc::Json* props = n.get("props");
    if (!props || !props->is_object()) continue;
    auto order = props->find("order");
    if (order == props->end() || !order->is_string()) continue;
    const std::string& s = order->get_ref<const std::string&>();
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // A stored "order" far past the rows in use (older boards wrote 999999) does not push new
    // messages out of sight.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < 1 || v > 10000) continue;
    // A fractional order uses up the row it reaches into: "1" and "2.5" give 3 rows, so the next
    // message gets "4".
    rows = std::max(rows, static_cast<long long>(std::ceil(v)));
  }
  return std::to_string(rows + 1);
}

}  // namespace views::board::geom
