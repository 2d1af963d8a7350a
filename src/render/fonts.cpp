/*
 * Shapes text into positioned glyphs and rasterises them, behind several caches. On a miss in
 * Fonts::shape, shape_new parses the font string, gets a chain of candidate faces and sends each
 * line to shape_line, which splits it into clusters, joins those into runs and has shape_run pass
 * each run to HarfBuzz. Glyphs carry an index into faces, which glyph_image later uses to load and
 * draw them. Faces are added but not removed, so an index stays valid for the object's life.
 * Caches over a limit are emptied whole, which ends the life of references and pointers into them.
 */
#include "render/fonts.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "doc-core/utf8.h"
#include "render/font_face.h"
#include "render/glyph_raster.h"
#include "render/text_util.h"

namespace {

using render::Face;

struct RunGlyph {
  uint32_t cluster;
  uint16_t gid;
  int32_t advance, x_off, y_off;  // font units
};

struct Key {
  std::string font, text;
};
// Lets a lookup hash and compare the caller's views without building two strings; a Key is made
// only when a result is stored.
struct KeyView {
  std::string_view font, text;
};
struct KeyHash {
  using is_transparent = void;
  size_t operator()(KeyView k) const {
    size_t a = std::hash<std::string_view>{}(k.font);
    size_t b = std::hash<std::string_view>{}(k.text);
    // The multiplication makes the two parts count differently: with a plain xor, a font equal to
    // its text would cancel to 0.
    return a * 0x9E3779B97F4A7C15ull ^ b;
  }
  size_t operator()(const Key& k) const { return (*this)(KeyView{k.font, k.text}); }
};
struct KeyEq {
  using is_transparent = void;
  static KeyView v(const Key& k) { return {k.font, k.text}; }
  static KeyView v(KeyView k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    KeyView x = v(a), y = v(b);
    return x.text == y.text && x.font == y.font;
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint32_t bits;
    std::memcpy(&bits, &k.size, 4);
    uint64_t h = (uint64_t(k.font) << 32) ^ (uint64_t(k.glyph_id) << 16) ^ k.weight;
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(bits) << 16 | uint64_t(k.x_bin) << 8 | k.y_bin);
    h = h * 0x9E3779B97F4A7C15ull ^ k.flags;
    // The multiplications push differences upward; the shift brings high bits down again, where
    // the modulo in glyph_image picks its slot.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

uint32_t decode(std::string_view s, size_t i, size_t& n) { return render::decode_utf8(s, i, n); }

// Code points that need no glyph of their own when choosing a font for a cluster.
bool ignorable(uint32_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  if (c < 0x80) return false;
  return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Decides whether a cluster is tried on colour faces first. A lone ASCII character is not, so a
// plain "1" stays text, while the keycap sequence "1", U+FE0F, U+20E3 sets vs16 and, as digits
// have the emoji property, is. U+FE0E, the text variation selector, overrules the other signs. n
// must be at least 1.
bool wants_emoji(const uint32_t* cps, size_t n) {
  if (cps[0] < 0x80 && n == 1) return false;
  bool zwj = false, vs16 = false, modifier = false;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = cps[i];
    if (c == 0xFE0E) return false;
    if (c == 0xFE0F) vs16 = true;
    if (c == 0x200D) zwj = true;
    if (c == 0x20E3) vs16 = true;
    if (c >= 0x1F3FB && c <= 0x1F3FF) modifier = true;
  }
  auto first = static_cast<UChar32>(cps[0]);
  if (cps[0] >= 0x1F1E6 && cps[0] <= 0x1F1FF) return true;  // regional indicators (flags)
  if (u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION)) return true;
  if (vs16 && u_hasBinaryProperty(first, UCHAR_EMOJI)) return true;
  return (zwj || modifier) && u_hasBinaryProperty(first, UCHAR_EXTENDED_PICTOGRAPHIC);
}

// Recognises a line break at byte i and puts its length in len, which is left unset when there is
// none. The multi-byte forms are the UTF-8 bytes of U+0085, U+2028 and U+2029; CR LF counts as one
// break of 2 bytes.
bool is_break(std::string_view s, size_t i, size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == '\n' || c == '\v' || c == '\f') {
    len = 1;
    return true;
  }
  if (c == '\r') {
    len = (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    return true;
  }
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) {
    len = 2;
    return true;
  }
  if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
    len = 3;
    return true;
  }
  return false;
}

// The smallest unit that is given a face: a grapheme, or a single byte in a line of pure ASCII.
struct Cluster {
  uint32_t start, end;  // bytes within the line
  uint32_t font;
  uint8_t level;
  int32_t script;
};

// Neighbouring clusters alike in font, level and script, which can be shaped in one HarfBuzz call.
struct Run {
  uint32_t start, end;
  uint32_t font;
  uint8_t level;
  int32_t script;
};

}  // namespace

constexpr size_t kMaxChains = 512;

struct Fonts::Impl {
  FcConfig* config = nullptr;
  FT_Library ft = nullptr;
  std::deque<Face> faces;                              // stable addresses: faces are added while others are in use
  std::unordered_map<std::string, uint32_t> face_ids;  // "file\0index"
  std::unordered_map<std::string, std::vector<uint32_t>> chains;
  // Sorted generic families by weight and slant: every named family's chain ends in one, and
  // sorting all faces is the dearest part of building a chain.
  std::unordered_map<std::string, std::vector<uint32_t>> generic_sorts;
  bool emoji_built = false;
  std::vector<uint32_t> emoji;  // colour faces, preferred for emoji clusters

  std::unordered_map<Key, Shaped, KeyHash, KeyEq> cache;
  uint64_t glyph_counter = 0;
  std::unordered_map<std::string, std::vector<RunGlyph>> runs;
  // Glyphs of the texts shaped since runs was last emptied, whether or not their runs came from
  // the cache.
  uint64_t run_counter = 0;

  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> images;
  size_t image_bytes = 0;
  // Recently used images by hash slot, in front of the map: a frame asks for the same few
  // hundred glyphs hundreds of thousands of times.
  struct Recent {
    GlyphKey key;
    const GlyphImage* image = nullptr;
  };
  // Direct-mapped: a key has one slot, and a colliding key replaces what was there. The pointers
  // lead into images, so this must be reset whenever images is cleared.
  std::array<Recent, 4096> recent{};

  hb_buffer_t* buf = nullptr;
  utf8::Graphemes graphemes;
  std::vector<size_t> bounds;  // the cluster boundaries of the line being split
  UBiDi* bidi = nullptr;

  Impl() {
    config = FcInitLoadConfigAndFonts();
    // The window system's text (menus, dialogs) reads the process's current configuration; made
    // ours, it is not read from the files and font lists a second time.
    if (config) FcConfigSetCurrent(config);
    FT_Init_FreeType(&ft);
    buf = hb_buffer_create();
  }
  ~Impl() {
    // Faces go before the FreeType library that their handles belong to.
    for (Face& f : faces) render::release_face(f);
    if (buf) hb_buffer_destroy(buf);
    if (bidi) ubidi_close(bidi);
    if (ft) FT_Done_FreeType(ft);
    if (config) FcConfigDestroy(config);
  }

  // Returns the index in faces for a pattern's file and index, adding the face the first time.
  // UINT32_MAX means the pattern names no file. No font file is opened here: load_face does that
  // when the face is first shaped or drawn, so a long chain costs little.
  uint32_t face_of(FcPattern* p) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return UINT32_MAX;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    // A file can hold several faces, so the index is part of the key; a zero byte can't occur in a
    // path and keeps the two apart.
    std::string key = std::string(reinterpret_cast<char*>(file)) + '\0' + std::to_string(index);
    if (auto it = face_ids.find(key); it != face_ids.end()) return it->second;
    Face f;
    f.file = reinterpret_cast<char*>(file);
    f.index = index;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &fam) == FcResultMatch) f.family = reinterpret_cast<char*>(fam);
    double w = 0;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &w) == FcResultMatch) {
      f.weight = static_cast<int>(FcWeightToOpenTypeDouble(w));
    } else {
      int wi = 0;
      if (FcPatternGetInteger(p, FC_WEIGHT, 0, &wi) == FcResultMatch) f.weight = FcWeightToOpenType(wi);
    }
    int slant = 0;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) f.italic = slant != FC_SLANT_ROMAN;
    FcBool color = FcFalse;
    if (FcPatternGetBool(p, FC_COLOR, 0, &color) == FcResultMatch) f.color = color;
    FcCharSet* cs = nullptr;
    // The copy is a reference of our own that outlives the pattern; release_face drops it.
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch) f.charset = FcCharSetCopy(cs);
    auto id = static_cast<uint32_t>(faces.size());
    faces.push_back(std::move(f));
    face_ids.emplace(std::move(key), id);
    return id;
  }

  FcPattern* pattern(const char* family, int weight, bool italic, bool color) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(pat, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (color) FcPatternAddBool(pat, FC_COLOR, FcTrue);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    return pat;
  }

  std::vector<uint32_t> sorted(const char* family, int weight, bool italic, bool color) {
    std::vector<uint32_t> out;
    FcPattern* pat = pattern(family, weight, italic, color);
    FcResult r;
    FcFontSet* set = FcFontSort(config, pat, FcTrue, nullptr, &r);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        uint32_t id = face_of(set->fonts[i]);
        // The order is the order of preference, so repeats are dropped without sorting.
        if (id != UINT32_MAX && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
    return out;
  }

  static std::string spec_key(const std::string& family, uint16_t weight, bool italic) {
    std::string key = family;
    key += '\x01';
    key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
    key += italic ? 'i' : 'n';
    return key;
  }

  // The reference lasts until a later miss finds the map full and clears it; chain copies from it
  // at once.
  const std::vector<uint32_t>& generic_sorted(const std::string& family, uint16_t weight, bool italic) {
    std::string key = spec_key(family, weight, italic);
    if (auto it = generic_sorts.find(key); it != generic_sorts.end()) return it->second;
    if (generic_sorts.size() >= kMaxChains) generic_sorts.clear();
    return generic_sorts.emplace(std::move(key), sorted(family.c_str(), weight, italic, false)).first->second;
  }

  // The face chain of a family: the family's own face first, then the fallback order.
  const std::vector<uint32_t>& chain(const FontSpec& spec) {
    std::string key = spec_key(spec.family, spec.weight, spec.italic);
    if (auto it = chains.find(key); it != chains.end()) return it->second;
    // Documents can name any number of families; the chains are cheap to rebuild.
    if (chains.size() >= kMaxChains) chains.clear();
    const std::string& fam = spec.family;
    std::vector<uint32_t> c;
    if (fam.empty() || fam == "sans-serif" || fam == "serif" || fam == "monospace") {
      c = generic_sorted(fam.empty() ? "sans-serif" : fam, spec.weight, spec.italic);
    } else {
      // A named family counts only when fontconfig really has it, not a substitute.
      FcPattern* pat = pattern(fam.c_str(), spec.weight, spec.italic, false);
      FcResult r;
      FcPattern* m = FcFontMatch(config, pat, &r);
      if (m) {
        bool same = false;
        FcChar8* f = nullptr;
        for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &f) == FcResultMatch; ++i)
          if (ieq(reinterpret_cast<char*>(f), fam)) same = true;
        if (same) {
          uint32_t id = face_of(m);
          if (id != UINT32_MAX) c.push_back(id);
        }
        FcPatternDestroy(m);
      }
      FcPatternDestroy(pat);
      // The sans-serif order follows, minus a face already present, so characters the named family
      // lacks can still find a face.
      for (uint32_t id : generic_sorted("sans-serif", spec.weight, spec.italic))
        if (std::find(c.begin(), c.end(), id) == c.end()) c.push_back(id);
    }
    return chains.emplace(std::move(key), std::move(c)).first->second;
  }

  const std::vector<uint32_t>& emoji_faces() {
    if (!emoji_built) {
      // Set before the search, so a system with no colour face is not searched again.
      emoji_built = true;
      for (uint32_t id : sorted("emoji", 400, false, true))
        if (faces[id].color) emoji.push_back(id);
    }
    return emoji;
  }

  // Chooses a face for one cluster in falling order of quality: a colour face covering the whole
  // of an emoji cluster, a chain face covering the whole cluster, then a chain or emoji face with
  // at least its first code point. When none has it, the first face of the chain stands in;
  // UINT32_MAX comes back only when the chain is empty too. n must be at least 1, since cps[0] is
  // read.
  uint32_t pick(const std::vector<uint32_t>& chain, const uint32_t* cps, size_t n) {
    auto covers = [&](uint32_t id) {
      const Face& f = faces[id];
      for (size_t i = 0; i < n; ++i)
        if (!ignorable(cps[i]) && !f.has(cps[i])) return false;
      return true;
    };
    if (wants_emoji(cps, n))
      for (uint32_t id : emoji_faces())
        if (covers(id)) return id;
    for (uint32_t id : chain)
      if (covers(id)) return id;
    for (uint32_t id : chain)
      if (faces[id].has(cps[0])) return id;
    for (uint32_t id : emoji_faces())
      if (faces[id].has(cps[0])) return id;
    return chain.empty() ? UINT32_MAX : chain[0];
  }

  // Splits one line (tabs already widened) into clusters with their face, bidi level and script.
  void clusters(std::string_view line, const std::vector<uint32_t>& chain, std::vector<Cluster>& out) {
    bool ascii = true;
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // ASCII lines skip the grapheme, bidi and script analysis: each byte is a cluster at level 0.
    if (ascii) {
      uint32_t prev = chain.empty() ? UINT32_MAX : chain[0];
      for (uint32_t i = 0; i < line.size(); ++i) {
        uint32_t c = static_cast<unsigned char>(line[i]);
        uint32_t font = ignorable(c) ? prev : pick(chain, &c, 1);
        out.push_back({i, i + 1, font, 0, USCRIPT_LATIN});
        prev = font;
      }
      return;
    }
    // ICU's bidi works on UTF-16. Characters above U+FFFF take two units here, and the count kept
    // in unit below must match that.
    std::vector<UChar> u16;
    u16.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
      size_t n;
      uint32_t c = decode(line, i, n);
      if (c > 0xFFFF) {
        u16.push_back(U16_LEAD(c));
        u16.push_back(U16_TRAIL(c));
      } else {
        u16.push_back(static_cast<UChar>(c));
      }
      i += n;
    }
    UErrorCode err = U_ZERO_ERROR;
    if (!bidi) bidi = ubidi_open();
    const UBiDiLevel* levels = nullptr;
    if (bidi) {
      // The paragraph direction comes from the first strong character, left to right when there is
      // none. ICU keeps a pointer to the text and not a copy, so u16 must live as long as levels
      // is read.
      ubidi_setPara(bidi, u16.data(), static_cast<int32_t>(u16.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
      // A line wholly left to right leaves levels null, and its clusters get level 0.
      if (U_SUCCESS(err) && ubidi_getDirection(bidi) != UBIDI_LTR) {
        levels = ubidi_getLevels(bidi, &err);
        if (U_FAILURE(err)) levels = nullptr;
      }
    }
    graphemes.bounds(line, bounds);
    std::vector<uint32_t> cps;
    uint32_t prev = chain.empty() ? UINT32_MAX : chain[0];
    int32_t script = USCRIPT_COMMON;
    size_t unit = 0;  // UTF-16 index of the next cluster's start, where its bidi level stands
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
      const size_t a = bounds[k], b = bounds[k + 1], first_unit = unit;
      cps.clear();
      for (size_t i = a; i < b;) {
        size_t n;
        uint32_t c = decode(line, i, n);
        cps.push_back(c);
        unit += c > 0xFFFF ? 2 : 1;
        i += n;
      }
      bool all_ignorable = std::all_of(cps.begin(), cps.end(), ignorable);
      // A cluster of ignorables alone stays with the previous face, so it does not split a run.
      uint32_t font = all_ignorable ? prev : pick(chain, cps.data(), cps.size());
      UErrorCode e = U_ZERO_ERROR;
      int32_t sc = uscript_getScript(static_cast<UChar32>(cps[0]), &e);
      // Common and inherited characters, such as spaces and digits, keep the script of the text
      // before them, so a space between two Greek words does not start a new run by its script.
      if (sc != USCRIPT_COMMON && sc != USCRIPT_INHERITED && U_SUCCESS(e)) script = sc;
      uint8_t level = levels ? levels[first_unit] : 0;
      out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), font, level, script});
      prev = font;
    }
    // Leading clusters of common script take the first real script after them.
    int32_t first_real = USCRIPT_COMMON;
    for (const Cluster& c : out)
      if (c.script != USCRIPT_COMMON) {
        first_real = c.script;
        break;
      }
    for (Cluster& c : out) {
      if (c.script != USCRIPT_COMMON) break;
      c.script = first_real;
    }
  }

  // Shapes one run, or finds it in runs. The size is no part of the key because the results are in
  // font units; shape_line scales them, so one entry serves every size. Font, script and direction
  // change the outcome and are in the key. The face must be loaded already and be the one that
  // font names.
  const std::vector<RunGlyph>& shape_run(const Face& face, uint32_t font, std::string_view text, bool rtl,
                                         int32_t script) {
    std::string key;
    key.reserve(text.size() + 9);
    key.append(reinterpret_cast<const char*>(&font), 4);
    key.append(reinterpret_cast<const char*>(&script), 4);
    key.push_back(rtl ? 'r' : 'l');
    key.append(text);
    if (auto it = runs.find(key); it != runs.end()) return it->second;
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    const char* sn = script == USCRIPT_COMMON ? nullptr : uscript_getShortName(static_cast<UScriptCode>(script));
    if (sn) hb_buffer_set_script(buf, hb_script_from_string(sn, -1));
    hb_buffer_set_language(buf, hb_language_get_default());
    // Fills in only what is still unset, so the script is guessed here when it was passed as
    // common.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(face.hb, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<RunGlyph> g(n);
    for (unsigned i = 0; i < n; ++i)
      g[i] = {info[i].cluster, static_cast<uint16_t>(info[i].codepoint), pos[i].x_advance, pos[i].x_offset,
              pos[i].y_offset};
    return runs.emplace(std::move(key), std::move(g)).first->second;
  }

  // Shapes bytes [ls, le) of text as one line, appending glyphs; returns the line's width.
  float shape_line(std::string_view text, size_t ls, size_t le, const FontSpec& spec,
                   const std::vector<uint32_t>& chain, std::vector<Glyph>& out) {
    std::string_view orig = text.substr(ls, le - ls);
    std::string widened;
    std::vector<uint32_t> start_of, end_of;  // widened byte → byte of the line as passed
    std::string_view line = orig;
    if (orig.find('\t') != std::string_view::npos) {
      widened.reserve(orig.size() + 8);
      // A tab becomes four spaces, and both maps lead back to the tab's own byte. For a, tab, b
      // the widened line has 6 bytes, start_of is 0 1 1 1 1 2 3 and end_of is 0 1 2 2 2 2 3, so
      // all four space glyphs report bytes 1 to 2.
      for (uint32_t i = 0; i < orig.size(); ++i) {
        if (orig[i] == '\t') {
          widened.append("    ");
          for (int k = 0; k < 4; ++k) {
            start_of.push_back(i);
            end_of.push_back(k == 0 ? i : i + 1);
          }
        } else {
          widened.push_back(orig[i]);
          start_of.push_back(i);
          end_of.push_back(i);
        }
      }
      start_of.push_back(static_cast<uint32_t>(orig.size()));
      end_of.push_back(static_cast<uint32_t>(orig.size()));
      line = widened;
    }
    auto map_start = [&](uint32_t e) { return static_cast<uint32_t>(ls) + (start_of.empty() ? e : start_of[e]); };
    auto map_end = [&](uint32_t e) { return static_cast<uint32_t>(ls) + (end_of.empty() ? e : end_of[e]); };

    std::vector<Cluster> cl;
    clusters(line, chain, cl);
    std::vector<Run> rs;
    for (const Cluster& c : cl) {
      if (!rs.empty() && rs.back().font == c.font && rs.back().level == c.level && rs.back().script == c.script) {
        rs.back().end = c.end;
      } else {
        rs.push_back({c.start, c.end, c.font, c.level, c.script});
      }
    }
    std::vector<int32_t> order(rs.size());
    for (size_t i = 0; i < rs.size(); ++i) order[i] = static_cast<int32_t>(i);
    bool any_rtl = std::any_of(rs.begin(), rs.end(), [](const Run& r) { return r.level & 1; });
    if (any_rtl) {
      std::vector<UBiDiLevel> lv(rs.size());
      for (size_t i = 0; i < rs.size(); ++i) lv[i] = rs[i].level;
      // Fills order so that order[0] is the index of the leftmost run. With no odd level there is
      // nothing to reverse, and the identity set above stands.
      ubidi_reorderVisual(lv.data(), static_cast<int32_t>(lv.size()), order.data());
    }
    double pen = 0;
    std::vector<uint32_t> cls;
    for (int32_t oi : order) {
      const Run& r = rs[static_cast<size_t>(oi)];
      // A run with no face, or with one that can't be opened, adds no glyphs and no width; the
      // rest of the line is still shaped.
      if (r.font == UINT32_MAX) continue;
      Face& face = faces[r.font];
      if (!render::load_face(ft, face)) continue;
      std::string_view rt = line.substr(r.start, r.end - r.start);
      const std::vector<RunGlyph>& g = shape_run(face, r.font, rt, r.level & 1, r.script);
      // Font units to pixels: at size 16 and 1000 units per em, an advance of 500 becomes 8.
      double k = double(spec.size) / face.upem;
      cls.clear();
      // A glyph knows only where its cluster starts; the sorted distinct starts give its end as
      // the next larger one, in either direction of text. If "ffi x" has clusters 0, 3 and 4, the
      // ligature at 0 covers bytes 0 to 3.
      for (const RunGlyph& q : g) cls.push_back(q.cluster);
      std::sort(cls.begin(), cls.end());
      cls.erase(std::unique(cls.begin(), cls.end()), cls.end());
      uint32_t flags = 0;
      // The flags record what the face can't supply itself: weight 700 asked of a 400 face sets
      // kFakeBold, while a 600 face counts as bold enough. Colour faces get neither flag.
      if (!face.color) {
        if (spec.italic && !face.italic) flags |= kFakeItalic;
        if (spec.weight >= 600 && face.weight < 600) flags |= kFakeBold;
      }
      for (const RunGlyph& q : g) {
        auto nx = std::upper_bound(cls.begin(), cls.end(), q.cluster);
        uint32_t ce = nx == cls.end() ? static_cast<uint32_t>(rt.size()) : *nx;
        Glyph gl;
        gl.font = r.font;
        gl.start = map_start(r.start + q.cluster);
        gl.end = map_end(r.start + ce);
        gl.x = static_cast<float>(pen);
        gl.w = static_cast<float>(q.advance * k);
        gl.y = 0;
        gl.x_offset = static_cast<float>(q.x_off * k);
        gl.y_offset = static_cast<float>(q.y_off * k);
        gl.size = spec.size;
        gl.flags = flags;
        gl.glyph_id = q.gid;
        gl.weight = spec.weight;
        out.push_back(gl);
        pen += q.advance * k;
      }
    }
    return static_cast<float>(pen);
  }

  Shaped shape_new(std::string_view font, std::string_view text) {
    Shaped s;
    FontSpec spec = parse_font(font);
    // A size of zero or less, or one that is not finite, sets nothing.
    if (!(spec.size > 0) || !std::isfinite(spec.size) || text.empty()) return s;
    // ch stays valid throughout, as nothing called below adds to or clears chains.
    const std::vector<uint32_t>& ch = chain(spec);
    size_t ls = 0;
    float width = 0;
    for (size_t i = 0; i < text.size();) {
      size_t len;
      if (is_break(text, i, len)) {
        width = shape_line(text, ls, i, spec, ch, s.glyphs);
        i += len;
        ls = i;
      } else {
        ++i;
      }
    }
    width = shape_line(text, ls, text.size(), spec, ch, s.glyphs);
    s.width = width;
    return s;
  }
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}
Fonts::~Fonts() = default;

// The reference lasts until a later call that misses finds the cache over a limit and empties it.
const Shaped& Fonts::shape(std::string_view font, std::string_view text) {
  Impl& m = *impl_;
  if (auto it = m.cache.find(KeyView{font, text}); it != m.cache.end()) return it->second;
  // Checked before shaping, so the text about to be added is not thrown away; a limit may be
  // passed by a single text.
  if (m.cache.size() > kMaxEntries || m.glyph_counter > kMaxGlyphs) {
    m.cache.clear();
    m.glyph_counter = 0;
  }
  Shaped s = m.shape_new(font, text);
  m.glyph_counter += s.glyphs.size();
  m.run_counter += s.glyphs.size();
  // Done after shape_new, which holds references into runs while it works.
  if (m.run_counter > kMaxRunGlyphs) {
    m.runs.clear();
    m.run_counter = 0;
  }
  return m.cache.emplace(Key{std::string(font), std::string(text)}, std::move(s)).first->second;
}

// Gives the x position of each code point's start and then the width, so n code points give n + 1
// values. Positions are first worked out per byte, since glyphs cover byte ranges, and then read
// at the first byte of each code point.
std::vector<float> Fonts::stops(std::string_view font, std::string_view text) {
  const Shaped& s = shape(font, text);
  const size_t n = text.size();
  std::vector<float> slot(n, NAN);
  for (const Glyph& g : s.glyphs) {
    size_t start = g.start, end = g.end;
    size_t count = end > start ? end - start : 1;
    size_t stop = std::min(std::max(end, start + 1), n);
    // The bytes of a cluster share the glyph's width evenly: a ligature of 3 bytes at x 0 with
    // width 12 gives 0, 4 and 8. The first glyph to claim a byte keeps it, so the four glyphs of a
    // tab leave one stop, at the first of them.
    for (size_t i = start; i < stop; ++i)
      if (std::isnan(slot[i])) slot[i] = g.x + static_cast<float>(i - start) * g.w / static_cast<float>(count);
  }
  std::vector<float> out;
  out.reserve(n + 1);
  for (size_t i = 0; i < n;) {
    out.push_back(std::isnan(slot[i]) ? s.width : slot[i]);
    size_t len;
    decode(text, i, len);
    i += len;
  }
  out.push_back(s.width);
  return out;
}

// Shaped runs are kept within a frame only; finished texts stay in cache.
void Fonts::end_frame() {
  if (impl_->run_counter != 0) {
    impl_->runs.clear();
    impl_->run_counter = 0;
  }
}

// Null means there is nothing to draw, for a blank glyph or one that failed. The pointer leads
// into images and lasts until a miss empties that map at a limit.
const GlyphImage* Fonts::glyph_image(const GlyphKey& key) {
  Impl& m = *impl_;
  const size_t hash = GlyphKeyHash{}(key);
  Impl::Recent& r = m.recent[hash % m.recent.size()];
  if (r.image && r.key == key) return r.image->w == 0 ? nullptr : r.image;
  auto it = m.images.find(key);
  if (it == m.images.end()) {
    if (m.images.size() >= kMaxGlyphImages || m.image_bytes > kMaxGlyphImageBytes) {
      m.images.clear();
      m.image_bytes = 0;
      m.recent.fill({});
    }
    GlyphImage img;
    bool ok = key.font < m.faces.size() && render::load_face(m.ft, m.faces[key.font]) &&
              render::render_glyph(m.faces[key.font], key, img);
    // A failure is stored as an empty image, so the glyph isn't loaded and drawn again on each
    // request.
    if (!ok) img = GlyphImage{};
    m.image_bytes += img.data.size() + sizeof(GlyphImage);
    it = m.images.emplace(key, std::move(img)).first;
  }
  r = {key, &it->second};
  return it->second.w == 0 ? nullptr : &it->second;
}

size_t Fonts::entries() const { return impl_->cache.size(); }
uint64_t Fonts::glyph_counter() const { return impl_->glyph_counter; }
uint64_t Fonts::run_counter() const { return impl_->run_counter; }
size_t Fonts::run_cache_size() const { return impl_->runs.size(); }
size_t Fonts::glyph_images() const { return impl_->images.size(); }
std::string Fonts::family_of(uint32_t font) const {
  return font < impl_->faces.size() ? impl_->faces[font].family : std::string();
}
// The answer can change from false to true once load_face has found colour glyphs in the face.
bool Fonts::is_color(uint32_t font) const { return font < impl_->faces.size() && impl_->faces[font].color; }
