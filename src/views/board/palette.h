#pragma once
// Colours of the whiteboard's named palette entries, sticky-note text sizes and container elements.
#include <string>
#include <string_view>
#include <utility>

#include "views/board/doc.h"

namespace views::board::doc {

// (fill, stroke) of a shape colour name.
std::pair<std::string_view, std::string_view> shape_fill(std::string_view name);
std::string_view sticky_fill(std::string_view name);
std::string_view section_color(std::string_view name);
// Font size in px of a sticky note's text: shorter texts are larger, and it scales with the width.
float sticky_font(const Node& node);
// The same for a note of width w showing the text.
float sticky_font(float w, std::string_view text);
// Notation elements that hold other nodes (pools, lanes, boundaries, fragments, packages).
bool is_container(const Node& node);

}  // namespace views::board::doc
