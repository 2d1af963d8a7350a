#include "md/md_lines.h"

#include <algorithm>

namespace md {

Lines::Lines(std::vector<std::string> v) { insert(0, std::move(v)); }

std::size_t Lines::locate(std::size_t i) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
  return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

const std::string& Lines::operator[](std::size_t i) const {
  std::size_t c = locate(i);
  return chunks_[c]->v[i - starts_[c]];
}

Lines::Chunk& Lines::own(std::size_t c) {
  if (chunks_[c]->refs > 1) chunks_[c] = Ref(new Chunk{chunks_[c]->v, 1});
  return *chunks_[c].get();
}

void Lines::reindex(std::size_t from) {
  starts_.resize(chunks_.size());
  std::size_t n = from == 0 ? 0 : starts_[from - 1] + chunks_[from - 1]->v.size();
  for (std::size_t c = from; c < chunks_.size(); ++c) {
    starts_[c] = n;
    n += chunks_[c]->v.size();
  }
  size_ = n;
}

std::string& Lines::edit(std::size_t i) {
  changed_from_ = std::min(changed_from_, i);
  std::size_t c = locate(i);
  return own(c).v[i - starts_[c]];
}

void Lines::insert(std::size_t i, std::vector<std::string> v) {
  if (v.empty()) return;
  changed_from_ = std::min(changed_from_, i);
  std::size_t c, k;
  if (chunks_.empty()) {
    chunks_.emplace_back(new Chunk{});
    c = 0;
    k = 0;
  } else if (i >= size_) {
    c = chunks_.size() - 1;
    k = chunks_[c]->v.size();
  } else {
    c = locate(i);
    k = i - starts_[c];
  }
  Chunk& ch = own(c);
  ch.v.insert(ch.v.begin() + static_cast<std::ptrdiff_t>(k), std::make_move_iterator(v.begin()),
              std::make_move_iterator(v.end()));
  if (ch.v.size() > kMax) {
    // Split into pieces of half the maximum so later inserts have room.
    std::vector<Ref> pieces;
    const std::size_t half = kMax / 2;
    for (std::size_t p = half; p < ch.v.size(); p += half) {
      std::size_t e = std::min(p + half, ch.v.size());
      pieces.emplace_back(new Chunk{std::vector<std::string>(std::make_move_iterator(ch.v.begin() + static_cast<std::ptrdiff_t>(p)),
                                                             std::make_move_iterator(ch.v.begin() + static_cast<std::ptrdiff_t>(e))),
                                    1});
    }
    ch.v.resize(half);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
  }
  reindex(c);
}

void Lines::erase(std::size_t a, std::size_t b) {
  b = std::min(b, size_);
  if (a >= b) return;
  changed_from_ = std::min(changed_from_, a);
  const std::size_t c0 = locate(a), c1 = locate(b - 1);
  const std::size_t k0 = a - starts_[c0], k1 = b - starts_[c1];
  auto cut = [&](std::size_t c, std::size_t from, std::size_t to) {
    Chunk& ch = own(c);
    ch.v.erase(ch.v.begin() + static_cast<std::ptrdiff_t>(from), ch.v.begin() + static_cast<std::ptrdiff_t>(to));
  };
  auto at = [&](std::size_t c) { return chunks_.begin() + static_cast<std::ptrdiff_t>(c); };
  if (c0 == c1) {
    cut(c0, k0, k1);
    if (chunks_[c0]->v.empty()) chunks_.erase(at(c0));
  } else {
    cut(c1, 0, k1);
    if (chunks_[c1]->v.empty()) chunks_.erase(at(c1));
    chunks_.erase(at(c0 + 1), at(c1));
    cut(c0, k0, chunks_[c0]->v.size());
    if (chunks_[c0]->v.empty()) chunks_.erase(at(c0));
  }
  reindex(c0);
}

std::vector<std::string> Lines::to_vector() const { return {begin(), end()}; }

std::vector<std::string_view> Lines::views() const {
  std::vector<std::string_view> out;
  out.reserve(size_);
  for (const auto& ch : chunks_)
    for (const auto& s : ch->v) out.emplace_back(s);
  return out;
}

std::string Lines::join() const {
  std::size_t len = size_ ? size_ - 1 : 0;
  for (const auto& ch : chunks_)
    for (const auto& s : ch->v) len += s.size();
  std::string out;
  out.reserve(len);
  bool first = true;
  for (const auto& ch : chunks_)
    for (const auto& s : ch->v) {
      if (!first) out += '\n';
      first = false;
      out += s;
    }
  return out;
}

bool Lines::operator==(const Lines& o) const {
  return size_ == o.size_ && std::equal(begin(), end(), o.begin());
}

bool Lines::operator==(const std::vector<std::string>& o) const {
  return size_ == o.size() && std::equal(begin(), end(), o.begin());
}

std::size_t Lines::shared_chunks(const Lines& o) const {
  std::size_t n = 0;
  for (const auto& a : chunks_)
    for (const auto& b : o.chunks_)
      if (a.get() == b.get()) ++n;
  return n;
}

}  // namespace md
