/*
 * Holds a sequence of block pointers in immutable chunks held by shared pointers, with `ends_`
 * giving the position one past each chunk's last block. Lookups search `ends_`; an edit builds new
 * chunks around the stretch it touches and keeps the rest. The comparisons profit from this,
 * passing a chunk that both sequences share in one step.
 */
#include "doc-core/block_seq.h"

#include <algorithm>

namespace editor {

const BlockPtr& BlockSeq::operator[](std::size_t i) const {
  // Finds the first chunk that ends after i: with ends 3 and 7, position 3 is in chunk 1. i must
  // be below size(), or there is no such chunk.
  const auto c = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
  return (*chunks_[c])[i - start_of(c)];
}

void BlockSeq::replace(std::size_t pos, std::size_t count, std::vector<BlockPtr> with) {
  const std::size_t n = size();
  pos = std::min(pos, n);
  count = std::min(count, n - pos);
  // Changing nothing leaves every chunk shared as it was.
  if (count == 0 && with.empty()) return;
  // The chunks [a, b) the stretch lies in; an insertion goes into the chunk at its place, or the
  // last one at the end.
  std::size_t a = 0, b = 0;
  if (!chunks_.empty()) {
    a = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), pos) - ends_.begin());
    a = std::min(a, chunks_.size() - 1);
    // lower_bound stops at the chunk holding the last removed block: with ends 3 and 7, removing
    // up to 3 touches chunk 0 alone. For an insertion at 3 it would end before chunk 1, where `a`
    // is, so the next line raises b to a + 1.
    b = static_cast<std::size_t>(std::lower_bound(ends_.begin(), ends_.end(), pos + count) - ends_.begin()) + 1;
    b = std::min(std::max(b, a + 1), chunks_.size());
  }
  std::size_t lo = start_of(a);
  const std::size_t hi = b > 0 ? ends_[b - 1] : 0;
  // A short result takes in its neighbours so that chunks do not dwindle.
  std::size_t total = (pos - lo) + with.size() + (hi - pos - count);
  if (total < kChunk / 2 && a > 0) {
    --a;
    total += chunks_[a]->size();
    lo = start_of(a);
  }
  // The right neighbour is taken only if the left one did not already make the piece long enough.
  if (total < kChunk / 2 && b < chunks_.size()) {
    total += chunks_[b++]->size();
  }
  Chunk piece;
  piece.reserve(total);
  // `g` counts positions in the whole sequence, so it advances over skipped blocks too. The
  // pointers are copied, since other sequences may hold the old chunks.
  for (std::size_t c = a, g = lo; c < b; ++c)
    for (const BlockPtr& p : *chunks_[c])
      if (g++ < pos) piece.push_back(p);
  std::move(with.begin(), with.end(), std::back_inserter(piece));
  for (std::size_t c = a, g = lo; c < b; ++c)
    for (const BlockPtr& p : *chunks_[c])
      if (g++ >= pos + count) piece.push_back(p);

  // Even chunks of at most kChunk blocks.
  const std::size_t k = (piece.size() + kChunk - 1) / kChunk;
  std::vector<std::shared_ptr<const Chunk>> made;
  made.reserve(k);
  for (std::size_t i = 0, from = 0; i < k; ++i) {
    const std::size_t to = piece.size() * (i + 1) / k;
    made.push_back(
        std::make_shared<const Chunk>(std::make_move_iterator(piece.begin() + static_cast<std::ptrdiff_t>(from)),
                                      std::make_move_iterator(piece.begin() + static_cast<std::ptrdiff_t>(to))));
    from = to;
  }
  const auto at = chunks_.begin() + static_cast<std::ptrdiff_t>(a);
  chunks_.insert(chunks_.erase(at, chunks_.begin() + static_cast<std::ptrdiff_t>(b)),
                 std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  ends_.resize(chunks_.size());
  // Chunks before `a` keep their ends; all from there on are recounted, as the edit may have
  // shifted them.
  for (std::size_t c = a, e = lo; c < chunks_.size(); ++c) ends_[c] = e += chunks_[c]->size();
}

std::size_t BlockSeq::same_prefix(const BlockSeq& o) const {
  std::size_t k = 0;
  std::size_t a = 0, b = 0, ai = 0, bi = 0;  // the current chunks and the place in each
  while (a < chunks_.size() && b < o.chunks_.size()) {
    const Chunk& x = *chunks_[a];
    const Chunk& y = *o.chunks_[b];
    // Whole chunks are skipped only when both sides stand at a chunk's start; otherwise the walk
    // goes block by block until the boundaries meet again.
    if (ai == 0 && bi == 0 && chunks_[a] == o.chunks_[b]) {
      k += x.size();
      ++a;
      ++b;
      continue;
    }
    if (x[ai] != y[bi]) break;
    ++k;
    if (++ai == x.size()) ++a, ai = 0;
    if (++bi == y.size()) ++b, bi = 0;
  }
  return k;
}

// `limit` caps the count, so a caller can keep the suffix from overlapping a prefix already
// matched: from [A] to [A, A] both would otherwise claim the same single block.
std::size_t BlockSeq::same_suffix(const BlockSeq& o, std::size_t limit) const {
  std::size_t k = 0;
  // One past the current chunks, and how many blocks of each were passed from its end.
  std::size_t a = chunks_.size(), b = o.chunks_.size(), ai = 0, bi = 0;
  while (k < limit && a > 0 && b > 0) {
    const Chunk& x = *chunks_[a - 1];
    const Chunk& y = *o.chunks_[b - 1];
    // A shared chunk that would exceed `limit` is walked block by block instead, so the count
    // stops exactly there.
    if (ai == 0 && bi == 0 && chunks_[a - 1] == o.chunks_[b - 1] && k + x.size() <= limit) {
      k += x.size();
      --a;
      --b;
      continue;
    }
    if (x[x.size() - 1 - ai] != y[y.size() - 1 - bi]) break;
    ++k;
    if (++ai == x.size()) --a, ai = 0;
    if (++bi == y.size()) --b, bi = 0;
  }
  return k;
}

}  // namespace editor
