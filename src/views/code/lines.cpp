/*
 * Stores a text's lines in chunks held by shared pointers, so copying a Lines copies pointers and
 * a later edit duplicates just the chunks it touches. Writers call own() before changing a chunk,
 * and rebuild_index() once chunk sizes or counts have changed. Lookups rely on the resulting
 * starts_ and n_, and on no chunk being empty. The comparisons use the sharing too, skipping
 * chunks that both texts hold at matching places.
 */
#include "views/code/lines.h"

#include <algorithm>

namespace views::code {

Lines::Lines() : Lines(std::vector<std::string>{std::string()}) {}

Lines::Lines(std::vector<std::string> lines) {
  // Moves the strings in groups of 64. An empty vector gives no chunks and a size of 0.
  for (size_t i = 0; i < lines.size(); i += kChunk) {
    size_t end = std::min(lines.size(), i + kChunk);
    chunks_.push_back(std::make_shared<Chunk>(std::make_move_iterator(lines.begin() + i),
                                              std::make_move_iterator(lines.begin() + end)));
  }
  rebuild_index();
}

void Lines::rebuild_index() {
  starts_.resize(chunks_.size());
  n_ = 0;
  for (size_t c = 0; c < chunks_.size(); ++c) {
    starts_[c] = n_;
    n_ += chunks_[c]->size();
  }
}

size_t Lines::chunk_of(size_t i) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

// Replaces the pointer when the chunk is shared, so references into it must be taken after this
// call.
void Lines::own(size_t c) {
  if (chunks_[c].use_count() > 1) chunks_[c] = std::make_shared<Chunk>(*chunks_[c]);
}

const std::string& Lines::operator[](size_t i) const {
  size_t c = chunk_of(i);
  return (*chunks_[c])[i - starts_[c]];
}

// Do not keep the reference across a copy of this Lines: the chunk is shared again then, and a
// write through it would change the copy too.
std::string& Lines::mut(size_t i) {
  size_t c = chunk_of(i);
  own(c);
  return (*chunks_[c])[i - starts_[c]];
}

// The chunk must already be owned, because its strings are moved out. Cutting waits until 128
// lines are exceeded: 130 lines become 64, 64 and 2. starts_ is stale until rebuild_index() runs.
void Lines::split_big(size_t c) {
  if (chunks_[c]->size() <= 2 * kChunk) return;
  Chunk& big = *chunks_[c];
  std::vector<std::shared_ptr<Chunk>> parts;
  for (size_t i = 0; i < big.size(); i += kChunk) {
    size_t end = std::min(big.size(), i + kChunk);
    parts.push_back(
        std::make_shared<Chunk>(std::make_move_iterator(big.begin() + i), std::make_move_iterator(big.begin() + end)));
  }
  chunks_.erase(chunks_.begin() + c);
  chunks_.insert(chunks_.begin() + c, parts.begin(), parts.end());
}

void Lines::insert(size_t at, std::vector<std::string> lines) {
  if (lines.empty()) return;
  at = std::min(at, n_);
  size_t c;
  size_t off;
  if (chunks_.empty()) {
    chunks_.push_back(std::make_shared<Chunk>());
    c = 0;
    off = 0;
  } else if (at == n_) {
    c = chunks_.size() - 1;
    off = chunks_[c]->size();
  } else {
    // An index on a chunk boundary goes to the front of the later chunk.
    c = chunk_of(at);
    off = at - starts_[c];
  }
  own(c);
  Chunk& ch = *chunks_[c];
  ch.insert(ch.begin() + off, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  split_big(c);
  rebuild_index();
}

void Lines::erase(size_t first, size_t last) {
  last = std::min(last, n_);
  if (first >= last) return;
  size_t c = chunk_of(first);
  // `first` stays put while `last` shrinks. With three chunks of 64, erasing [60, 140) takes 4
  // lines from the first, then all 64 of the second, which is dropped, then 12 from the third.
  // Erasing all lines leaves no chunks.
  while (first < last) {
    own(c);
    Chunk& ch = *chunks_[c];
    size_t off = first - starts_[c];
    size_t take = std::min(ch.size() - off, last - first);
    ch.erase(ch.begin() + off, ch.begin() + off + take);
    last -= take;
    if (ch.empty()) {
      chunks_.erase(chunks_.begin() + c);
      starts_.erase(starts_.begin() + c);
    } else {
      ++c;
    }
    // Later chunks keep their starts relative to `first`, which no longer moves.
    for (size_t k = c; k < starts_.size(); ++k) starts_[k] -= take;
  }
  rebuild_index();
}

std::vector<std::string> Lines::to_vector() const {
  std::vector<std::string> out;
  out.reserve(n_);
  for (const auto& ch : chunks_) out.insert(out.end(), ch->begin(), ch->end());
  return out;
}

size_t Lines::first_difference(const Lines& a, const Lines& b) {
  size_t n = std::min(a.n_, b.n_);
  size_t i = 0;
  // The chunk cursors only move forward along with i, which spares a search per line.
  size_t ca = 0, cb = 0;
  while (i < n) {
    while (a.starts_[ca] + a.chunks_[ca]->size() <= i) ++ca;
    while (b.starts_[cb] + b.chunks_[cb]->size() <= i) ++cb;
    // Whole shared chunks at the same place are equal without comparing text.
    if (a.chunks_[ca] == b.chunks_[cb] && a.starts_[ca] == i && b.starts_[cb] == i) {
      i += a.chunks_[ca]->size();
      continue;
    }
    if ((*a.chunks_[ca])[i - a.starts_[ca]] != (*b.chunks_[cb])[i - b.starts_[cb]]) return i;
    ++i;
  }
  return n;
}

size_t Lines::common_suffix(const Lines& a, const Lines& b, size_t limit) {
  limit = std::min({limit, a.n_, b.n_});
  size_t e = 0;  // lines matched from the end
  size_t ca = a.chunks_.size(), cb = b.chunks_.size();
  while (e < limit) {
    size_t ia = a.n_ - 1 - e, ib = b.n_ - 1 - e;
    while (a.starts_[ca - 1] > ia) --ca;
    while (b.starts_[cb - 1] > ib) --cb;
    const size_t sa = a.starts_[ca - 1], sb = b.starts_[cb - 1];
    // A shared chunk that ends at the same distance from both ends is equal without comparing.
    if (a.chunks_[ca - 1] == b.chunks_[cb - 1] && sa + a.chunks_[ca - 1]->size() - 1 == ia &&
        sb + b.chunks_[cb - 1]->size() - 1 == ib) {
      // A shared chunk may hold more lines than the limit still allows, so the jump is capped.
      e = std::min(limit, e + a.chunks_[ca - 1]->size());
      continue;
    }
    if ((*a.chunks_[ca - 1])[ia - sa] != (*b.chunks_[cb - 1])[ib - sb]) break;
    ++e;
  }
  return e;
}

}  // namespace views::code
