#pragma once
// The two drawing steps every part of the chrome repeats: a filled rounded rectangle and an open
// polyline stroke.
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "render/canvas.h"

namespace docui {

inline void fill_round(render::Canvas& p, std::string_view c, float x, float y, float w, float h, float r) {
  p.fill_path(round_rect_segs(x, y, w, h, r), c);
}

inline void polyline(render::Canvas& p, std::string_view c, float width,
                     std::initializer_list<std::pair<float, float>> pts) {
  std::vector<Seg> segs;
  for (auto [x, y] : pts) segs.push_back(segs.empty() ? Seg::move(x, y) : Seg::line(x, y));
  p.stroke_path(segs, c, width);
}

}  // namespace docui
