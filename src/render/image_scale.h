#pragma once
// Pictures resampled to a smaller size with a cubic filter, for drawing a large picture far below
// its size without resampling it at every frame.
#include <cstdint>
#include <deque>
#include <vector>

#include "render/geom.h"
#include "render/image.h"

namespace render {

// The picture scaled to w × h pixels (each at least 1) with a Catmull-Rom filter widened to the
// reduction; empty for an empty picture.
Image scaled(const Image& src, int w, int h);

// The filter along one axis, n output positions over m input ones: each output position reads
// the `width` inputs from its `first`, with weights in 1/16384ths that sum to exactly 16384.
struct ScaleTaps {
  int width = 0;
  int pitch = 0;  // weights per output position: `width` rounded up to even, the last one zero
  std::vector<int> first;
  std::vector<int16_t> weights;
};

// A picture with its halvings, each made once when first needed, so that repeated reductions
// (zooming out step by step) filter from the nearest halving instead of the whole picture.
class Halvings {
 public:
  explicit Halvings(const Image& full) : full_(&full), w_(full.w), h_(full.h) {}
  // A w × h picture known by its halvings alone (HalvingStream), without its own pixels.
  Halvings(int w, int h, std::deque<Image> levels);
  // Whether `source_for(w, h)` is the picture itself rather than one of its halvings.
  bool needs_full(int w, int h) const;
  // The picture's own pixels for a chain made from halvings alone (the same w × h); the halvings
  // made so far stay.
  void set_full(const Image& full) { full_ = &full; }
  // The smallest of the picture and its halvings that is still at least w × h, so the cubic
  // filter spans at most a factor of two; empty when that is the picture and it is not held.
  const Image& source_for(int w, int h);
  // The picture scaled to w × h; the same result as `scaled` up to the rounding of the halvings.
  Image scaled(int w, int h);

 private:
  const Image* full_ = nullptr;
  int w_ = 0, h_ = 0;
  std::deque<Image> levels_;  // levels_[i] is the full picture halved i + 1 times; copies refer to them
};

// The halvings of a w × h picture made as its rows arrive (premultiplied, top to bottom), each
// exactly as Halvings makes it, down to the first one or two pixels wide or tall: a picture far
// larger than the screen is then shown without a whole copy of it in memory.
class HalvingStream {
 public:
  HalvingStream(int w, int h);
  // The picture's next row of w pixels.
  void row(const uint32_t* px) { push(0, px); }
  // The halvings, the largest first, once every row was given.
  std::deque<Image> finish();

 private:
  struct Level {
    int src_w = 0, src_h = 0;  // the level it is made from
    int seen = 0;              // rows of that level taken so far
    std::vector<uint32_t> pending;
    Image img;
  };
  void push(size_t level, const uint32_t* px);
  std::vector<Level> levels_;
};

// A picture scaled to w × h (each at least 1) whose pixels are rendered, tile by tile, the first
// time a rectangle covering them is prepared: a copy far larger than the window costs only the
// part on screen.
class ScaledCopy {
 public:
  // `storage` may hold the pixels of a copy no longer needed, reused to spare an allocation.
  ScaledCopy(Halvings& from, int w, int h, std::vector<uint32_t> storage = {});
  ScaledCopy(const ScaledCopy&) = delete;
  ScaledCopy& operator=(const ScaledCopy&) = delete;

  // Renders what is not yet rendered of the pixels within r (copy pixels; clipped to the copy).
  void prepare(IRect r);
  // The copy; pixels outside every prepared rectangle are unspecified.
  const Image& image() const { return img_; }
  // Hands over the copy (or, once done with it, its storage for the next one), leaving it empty.
  Image take();

 private:
  static constexpr int kTile = 32;
  void render(int x0, int y0, int x1, int y1);

  const Image& src_;
  ScaleTaps tx_, ty_;
  Image img_;
  int cols_ = 0, rows_ = 0;    // tiles across and down
  std::vector<uint8_t> done_;  // per tile, row by row: rendered yet
};

}  // namespace render
