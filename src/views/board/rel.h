#pragma once
// Relation kinds of diagram connectors: their heads and dash, and the head outlines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/seg.h"
#include "views/board/route.h"

namespace views::board::geom {

struct RelDef {
  std::string_view head;
  bool dashed = false;
  std::string_view tail;
};

struct Head {
  std::vector<Seg> segs;
  std::string_view fill;  // "ink", "panel" or "none"
};

std::optional<RelDef> rel_def(std::string_view rel);
std::optional<Head> rel_head(std::string_view kind, Pt tip, Pt behind);
// The diagram that encloses a node (the node itself included), within 20 nodes up its parents.
const doc::Node* diagram_of(const Find& find, const doc::Node& node);

// The "order" text for a new message of a sequence diagram: one row below the lowest message
// already in that diagram ("1" for the first).
std::string next_message_order(const Find& find, const std::vector<doc::Node>& nodes, const doc::Node& diagram);

}  // namespace views::board::geom
