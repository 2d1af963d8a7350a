#include "views/table/undo_step.h"

#include <string_view>
#include <unordered_map>

namespace views::table {

namespace {

// The record of `like` with the same id as r, found at r's own index first.
class Sharer {
 public:
  explicit Sharer(const Snapshot* like) : like_(like) {}
  const std::shared_ptr<const model::Row>* find(size_t i, const model::Row& r) {
    if (!like_) return nullptr;
    if (i < like_->rows.size() && like_->rows[i]->id == r.id) return &like_->rows[i];
    if (by_id_.empty())
      for (const auto& p : like_->rows) by_id_.emplace(p->id, &p);
    auto it = by_id_.find(r.id);
    return it == by_id_.end() ? nullptr : it->second;
  }

 private:
  const Snapshot* like_;
  // Built only when a record has moved.
  std::unordered_map<std::string_view, const std::shared_ptr<const model::Row>*> by_id_;
};

}  // namespace

std::shared_ptr<const Snapshot> snapshot(model::Table t, const Snapshot* like, std::vector<char>* same_at) {
  auto s = std::make_shared<Snapshot>();
  if (same_at) same_at->assign(t.rows.size(), 0);
  s->properties = std::move(t.properties);
  s->views = std::move(t.views);
  s->extra = std::move(t.extra);
  s->rows.reserve(t.rows.size());
  Sharer share(like);
  for (size_t i = 0; i < t.rows.size(); ++i) {
    model::Row& r = t.rows[i];
    const auto* old = share.find(i, r);
    if (old && **old == r) {
      if (same_at) (*same_at)[i] = old == &like->rows[i];
      s->rows.push_back(*old);
    } else {
      s->rows.push_back(std::make_shared<const model::Row>(std::move(r)));
    }
  }
  return s;
}

std::shared_ptr<const Snapshot> snapshot_of(const model::Table& t, const Snapshot* like) {
  auto s = std::make_shared<Snapshot>();
  s->properties = t.properties;
  s->views = t.views;
  s->extra = t.extra;
  s->rows.reserve(t.rows.size());
  Sharer share(like);
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const model::Row& r = t.rows[i];
    const auto* old = share.find(i, r);
    if (old && **old == r) s->rows.push_back(*old);
    else s->rows.push_back(std::make_shared<const model::Row>(r));
  }
  return s;
}

model::Table restore(const Snapshot& s) {
  model::Table t;
  t.properties = s.properties;
  t.views = s.views;
  t.extra = s.extra;
  t.rows.reserve(s.rows.size());
  for (const auto& r : s.rows) t.rows.push_back(*r);
  return t;
}

}  // namespace views::table
