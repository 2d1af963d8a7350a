#include "md/md_long_line.h"

#include <algorithm>

#include "md/md_layout.h"
#include "md/md_text.h"

namespace md {

std::size_t LongRows::row_of(std::size_t byte) const {
  auto it = std::upper_bound(starts.begin(), starts.end(), byte);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
}

namespace {

// Runs over [r, w) of the line from the emphasis at r. The scan sees the line only from the byte
// before r to a little past w: the lines laid out here hold nothing that looks further (code
// spans, links, math).
std::vector<Run> window_runs(std::string_view line, std::size_t r, std::size_t w, InlineState& st, const LongStyle& s,
                             const InlineCtx& ctx) {
  if (!s.inline_text) {
    Run run;
    run.font = s.font;
    run.color = s.color;
    run.start = r;
    run.end = w;
    return {std::move(run)};
  }
  std::vector<Run> runs;
  if (r < s.head) {
    Run run;
    run.font = s.font;
    run.color = s.color;
    run.start = r;
    run.end = std::min(s.head, w);
    runs.push_back(std::move(run));
    r = runs.back().end;
  }
  const std::size_t from = r > 0 ? r - 1 : 0;
  const std::string_view seen = line.substr(from, std::min(line.size(), w + 2) - from);
  for (Run& run : inline_runs_from(seen, r - from, w - from, st, s.size, true, ctx)) {
    run.start += from;
    run.end += from;
    runs.push_back(std::move(run));
  }
  return runs;
}

// The row starting at byte r: a window of the line from r is styled and measured, and broken
// as the whole line would be from there; a window too short to hold the break is doubled.
std::shared_ptr<const LongRow> lay_row(std::string_view line, std::size_t r, InlineState& st, const LongStyle& s,
                                       const InlineCtx& ctx) {
  const std::size_t n = line.size();
  std::size_t want = static_cast<std::size_t>(s.width / (0.3f * s.size)) + 32;
  for (;;) {
    const std::size_t w =
        r + want >= n ? n : std::max(text::floor_boundary(line, r + want), text::next_boundary(line, r));
    InlineState scan = st;
    std::vector<Run> runs = window_runs(line, r, w, scan, s, ctx);
    std::vector<Stop> stops = measure(line, runs, w, ctx.fonts);
    const std::size_t b = row_break(line, stops, 0, s.width);
    if (w < n && b + 1 >= stops.size()) {
      want *= 2;
      continue;
    }
    const std::size_t end = b < stops.size() ? stops[b].byte : n;
    auto row = std::make_shared<LongRow>();
    row->len = end - r;
    row->read = std::min(n + 1, w + 2) - r;  // a row that reaches the end read the end too
    row->state = st;
    for (Run& run : runs) {
      if (run.start >= end) break;
      run.end = std::min(run.end, end) - r;
      run.start -= r;
      row->runs.push_back(std::move(run));
    }
    row->stops.assign(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(std::min(b + 1, stops.size())));
    for (Stop& stop : row->stops) stop.byte -= r;
    if (s.inline_text) window_runs(line, r, end, st, s, ctx);
    return row;
  }
}

}  // namespace

std::shared_ptr<const LongRows> lay_long_rows(std::string_view line, std::size_t upto, const LongStyle& s,
                                              const LongReuse& reuse, const InlineCtx& ctx) {
  const std::size_t n = line.size();
  auto out = std::make_shared<LongRows>();
  out->style = s.digest;
  std::size_t r = 0;
  InlineState st = s.start;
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
