#pragma once
// One font system for the whole test program (fontconfig takes a while to load).
#include "render/fonts.h"

inline Fonts& mdmedia_fonts() {
  static Fonts* f = new Fonts();
  return *f;
}
