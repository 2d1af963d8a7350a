#pragma once
// Shortening a label with an ellipsis to a width.
#include <functional>
#include <string>
#include <string_view>

namespace shell {

// `text` when `width(text)` is at most `max`; otherwise the longest prefix, cut at whole
// characters, that fits followed by "…", or "…" alone when none does.
std::string fit_by(const std::function<float(std::string_view)>& width, std::string_view text, float max);

// The same, measured with the fonts' shaping: `fonts.shape(font, text).width`.
template <class Fonts>
std::string fit(Fonts& fonts, std::string_view font, std::string_view text, float max) {
  return fit_by([&](std::string_view s) { return static_cast<float>(fonts.shape(font, s).width); }, text, max);
}

}  // namespace shell
