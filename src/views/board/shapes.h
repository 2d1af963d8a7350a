#pragma once
// The shape catalogue: outlines (and detail strokes) of every named shape in a box.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "render/seg.h"
#include "views/board/doc.h"

namespace views::board::geom {

struct ShapeSegs {
  std::vector<Seg> outline;
  std::optional<std::vector<Seg>> detail;
};

ShapeSegs shape_segs(std::string_view name, float x, float y, float w, float h);
// A circle of radius 50 about (50, 50) as unit-box path data.
std::string_view circ();
// A closed polygon through the points, each offset by (x, y).
std::vector<Seg> poly(const std::vector<doc::Pt>& points, float x, float y);
// An open polyline: a move to the first point and a line to each further one.
std::vector<Seg> poly_segs(const std::vector<doc::Pt>& points);

}  // namespace views::board::geom
