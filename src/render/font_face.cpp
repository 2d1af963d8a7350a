/*
 * Opens and closes the library handles of a font face. tried limits loading to one attempt, so a
 * failed face is not reopened and later calls just report whether hb exists.
 */
#include "render/font_face.h"

namespace render {

bool load_face(FT_Library ft, Face& f) {
  if (f.tried) return f.hb != nullptr;
  f.tried = true;
  if (FT_New_Face(ft, f.file.c_str(), f.index, &f.ft) != 0) {
    f.ft = nullptr;
    return false;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(f.file.c_str());
  if (!blob) return false;
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(f.index));
  // The face holds its own reference to the blob, as the font does to the face below, so the local
  // ones are dropped.
  hb_blob_destroy(blob);
  f.upem = static_cast<int>(hb_face_get_upem(face));
  if (f.upem <= 0) f.upem = 1000;
  f.hb = hb_font_create(face);
  hb_face_destroy(face);
  // With the scale set to the em size, HarfBuzz reports positions in font units.
  hb_font_set_scale(f.hb, f.upem, f.upem);
  if (FT_HAS_COLOR(f.ft)) f.color = true;
  return true;
}

void release_face(Face& f) {
  if (f.hb) hb_font_destroy(f.hb);
  if (f.ft) FT_Done_Face(f.ft);
  if (f.charset) FcCharSetDestroy(f.charset);
  f.hb = nullptr;
  f.ft = nullptr;
  f.charset = nullptr;
}

}  // namespace render
