#include "doc-core/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "doc-core/layout_flow.h"

namespace layout {

namespace {

// Replaces v[pos, pos + count) with the entries of repl (moved), shifting the tail at most once.
template <class T>
void splice(std::vector<T>& v, std::size_t pos, std::size_t count, std::vector<T>& repl) {
  const std::size_t common = std::min(count, repl.size());
  std::move(repl.begin(), repl.begin() + static_cast<std::ptrdiff_t>(common),
            v.begin() + static_cast<std::ptrdiff_t>(pos));
  const auto at = v.begin() + static_cast<std::ptrdiff_t>(pos + common);
  if (repl.size() > count) {
    v.insert(at, std::make_move_iterator(repl.begin() + static_cast<std::ptrdiff_t>(common)),
             std::make_move_iterator(repl.end()));
  } else if (count > repl.size()) {
    v.erase(at, at + static_cast<std::ptrdiff_t>(count - common));
  }
  repl.clear();
}

// Moves `from` into `to`, handing `to`'s items to `from`: no allocation, release or call per
// line, which is what shifting a long run of lines by a few places needs.
void take_line(Line& to, Line& from) {
  static_assert(sizeof(Line) == sizeof(std::vector<Item>) + 48, "take_line copies every field of a line");
  to.items.swap(from.items);
  to.page = from.page;
  to.slot = from.slot;
  to.start = from.start;
  to.end = from.end;
  to.top = from.top;
  to.height = from.height;
  to.baseline = from.baseline;
  to.ascent = from.ascent;
  to.x = from.x;
  to.left = from.left;
  to.right = from.right;
  to.hard = from.hard;
}

// Removes v[first, last): the later lines move down.
void erase_lines(std::vector<Line>& v, std::size_t first, std::size_t last) {
  for (std::size_t j = last; j < v.size(); ++j) take_line(v[first + (j - last)], v[j]);
  v.resize(v.size() - (last - first));
}

// Inserts the lines of `add` (moved) before v[at]: the later lines move up.
void insert_lines(std::vector<Line>& v, std::size_t at, std::vector<Line>& add) {
  const std::size_t d = add.size(), had = v.size();
  v.resize(had + d);
  for (std::size_t j = had; j-- > at;) take_line(v[j + d], v[j]);
  for (std::size_t j = 0; j < d; ++j) v[at + j] = std::move(add[j]);
  add.clear();
}

bool line_less(const Line& a, const Line& b) {
  if (a.slot != b.slot) return a.slot < b.slot;
  if (a.start != b.start) return a.start < b.start;
  // A total order on floats: -0 before +0, NaNs last.
  auto key = [](float f) {
    std::int32_t i;
    static_assert(sizeof i == sizeof f);
    std::memcpy(&i, &f, sizeof i);
    return i ^ ((i >> 31) & INT32_MAX);
  };
  return key(a.top) < key(b.top);
}

}  // namespace

std::uint32_t deco_page(const Deco& d) {
  return std::visit([](const auto& v) { return v.page; }, d);
}

void Old::skip_to(std::size_t line, std::size_t deco) {
  next_line = std::max(next_line, line);
  next_deco = std::max(next_deco, deco);
}

LayoutPair relayout(const model::Doc& doc, Metrics& metrics, std::optional<LayoutPair> prev, Unchanged hint) {
  const auto [pw, ph] = model::page_px(doc.page);
  const float Wc = pw - 2 * kMargin, Hc = ph - 2 * kMargin;
  std::vector<std::uint64_t> numbers;
  const std::size_t n = doc.blocks.size();

  bool usable = false;
  if (prev) {
    const Layout& pl = prev->first;
    const LayoutCache& pc = prev->second;
    usable = pc.page == doc.page && pc.recs.size() == pc.blocks.size() + 1 && pc.numbers.size() == pc.blocks.size() &&
             pc.stats.size() == pc.blocks.size() && pc.recs.back().line == pl.lines.size() &&
             pc.recs.back().table == pc.tables.size() && pc.recs.back().deco == pl.decos.size();
  }

  LayoutCache out;
  out.page = doc.page;
  if (prev) out.marker_widths = std::move(prev->second.marker_widths);
  Flow f{metrics, out.marker_widths, Wc, Hc, 0, 0, 0, {}, {}};
  Old old;
  std::size_t kept_lines = 0, kept_decos = 0;  // previous lines and decorations kept in front
  std::size_t prefix = 0, suffix = 0, oc = 0;
  // Suffix blocks from this one on have the list numbers cached for their old blocks.
  std::size_t same_from = n;
  LayoutCache* pc = usable ? &prev->second : nullptr;
  // Records and stats of the blocks laid out or re-placed now, from the kept prefix on. With a
  // usable cache they replace the old ones in its vectors, so that the unchanged blocks' entries
  // are not copied.
  std::vector<BlockRec> recs;
  std::vector<model::Stats> stats;

  if (usable) {
    oc = pc->blocks.size();
    const std::size_t mn = std::min(n, oc);
    // A hint lets the scans start at its ends. Its edge blocks are checked so that a hint for
    // another document or an off-by-one count falls back to comparing everything.
    const bool hinted = hint.prefix <= mn && hint.suffix <= mn - hint.prefix &&
                        (hint.prefix == 0 || doc.blocks[hint.prefix - 1] == pc->blocks[hint.prefix - 1]) &&
                        (hint.suffix == 0 || doc.blocks[n - hint.suffix] == pc->blocks[oc - hint.suffix]);
    if (hinted) prefix = hint.prefix;
    while (prefix < mn && doc.blocks[prefix] == pc->blocks[prefix]) ++prefix;
    if (n == oc && prefix == n) {
      prev->second.marker_widths = std::move(out.marker_widths);
      return std::move(*prev);
    }
    // The blocks found equal past the hint's prefix may overlap its suffix: the suffix then
    // stops where the prefix ends, as the full scan would.
    if (hinted) suffix = std::min(hint.suffix, mn - prefix);
    while (suffix < mn - prefix && doc.blocks[n - 1 - suffix] == pc->blocks[oc - 1 - suffix]) ++suffix;
    // A list number depends only on the blocks up to its own, and every non-list block (number
    // 0) starts the counts afresh: the kept prefix keeps its numbers, counting resumes at the
    // start of the list run the prefix ends in, and after a non-list block of the unchanged
    // suffix the numbers are the cached ones (from `stop` on). The counted ones replace the
    // cached ones in place.
    std::vector<std::uint64_t> counted;
    std::size_t at = prefix, stop = n;
    while (at > 0 && pc->numbers[at - 1] != 0) --at;
    ListCounter counter;
    for (; at < n; ++at) {
      const std::uint64_t v = counter.next(doc.blocks[at]);
      if (at >= prefix) counted.push_back(v);
      if (v == 0 && at >= n - suffix) {
        stop = at + 1;
        break;
      }
    }
    same_from = stop;
    while (same_from > n - suffix && counted[same_from - 1 - prefix] == pc->numbers[same_from - 1 + oc - n])
      --same_from;
    numbers = std::move(pc->numbers);
    splice(numbers, prefix, stop + oc - n - prefix, counted);
    const BlockRec r = pc->recs[prefix];
    Layout& pl = prev->first;
    // The previous lines and decorations stay where they are: the kept prefix in front, the
    // cursor over the rest. New lines collect in the flow and are spliced in at the end.
    old.lines = std::move(pl.lines);
    old.decos = std::move(pl.decos);
    old.next_line = kept_lines = r.line;
    old.next_deco = kept_decos = r.deco;
    out.tables.reserve(pc->tables.size());
    std::move(pc->tables.begin(), pc->tables.begin() + static_cast<std::ptrdiff_t>(r.table),
              std::back_inserter(out.tables));
    f.page = r.page;
    f.y = r.y;
    f.slot = r.slot;
  }
  if (!usable) {
    numbers = list_numbers(doc);
    recs.reserve(n + 1);
    stats.reserve(n);
  }

  bool copied = false;
  // Once the first block of the unchanged suffix is re-placed rather than copied, the rest is
  // re-placed in the previous lines: the lines made before it take the place of the old lines
  // there, and each later block's lines are re-placed where they lie, then moved by `shift` to
  // their new index while they are at hand (`carry`, a ring starting at `head`, holds the lines
  // that wait for their place when the rest moves down). Decorations of the rest are made anew in
  // the flow.
  bool in_place = false;
  long long shift = 0;
  std::vector<Line> carry;
  std::size_t head = 0;
  std::size_t made_end = 0;  // with a copied or re-placed rest: the end of the lines made before it
  // Moves the re-placed old lines [from, from + count) by `shift`.
  auto settle = [&](std::size_t from, std::size_t count) {
    if (shift < 0) {
      for (std::size_t j = from; j < from + count; ++j)
        old.lines[static_cast<std::size_t>(static_cast<long long>(j) + shift)] = std::move(old.lines[j]);
    } else if (shift > 0) {
      for (std::size_t j = from; j < from + count; ++j) {
        std::swap(old.lines[j], carry[head]);
        if (++head == carry.size()) head = 0;
      }
    }
  };
  // The waiting lines in order.
  auto carried = [&] {
    std::rotate(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(head), carry.end());
    head = 0;
    return std::make_move_iterator(carry.begin());
  };
  // Where the old lines from index j on end up, once moved.
  auto moved = [&](std::size_t j) { return static_cast<std::size_t>(static_cast<long long>(j) + shift); };
  for (std::size_t i = prefix; i < n; ++i) {
    const model::Block& b = doc.blocks[i];
    std::size_t line_index = kept_lines + f.lines.size();
    std::size_t old_line = 0, old_count = 0;  // in place: the block's lines in the previous layout
    if (suffix > 0 && i >= n - suffix) {
      const std::size_t k = i + oc - n;
      const BlockRec ork = pc->recs[k];
      if (ork.page == f.page && std::fabs(ork.y - f.y) < 0.01f && i >= same_from) {
        old.skip_to(ork.line, ork.deco);
        const long long dslot = static_cast<long long>(f.slot) - static_cast<long long>(ork.slot);
        const long long ddeco = static_cast<long long>(kept_decos + f.decos.size()) - static_cast<long long>(ork.deco);
        const long long dtable = static_cast<long long>(out.tables.size()) - static_cast<long long>(ork.table);
        // The old entries between the kept prefix and the copied rest give way to the new ones.
        const std::size_t tail_line = in_place ? moved(ork.line) : line_index;
        const long long dline = static_cast<long long>(tail_line) - static_cast<long long>(ork.line);
        const std::size_t tail_deco = kept_decos + f.decos.size();
        if (!in_place) {
          made_end = tail_line;
          splice(old.lines, kept_lines, ork.line - kept_lines, f.lines);
        } else if (shift < 0) {
          erase_lines(old.lines, tail_line, ork.line);
        } else if (shift > 0) {
          carried();
          insert_lines(old.lines, ork.line, carry);
        }
        splice(old.decos, kept_decos, ork.deco - kept_decos, f.decos);
        if (dslot != 0) {
          for (std::size_t j = tail_line; j < old.lines.size(); ++j)
            old.lines[j].slot = static_cast<std::uint32_t>(old.lines[j].slot + dslot);
          for (std::size_t j = tail_deco; j < old.decos.size(); ++j)
            if (auto* c = std::get_if<Check>(&old.decos[j])) c->slot = static_cast<std::uint32_t>(c->slot + dslot);
        }
        f.lines = std::move(old.lines);
        f.decos = std::move(old.decos);
        // The rest's records move by the differences where they are; the new records and stats
        // take the place of the old ones before it.
        if (dline != 0 || ddeco != 0 || dslot != 0 || dtable != 0) {
          for (std::size_t j = k; j < pc->recs.size(); ++j) {
            BlockRec& rec = pc->recs[j];
            rec.line = static_cast<std::size_t>(static_cast<long long>(rec.line) + dline);
            rec.deco = static_cast<std::size_t>(static_cast<long long>(rec.deco) + ddeco);
            rec.slot = static_cast<std::uint32_t>(rec.slot + dslot);
            rec.table = static_cast<std::uint32_t>(rec.table + dtable);
          }
        }
        splice(pc->recs, prefix, k - prefix, recs);
        splice(pc->stats, prefix, k - prefix, stats);
        out.recs = std::move(pc->recs);
        out.stats = std::move(pc->stats);
        std::move(pc->tables.begin() + static_cast<std::ptrdiff_t>(ork.table), pc->tables.end(),
                  std::back_inserter(out.tables));
        copied = true;
        break;
      }
      stats.push_back(pc->stats[k]);
      if (!in_place) {
        // The lines made so far take the place of the old ones before the rest; those beyond
        // the old ones' room wait in `carry`.
        in_place = true;
        const std::size_t made = f.lines.size(), room = ork.line - kept_lines;
        shift = static_cast<long long>(made) - static_cast<long long>(room);
        made_end = kept_lines + made;
        const auto fit = f.lines.begin() + static_cast<std::ptrdiff_t>(std::min(made, room));
        std::move(f.lines.begin(), fit, old.lines.begin() + static_cast<std::ptrdiff_t>(kept_lines));
        carry.assign(std::make_move_iterator(fit), std::make_move_iterator(f.lines.end()));
        f.lines.clear();
        // The rest's decorations are made anew: room for all of them at once.
        f.decos.reserve(f.decos.size() + old.decos.size() - old.next_deco);
      }
      old.skip_to(ork.line, ork.deco);
      old_line = ork.line;
      old_count = pc->recs[k + 1].line - ork.line;
      line_index = moved(ork.line);
    } else {
      stats.push_back(b.stats());
    }
    recs.push_back(
        {f.page, line_index, kept_decos + f.decos.size(), f.slot, f.y, static_cast<std::uint32_t>(out.tables.size())});
    if (const model::Para* p = b.as_para()) {
      if (in_place) {
        f.para(*p, numbers[i], old.lines.data() + old_line, old_count);
        settle(old_line, old_count);
      } else {
        f.para(*p, numbers[i]);
      }
    } else if (const model::Separator* s = b.as_sep()) {
      f.separator(*s);
    } else if (const model::Table* t = b.as_table()) {
      if (in_place) {
        // A moved table keeps its measures and its lines.
        out.tables.push_back(std::move(pc->tables[pc->recs[i + oc - n].table]));
        f.table(*t, out.tables.back(), old.lines.data() + old_line);
        settle(old_line, old_count);
      } else {
        f.table(*t, out.tables.emplace_back());
      }
    }
  }
  if (!copied) {
    const std::size_t end_line = in_place ? moved(pc->recs.back().line) : kept_lines + f.lines.size();
    recs.push_back(
        {f.page, end_line, kept_decos + f.decos.size(), f.slot, f.y, static_cast<std::uint32_t>(out.tables.size())});
    if (usable) {
      splice(pc->recs, prefix, pc->recs.size() - prefix, recs);
      splice(pc->stats, prefix, pc->stats.size() - prefix, stats);
      out.recs = std::move(pc->recs);
      out.stats = std::move(pc->stats);
    } else {
      out.recs = std::move(recs);
      out.stats = std::move(stats);
    }
    // Kept prefix, then everything laid out or re-placed after it.
    if (in_place) {
      if (shift > 0) {
        old.lines.insert(old.lines.end(), carried(), std::make_move_iterator(carry.end()));
      } else {
        old.lines.resize(end_line);
      }
      splice(old.decos, kept_decos, old.decos.size() - kept_decos, f.decos);
      f.lines = std::move(old.lines);
      f.decos = std::move(old.decos);
    } else if (kept_lines > 0 || kept_decos > 0) {
      splice(old.lines, kept_lines, old.lines.size() - kept_lines, f.lines);
      splice(old.decos, kept_decos, old.decos.size() - kept_decos, f.decos);
      f.lines = std::move(old.lines);
      f.decos = std::move(old.decos);
    }
  }

  Layout lay;
  lay.page_width = pw;
  lay.page_height = ph;
  lay.margin = kMargin;
  lay.pages = out.recs.back().page + 1;
  lay.lines = std::move(f.lines);
  lay.decos = std::move(f.decos);
  // The previous layout's lines were in order (a relayout that had to sort leaves no usable
  // cache), and the kept prefix and the copied or re-placed rest keep their order: only the lines made now and
  // their two edges can be out of order.
  bool ordered = true;
  const std::size_t check_end = copied || in_place ? std::min(made_end + 1, lay.lines.size()) : lay.lines.size();
  for (std::size_t i = std::max<std::size_t>(kept_lines, 1); i < check_end && ordered; ++i) {
    const Line& a = lay.lines[i - 1];
    const Line& b = lay.lines[i];
    ordered = a.slot < b.slot || (a.slot == b.slot && a.start <= b.start);
  }
  if (!ordered) {
    std::stable_sort(lay.lines.begin(), lay.lines.end(), line_less);
    // The block records no longer index the sorted lines: the next relayout starts afresh.
    out.recs.clear();
  }
  out.numbers = std::move(numbers);
  if (usable) {
    // The kept prefix and suffix already equal the document's blocks: keep their copies and
    // copy only the changed middle.
    out.blocks = std::move(pc->blocks);
    std::vector<model::Block> mid(doc.blocks.begin() + static_cast<std::ptrdiff_t>(prefix),
                                  doc.blocks.begin() + static_cast<std::ptrdiff_t>(n - suffix));
    splice(out.blocks, prefix, oc - suffix - prefix, mid);
  } else {
    out.blocks = doc.blocks;
  }
  return {std::move(lay), std::move(out)};
}

}  // namespace layout
