#pragma once
// One font system for the whole test program: loading fontconfig takes a while.
#include "render/fonts.h"

inline Fonts& test_fonts() {
  static Fonts* f = new Fonts();
  return *f;
}
