#include "render/fit.h"

#include <vector>

#include "doc-core/utf8.h"

namespace render {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr size_t kFirstPrefix = 128;  // characters measured first; doubled while they all fit

// Byte offset after each of the first `n` characters of `s` (index 0 is 0).
std::vector<size_t> char_ends(std::string_view s, size_t n) {
  std::vector<size_t> ends{0};
  for (size_t i = 0; i < s.size() && ends.size() <= n;) {
    utf8::next(s, i);
    ends.push_back(i);
  }
  return ends;
}

}  // namespace

std::string fit_by(const std::function<float(std::string_view)>& width, std::string_view text, float max) {
  // Grow a measured prefix until it is too wide or is the whole text. Wider text never measures
  // narrower, so the cut lies inside the first prefix that does not fit.
  std::vector<size_t> ends;
  for (size_t n = kFirstPrefix;; n *= 2) {
    ends = char_ends(text, n);
    std::string_view prefix = text.substr(0, ends.back());
    bool whole = prefix.size() == text.size();
    if (width(prefix) > max) break;
    if (whole) return std::string(text);
  }
  // The most characters that still fit with the ellipsis after them.
  size_t lo = 0, hi = ends.size() - 1;
  std::string probe;
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    probe.assign(text.substr(0, ends[mid]));
    probe += kEllipsis;
    if (width(probe) <= max) lo = mid;
    else hi = mid - 1;
  }
  return std::string(text.substr(0, ends[lo])) + std::string(kEllipsis);
}

}  // namespace render
