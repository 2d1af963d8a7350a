#pragma once
// Shared fonts (pinned by FONTCONFIG_FILE) and helpers for the page layout tests.
#include <string>

#include "md/md_editor.h"
#include "md/md_layout.h"
#include "render/fonts.h"

namespace mdt {

inline Fonts& fonts() {
  static Fonts f;
  return f;
}

// Media stand-ins: "![alt](big.png)" is a readable 2000 × 1000 image, "![alt](small.png)"
// 400 × 100, "![..](http…)" remote; "![name](vorn://kind/id)" an embed card.
md::BoxServices test_boxes();

}  // namespace mdt
