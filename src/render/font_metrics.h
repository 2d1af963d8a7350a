#pragma once
// The document core's measuring interface over the shared fonts and the open document's images.
#include "doc-core/metrics.h"
#include "render/fonts.h"
#include "render/image.h"

class FontMetrics : public layout::Metrics {
 public:
  FontMetrics(Fonts& fonts, const render::ImageMap& images) : fonts_(fonts), images_(images) {}
  float width(std::string_view font, std::string_view text) override;
  std::optional<layout::Size> image(std::string_view src) override;

 private:
  Fonts& fonts_;
  const render::ImageMap& images_;
};
