#include "md/md_layout_boxes.h"

#include <variant>

#include "md/md_image_src.h"
#include "md/md_tex_draw.h"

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
    // Four bytes at size 10 give a box 22 wide, 7.2 above the baseline and 2.2 below.
    box->width = 0.55f * size * static_cast<float>(formula.size());
    box->ascent = 0.72f * size;
    box->depth = 0.22f * size;
    return std::shared_ptr<const TexBox>(std::move(box));
  };
  b.paint_math = [](render::Canvas&, const TexBox&, std::string_view, float, float) {};
  return b;
}

BoxServices default_boxes(Fonts& fonts, media::Decoder decoder) {
  BoxServices b;
  // Shared by the size and pixel callbacks, so both use one cache, which lives as long as any copy
  // of either.
  auto media = std::make_shared<Media>(std::move(decoder));
  b.parse_image = [](std::string_view line) { return syntax::parse_image(line); };
  b.parse_embed = [](std::string_view line) { return syntax::parse_embed(line); };
  b.readable = [](std::string_view src) { return !std::holds_alternative<media::Remote>(media::classify(src)); };
  b.image_size = [media](std::string_view src) { return media->dims(src); };
  b.pixmap = [media](std::string_view src) { return media->pixmap(src); };
  // Captured as a bare pointer, so the fonts must outlive the returned services.
  Fonts* f = &fonts;
  b.math = [f](std::string_view formula, bool display, float size) {
    return std::shared_ptr<const TexBox>(std::make_shared<TexBox>(tex::layout(formula, display, *f, size)));
  };
  b.paint_math = [](render::Canvas& p, const TexBox& box, std::string_view color, float x, float y) {
    paint_tex(p, box.items, color, x, y);
  };
  return b;
}

}  // namespace md
