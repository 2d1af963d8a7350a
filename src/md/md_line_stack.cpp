/*
 * Holds one slot per line in blocks and answers where a line or row lies, and what lies at a
 * height, by searching the blocks and then the slots of one block. A slot's y and row count from
 * its block's start, so a block can move without touching its slots. Writing a slot marks its
 * block stale; place then works out the stale blocks again and sets every block's top and first
 * row. After a change, place must run before positions or rows are asked for.
 */
#include "md/md_line_stack.h"

#include <algorithm>

#include "md/md_layout.h"

namespace md {

// A hidden or pending line still counts as one row, so that every line has a row number and row
// can find it; only its height may be zero.
uint32_t LineStack::slot_rows(const Slot& s) {
  if (s.hidden || !s.core) return 1;
  return static_cast<uint32_t>(s.core->rows.size());
}

float LineStack::slot_height(const Slot& s) {
  if (s.hidden) return 0;
  return s.core ? s.core->height : s.est;
}

float LineStack::bottom() const { return chunks_.empty() ? page_top_ : chunks_.back().top + chunks_.back().height; }

void LineStack::reset(std::size_t n) {
  chunks_.clear();
  for (std::size_t i = 0; i < n; i += kBlock) {
    Chunk c;
    c.first_line = i;
    c.lines.resize(std::min(kBlock, n - i));
    chunks_.push_back(std::move(c));
  }
  size_ = n;
  rows_ = 0;
  hint_ = 0;
}

// Tries the last block found and the one after it, which makes a walk down the lines cheap, then
// searches. Const lookups write hint_ too. The line must be below size_.
std::size_t LineStack::chunk_of(std::size_t line) const {
  auto in = [&](std::size_t c) {
    return c < chunks_.size() && chunks_[c].first_line <= line &&
           line < chunks_[c].first_line + chunks_[c].lines.size();
  };
  if (in(hint_)) return hint_;
  if (in(hint_ + 1)) return ++hint_;
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), line,
                             [](std::size_t v, const Chunk& c) { return v < c.first_line; });
  hint_ = static_cast<std::size_t>(it - chunks_.begin()) - 1;
  return hint_;
}

const LineStack::Slot& LineStack::slot(std::size_t i) const {
  const Chunk& c = chunks_[chunk_of(i)];
  return c.lines[i - c.first_line];
}

// Marks the block stale whether or not the caller writes, so use it for changes only.
LineStack::Slot& LineStack::slot(std::size_t i) {
  Chunk& c = chunks_[chunk_of(i)];
  c.stale = true;
  return c.lines[i - c.first_line];
}

void LineStack::renumber(std::size_t from) {
  std::size_t line = from > 0 ? chunks_[from - 1].first_line + chunks_[from - 1].lines.size() : 0;
  for (std::size_t c = from; c < chunks_.size(); ++c) {
    chunks_[c].first_line = line;
    line += chunks_[c].lines.size();
  }
  size_ = line;
}

// Splits a block grown past twice the block size and merges one shrunk below a quarter of it
// into a neighbour, so that a block stays cheap to re-place and the blocks few.
void LineStack::balance(std::size_t c) {
  if (c >= chunks_.size()) return;
  if (chunks_[c].lines.size() < kBlock / 4 && chunks_.size() > 1) {
    // The left block of the pair to merge: the small one and its successor, or its predecessor if
    // it is the last. The result may be too big, hence the split test afterwards.
    const std::size_t into = c + 1 < chunks_.size() ? c : c - 1;
    Chunk& a = chunks_[into];
    Chunk& b = chunks_[into + 1];
    a.lines.insert(a.lines.end(), std::make_move_iterator(b.lines.begin()), std::make_move_iterator(b.lines.end()));
    a.stale = true;
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(into) + 1);
    c = into;
  }
  if (chunks_[c].lines.size() > 2 * kBlock) {
    std::vector<Chunk> parts;
    std::vector<Slot>& all = chunks_[c].lines;
    for (std::size_t i = 0; i < all.size(); i += kBlock) {
      Chunk p;
      // A rest below one and a half blocks stays whole, which avoids a tiny last part: 2.25 blocks
      // of lines split into 1 and 1.25.
      const std::size_t e = all.size() - i < kBlock + kBlock / 2 ? all.size() : i + kBlock;
      p.lines.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(i)),
                     std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(e)));
      parts.push_back(std::move(p));
      if (e == all.size()) break;
    }
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c), std::make_move_iterator(parts.begin()),
                   std::make_move_iterator(parts.end()));
  }
  renumber(c > 0 ? c - 1 : 0);
}

// Puts new_hi − lo empty slots in place of lines [lo, old_hi); the other lines keep theirs. The
// caller then fills the new ones.
void LineStack::splice(std::size_t lo, std::size_t old_hi, std::size_t new_hi) {
  if (chunks_.empty()) {
    reset(new_hi);
    return;
  }
  lo = std::min(lo, size_);
  old_hi = std::min(std::max(old_hi, lo), size_);
  // The removed lines, block by block; a block left empty goes.
  std::size_t c = lo < size_ ? chunk_of(lo) : chunks_.size() - 1;
  std::size_t off = lo - chunks_[c].first_line;
  // Removing 9 lines from offset 3 of a 10-line block takes 7 there and 2 from the next. A block
  // can become empty only when off is 0, so off also fits the block that slides into its index.
  for (std::size_t left = old_hi - lo; left > 0;) {
    Chunk& ch = chunks_[c];
    const std::size_t take = std::min(left, ch.lines.size() - off);
    ch.lines.erase(ch.lines.begin() + static_cast<std::ptrdiff_t>(off),
                   ch.lines.begin() + static_cast<std::ptrdiff_t>(off + take));
    ch.stale = true;
    left -= take;
    if (ch.lines.empty() && chunks_.size() > 1) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    } else if (left > 0) {
      ++c;
      off = 0;
    }
  }
  if (c >= chunks_.size()) c = chunks_.size() - 1;
  // First lines and size_ must be right again before chunk_of looks for lo below.
  renumber(c > 0 ? c - 1 : 0);
  // The new lines go where the removed ones were: into the block holding line lo, or at the
  // end of the last block.
  if (new_hi > lo) {
    c = lo < size_ ? chunk_of(lo) : chunks_.size() - 1;
    Chunk& ch = chunks_[c];
    ch.lines.insert(ch.lines.begin() + static_cast<std::ptrdiff_t>(lo - ch.first_line), new_hi - lo, Slot{});
    ch.stale = true;
  }
  balance(c);
  hint_ = 0;
}

void LineStack::set(std::size_t i, std::shared_ptr<const LineCore> core) {
  Slot& s = slot(i);
  s.core = std::move(core);
  s.hidden = false;
}

// Keeps the length because row reports it as the end of the hidden line's single row.
void LineStack::set_hidden(std::size_t i, std::shared_ptr<const LineCore> core, std::size_t len) {
  Slot& s = slot(i);
  s.core = std::move(core);
  s.len = len;
  s.hidden = true;
}

void LineStack::set_pending(std::size_t i, std::size_t len, float est) {
  Slot& s = slot(i);
  s.core.reset();
  s.len = len;
  s.est = est;
  s.hidden = false;
}

// Settles slots in stale blocks only, then stacks all blocks from page_top_. A heading's gap is
// added before its y, so top gives the position below the gap.
void LineStack::place() {
  float top = page_top_;
  std::size_t row = 0;
  for (Chunk& c : chunks_) {
    if (c.stale) {
      float y = 0;
      uint32_t r = 0;
      for (Slot& s : c.lines) {
        if (!s.hidden && s.core) y += s.core->gap;
        s.y = y;
        s.row = r;
        r += slot_rows(s);
        y += slot_height(s);
      }
      c.height = y;
      c.rows = r;
      c.stale = false;
    }
    c.top = top;
    c.first_row = row;
    top += c.height;
    row += c.rows;
  }
  rows_ = row;
}

float LineStack::top(std::size_t i) const {
  const Chunk& c = chunks_[chunk_of(i)];
  return c.top + c.lines[i - c.first_line].y;
}

float LineStack::height(std::size_t i) const { return slot_height(slot(i)); }

std::pair<std::size_t, std::size_t> LineStack::rows_of(std::size_t i) const {
  const Chunk& c = chunks_[chunk_of(i)];
  const Slot& s = c.lines[i - c.first_line];
  const std::size_t first = c.first_row + s.row;
  return {first, first + slot_rows(s)};
}

// Takes the last block, then the last slot, that starts at or before r; r must be below rows_. A
// pending line comes back as one row of its estimated height.
Row LineStack::row(std::size_t r) const {
  auto ci = std::upper_bound(chunks_.begin(), chunks_.end(), r,
                             [](std::size_t v, const Chunk& c) { return v < c.first_row; });
  const Chunk& c = *std::prev(ci);
  const uint32_t in = static_cast<uint32_t>(r - c.first_row);
  auto si = std::upper_bound(c.lines.begin(), c.lines.end(), in, [](uint32_t v, const Slot& s) { return v < s.row; });
  const Slot& s = *std::prev(si);
  const std::size_t line = c.first_line + static_cast<std::size_t>(std::prev(si) - c.lines.begin());
  const float top = c.top + s.y;
  if (s.hidden) return {line, 0, s.len, 0, top, 0};
  if (!s.core) return {line, 0, s.len, 0, top, s.est};
  const CoreRow& cr = s.core->rows[in - s.row];
  return {line, cr.start, cr.end, cr.x0, top + cr.y, cr.h};
}

// Finds the first row whose bottom lies below y, so a gap belongs to the line under it. A y past
// the end gives the last row.
std::size_t LineStack::row_at(float y) const {
  if (rows_ == 0) return 0;
  auto ci =
      std::partition_point(chunks_.begin(), chunks_.end(), [&](const Chunk& c) { return !(y < c.top + c.height); });
  if (ci == chunks_.end()) return rows_ - 1;
  const Chunk& c = *ci;
  auto si = std::partition_point(c.lines.begin(), c.lines.end(),
                                 [&](const Slot& s) { return !(y < c.top + s.y + slot_height(s)); });
  // The block's bottom and its last slot's bottom are summed in a different order, so float
  // rounding can leave y past every slot.
  if (si == c.lines.end()) si = std::prev(si);
  const Slot& s = *si;
  const std::size_t first = c.first_row + s.row;
  if (s.hidden || !s.core) return first;
  const float top = c.top + s.y;
  const auto& rows = s.core->rows;
  auto ri = std::partition_point(rows.begin(), rows.end(), [&](const CoreRow& cr) { return !(y < top + cr.y + cr.h); });
  if (ri == rows.end()) ri = std::prev(ri);
  return first + static_cast<std::size_t>(ri - rows.begin());
}

// Unlike row_at, counts a line that ends exactly at y: with lines at 0 to 25 and 25 to 50, y = 25
// gives the first here and the second there. Returns size_ when all end above y.
std::size_t LineStack::line_from(float y) const {
  auto ci = std::partition_point(chunks_.begin(), chunks_.end(), [&](const Chunk& c) { return c.top + c.height < y; });
  if (ci == chunks_.end()) return size_;
  const Chunk& c = *ci;
  auto si = std::partition_point(c.lines.begin(), c.lines.end(),
                                 [&](const Slot& s) { return c.top + s.y + slot_height(s) < y; });
  return c.first_line + static_cast<std::size_t>(si - c.lines.begin());
}

}  // namespace md
