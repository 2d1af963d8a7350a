#pragma once
// What the page layout and painter need from the media side of a page: image and embed
// lines, image sizes and pixels, and formula layout and drawing, as one set of callbacks so
// that tests can stand in for any of them.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "md/md_inline.h"

#include "md/md_images.h"
#include "md/md_media.h"
#include "md/md_tex_layout.h"

class Fonts;
namespace render {
class Canvas;
}

namespace md {

struct BoxServices {
  std::function<std::optional<ImageLine>(std::string_view line)> parse_image;
  std::function<std::optional<Embed>(std::string_view line)> parse_embed;
  // Whether a source is ever read (a local file or a data URL).
  std::function<bool(std::string_view src)> readable;
  // Natural size of a readable source; none when it cannot be read or decoded.
  std::function<std::optional<ImageSize>(std::string_view src)> image_size;
  // Decoded pixels of a source; null when unavailable.
  std::function<Pixmap(std::string_view src)> pixmap;
  // Formula layout: inline (display false) at the line's size, display at 18 px.
  MathLayout math;
  // Draws a laid-out formula with its left baseline point at (x, y).
  std::function<void(render::Canvas&, const TexBox&, std::string_view color, float x, float y)> paint_math;
};

// Stand-ins for tests: no image or embed lines, nothing readable, formulas as empty boxes sized
// from their text.
BoxServices placeholder_boxes();
// The services the page uses: the media code's parsers, an image cache decoding with `decoder`,
// and formula layout.
BoxServices default_boxes(Fonts& fonts, media::Decoder decoder = {});

}  // namespace md
