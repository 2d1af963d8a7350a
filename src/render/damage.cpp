/*
 * Keeps one running hash per device row for the frame being painted and compares it with the
 * hashes of the frame before. begin must come first: it sizes the rows and moves the finished
 * frame's hashes into last_. add and add_changing then mark rows, and changed turns the
 * differences into rectangles on its first call and hands out the same list after that.
 */
#include "render/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

namespace {

constexpr uint64_t kRowSeed = 0x13198A2E03707344ull;

// Rows [top, bottom) cut to a frame of h rows; empty for non-finite bounds.
std::pair<int32_t, int32_t> row_span(double top, double bottom, int32_t h) {
  if (!(top < bottom)) return {0, 0};  // also false for NaN
  const double t = std::max(std::floor(top), 0.0), b = std::min(std::ceil(bottom), double(h));
  // Past this test 0 <= t < b <= h holds, so both casts fit in int32_t.
  if (!(t < b)) return {0, 0};
  return {static_cast<int32_t>(t), static_cast<int32_t>(b)};
}

}  // namespace

OpDigest& OpDigest::f32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return u64(bits);
}

OpDigest& OpDigest::text(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    u64(v);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  // The length tells apart texts that differ only in trailing zero bytes, which the zero-padded
  // tail can't.
  return u64(tail).u64(s.size());
}

void Damage::begin(int32_t w, int32_t h, bool shown) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  all_ = !shown || w != w_ || h != h_;
  done_ = false;
  w_ = w;
  h_ = h;
  rows_.swap(last_);
  rows_.assign(static_cast<std::size_t>(h), kRowSeed);
  changing_.assign(static_cast<std::size_t>(h), 0);
}

void Damage::add(double top, double bottom, uint64_t digest) {
  const auto [t, b] = row_span(top, bottom, h_);
  // Mixing into the old value makes the order of drawings count as well as their content.
  for (int32_t r = t; r < b; ++r) rows_[static_cast<std::size_t>(r)] = OpDigest::mix(rows_[r], digest);
}

void Damage::add_changing(double top, double bottom) {
  const auto [t, b] = row_span(top, bottom, h_);
  std::fill(changing_.begin() + t, changing_.begin() + b, uint8_t{1});
}

std::span<const IRect> Damage::changed() {
  constexpr int32_t kJoin = 8;
  if (done_) return out_;
  done_ = true;
  out_.clear();
  if (w_ == 0 || h_ == 0) return out_;
  if (all_ || last_.size() != rows_.size()) {
    out_.push_back(IRect{0, 0, w_, h_});
    return out_;
  }
  for (int32_t r = 0; r < h_; ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    if (rows_[i] == last_[i] && !changing_[i]) continue;
    // b is exclusive, so the difference is the number of unchanged rows between: with b = 1, row 8
    // leaves a gap of 7 and joins, while row 9 starts a new rectangle.
    if (!out_.empty() && r - out_.back().b < kJoin) out_.back().b = r + 1;
    else out_.push_back(IRect{0, r, w_, r + 1});
  }
  return out_;
}

}  // namespace render
