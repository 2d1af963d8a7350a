/*
 * Keeps the table's JSON as one string plus the offset of each record, so later edits can patch it
 * in place. text() builds everything when nothing usable is kept; row_changed() and rows_changed()
 * then splice or reuse pieces. An edit that keeps the row count must be reported through one of
 * them, since text() compares only the count.
 */
#include "views/table/json_cache.h"

#include <algorithm>
#include <utility>

namespace views::table {

// With three records starts_ has four entries: record 1 ends at starts_[2] - 1, before its comma,
// but record 2 ends at starts_[3], as no comma follows it.
size_t JsonCache::row_end(size_t i) const { return i + 2 < starts_.size() ? starts_[i + 1] - 1 : starts_[i + 1]; }

void JsonCache::build(const model::Table& t, const std::vector<char>* same) {
  model::JsonFrame f = t.json_frame();
  std::string out;
  out.reserve(valid_ ? text_.size() + text_.size() / 8 : t.rows.size() * 256 + f.head.size() + f.tail.size());
  out += f.head;
  std::vector<size_t> starts;
  starts.reserve(t.rows.size() + 1);
  const size_t kept = valid_ && same ? std::min(same->size(), starts_.size() - 1) : 0;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    if (i) out += ',';
    starts.push_back(out.size());
    // Copies from the old text_ by the old starts_, which is why the new ones grow in locals until
    // the loop ends.
    if (i < kept && (*same)[i]) out.append(text_, starts_[i], row_end(i) - starts_[i]);
    else model::write_row_json(out, t.rows[i]);
  }
  starts.push_back(out.size());
  out += f.tail;
  text_ = std::move(out);
  starts_ = std::move(starts);
  head_ = std::move(f.head);
  tail_ = std::move(f.tail);
  valid_ = true;
}

void JsonCache::row_changed(const model::Table& t, size_t i) {
  if (!valid_) return;
  const size_t n = t.rows.size();
  if (starts_.size() != n + 1 || i >= n) {
    valid_ = false;
    return;
  }
  const size_t begin = starts_[i], end = row_end(i);
  row_.clear();
  model::write_row_json(row_, t.rows[i]);
  text_.replace(begin, end - begin, row_);
  // Offsets move by the difference in length (unsigned arithmetic wraps back to the right value).
  const size_t grow = row_.size() - (end - begin);
  // Runs through k == n, so the tail's start moves too.
  if (grow)
    for (size_t k = i + 1; k <= n; ++k) starts_[k] += grow;
  frame_changed(t);
}

// Callers must have checked that starts_ holds n + 1 entries, as starts_[n] locates the tail.
void JsonCache::frame_changed(const model::Table& t) {
  const size_t n = t.rows.size();
  model::JsonFrame f = t.json_frame();
  if (f.tail != tail_) {
    text_.replace(starts_[n], tail_.size(), f.tail);
    tail_ = std::move(f.tail);
  }
  if (f.head != head_) {
    text_.replace(0, head_.size(), f.head);
    const size_t shift = f.head.size() - head_.size();
    for (size_t& s : starts_) s += shift;
    head_ = std::move(f.head);
  }
}

void JsonCache::rows_changed(const model::Table& t, const std::vector<char>& same) {
  if (!valid_) return;
  // No record changed (a sort, a hidden column): only the text around them is written again.
  if (same.size() == t.rows.size() && starts_.size() == same.size() + 1 &&
      std::all_of(same.begin(), same.end(), [](char c) { return c != 0; })) {
    frame_changed(t);
    return;
  }
  build(t, &same);
}

const std::string& JsonCache::text(const model::Table& t) {
  if (!valid_ || starts_.size() != t.rows.size() + 1) {
    valid_ = false;
    build(t, nullptr);
  }
  return text_;
}

}  // namespace views::table
