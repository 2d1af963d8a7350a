#pragma once
// Small readings of nodes and texts that the board view's parts share.
#include <string>
#include <string_view>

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

// Byte offsets of the UTF-8 character boundaries after and before i.
inline size_t next_char(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}
inline size_t prev_char(std::string_view s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace views::board
