#pragma once
// The parts of the mind-map layout that laying out again shares with laying out whole: measuring
// one idea and what it depends on, and what a placement keeps.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/mindmap/layout.h"

namespace views::mindmap {

// An idea's font, lines and box, measured at its depth below the root.
Geo measure_idea(const doc::Map& map, size_t idx, unsigned depth, Measure& measure, bool vi);
// Whether an idea measured with these inputs measures alike now; its text and style are compared
// only when asked.
bool same_inputs(const Measured& m, const doc::Node& n, bool root, unsigned depth, uint8_t layout, bool vi,
                 bool compare_text);
Measured inputs_of(const doc::Node& n, bool root, unsigned depth, uint8_t layout, bool vi);
// Moves what a placement computed into what the layout keeps of it.
void keep_placement(place::Pl& pl, const std::vector<place::Size>& sizes, bool dark, bool vi, Placed& out);
// Lays the same tree out again after the texts of the edited ideas changed: measures those again
// and places again what their new sizes move. False, with `out` unchanged, when that cannot be
// done exactly (the caller then lays the map out whole).
bool relayout(const doc::Map& map, Measure& measure, bool dark, bool vi, Layout& out,
              const std::vector<size_t>& edited);

}  // namespace views::mindmap
