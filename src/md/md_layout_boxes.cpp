#include "md/md_layout_boxes.h"


namespace md {

BoxServices placeholder_boxes() {
  BoxServices b;
  b.parse_image = [](std::string_view) { return std::optional<ImageLine>(); };
  b.parse_embed = [](std::string_view) { return std::optional<Embed>(); };
  b.readable = [](std::string_view) { return false; };
  b.image_size = [](std::string_view) { return std::optional<ImageSize>(); };
  b.pixmap = [](std::string_view) { return Pixmap(); };
  b.math = [](std::string_view formula, bool, float size) {
    auto box = std::make_shared<TexBox>();
    box->width = 0.55f * size * static_cast<float>(formula.size());
    box->ascent = 0.72f * size;
    box->depth = 0.22f * size;
    return std::shared_ptr<const TexBox>(std::move(box));
  };
  b.paint_math = [](SkPainter&, const TexBox&, std::string_view, float, float) {};
  return b;
}

BoxServices default_boxes() { return placeholder_boxes(); }

}  // namespace md
