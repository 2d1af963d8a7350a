#pragma once
// The page's lines in order with their laid-out cores and their places on the page. Lines are
// kept in blocks of a few hundred, each line placed relative to its block and each block
// relative to the page, so that replacing, inserting or removing a line re-places one block
// and then the blocks' starts, not every later line. A line not laid out yet stands in with
// one row of an estimated height.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "md/md_pos.h"

namespace md {

struct LineCore;

class LineStack {
 public:
  // Lines per block: a block is split at twice this and merged into a neighbour below a quarter.
  static constexpr std::size_t kBlock = 256;

  explicit LineStack(float page_top) : page_top_(page_top) {}

  std::size_t size() const { return size_; }
  // Rows of the page, and the page y below the last one (as of the last place()).
  std::size_t row_count() const { return rows_; }
  float bottom() const;

  // n lines, none laid out.
  void reset(std::size_t n);
  // Lines [lo, old_hi) become new_hi − lo lines not laid out.
  void splice(std::size_t lo, std::size_t old_hi, std::size_t new_hi);

  // A line's content: a laid-out core, or hidden (one row of height 0), or not laid out yet
  // (core null: one row of the estimated height). len is the line's length in bytes, the end
  // of the single row of a hidden or pending line.
  void set(std::size_t i, std::shared_ptr<const LineCore> core);
  void set_hidden(std::size_t i, std::shared_ptr<const LineCore> core, std::size_t len);
  void set_pending(std::size_t i, std::size_t len, float est);
  const std::shared_ptr<const LineCore>& core(std::size_t i) const { return slot(i).core; }
  bool hidden(std::size_t i) const { return slot(i).hidden; }

  // Brings the places up to date after sets and splices: the changed blocks, then every
  // block's start.
  void place();

  // Places (as of the last place()): the page y of a line's first row (after its gap), its
  // height, its rows [first, end), one row, the row under a page y (the first whose bottom is
  // below it, else the last) and the first line whose bottom is at or below a page y.
  float top(std::size_t i) const;
  float height(std::size_t i) const;
  std::pair<std::size_t, std::size_t> rows_of(std::size_t i) const;
  Row row(std::size_t r) const;
  std::size_t row_at(float y) const;
  std::size_t line_from(float y) const;

 private:
  struct Slot {
    std::shared_ptr<const LineCore> core;
    std::size_t len = 0;
    float est = 0;
    float y = 0;       // top (after the gap) from the block's top
    uint32_t row = 0;  // first row from the block's first row
    bool hidden = false;
  };
  struct Chunk {
    std::vector<Slot> lines;
    std::size_t first_line = 0, first_row = 0;
    float top = 0, height = 0;
    uint32_t rows = 0;
    bool stale = true;
  };
  static uint32_t slot_rows(const Slot& s);
  static float slot_height(const Slot& s);
  std::size_t chunk_of(std::size_t line) const;
  const Slot& slot(std::size_t i) const;
  Slot& slot(std::size_t i);
  void renumber(std::size_t from_chunk);
  void balance(std::size_t c);

  float page_top_;
  std::vector<Chunk> chunks_;
  std::size_t size_ = 0, rows_ = 0;
  mutable std::size_t hint_ = 0;  // the chunk of the last line looked up
};

}  // namespace md
