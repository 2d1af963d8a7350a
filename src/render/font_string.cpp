// Reading font strings, and placing glyphs on the device pixel grid.
#include "render/fonts.h"

#include <algorithm>
#include <cmath>

#include "render/text_util.h"

// Reads from the left, consuming what it recognises: style words in either order, then a size
// ending in px, then the first family of a comma list. "bold 14px 'Noto Sans', serif" gives weight
// 700, size 14 and family Noto Sans. An absent style or size keeps the FontSpec default.
FontSpec parse_font(std::string_view s) {
  FontSpec f;
  std::string_view rest = utf8::trim_start(s);
  auto next = [&](size_t sp) {
    rest = sp == std::string_view::npos ? std::string_view() : utf8::trim_start(rest.substr(sp + 1));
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
        // Only a size that parses is consumed; otherwise the token stays in rest and is read as
        // part of the family.
        next(sp);
      }
    }
  }
  std::string_view fam = rest.substr(0, rest.find(','));
  fam = utf8::trim(fam);
  while (!fam.empty() && (fam.front() == '\'' || fam.front() == '"')) fam.remove_prefix(1);
  while (!fam.empty() && (fam.back() == '\'' || fam.back() == '"')) fam.remove_suffix(1);
  f.family = std::string(fam);
  return f;
}
