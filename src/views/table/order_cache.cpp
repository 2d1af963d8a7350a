#include "views/table/order_cache.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
      if (auto c = t.prop_idx(s.pid)) levels_.push_back({*c, s.desc, {}});
  }
  std::vector<uint32_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0u);
  std::stable_sort(perm.begin(), perm.end(),
                   [&](uint32_t a, uint32_t b) { return t.rows[a].position < t.rows[b].position; });
  pos_rank_.assign(n, 0);
  for (uint32_t p = 0; p < n; ++p) pos_rank_[perm[p]] = p;
  for (Level& l : levels_) {
    const model::Prop& col = t.properties[l.col];
    l.keys.resize(n);
    for (size_t i = 0; i < n; ++i) l.keys[i] = model::key_of(col, t.rows[i].get(col.id));
  }
  pass_.resize(n);
  for (size_t i = 0; i < n; ++i) pass_[i] = passes(t, i);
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

bool OrderCache::less(size_t a, size_t b) const {
  for (const Level& l : levels_) {
    const model::Key &ka = l.keys[a], &kb = l.keys[b];
    int c = model::cmp_key(ka, kb);
    if (c == 0) continue;
    if (l.desc && ka.kind != model::Key::Empty && kb.kind != model::Key::Empty) c = -c;
    return c < 0;
  }
  return pos_rank_[a] < pos_rank_[b];
}

bool OrderCache::update(const model::Table& t, size_t row, const std::string& pid, std::vector<size_t>& vis) {
  if (valid_ && pos_rank_.size() != t.rows.size()) valid_ = false;
  if (!valid_ && !build(t)) return false;
  if (row >= t.rows.size()) return false;
  bool touched = false;
  for (Level& l : levels_) {
    const model::Prop& col = t.properties[l.col];
    if (col.id != pid) continue;
    l.keys[row] = model::key_of(col, t.rows[row].get(col.id));
    touched = true;
  }
  const bool was = pass_[row];
  for (const Cond& c : conds_) touched |= t.properties[c.col].id == pid;
  if (!touched) return true;
  pass_[row] = passes(t, row);
  if (was) {
    auto it = std::find(vis.begin(), vis.end(), row);
    if (it == vis.end()) return valid_ = false;
    vis.erase(it);
  }
  if (pass_[row]) vis.insert(std::lower_bound(vis.begin(), vis.end(), row, [&](size_t a, size_t b) { return less(a, b); }), row);
  return true;
}

}  // namespace views::table
