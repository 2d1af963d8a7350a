/*
 * Picks one of two page colour sets by the dark flag; each is built once, on the first call, and
 * handed out by reference, so a caller may hold on to it without copying.
 */
#include "shell/content.h"

namespace shell {

const md::Palette& page_palette(bool dark) {
  static const md::Palette light{"#ffffff", "#1f1f1f", "#b0b0b6", "#f2f2f4", "#d4d4d8", "#1a6fd8",
                                 "rgba(26,115,232,0.24)", "#1f1f1f", "#e4e4e8", "#4a4a52",
                                 "#f7f7f8", "#e0e0e4"};
  static const md::Palette dark_p{"#1b1b1d", "#e8e8ea", "#6a6a70", "#2a2a2e", "#45454b", "#6aa8ff",
                                  "rgba(106,168,255,0.32)", "#e8e8ea", "#3a3a40", "#cfcfd4",
                                  "#232326", "#38383e"};
  return dark ? dark_p : light;
}

}  // namespace shell
