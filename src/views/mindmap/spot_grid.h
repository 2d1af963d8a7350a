#pragma once
// Which ideas and connectors may paint into a rectangle of the map: a grid of square cells, each
// holding the places in the drawing order of the ideas, and of the connectors to them, whose reach
// meets the cell. Entries are only added: one that no longer holds is filtered out by its caller.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "doc-core/painter.h"
#include "views/mindmap/layout.h"

namespace views::mindmap {

class SpotGrid {
 public:
  // How far past its box an idea paints, and a connector past the box of its two ideas.
  static constexpr float kIdeaReach = 100, kLinkReach = 4;

  void clear();
  bool empty() const { return entries_ == 0; }
  size_t entries() const { return entries_; }
  // Files the idea at place k of the drawing order, and the connector to it from its parent.
  void add(uint32_t k, const Spot& box, const Spot* parent);
  // The places of the ideas and of the connectors that may reach the rectangle, ascending.
  void query(const paint::Rect& r, std::vector<uint32_t>& ideas, std::vector<uint32_t>& links) const;

 private:
  static constexpr float kCell = 512;
  // Boxes spanning more cells than this are filed everywhere.
  static constexpr int64_t kMaxCells = 4096;
  using Cells = std::unordered_map<uint64_t, std::vector<uint32_t>>;
  void file(Cells& cells, std::vector<uint32_t>& everywhere, uint32_t k, float x0, float y0, float x1, float y1);
  static void gather(const Cells& cells, const std::vector<uint32_t>& everywhere, const paint::Rect& r,
                     std::vector<uint32_t>& out);
  Cells ideas_, links_;
  std::vector<uint32_t> all_ideas_, all_links_;
  size_t entries_ = 0;
};

}  // namespace views::mindmap
