/*
 * Builds a font string and its pixel size from one calculation; the string shows the size rounded
 * to two decimals, the returned float is unrounded.
 */
#include "doc-core/font_css.h"

#include <charconv>
#include <cmath>

namespace layout {

namespace detail {

std::string css_num(double x) {
  if (!std::isfinite(x)) return "0";
  double r = std::round(x * 100.0) / 100.0;
  char buf[64];
  // The bound keeps the cast within long long, and the integer form turns a negative zero into
  // "0".
  if (r == std::floor(r) && std::fabs(r) < 1e15) {
    long long v = static_cast<long long>(r);
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
  }
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace detail

FontCss font_css(const model::Marks& marks, bool mono, bool bold, float base_px) {
  float size = marks.size ? *marks.size * kPtToPx : base_px;
  // Applied after the size is chosen: 12 pt gives 16 px, and 12 px when raised or lowered.
  if (marks.sup || marks.sub) size *= 0.75f;
  std::string family;
  // Monospace wins over a font mark.
  if (mono || marks.code) {
    family = "'Courier New', monospace";
  } else if (marks.font) {
    family = *marks.font + ", Arial, sans-serif";
  } else {
    family = "Arial, sans-serif";
  }
  std::string css;
  css.reserve(family.size() + 24);
  if (marks.italic) css += "italic ";
  if (bold || marks.bold) css += "bold ";
  css += detail::css_num(size);
  css += "px ";
  css += family;
  return {std::move(css), size};
}

}  // namespace layout
