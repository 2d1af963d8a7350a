/*
 * Keeps a visible row order current by moving just the records that changed. build takes the
 * filters and sorts of the table's first view and leaves the sort keys blank; update and
 * update_rows drop stale keys, test records with passes and place them by binary search with less,
 * which works keys out on demand. Both need vis to hold the unchanged records in their right order
 * already.
 */
#include "views/table/order_cache.h"

#include <algorithm>
#include <cmath>

namespace views::table {

bool OrderCache::build(const model::Table& t) {
  conds_.clear();
  levels_.clear();
  const size_t n = t.rows.size();
  // Positions that are not numbers leave the position order to the sort itself.
  for (const auto& r : t.rows)
    if (std::isnan(r.position)) return false;
  if (!t.views.empty()) {
    const model::ViewDef& v = t.views[0];
    for (auto& f : v.filters())
      if (auto c = t.prop_idx(f.pid)) conds_.push_back({*c, std::move(f)});
    for (const auto& s : v.sort)
      if (auto c = t.prop_idx(s.pid)) levels_.push_back({*c, s.desc, {}, {}});
  }
  for (Level& l : levels_) {
    // Sized up front so that key never moves the vector: less holds references to two of its
    // elements at once.
    l.keys.resize(n);
    l.known.assign(n, 0);
  }
  rows_ = n;
  valid_ = true;
  return true;
}

bool OrderCache::passes(const model::Table& t, size_t i) const {
  for (const Cond& c : conds_) {
    const model::Prop& col = t.properties[c.col];
    if (!model::condition_holds(col, c.f, t.rows[i].get(col.id))) return false;
  }
  return true;
}

const model::Key& OrderCache::key(const model::Table& t, Level& l, size_t i) {
  if (!l.known[i]) {
    const model::Prop& col = t.properties[l.col];
    l.keys[i] = model::key_of(col, t.rows[i].get(col.id));
    l.known[i] = 1;
  }
  return l.keys[i];
}

bool OrderCache::less(const model::Table& t, size_t a, size_t b) {
  for (Level& l : levels_) {
    const model::Key &ka = key(t, l, a), &kb = key(t, l, b);
    int c = model::cmp_key(ka, kb);
    if (c == 0) continue;
    // Empty keys skip the flip, so they come last in descending order too.
    if (l.desc && ka.kind != model::Key::Empty && kb.kind != model::Key::Empty) c = -c;
    return c < 0;
  }
  // Position order, equal positions in record order.
  const double pa = t.rows[a].position, pb = t.rows[b].position;
  // The record index settles ties, so two different records never compare equal and each has
  // exactly one place.
  return pa < pb || (!(pb < pa) && a < b);
}

bool OrderCache::update(const model::Table& t, size_t row, const std::string& pid, std::vector<size_t>& vis) {
  if (valid_ && rows_ != t.rows.size()) valid_ = false;
  if (!valid_ && !build(t)) return false;
  if (row >= t.rows.size()) return false;
  bool touched = false;
  for (Level& l : levels_)
    if (t.properties[l.col].id == pid) {
      l.known[row] = 0;
      touched = true;
    }
  for (const Cond& c : conds_) touched |= t.properties[c.col].id == pid;
  // A column that is neither filtered nor sorted on cannot move the record, so vis stays as it is.
  if (!touched) return true;
  // A linear search, because the record's cell has already changed and its old place no longer
  // fits the order.
  auto it = std::find(vis.begin(), vis.end(), row);
  if (it != vis.end()) vis.erase(it);
  if (passes(t, row))
    vis.insert(std::lower_bound(vis.begin(), vis.end(), row, [&](size_t a, size_t b) { return less(t, a, b); }), row);
  return true;
}

bool OrderCache::update_rows(const model::Table& t, const std::vector<char>& same, std::vector<size_t>& vis) {
  const size_t n = t.rows.size();
  if (!valid_ && !build(t)) return false;
  auto changed = [&](size_t i) { return i >= same.size() || !same[i]; };
  for (size_t i = 0; i < n; ++i)
    if (changed(i) && std::isnan(t.rows[i].position)) return valid_ = false;
  for (Level& l : levels_) {
    l.keys.resize(n);
    l.known.resize(n, 0);
    // rows_ is still the old count here, so it must be updated after this loop; records past it
    // got a zero from the resize.
    for (size_t i = 0; i < std::min(n, rows_); ++i)
      if (changed(i)) l.known[i] = 0;
  }
  rows_ = n;
  std::vector<size_t> kept;
  kept.reserve(vis.size());
  for (size_t r : vis)
    if (r < n && !changed(r)) kept.push_back(r);
  // Each changed record that passes, with its place among the kept ones.
  std::vector<std::pair<size_t, size_t>> ins;
  auto lt = [&](size_t a, size_t b) { return less(t, a, b); };
  for (size_t i = 0; i < n; ++i)
    if (changed(i) && passes(t, i))
      ins.emplace_back(static_cast<size_t>(std::lower_bound(kept.begin(), kept.end(), i, lt) - kept.begin()), i);
  // With kept {2, 5}, records 7 and 3 that both belong before 5 get place 1, and less decides
  // which of them goes first.
  std::sort(ins.begin(), ins.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : less(t, a.second, b.second);
  });
  vis.clear();
  vis.reserve(kept.size() + ins.size());
  size_t j = 0;
  // p runs one past the last kept record to take in those that belong at the end.
  for (size_t p = 0; p <= kept.size(); ++p) {
    for (; j < ins.size() && ins[j].first == p; ++j) vis.push_back(ins[j].second);
    if (p < kept.size()) vis.push_back(kept[p]);
  }
  return true;
}

}  // namespace views::table
