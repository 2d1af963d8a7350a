#include "doc-core/layout_rest.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "doc-core/layout_flow.h"

namespace layout {

namespace {

using Entry = Rest::Entry;

void add(model::Stats& to, const model::Stats& s) {
  to.words += s.words;
  to.chars += s.chars;
}

void take(model::Stats& from, const model::Stats& s) {
  from.words -= s.words;
  from.chars -= s.chars;
}

// The i-th waiting block after the front, in reading order.
Entry& nth(Rest& rest, std::size_t i) { return rest.entries[rest.entries.size() - 1 - i]; }
const Entry& nth(const Rest& rest, std::size_t i) { return rest.entries[rest.entries.size() - 1 - i]; }

FlowAt end_of(const LayoutCache& c) {
  const BlockRec& r = c.recs.back();
  return {r.page, r.slot, r.y};
}

FlowAt flow_at(const Flow& f) { return {f.page, f.slot, f.y}; }

BlockRec rec_of(const Flow& f, const LayoutCache& c) {
  return {f.page, f.lines.size(), f.decos.size(), f.slot, f.y, static_cast<std::uint32_t>(c.tables.size())};
}

// The list counting as it stands before block `at`: it starts afresh after every block that is
// not a list paragraph.
ListCounter counter_before(const model::Doc& doc, std::size_t at) {
  std::size_t from = at;
  while (from > 0) {
    const model::Para* p = doc.blocks[from - 1].as_para();
    if (!p || !p->list) break;
    --from;
  }
  ListCounter c;
  for (std::size_t i = from; i < at; ++i) c.next(doc.blocks[i]);
  return c;
}

void empty_front(model::PageSize page, LayoutPair& front) {
  const auto [pw, ph] = model::page_px(page);
  Layout& lay = front.first;
  lay = Layout{};
  lay.page_width = pw;
  lay.page_height = ph;
  lay.margin = kMargin;
  LayoutCache& c = front.second;
  auto widths = std::move(c.marker_widths);
  c = LayoutCache{};
  c.page = page;
  c.recs.push_back(BlockRec{});
  c.marker_widths = std::move(widths);
}

// The page count: where the flow ends once everything is placed; until then, the pages the front
// and the settled blocks fill plus an estimate for the rest (from where the others were placed
// before, or from the pages per block so far).
void count_pages(LayoutPair& front, const Rest& rest) {
  const LayoutCache& c = front.second;
  const FlowAt fe = end_of(c);
  std::uint32_t pages = fe.page + 1;
  if (rest.done() && !rest.entries.empty()) {
    pages = rest.entries.front().end.page + 1;
  } else if (!rest.done()) {
    const std::size_t j = rest.settled;
    const FlowAt s = j == 0 ? fe : nth(rest, j - 1).end;
    const Entry& first = nth(rest, j);
    const Entry& last = rest.entries.front();
    double est;
    if (first.placed && last.placed) {
      est = static_cast<double>(last.end.page) + static_cast<double>(s.page) - static_cast<double>(first.at.page);
    } else {
      const float hc = content_size(c.page).second;
      const double before = static_cast<double>(c.blocks.size() + j);
      const double filled = static_cast<double>(s.page) + static_cast<double>(s.y / hc);
      const double per = before > 0 && filled > 0 ? filled / before : 1.0 / 16;
      est = static_cast<double>(s.page) + per * static_cast<double>(rest.entries.size() - j);
    }
    pages = static_cast<std::uint32_t>(std::max(std::llround(est), static_cast<long long>(s.page))) + 1;
  }
  front.first.pages = pages;
}

// Moves the front's blocks from `at` on to the rest, as placed.
void cut(LayoutPair& front, Rest& rest, std::size_t at) {
  Layout& lay = front.first;
  LayoutCache& c = front.second;
  const std::size_t F = c.blocks.size();
  if (at >= F) return;
  const std::size_t moved = F - at, had = rest.entries.size(), settled = rest.settled, chain = rest.chain;
  if (rest.entries.capacity() < had + moved) rest.entries.reserve(std::max(had + moved, 2 * had));
  for (std::size_t j = F; j-- > at;) {
    const BlockRec& r = c.recs[j];
    const BlockRec& r2 = c.recs[j + 1];
    Entry e;
    e.stats = c.stats[j];
    e.number = c.numbers[j];
    e.at = {r.page, r.slot, r.y};
    e.end = {r2.page, r2.slot, r2.y};
    e.lines.assign(std::make_move_iterator(lay.lines.begin() + static_cast<std::ptrdiff_t>(r.line)),
                   std::make_move_iterator(lay.lines.begin() + static_cast<std::ptrdiff_t>(r2.line)));
    if (c.blocks[j].is_table()) e.table = std::make_unique<TableMeasure>(std::move(c.tables[r.table]));
    e.block = std::make_unique<model::Block>(std::move(c.blocks[j]));
    e.placed = true;
    rest.entries.push_back(std::move(e));
  }
  const BlockRec end = c.recs[at];
  lay.lines.resize(end.line);
  lay.decos.resize(end.deco);
  c.tables.resize(end.table);
  c.blocks.resize(at);
  c.numbers.resize(at);
  c.stats.resize(at);
  c.recs.resize(at + 1);
  // The moved blocks lie where the flow from the new end puts them, and so do the settled ones
  // behind them; when those reach into the chain, all of them form one.
  rest.settled = moved + settled;
  rest.chain = settled == had || chain < settled ? 0 : chain + moved;
}

// Replaces `removed` waiting blocks, from the `at`-th block of the document on, with `added` new
// ones of the document, not laid out.
void replace(const model::Doc& doc, LayoutPair& front, Rest& rest, std::size_t at, std::size_t removed,
             std::size_t added) {
  const std::size_t o = at - front.second.blocks.size();
  auto& v = rest.entries;
  const auto first = v.begin() + static_cast<std::ptrdiff_t>(v.size() - o - removed);
  const auto last = first + static_cast<std::ptrdiff_t>(removed);
  for (auto it = first; it != last; ++it) {
    take(rest.total, it->stats);
    if (!it->block) --rest.unmeasured;
  }
  std::vector<Entry> made(added);
  for (std::size_t t = 0; t < added; ++t) {
    Entry& e = made[added - 1 - t];
    e.stats = doc.blocks[at + t].stats();
    add(rest.total, e.stats);
  }
  rest.unmeasured += added;
  const std::size_t common = std::min(removed, added);
  std::move(made.begin() + static_cast<std::ptrdiff_t>(added - common), made.end(),
            last - static_cast<std::ptrdiff_t>(common));
  if (added > removed) {
    v.insert(first, std::make_move_iterator(made.begin()),
             std::make_move_iterator(made.begin() + static_cast<std::ptrdiff_t>(added - removed)));
  } else if (removed > added) {
    v.erase(first, first + static_cast<std::ptrdiff_t>(removed - added));
  }
  rest.settled = std::min(rest.settled, o);
  rest.chain = rest.chain >= o + removed ? rest.chain - removed + added : o + added;
}

// Places a block at the flow: the lines of its entry re-placed where they lie, or, when it was
// never laid out, measured into the flow. `measure` receives a table's measures.
void place(Flow& f, const model::Block& b, std::uint64_t number, Entry& e, bool measured, TableMeasure* measure) {
  if (const model::Para* p = b.as_para()) {
    if (measured) {
      f.para(*p, number, e.lines.data(), e.lines.size());
    } else {
      f.para(*p, number);
    }
  } else if (const model::Separator* s = b.as_sep()) {
    f.separator(*s);
  } else if (const model::Table* t = b.as_table()) {
    if (measured && e.table) {
      *measure = std::move(*e.table);
      f.table(*t, *measure, e.lines.data());
    } else {
      f.table(*t, *measure);
    }
  }
}

}  // namespace

Rest::Entry::Entry(const Entry& o)
    : stats(o.stats),
      block(o.block ? std::make_unique<model::Block>(*o.block) : nullptr),
      lines(o.lines),
      table(o.table ? std::make_unique<TableMeasure>(*o.table) : nullptr),
      number(o.number),
      at(o.at),
      end(o.end),
      placed(o.placed) {}

void start(const model::Doc& doc, LayoutPair& front, Rest& rest) {
  empty_front(doc.page, front);
  rest = Rest{};
  const std::size_t n = doc.blocks.size();
  rest.entries.resize(n);
  // Counting a long document reads runs spread over the heap: the runs a few blocks ahead are
  // fetched while these are counted, from the last block back, which a reader that just made the
  // blocks left in the caches.
  auto ahead = [&](std::size_t i, bool text) {
    if (const model::Para* p = doc.blocks[i].as_para())
      for (const model::Run& r : p->runs) {
        if (text) {
          __builtin_prefetch(r.text.data());
        } else {
          __builtin_prefetch(&r);
        }
      }
  };
  for (std::size_t i = n; i-- > 0;) {
    if (i >= 8) ahead(i - 8, false);
    if (i >= 4) ahead(i - 4, true);
    model::Stats s = doc.blocks[i].stats();
    add(rest.total, s);
    rest.entries[n - 1 - i].stats = s;
  }
  rest.unmeasured = n;
  rest.chain = n;
  count_pages(front, rest);
}

void catch_up(const model::Doc& doc, LayoutPair& front, Rest& rest, Unchanged hint) {
  LayoutCache& c = front.second;
  if (c.page != doc.page || c.recs.size() != c.blocks.size() + 1) {
    start(doc, front, rest);
    return;
  }
  const std::size_t n = doc.blocks.size(), F = c.blocks.size(), oc = F + rest.entries.size();
  auto old = [&](std::size_t k) -> const model::Block* {
    if (k < F) return &c.blocks[k];
    const Entry& e = nth(rest, k - F);
    return e.block ? &*e.block : nullptr;
  };
  // A block never laid out cannot be compared: a scan stops at it, a hint's edge passes it.
  auto same = [&](std::size_t i, std::size_t k) {
    const model::Block* o = old(k);
    return o && *o == doc.blocks[i];
  };
  auto fits = [&](std::size_t i, std::size_t k) {
    const model::Block* o = old(k);
    return !o || *o == doc.blocks[i];
  };
  const std::size_t mn = std::min(n, oc);
  const bool hinted = hint.prefix <= mn && hint.suffix <= mn - hint.prefix &&
                      (hint.prefix == 0 || fits(hint.prefix - 1, hint.prefix - 1)) &&
                      (hint.suffix == 0 || fits(n - hint.suffix, oc - hint.suffix));
  std::size_t prefix = hinted ? hint.prefix : 0;
  while (prefix < mn && same(prefix, prefix)) ++prefix;
  if (n == oc && prefix == n) return;
  std::size_t suffix = hinted ? std::min(hint.suffix, mn - prefix) : 0;
  while (suffix < mn - prefix && same(n - 1 - suffix, oc - 1 - suffix)) ++suffix;
  std::size_t had = oc;
  if (suffix == 0 && n > prefix + 1 && oc > prefix && doc.blocks.back().is_para() && old(oc - 1) &&
      !old(oc - 1)->is_para()) {
    // An edit appends a paragraph after a last block that is not one: the blocks before the new
    // last one may be the old ones, which then stay.
    std::size_t before = 0;
    while (before < std::min(n - 1, oc) - prefix && same(n - 2 - before, oc - 1 - before)) ++before;
    if (before > 0) {
      Entry e;
      e.stats = doc.blocks.back().stats();
      add(rest.total, e.stats);
      ++rest.unmeasured;
      rest.entries.insert(rest.entries.begin(), std::move(e));
      rest.settled = std::min(rest.settled, rest.entries.size() - 1);
      rest.chain = rest.entries.size() - 1;
      suffix = before + 1;
      ++had;
    }
  }
  cut(front, rest, prefix);
  replace(doc, front, rest, prefix, had - suffix - prefix, n - suffix - prefix);
  count_pages(front, rest);
}

void extend(const model::Doc& doc, Metrics& metrics, LayoutPair& front, Rest& rest, Reach reach) {
  Layout& lay = front.first;
  LayoutCache& c = front.second;
  auto reached = [&](std::uint32_t page) { return c.blocks.size() > reach.block && page > reach.page; };
  if (rest.entries.empty()) return;
  const auto [wc, hc] = content_size(c.page);
  const FlowAt fe = end_of(c);
  Flow f{metrics, c.marker_widths, wc, hc, fe.page, fe.y, fe.slot, std::move(lay.lines), std::move(lay.decos)};
  ListCounter counter = counter_before(doc, c.blocks.size());
  while (!rest.entries.empty() && !reached(f.page)) {
    Entry& e = rest.entries.back();
    const model::Block& b = doc.blocks[c.blocks.size()];
    const std::uint64_t number = counter.next(b);
    const bool exact = e.placed && e.at == flow_at(f) && e.number == number;
    c.recs.back() = rec_of(f, c);
    TableMeasure* measure = b.is_table() ? &c.tables.emplace_back() : nullptr;
    const std::size_t had = f.lines.size();
    place(f, b, number, e, e.block != nullptr, measure);
    if (f.lines.size() == had)
      f.lines.insert(f.lines.end(), std::make_move_iterator(e.lines.begin()), std::make_move_iterator(e.lines.end()));
    if (e.block) {
      c.blocks.push_back(std::move(*e.block));
    } else {
      c.blocks.push_back(b);
      --rest.unmeasured;
    }
    c.numbers.push_back(number);
    c.stats.push_back(e.stats);
    c.recs.push_back(rec_of(f, c));
    // A block that lies where it was placed before, followed by a chain, leaves every later one
    // where it lies too.
    const bool linked = rest.chain == 0;
    rest.entries.pop_back();
    rest.settled = exact && linked ? rest.entries.size() : rest.settled > 0 ? rest.settled - 1 : 0;
    rest.chain = rest.chain > 0 ? rest.chain - 1 : 0;
  }
  // The next block lying where it was placed, with a chain after it, leaves all of them settled:
  // the page count stays exact after an edit that moved nothing.
  if (!rest.entries.empty() && rest.settled == 0 && rest.chain == 0) {
    const Entry& e = rest.entries.back();
    if (e.placed && e.at == flow_at(f) && e.number == counter.next(doc.blocks[c.blocks.size()]))
      rest.settled = rest.entries.size();
  }
  lay.lines = std::move(f.lines);
  lay.decos = std::move(f.decos);
  count_pages(front, rest);
}

bool settle(const model::Doc& doc, Metrics& metrics, LayoutPair& front, Rest& rest, std::size_t budget) {
  if (rest.done()) return false;
  LayoutCache& c = front.second;
  const std::size_t F = c.blocks.size(), size = rest.entries.size();
  const auto [wc, hc] = content_size(c.page);
  const FlowAt s = rest.settled == 0 ? end_of(c) : nth(rest, rest.settled - 1).end;
  Flow f{metrics, c.marker_widths, wc, hc, s.page, s.y, s.slot, {}, {}};
  ListCounter counter = counter_before(doc, F + rest.settled);
  for (std::size_t r = rest.settled, work = 0; r < size && work < budget; ++r) {
    Entry& e = nth(rest, r);
    const model::Block& b = doc.blocks[F + r];
    const std::uint64_t number = counter.next(b);
    const FlowAt at = flow_at(f);
    if (e.placed && e.at == at && e.number == number) {
      // It lies where it was placed; so does everything after it once the chain begins.
      if (r >= rest.chain) {
        rest.settled = size;
        break;
      }
      f.page = e.end.page;
      f.slot = e.end.slot;
      f.y = e.end.y;
      rest.settled = r + 1;
      ++work;
      continue;
    }
    const bool was_placed = e.placed;
    const FlowAt was_end = e.end;
    TableMeasure made;
    if (!e.block) work += kMeasureCost;
    place(f, b, number, e, e.block != nullptr, &made);
    if (!e.block) {
      e.lines = std::move(f.lines);
      f.lines.clear();
      if (b.is_table()) e.table = std::make_unique<TableMeasure>(std::move(made));
      e.block = std::make_unique<model::Block>(b);
      --rest.unmeasured;
    } else if (b.is_table()) {
      e.table = std::make_unique<TableMeasure>(std::move(made));
    }
    f.decos.clear();
    work += 1 + e.lines.size();
    e.at = at;
    e.end = flow_at(f);
    e.number = number;
    e.placed = true;
    // The next block was placed after this one's old end: the chain starts after it now.
    if (!(was_placed && e.end == was_end)) rest.chain = std::max(rest.chain, r + 1);
    rest.settled = r + 1;
  }
  if (rest.done()) rest.chain = 0;
  count_pages(front, rest);
  return !rest.done();
}

void forget(LayoutPair& front, Rest& rest) {
  LayoutCache& c = front.second;
  const std::size_t F = c.blocks.size();
  std::vector<Entry> all(F + rest.entries.size());
  for (std::size_t j = 0; j < F; ++j) all[all.size() - 1 - j].stats = c.stats[j];
  for (std::size_t i = 0; i < rest.entries.size(); ++i) all[i].stats = rest.entries[i].stats;
  rest.entries = std::move(all);
  rest.unmeasured = rest.entries.size();
  rest.settled = 0;
  rest.chain = rest.entries.size();
  empty_front(c.page, front);
  count_pages(front, rest);
}

LayoutPair whole(const model::Doc& doc, Metrics& metrics, const LayoutPair& front, const Rest& rest) {
  // The front copied, and every waiting block placed after it from a copy of its lines.
  LayoutPair out = front;
  Layout& lay = out.first;
  LayoutCache& c = out.second;
  const auto [wc, hc] = content_size(c.page);
  const FlowAt fe = end_of(c);
  Flow f{metrics, c.marker_widths, wc, hc, fe.page, fe.y, fe.slot, std::move(lay.lines), std::move(lay.decos)};
  ListCounter counter = counter_before(doc, c.blocks.size());
  for (std::size_t r = 0; r < rest.entries.size(); ++r) {
    const Entry& had = nth(rest, r);
    const model::Block& b = doc.blocks[c.blocks.size()];
    const std::uint64_t number = counter.next(b);
    Entry e;
    if (had.block) {
      e.lines = had.lines;
      if (had.table) e.table = std::make_unique<TableMeasure>(*had.table);
    }
    c.recs.back() = rec_of(f, c);
    TableMeasure* measure = b.is_table() ? &c.tables.emplace_back() : nullptr;
    const std::size_t made = f.lines.size();
    place(f, b, number, e, had.block != nullptr, measure);
    if (f.lines.size() == made)
      f.lines.insert(f.lines.end(), std::make_move_iterator(e.lines.begin()), std::make_move_iterator(e.lines.end()));
    c.blocks.push_back(b);
    c.numbers.push_back(number);
    c.stats.push_back(had.stats);
    c.recs.push_back(rec_of(f, c));
  }
  lay.lines = std::move(f.lines);
  lay.decos = std::move(f.decos);
  lay.pages = c.recs.back().page + 1;
  return out;
}

}  // namespace layout
