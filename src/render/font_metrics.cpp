/*
 * Answers the layout's measuring questions: text width comes from shaping, image size from the
 * image map, with none for a source it lacks.
 */
#include "render/font_metrics.h"

float FontMetrics::width(std::string_view font, std::string_view text) { return fonts_.shape(font, text).width; }

std::optional<layout::Size> FontMetrics::image(std::string_view src) {
  auto it = images_.find(src);
  if (it == images_.end()) return std::nullopt;
  return layout::Size{static_cast<float>(it->second.w), static_cast<float>(it->second.h)};
}
