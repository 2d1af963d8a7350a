/*
 * Keeps undo and redo snapshots of the node list that share unchanged nodes. The view reports its
 * changes through touched, inserted, kept and replaced, which clear the records that no longer
 * hold; take() then rebuilds only those. checkpoint() pushes such a snapshot and step() exchanges
 * one with the live list.
 */
#include "views/board/board_history.h"

namespace views::board {

void History::dirty_from(size_t i) {
  // An insertion or removal shifts all later nodes across chunk borders, so a change at 40 clears
  // chunk 1 and those after it.
  for (size_t c = i / kChunk; c < chunks_.size(); ++c) chunks_[c].reset();
}

void History::touched(size_t i) {
  if (i < live_.size()) live_[i].reset();
  if (i / kChunk < chunks_.size()) chunks_[i / kChunk].reset();
}

void History::inserted(size_t i) {
  if (i > live_.size()) i = live_.size();
  live_.insert(live_.begin() + static_cast<ptrdiff_t>(i), nullptr);
  dirty_from(i);
}

void History::kept(const std::vector<bool>& keep) {
  size_t out = 0, first = live_.size();
  for (size_t i = 0; i < live_.size(); ++i) {
    if (i < keep.size() && !keep[i]) {
      // Nodes before the first removed one have not moved, so their chunks stay valid.
      first = std::min(first, i);
      continue;
    }
    live_[out++] = std::move(live_[i]);
  }
  live_.resize(out);
  dirty_from(first);
}

void History::replaced(size_t n) {
  live_.assign(n, nullptr);
  chunks_.clear();
}

History::Snapshot History::take(const std::vector<doc::Node>& nodes, const std::vector<std::string>& selection) {
  // The live list and the record of it always have the same length; a mismatch would mean a
  // change the view did not report, so nothing recorded is trusted then.
  if (live_.size() != nodes.size()) replaced(nodes.size());
  // Rounds up: 33 nodes need 2 chunks.
  size_t n_chunks = (nodes.size() + kChunk - 1) / kChunk;
  chunks_.resize(n_chunks);
  Snapshot s;
  s.chunks.reserve(n_chunks);
  for (size_t c = 0; c < n_chunks; ++c) {
    if (!chunks_[c]) {
      auto chunk = std::make_shared<Chunk>();
      size_t end = std::min(nodes.size(), (c + 1) * kChunk);
      chunk->reserve(end - c * kChunk);
      for (size_t i = c * kChunk; i < end; ++i) {
        if (!live_[i]) live_[i] = std::make_shared<const doc::Node>(nodes[i]);
        chunk->push_back(live_[i]);
      }
      chunks_[c] = std::move(chunk);
    }
    s.chunks.push_back(chunks_[c]);
  }
  s.selection = selection;
  return s;
}

void History::checkpoint(const std::vector<doc::Node>& nodes, const std::vector<std::string>& selection) {
  lists().push(take(nodes, selection));
}

bool History::step(bool redo, std::vector<doc::Node>& nodes, std::vector<std::string>& selection) {
  auto swap = [&](Snapshot s) {
    // Taken before the list is cleared, as this state goes to the opposite stack.
    Snapshot now = take(nodes, selection);
    nodes.clear();
    live_.clear();
    for (auto& chunk : s.chunks)
      for (auto& p : *chunk) {
        nodes.push_back(*p);
        live_.push_back(p);
      }
    // Reusing the snapshot's pointers means the next take() has nothing to copy.
    chunks_ = s.chunks;
    selection = std::move(s.selection);
    return now;
  };
  return redo ? lists().redo(swap) : lists().undo(swap);
}

}  // namespace views::board
