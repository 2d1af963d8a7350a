#pragma once
// Pointer input on a page: presses place the caret, extend the selection, select words and
// lines, fold sections from their markers and tick task boxes; drags move the caret; and the
// page's view asks for the link or the embed card under the pointer. Each lays out only the lines
// under the point first. x and y are view coordinates.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "md/md_editor.h"

namespace md {

class PageLayout;

void pointer_down(MdEditor& ed, PageLayout& layout, float x, float y, bool shift, uint32_t clicks);
void pointer_move(MdEditor& ed, PageLayout& layout, float x, float y);
// The address to open for a press at the point: a citation's source, an inline link's target
// or a bare web address.
std::optional<std::string> link_at(MdEditor& ed, PageLayout& layout, float x, float y);
// (kind, id) of the embed card under the point.
std::optional<std::pair<std::string, std::string>> embed_at(MdEditor& ed, PageLayout& layout, float x, float y);

}  // namespace md
