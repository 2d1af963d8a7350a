#pragma once
// Pictures resampled to a smaller size with a cubic filter, for drawing a large picture far below
// its size without resampling it at every frame.
#include <vector>

#include "render/image.h"

namespace render {

// The picture scaled to w × h pixels (each at least 1) with a Catmull-Rom filter widened to the
// reduction; empty for an empty picture.
Image scaled(const Image& src, int w, int h);

// A picture with its halvings, each made once when first needed, so that repeated reductions
// (zooming out step by step) filter from the nearest halving instead of the whole picture.
class Halvings {
 public:
  explicit Halvings(const Image& full) : full_(full) {}
  // The picture scaled to w × h; the same result as `scaled` up to the rounding of the halvings.
  Image scaled(int w, int h);

 private:
  const Image& full_;
  std::vector<Image> levels_;  // levels_[i] is the full picture halved i + 1 times
};

}  // namespace render
