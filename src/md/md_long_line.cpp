#include "md/md_long_line.h"

#include <algorithm>
#include <cmath>

#include "md/md_layout.h"
#include "md/md_tex_layout.h"
#include "md/md_text.h"

namespace md {

std::size_t LongRows::row_of(std::size_t byte) const {
  auto it = std::upper_bound(starts.begin(), starts.end(), byte);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
}

namespace {

bool same_run(const Run& a, const Run& b) {
  if (a.start != b.start || a.end != b.end || a.w != b.w || a.strike != b.strike || a.font != b.font ||
      a.color != b.color || a.atom.has_value() != b.atom.has_value())
    return false;
  return !a.atom ||
         (a.atom->tag == b.atom->tag && a.atom->checked == b.atom->checked && a.atom->number == b.atom->number);
}

// Adds the parts over [a, b) of runs to `out`, bytes taken back by `base`.
void clip_into(std::vector<Run>& out, std::vector<Run>&& runs, std::size_t a, std::size_t b, std::size_t base) {
  for (Run& run : runs) {
    if (run.end <= a || run.start >= b) continue;
    run.start = std::max(run.start, a) - base;
    run.end = std::min(run.end, b) - base;
    out.push_back(std::move(run));
  }
}

// The runs a row entry carries in, at their bytes in the line for a row starting at r.
std::vector<Run> carried(const RowEntry& at, std::size_t r) {
  std::vector<Run> runs = at.carry;
  for (Run& run : runs) {
    run.start += r;
    run.end += r;
  }
  return runs;
}

// Runs over [r, w) of the line from the styling at r: the marker, the construct carried in, then
// the scan from there; `reach` grows to one past the last byte the scan looked at ahead. With
// `next`, the styling at w goes there.
std::vector<Run> window_runs(std::string_view line, std::size_t r, std::size_t w, const RowEntry& at,
                             const LongStyle& s, const InlineCtx& ctx, std::size_t& reach, RowEntry* next) {
  std::vector<Run> runs;
  if (!s.inline_text) {
    Run run;
    run.font = s.font;
    run.color = s.color;
    run.start = r;
    run.end = w;
    runs.push_back(std::move(run));
    return runs;
  }
  if (r < s.head) {
    Run run;
    run.font = s.font;
    run.color = s.color;
    run.start = r;
    run.end = std::min(s.head, w);
    runs.push_back(std::move(run));
  }
  const std::size_t from = std::max({r + at.skip, r, s.head});
  clip_into(runs, carried(at, r), r, w, 0);
  if (from >= w) {
    if (next) {
      *next = RowEntry{at.emphasis, from - w, {}};
      clip_into(next->carry, carried(at, r), w, from, w);
    }
    return runs;
  }
  InlineState st = at.emphasis;
  InlineScan scan;
  scan.stop = w;
  scan.math = s.math.get();
  scan.links_end = s.links_end;
  std::vector<Run> more = inline_runs_from(line, from, line.size(), st, s.size, s.render, ctx, &scan);
  reach = std::max(reach, scan.reach);
  if (next) {
    *next = RowEntry{st, scan.resume - w, {}};
    clip_into(next->carry, std::vector<Run>(more), w, scan.resume, w);
  }
  clip_into(runs, std::move(more), from, w, 0);
  return runs;
}

// The row starting at byte r: a window of the line from r is styled and measured, and broken
// as the whole line would be from there; a window too short to hold the break is doubled.
// Leaves in `at` the styling at the row's end.
std::shared_ptr<const LongRow> lay_row(std::string_view line, std::size_t r, RowEntry& at, const LongStyle& s,
                                       const InlineCtx& ctx) {
  const std::size_t n = line.size();
  std::size_t want = static_cast<std::size_t>(s.width / (0.3f * s.size)) + 32;
  for (;;) {
    const std::size_t w =
        r + want >= n ? n : std::max(text::floor_boundary(line, r + want), text::next_boundary(line, r));
    std::size_t reach = std::min(n + 1, w + 2);  // a row that reaches the end read the end too
    std::vector<Run> runs = window_runs(line, r, w, at, s, ctx, reach, nullptr);
    std::vector<Stop> stops = measure(line, runs, w, ctx.fonts);
    const std::size_t b = row_break(line, stops, 0, s.width);
    if (w < n && b + 1 >= stops.size()) {
      want *= 2;
      continue;
    }
    const std::size_t end = b < stops.size() ? stops[b].byte : n;
    auto row = std::make_shared<LongRow>();
    row->len = end - r;
    row->state = at;
    clip_into(row->runs, std::move(runs), r, end, r);
    // Like a whole line's height, but for this row: formulas taller than the text raise it.
    float ascent = 0.9f * s.size, descent = 0.18f * s.size;
    bool raised = false;
    for (const Run& run : row->runs)
      if (run.atom && run.atom->tag == Atom::Tag::Math && run.atom->math) {
        if (run.atom->math->ascent + 2 > ascent) ascent = run.atom->math->ascent + 2, raised = true;
        if (run.atom->math->depth + 2 > descent) descent = run.atom->math->depth + 2, raised = true;
      }
    row->h = raised ? std::max(s.line_h, std::round(0.4f * s.size + ascent + descent)) : s.line_h;
    row->baseline = ascent + (row->h - ascent - descent) * 0.5f;
    row->stops.assign(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(std::min(b + 1, stops.size())));
    for (Stop& stop : row->stops) stop.byte -= r;
    if (s.inline_text) {
      RowEntry next;
      window_runs(line, r, end, row->state, s, ctx, reach, &next);
      at = std::move(next);
    }
    row->read = reach - r;
    return row;
  }
}

}  // namespace

bool RowEntry::operator==(const RowEntry& o) const {
  if (!(emphasis == o.emphasis) || skip != o.skip || carry.size() != o.carry.size()) return false;
  for (std::size_t k = 0; k < carry.size(); ++k)
    if (!same_run(carry[k], o.carry[k])) return false;
  return true;
}

std::shared_ptr<const LongRows> lay_long_rows(std::string_view line, std::size_t upto, const LongStyle& s,
                                              const LongReuse& reuse, const InlineCtx& ctx) {
  const std::size_t n = line.size();
  auto out = std::make_shared<LongRows>();
  out->style = s.digest;
  out->math = s.math;
  std::size_t r = 0;
  RowEntry st;
  st.emphasis = s.start;
  // Rows before the edit, as they were.
  if (reuse.head && reuse.head->style == s.digest) {
    const LongRows& h = *reuse.head;
    std::size_t k = 0;
    while (k < h.rows.size() && h.starts[k] + h.rows[k]->read <= reuse.same_head) ++k;
    out->starts.assign(h.starts.begin(), h.starts.begin() + static_cast<std::ptrdiff_t>(k));
    out->rows.assign(h.rows.begin(), h.rows.begin() + static_cast<std::ptrdiff_t>(k));
    if (k < h.rows.size()) {
      r = h.starts[k];
      st = h.rows[k]->state;
    } else if (k > 0) {
      r = h.end();
      st = h.after;
    }
  }
  // New rows, until one starts where an old row after the edit started, with the same emphasis:
  // from there on the old rows hold, shifted by the change in length.
  const LongRows* t = reuse.tail && reuse.tail->style == s.digest && reuse.same_tail > 0 ? reuse.tail : nullptr;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(reuse.tail_len);
  while (r < n && (out->rows.empty() || r < upto)) {
    if (t && r + reuse.same_tail > n) {
      const std::size_t old = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r) - delta);
      auto it = std::lower_bound(t->starts.begin(), t->starts.end(), old);
      if (it != t->starts.end() && *it == old) {
        const std::size_t k = static_cast<std::size_t>(it - t->starts.begin());
        if (t->rows[k]->state == st) {
          for (std::size_t j = k; j < t->rows.size(); ++j) {
            out->starts.push_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t->starts[j]) + delta));
            out->rows.push_back(t->rows[j]);
          }
          out->after = t->after;
          return out;
        }
      } else if (it == t->starts.end()) {
        t = nullptr;  // past what the old layout reached
      }
    }
    out->starts.push_back(r);
    out->rows.push_back(lay_row(line, r, st, s, ctx));
    ++out->fresh;
    r += out->rows.back()->len;
  }
  out->after = st;
  return out;
}

}  // namespace md
