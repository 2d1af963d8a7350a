/*
 * Files each idea's box, and the box around an idea and its parent, into hashed 512-unit cells,
 * then collects the entries of the cells a rectangle touches. Boxes that span too many cells or
 * have unusable coordinates go to a separate list that each query includes. The answer is
 * therefore a superset: an entry may share a cell with the rectangle without touching it.
 */
#include "views/mindmap/spot_grid.h"

#include <algorithm>
#include <cmath>

namespace views::mindmap {

namespace {

// The cell column or row of a coordinate; none for a coordinate that is not a finite number.
bool cell_of(float v, float cell, int64_t& out) {
  if (!std::isfinite(v)) return false;
  // Floor, not truncation, keeps negative coordinates apart: -1 falls in cell -1 and 1 in cell 0.
  const double c = std::floor(static_cast<double>(v) / cell);
  if (!(std::fabs(c) < 1e15)) return false;
  out = static_cast<int64_t>(c);
  return true;
}

uint64_t key(int64_t cx, int64_t cy) {
  // Masking cy stops a negative row's sign bits from flipping the column half. Cells 2^32 apart
  // share a key, which only adds extra candidates.
  return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xffffffffu);
}

}  // namespace

void SpotGrid::clear() {
  ideas_.clear();
  links_.clear();
  all_ideas_.clear();
  all_links_.clear();
  entries_ = 0;
}

void SpotGrid::file(Cells& cells, std::vector<uint32_t>& everywhere, uint32_t k, float x0, float y0, float x1,
                    float y1) {
  // Counts boxes, not cells, so an idea with a parent adds two.
  ++entries_;
  int64_t c0, r0, c1, r1;
  if (!cell_of(x0, kCell, c0) || !cell_of(y0, kCell, r0) || !cell_of(x1, kCell, c1) || !cell_of(y1, kCell, r1) ||
      (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
    everywhere.push_back(k);
    return;
  }
  for (int64_t c = c0; c <= c1; ++c)
    for (int64_t r = r0; r <= r1; ++r) cells[key(c, r)].push_back(k);
}

void SpotGrid::add(uint32_t k, const Spot& s, const Spot* parent) {
  file(ideas_, all_ideas_, k, s.x - kIdeaReach, s.y - kIdeaReach, s.x + s.w + kIdeaReach, s.y + s.h + kIdeaReach);
  // An idea without a parent has no connector. Otherwise the connector is filed under the child's
  // place.
  if (!parent) return;
  const float x0 = std::min(parent->x, s.x), y0 = std::min(parent->y, s.y);
  const float x1 = std::max(parent->x + parent->w, s.x + s.w), y1 = std::max(parent->y + parent->h, s.y + s.h);
  file(links_, all_links_, k, x0 - kLinkReach, y0 - kLinkReach, x1 + kLinkReach, y1 + kLinkReach);
}

void SpotGrid::gather(const Cells& cells, const std::vector<uint32_t>& everywhere, const paint::Rect& r,
                      std::vector<uint32_t>& out) {
  // Replaces whatever the caller's vector held.
  out = everywhere;
  int64_t c0, r0, c1, r1;
  if (!cell_of(r.x, kCell, c0) || !cell_of(r.y, kCell, r0) || !cell_of(r.x + r.w, kCell, c1) ||
      !cell_of(r.y + r.h, kCell, r1) || (c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
    // A rectangle too large to look up cell by cell: every place filed.
    for (const auto& [cell, ks] : cells) out.insert(out.end(), ks.begin(), ks.end());
  } else {
    for (int64_t c = c0; c <= c1; ++c)
      for (int64_t row = r0; row <= r1; ++row)
        if (auto it = cells.find(key(c, row)); it != cells.end())
          out.insert(out.end(), it->second.begin(), it->second.end());
  }
  // A box filed in several cells is met once per cell, so repeats are removed after sorting.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void SpotGrid::query(const paint::Rect& r, std::vector<uint32_t>& ideas, std::vector<uint32_t>& links) const {
  gather(ideas_, all_ideas_, r, ideas);
  gather(links_, all_links_, r, links);
}

}  // namespace views::mindmap
