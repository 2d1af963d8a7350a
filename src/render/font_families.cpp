/*
 * Lists font families by asking fontconfig for the family property of its fonts, copying the names
 * out, then sorting them and removing repeats.
 */
#include "render/font_families.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <algorithm>

namespace render {

std::vector<std::string> font_families() {
  std::vector<std::string> out;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      // A face may carry several family names (localised ones too); the first is its own.
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name && *name)
        out.emplace_back(reinterpret_cast<const char*>(name));
    }
    // name points into the set's patterns, so the strings had to be copied before this frees them.
    FcFontSetDestroy(set);
  }
  if (os) FcObjectSetDestroy(os);
  if (pat) FcPatternDestroy(pat);
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    const int c = strcasecmp(a.c_str(), b.c_str());
    // Names equal but for case are ordered by bytes; otherwise identical names might not be
    // neighbours, and std::unique removes only neighbouring repeats.
    return c != 0 ? c < 0 : a < b;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace render
