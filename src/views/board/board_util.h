#pragma once
// Small readings of nodes that the board view's parts share.
#include <string>

#include "views/board/doc.h"

namespace views::board {

// "locked" is the boolean true.
inline bool is_locked(const doc::Node& n) {
  const doc::Json* v = n.get("locked");
  return v && v->is_boolean() && v->get<bool>();
}

// The "parent" text, or null when it is missing or not a text.
inline const std::string* parent_of(const doc::Node& n) {
  const doc::Json* v = n.get("parent");
  return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// Edges included.
inline bool inside(const doc::Bx& b, doc::Pt p) {
  return b.x <= p.x && p.x <= b.x + b.w && b.y <= p.y && p.y <= b.y + b.h;
}

}  // namespace views::board
