#pragma once
// A document laid out from its start only as far as it is needed, the rest waiting. The front is
// an ordinary `LayoutPair` over the first blocks, exactly as a whole layout has them; `Rest` holds
// every later block with its word and character counts and, once it has been laid out, its lines
// as last placed, so that laying it out again re-places it without measuring. Edits replace only
// the blocks they changed, after moving the front's end back to the first of them; idle steps
// place the waiting blocks where the flow puts them, which makes the page count exact without
// making the front longer. Every block the front holds, and the page count once the rest is
// settled, equal what `relayout` of the whole document gives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "doc-core/layout.h"

namespace layout {

// Where the flow stands: the page, the next slot and y in the content area.
struct FlowAt {
  std::uint32_t page = 0;
  std::uint32_t slot = 0;
  float y = 0;
  bool operator==(const FlowAt&) const = default;
};

struct Rest {
  // One waiting block; small while it was never laid out, since long documents have many.
  struct Entry {
    model::Stats stats;
    std::unique_ptr<model::Block> block;  // the block as laid out; none while it never was
    std::vector<Line> lines;              // its lines as last placed
    std::unique_ptr<TableMeasure> table;  // a table's measures
    std::uint64_t number = 0;             // its list number when last placed
    FlowAt at, end;                       // the flow at its start and after it when last placed
    bool placed = false;

    Entry() = default;
    Entry(Entry&&) = default;
    Entry& operator=(Entry&&) = default;
    Entry(const Entry& o);
    Entry& operator=(const Entry& o) { return *this = Entry(o); }
  };
  // The waiting blocks, the last block of the document first: the next one is at the back.
  std::vector<Entry> entries;
  // Counted in reading order from the next block: the first `settled` lie where the flow from the
  // front puts them; from `chain` on, each lies where the one before it left the flow.
  std::size_t settled = 0, chain = 0;
  std::size_t unmeasured = 0;  // entries never laid out
  model::Stats total;          // counts of the whole document

  std::size_t size() const { return entries.size(); }
  bool done() const { return settled == entries.size(); }
};

// How far the front must reach: past the block of that index, and past the end of that page.
struct Reach {
  std::size_t block = 0;
  std::uint32_t page = 0;
};

// Nothing laid out: every block of the document waits, with its counts.
void start(const model::Doc& doc, LayoutPair& front, Rest& rest);
// Brings the front and the rest up to date with the document after edits, without laying anything
// out: the front ends before the first changed block and the changed blocks wait, counted. The
// hint says what the caller knows of the edits, as for `relayout`; blocks that were never laid out
// cannot be compared, so without a hint they count as changed.
void catch_up(const model::Doc& doc, LayoutPair& front, Rest& rest, Unchanged hint);
// Lays out the next waiting blocks until the front reaches as asked or holds the whole document.
void extend(const model::Doc& doc, Metrics& metrics, LayoutPair& front, Rest& rest, Reach reach);
// One idle step: places waiting blocks in the rest (measuring those never laid out) for about
// `budget` units of work, a measured block costing `kMeasureCost`, a re-placed one 1 and a line.
// True while some are still to place.
inline constexpr std::size_t kMeasureCost = 64;
bool settle(const model::Doc& doc, Metrics& metrics, LayoutPair& front, Rest& rest, std::size_t budget);
// Every line forgotten (the metrics' answers changed): every block waits again, its counts kept.
void forget(LayoutPair& front, Rest& rest);
// The whole document's layout as the parts make it, leaving them as they are.
LayoutPair whole(const model::Doc& doc, Metrics& metrics, const LayoutPair& front, const Rest& rest);

}  // namespace layout
