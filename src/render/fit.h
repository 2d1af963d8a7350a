#pragma once
// Shortening a label with an ellipsis to a width: the one fit the sidebar, the chrome and the
// page captions share.
#include <functional>
#include <string>
#include <string_view>

namespace render {

// `text` when `width(text)` is at most `max`; otherwise the longest prefix, cut at whole
// characters, that fits followed by "…", or "…" alone when none does. Only a prefix a little
// longer than what fits is ever measured, and the cut is found by binary search, so a label of a
// million characters costs about what a short one does.
std::string fit_by(const std::function<float(std::string_view)>& width, std::string_view text, float max);

// The same, measured with the fonts' shaping: `fonts.shape(font, text).width`.
template <class Fonts>
std::string fit(Fonts& fonts, std::string_view font, std::string_view text, float max) {
  return fit_by([&](std::string_view s) { return static_cast<float>(fonts.shape(font, s).width); }, text, max);
}

}  // namespace render
