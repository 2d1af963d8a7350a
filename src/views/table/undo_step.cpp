#include "views/table/undo_step.h"

#include <string_view>
#include <unordered_map>

namespace views::table {

std::shared_ptr<const Snapshot> snapshot(model::Table t, const Snapshot* like) {
  auto s = std::make_shared<Snapshot>();
  s->properties = std::move(t.properties);
  s->views = std::move(t.views);
  s->extra = std::move(t.extra);
  s->rows.reserve(t.rows.size());
  // Records usually stay at their index; the id map is built only when one has moved.
  std::unordered_map<std::string_view, const std::shared_ptr<const model::Row>*> by_id;
  auto shared = [&](size_t i, const model::Row& r) -> const std::shared_ptr<const model::Row>* {
    if (!like) return nullptr;
    if (i < like->rows.size() && like->rows[i]->id == r.id) return &like->rows[i];
    if (by_id.empty())
      for (const auto& p : like->rows) by_id.emplace(p->id, &p);
    auto it = by_id.find(r.id);
    return it == by_id.end() ? nullptr : it->second;
  };
  for (size_t i = 0; i < t.rows.size(); ++i) {
    model::Row& r = t.rows[i];
    const auto* old = shared(i, r);
    if (old && **old == r) s->rows.push_back(*old);
    else s->rows.push_back(std::make_shared<const model::Row>(std::move(r)));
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
