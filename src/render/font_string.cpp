// Reading font strings, and placing glyphs on the device pixel grid.
#include "render/fonts.h"

#include <algorithm>
#include <cmath>

#include "render/text_util.h"

FontSpec parse_font(std::string_view s) {
  FontSpec f;
  std::string_view rest = render::trim_ws_start(s);
  auto next = [&](size_t sp) {
    rest = sp == std::string_view::npos ? std::string_view() : render::trim_ws_start(rest.substr(sp + 1));
  };
  for (;;) {
    size_t sp = rest.find(' ');
    std::string_view tok = rest.substr(0, sp);
    if (tok == "italic") {
      f.italic = true;
    } else if (tok == "bold") {
      f.weight = 700;
    } else {
      break;
    }
    next(sp);
  }
  {
    size_t sp = rest.find(' ');
    std::string_view tok = rest.substr(0, sp);
    if (tok.size() >= 2 && tok.ends_with("px")) {
      if (auto v = render::parse_number(tok.substr(0, tok.size() - 2))) {
        f.size = static_cast<float>(*v);
        next(sp);
      }
    }
  }
  std::string_view fam = rest.substr(0, rest.find(','));
  fam = render::trim_ws(fam);
  while (!fam.empty() && (fam.front() == '\'' || fam.front() == '"')) fam.remove_prefix(1);
  while (!fam.empty() && (fam.back() == '\'' || fam.back() == '"')) fam.remove_suffix(1);
  f.family = std::string(fam);
  return f;
}

Glyph::Physical Glyph::physical(float ox, float oy, float s) const {
  auto whole = [](double v) {
    if (!std::isfinite(v)) return -(1 << 30);
    return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0));
  };
  double x = (double(this->x) + x_offset) * s + ox;
  double y = std::trunc((double(this->y) - y_offset) * s + oy);
  double fl = std::floor(x);
  double f = x - fl;
  int32_t px = whole(fl);
  uint8_t bin;
  if (f < 0.125) {
    bin = 0;
  } else if (f < 0.375) {
    bin = 1;
  } else if (f < 0.625) {
    bin = 2;
  } else if (f < 0.875) {
    bin = 3;
  } else {
    bin = 0;
    px += 1;
  }
  Physical p;
  p.key = GlyphKey{font, glyph_id, weight, size * s, bin, 0, flags};
  p.x = px;
  p.y = whole(y);
  return p;
}
