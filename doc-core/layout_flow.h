#pragma once
// The page flow that page layout runs block by block: where the next block goes (page, y, slot),
// the lines and decorations made so far, and how a paragraph, a separator and a table are placed,
// measured afresh or re-placed from lines measured before.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "doc-core/layout.h"

namespace layout {

struct Flow {
  Metrics& metrics;
  std::map<std::pair<std::string, std::string>, float>& marker_widths;
  float Wc, Hc;
  std::uint32_t page = 0;
  float y = 0;
  std::uint32_t slot = 0;
  std::vector<Line> lines;
  std::vector<Deco> decos;

  float marker_width(const std::string& font, const std::string& text);

  // Lays out a paragraph, or with `reused` re-places its `count` lines from an earlier layout
  // where they lie (they are not added to `lines`).
  void para(const model::Para& p, std::uint64_t number, Line* reused = nullptr, std::size_t count = 0);
  void separator(const model::Separator& s);
  // Lays out a table, measuring its cells into `m`; with `reused`, re-places its lines from an
  // earlier layout where they lie, with `m` as measured then.
  void table(const model::Table& t, TableMeasure& m, Line* reused = nullptr);
};

// The content area (width, height) of a page of that size.
std::pair<float, float> content_size(model::PageSize page);

}  // namespace layout
