// Line analysis after an edit: kinds, fence states, table blocks, citation numbers, sections and
// heading keys, worked out again only for the changed lines and what they can reach.
#include <algorithm>
#include <map>

#include "md/md_kinds.h"
#include "md/md_layout.h"
#include "md/md_layout_state.h"
#include "md/md_syntax.h"

namespace md {

namespace {

// Replaces v[lo, old_hi) by new_hi − lo elements, moving the tail at most once; kept
// elements are overwritten by the caller.
template <class T>
void splice(std::vector<T>& v, std::size_t lo, std::size_t old_hi, std::size_t new_hi, const T& fill) {
  if (new_hi > old_hi) v.insert(v.begin() + static_cast<std::ptrdiff_t>(old_hi), new_hi - old_hi, fill);
  else if (old_hi > new_hi)
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(new_hi), v.begin() + static_cast<std::ptrdiff_t>(old_hi));
  (void)lo;
}

}  // namespace

using layout_parts::is_heading;

PageLayout::Changes PageLayout::analyse(const Lines& old, std::size_t lo, std::size_t old_hi, std::size_t new_hi) {
  State& st = *st_;
  Changes ch;
  const Lines& P = st.lines;  // the new lines
  const std::size_t n = P.size();
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(new_hi) - static_cast<std::ptrdiff_t>(old_hi);
  auto line = [&](std::size_t i) -> std::string_view { return P[i]; };

  bool headings = false, cites = false;
  for (std::size_t i = lo; i < old_hi; ++i) {
    if (is_heading(an_.kinds[i])) headings = true;
    if (old[i].find("[^") != std::string::npos) cites = true;
  }

  // Kinds: the changed lines, then onwards while the fence state differs from before.
  KindScanner sc;
  sc.in_fence = lo == 0 ? false : (st.fence_before[lo - 1] != 0) != (an_.kinds[lo - 1].tag == Tag::Fence);
  std::vector<Kind> kinds_new;
  std::vector<uint8_t> fence_new;
  kinds_new.reserve(new_hi - lo);
  fence_new.reserve(new_hi - lo);
  for (std::size_t i = lo; i < new_hi; ++i) {
    fence_new.push_back(sc.in_fence);
    kinds_new.push_back(sc.next(line(i)));
    if (is_heading(kinds_new.back())) headings = true;
    if (line(i).find("[^") != std::string_view::npos) cites = true;
  }
  splice(an_.kinds, lo, old_hi, new_hi, Kind{});
  splice(st.fence_before, lo, old_hi, new_hi, uint8_t{0});
  std::copy(kinds_new.begin(), kinds_new.end(), an_.kinds.begin() + static_cast<std::ptrdiff_t>(lo));
  std::copy(fence_new.begin(), fence_new.end(), st.fence_before.begin() + static_cast<std::ptrdiff_t>(lo));
  std::size_t conv = new_hi;
  while (conv < n && (st.fence_before[conv] != 0) != sc.in_fence) {
    st.fence_before[conv] = sc.in_fence;
    Kind k = sc.next(line(conv));
    if (is_heading(k) || is_heading(an_.kinds[conv])) headings = true;
    an_.kinds[conv] = k;
    ++conv;
  }
  if (conv > new_hi) {
    cites = true;  // the numbering skips fenced lines
    ch.dirty.emplace_back(new_hi, conv);
  }
  ch.dirty.emplace_back(lo, new_hi);
  const std::size_t hi = conv;

  // Tables: blocks live in runs of consecutive table lines, so only the run around the change
  // is scanned again; blocks after it move by the change in line count.
  auto code = [&](std::size_t i) { return an_.kinds[i].tag == Tag::Fence || an_.kinds[i].tag == Tag::Code; };
  auto tline = [&](std::size_t i) { return !code(i) && syntax::table_cells(line(i)).has_value(); };
  std::size_t a = lo, b = hi;
  while (a > 0 && tline(a - 1)) --a;
  while (b < n && tline(b)) ++b;
  std::vector<syntax::TableBlock> tables;
  tables.reserve(an_.tables.size() + 1);
  for (const auto& t : an_.tables)
    if (t.end <= a) tables.push_back(t);
  const std::size_t kept = tables.size();
  if (b > a) {
    std::vector<std::string_view> views;
    std::vector<bool> in_code;
    views.reserve(b - a);
    for (std::size_t i = a; i < b; ++i) {
      views.push_back(line(i));
      in_code.push_back(code(i));
    }
    for (auto t : syntax::table_blocks(views, in_code)) tables.push_back({t.first + a, t.end + a});
  }
  const std::size_t scanned = tables.size();
  for (const auto& t : an_.tables) {
    if (t.first < old_hi) continue;
    syntax::TableBlock m{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t.first) + delta),
                         static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t.end) + delta)};
    if (m.first >= b) tables.push_back(m);
  }
  const bool same_tables = tables == an_.tables && delta == 0 && an_.table_of.size() == n;
  const std::ptrdiff_t index_shift =
      static_cast<std::ptrdiff_t>(tables.size()) - static_cast<std::ptrdiff_t>(an_.tables.size());
  an_.tables = std::move(tables);
  if (!same_tables && an_.table_of.size() == old.size() && !old.empty()) {
    // No block crosses a or b (the lines there are not table lines), so the lines before a keep
    // their blocks, the lines from b on keep theirs under indices moved by the change in count,
    // and only [a, b) is filled again.
    splice(an_.table_of, lo, old_hi, new_hi, kNoTable);
    std::fill(an_.table_of.begin() + static_cast<std::ptrdiff_t>(a),
              an_.table_of.begin() + static_cast<std::ptrdiff_t>(b), kNoTable);
    for (std::size_t k = kept; k < scanned; ++k)
      for (std::size_t i = an_.tables[k].first; i < an_.tables[k].end; ++i) an_.table_of[i] = static_cast<uint32_t>(k);
    if (index_shift != 0)
      for (std::size_t i = b; i < n; ++i)
        if (an_.table_of[i] != kNoTable)
          an_.table_of[i] = static_cast<uint32_t>(static_cast<std::ptrdiff_t>(an_.table_of[i]) + index_shift);
  } else if (!same_tables) {
    an_.table_of.assign(n, kNoTable);
    for (std::size_t k = 0; k < an_.tables.size(); ++k)
      for (std::size_t i = an_.tables[k].first; i < an_.tables[k].end; ++i) an_.table_of[i] = static_cast<uint32_t>(k);
  }
  if (b > a) ch.dirty.emplace_back(a, b);

  // Citation numbering: only a change that involves a reference can change it.
  if (cites) {
    std::vector<std::string_view> views;
    views.reserve(n);
    for (std::size_t i = 0; i < n; ++i) views.push_back(line(i));
    auto nums = syntax::citation_numbers(views);
    if (nums != an_.citations) {
      an_.citations = std::move(nums);
      for (std::size_t i = 0; i < n; ++i)
        if (line(i).find("[^") != std::string_view::npos) ch.dirty.emplace_back(i, i + 1);
    }
  }

  // Sections and heading keys.
  if (headings || an_.section_end.size() != old.size()) {
    an_.section_end.assign(n, 0);
    an_.heading_of.assign(n, Analysis::kNoKey);
    an_.keys.clear();
    st.heading_lines.clear();
    std::vector<std::pair<std::size_t, uint8_t>> stack;
    std::map<std::string_view, std::size_t> count;
    for (std::size_t i = 0; i < n; ++i) {
      const Kind& k = an_.kinds[i];
      if (!is_heading(k)) continue;
      while (!stack.empty() && stack.back().second >= k.level) {
        an_.section_end[stack.back().first] = i;
        stack.pop_back();
      }
      stack.emplace_back(i, k.level);
      st.heading_lines.push_back(i);
      std::size_t& c = count[line(i)];
      an_.heading_of[i] = static_cast<uint32_t>(an_.keys.size());
      an_.keys.emplace_back(std::string(line(i)), c++);
    }
    for (auto& e : stack) an_.section_end[e.first] = n;
  } else if (delta != 0) {
    splice(an_.section_end, lo, old_hi, new_hi, std::size_t{0});
    splice(an_.heading_of, lo, old_hi, new_hi, Analysis::kNoKey);
    std::fill(an_.section_end.begin() + static_cast<std::ptrdiff_t>(lo),
              an_.section_end.begin() + static_cast<std::ptrdiff_t>(new_hi), 0);
    std::fill(an_.heading_of.begin() + static_cast<std::ptrdiff_t>(lo),
              an_.heading_of.begin() + static_cast<std::ptrdiff_t>(new_hi), Analysis::kNoKey);
    // No heading was added or removed: the headings past the change move with it, and so does
    // every section end past it (only headings have one).
    const std::size_t d = static_cast<std::size_t>(delta);  // added modulo 2^64: a shift either way
    for (std::size_t& h : st.heading_lines) {
      if (h >= old_hi) h += d;
      std::size_t& e = an_.section_end[h];
      if (e >= old_hi) e += d;
    }
  }
  return ch;
}

}  // namespace md
