#pragma once
// Which rows of a frame a repaint changed, found without reading the frame. While the frame is
// painted, every drawing adds a digest of itself (what it draws and the painter's state: transform,
// clip, shadow) to each device row it can reach. A row reached by the same drawings in the same
// order as in the frame before holds the same pixels, since every frame paints all of its pixels;
// only the other rows need to reach the screen. Pictures are drawn from pixels that may change
// behind their names, so the rows they reach always count as changed.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "render/geom.h"

namespace render {

// A running digest of one drawing's fields.
class OpDigest {
 public:
  explicit OpDigest(uint64_t kind) : h_(mix(0x243F6A8885A308D3ull, kind)) {}
  OpDigest& u64(uint64_t v) {
    h_ = mix(h_, v);
    return *this;
  }
  OpDigest& f32(float f);
  OpDigest& text(std::string_view s);
  uint64_t value() const { return h_; }

  static uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }

 private:
  uint64_t h_;
};

class Damage {
 public:
  // Starts a frame of w × h device pixels. The frame before counts only when it had the same
  // size and reached the screen (`shown`); otherwise every row has changed.
  void begin(int32_t w, int32_t h, bool shown);
  // A drawing that can reach device rows [top, bottom) (cut to the frame).
  void add(double top, double bottom, uint64_t digest);
  // A drawing whose pixels may differ with the same digest: its rows count as changed.
  void add_changing(double top, double bottom);
  // Every row counts as changed.
  void force() { all_ = true; }
  // The changed rows, as full-width rectangles, spans less than 8 rows apart joined. Worked
  // out once per frame: drawings added later are not counted. Valid until the next begin.
  std::span<const IRect> changed();
  bool all() const { return all_; }

 private:
  std::vector<uint64_t> rows_, last_;
  std::vector<uint8_t> changing_;
  std::vector<IRect> out_;
  int32_t w_ = 0, h_ = 0;
  bool all_ = true, done_ = false;
};

}  // namespace render
