#pragma once
// Font strings of the document core: the exact text that both the measurer and the painter read.
#include <string>

#include "doc-core/model.h"

namespace layout {

// Points to CSS pixels.
inline constexpr float kPtToPx = 1.3333334f;

struct FontCss {
  std::string css;  // "[italic ][bold ]<size>px <family list>"
  float size = 0;   // final size in px
};

// The font string and size of text with these marks. `mono` selects the monospace family (code
// blocks), `bold` forces bold (table header cells), `base_px` is the size without a size mark.
FontCss font_css(const model::Marks& marks, bool mono, bool bold, float base_px);

namespace detail {
// A number as font strings and CSS write it: rounded to two decimals (halves away from zero),
// no fraction when whole, never an exponent; non-finite values give "0".
std::string css_num(double x);
}  // namespace detail

}  // namespace layout
