#pragma once
// The measuring interface of the document core.
#include <optional>
#include <string_view>

namespace layout {

struct Size {
  float w = 0, h = 0;
};

class Metrics {
 public:
  virtual ~Metrics() = default;
  // Advance width in px of the text set as one line in the font.
  virtual float width(std::string_view font, std::string_view text) = 0;
  // Natural size of the named image, none when there is no such image.
  virtual std::optional<Size> image(std::string_view src) = 0;
};

}  // namespace layout
