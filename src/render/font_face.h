#pragma once
// One face of the font system: what fontconfig says about it, and its FreeType and HarfBuzz
// handles once loaded. Internal to Fonts and the glyph rasteriser.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <string>

namespace render {

struct Face {
  std::string file;
  int index = 0;
  std::string family;
  int weight = 400;
  bool italic = false;
  bool color = false;
  FcCharSet* charset = nullptr;
  // Loaded on first use.
  bool tried = false;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int upem = 1000;
  bool has(uint32_t c) const { return charset && FcCharSetHasChar(charset, c); }
};

// Opens the FreeType and HarfBuzz handles on first use; false when the file cannot be read.
bool load_face(FT_Library lib, Face& f);
// Closes whatever load_face opened and drops the character set.
void release_face(Face& f);

}  // namespace render
