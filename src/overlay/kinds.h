#pragma once
// The kinds of item the user can create, in menu order, and the display label of every kind.
#include <array>
#include <string>
#include <string_view>

namespace overlay {

struct NewKind {
  std::string_view kind;
  std::string_view vi;
  std::string_view en;
  std::string_view hint;  // the shortcut that creates it, empty when none
};

inline constexpr std::array<NewKind, 8> kNewKinds = {{
    {"note", "Trang", "Page", "Ctrl+N"},
    {"doc", "Doc", "Doc", "Ctrl+Shift+N"},
    {"db", "Bảng dữ liệu", "Table", ""},
    {"html", "Trang HTML", "HTML page", ""},
    {"mindmap", "Mindmap", "Mindmap", ""},
    {"board", "Whiteboard", "Whiteboard", ""},
    {"diagram", "Diagram", "Diagram", ""},
    {"fn", "Function", "Function", ""},
}};

// The kind's label in the interface language; "Item" for a kind without one.
std::string kind_label(std::string_view kind);

}  // namespace overlay
