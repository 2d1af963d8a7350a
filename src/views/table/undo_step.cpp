#include "views/table/undo_step.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace views::table {

namespace {

// The record of `like` with the same id as r, found at r's own index first.
class Sharer {
 public:
  explicit Sharer(const Snapshot* like) : like_(like) {}
  const std::shared_ptr<const model::Row>* find(size_t i, const model::Row& r) {
    if (!like_) return nullptr;
    if (i < like_->count && like_->row(i)->id == r.id) return &like_->row(i);
    if (by_id_.empty())
      for (const auto& run : like_->runs)
        for (const auto& p : *run) by_id_.emplace(p->id, &p);
    auto it = by_id_.find(r.id);
    return it == by_id_.end() ? nullptr : it->second;
  }

 private:
  const Snapshot* like_;
  // Built only when a record has moved.
  std::unordered_map<std::string_view, const std::shared_ptr<const model::Row>*> by_id_;
};

// Fills the records of `s` from `rows`, sharing with `like`; `make` turns a record that differs
// into its own pointer (moving or copying it). `eq`, when given, already tells for the first
// records whether each equals the record of `like` at the same index.
template <typename Rows, typename Make>
void add_rows(Snapshot& s, Rows& rows, const Snapshot* like, Make make, std::vector<char>* same_at,
              const std::vector<char>* eq = nullptr) {
  if (same_at) same_at->assign(rows.size(), 0);
  s.count = rows.size();
  s.runs.reserve((rows.size() + Snapshot::kRun - 1) / Snapshot::kRun);
  Sharer share(like);
  for (size_t b = 0; b < rows.size(); b += Snapshot::kRun) {
    const size_t e = std::min(rows.size(), b + Snapshot::kRun);
    const size_t k = b / Snapshot::kRun;
    bool whole_run = like && k < like->runs.size() && like->runs[k]->size() == e - b;
    auto run = std::make_shared<Snapshot::Run>();
    run->reserve(e - b);
    for (size_t i = b; i < e; ++i) {
      const auto* old = share.find(i, rows[i]);
      const bool at_i = old && i < like->count && old == &like->row(i);
      if (old && (at_i && eq && i < eq->size() ? (*eq)[i] : **old == rows[i])) {
        if (same_at) (*same_at)[i] = at_i;
        whole_run &= at_i;
        run->push_back(*old);
      } else {
        whole_run = false;
        run->push_back(make(rows[i]));
      }
    }
    if (whole_run) s.runs.push_back(like->runs[k]);
    else s.runs.push_back(std::move(run));
  }
}

}  // namespace

std::shared_ptr<const Snapshot> snapshot(model::Table t, const Snapshot* like, std::vector<char>* same_at) {
  auto s = std::make_shared<Snapshot>();
  s->properties = std::move(t.properties);
  s->views = std::move(t.views);
  s->extra = std::move(t.extra);
  add_rows(
      *s, t.rows, like, [](model::Row& r) { return std::make_shared<const model::Row>(std::move(r)); }, same_at);
  return s;
}

std::shared_ptr<const Snapshot> snapshot_of(const model::Table& t, const Snapshot* like) {
  auto s = std::make_shared<Snapshot>();
  s->properties = t.properties;
  s->views = t.views;
  s->extra = t.extra;
  add_rows(
      *s, t.rows, like, [](const model::Row& r) { return std::make_shared<const model::Row>(r); }, nullptr);
  return s;
}

std::shared_ptr<const Snapshot> swap_in(model::Table& t, const Snapshot& s, std::vector<char>* same_at) {
  const size_t n = std::min(t.rows.size(), s.count);
  std::vector<char> eq(n);
  for (size_t i = 0; i < n; ++i) eq[i] = t.rows[i] == *s.row(i);
  auto cur = std::make_shared<Snapshot>();
  cur->properties = std::exchange(t.properties, s.properties);
  cur->views = std::exchange(t.views, s.views);
  cur->extra = std::exchange(t.extra, s.extra);
  // Records that differ move into the step; those equal at their index stay for the new table.
  add_rows(
      *cur, t.rows, &s, [](model::Row& r) { return std::make_shared<const model::Row>(std::move(r)); }, same_at, &eq);
  std::vector<model::Row> rows;
  rows.reserve(s.count);
  for (size_t i = 0; i < s.count; ++i) rows.push_back(i < n && eq[i] ? std::move(t.rows[i]) : *s.row(i));
  t.rows = std::move(rows);
  return cur;
}

}  // namespace views::table
