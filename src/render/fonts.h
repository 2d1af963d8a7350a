#pragma once
// The text service: font strings, font lookup with per-cluster fallback, shaping into positioned
// glyphs with a bounded cache, caret stops, and the glyph image cache the painter draws from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a font string asks for.
struct FontSpec {
  bool italic = false;
  uint16_t weight = 400;
  float size = 16;
  std::string family;  // empty means the sans-serif family
  bool operator==(const FontSpec&) const = default;
};

// "[italic|bold]* [<number>px] family[, more families]".
FontSpec parse_font(std::string_view font);

// Glyph image flags.
enum GlyphFlags : uint32_t {
  kFakeItalic = 1,  // the face is upright: slant it
  kFakeBold = 2,    // the face is lighter than asked: embolden it
};

struct GlyphKey {
  uint32_t font = 0;
  uint16_t glyph_id = 0;
  uint16_t weight = 0;
  float size = 0;  // device px
  uint8_t x_bin = 0, y_bin = 0;
  uint32_t flags = 0;
  bool operator==(const GlyphKey&) const = default;
};

// A rendered glyph. Its top-left corner lies at (pen x + left, pen y − top).
struct GlyphImage {
  enum Kind : uint8_t { Mask, SubpixelMask, Color };
  int32_t left = 0, top = 0;
  uint32_t w = 0, h = 0;
  Kind kind = Mask;
  // Mask: one coverage byte a pixel; SubpixelMask: four bytes (three coverages and one unused);
  // Color: four bytes red, green, blue, alpha, not premultiplied.
  std::vector<uint8_t> data;
};

struct Glyph {
  uint32_t font = 0;                 // face id within Fonts
  uint32_t start = 0, end = 0;       // byte range of the glyph's cluster in the text as passed
  float x = 0, w = 0, y = 0;         // pen position and advance, px
  float x_offset = 0, y_offset = 0;  // px, y positive upwards
  float size = 0;
  uint32_t flags = 0;
  uint16_t glyph_id = 0, weight = 400;

  struct Physical {
    GlyphKey key;
    int32_t x = 0, y = 0;  // device pen position
  };
  // The glyph image key and whole-pixel pen position for offset (ox, oy) and scale s.
  Physical physical(float ox, float oy, float s) const;
};

// Inline: the painter works this out for every glyph it draws.
inline Glyph::Physical Glyph::physical(float ox, float oy, float s) const {
  auto whole = [](double v) {
    if (!std::isfinite(v)) return -(1 << 30);
    return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0));
  };
  double x = (double(this->x) + x_offset) * s + ox;
  double y = std::trunc((double(this->y) - y_offset) * s + oy);
  double fl = std::floor(x);
  double f = x - fl;
  int32_t px = whole(fl);
  uint8_t bin;
  if (f < 0.125) {
    bin = 0;
  } else if (f < 0.375) {
    bin = 1;
  } else if (f < 0.625) {
    bin = 2;
  } else if (f < 0.875) {
    bin = 3;
  } else {
    bin = 0;
    px += 1;
  }
  Physical p;
  p.key = GlyphKey{font, glyph_id, weight, size * s, bin, 0, flags};
  p.x = px;
  p.y = whole(y);
  return p;
}

struct Shaped {
  std::vector<Glyph> glyphs;
  float width = 0;
};

class Fonts {
 public:
  static constexpr size_t kMaxEntries = 50000;
  static constexpr uint64_t kMaxGlyphs = 400000;
  static constexpr uint64_t kMaxRunGlyphs = 60000;
  // Glyph images are kept up to these bounds, then dropped together.
  static constexpr size_t kMaxGlyphImages = 16384;
  static constexpr size_t kMaxGlyphImageBytes = 64u << 20;
  // Glyphs larger than this (device px) are rendered at this size.
  static constexpr float kMaxGlyphSize = 1024;

  // Uses the process's fontconfig configuration (FONTCONFIG_FILE when set).
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The shaped text from the cache or newly shaped; it stays valid until the next call, which may
  // drop the cache.
  const Shaped& shape(std::string_view font, std::string_view text);
  // Caret x before every UTF-8 character and after the last one.
  std::vector<float> stops(std::string_view font, std::string_view text);
  // Called after every redraw: drops the shaped-run cache when something was shaped.
  void end_frame();
  // The rendered image of a glyph (rendered on first use); null for a blank glyph. Valid until
  // the next call.
  const GlyphImage* glyph_image(const GlyphKey& key);

  size_t entries() const;
  uint64_t glyph_counter() const;
  uint64_t run_counter() const;
  size_t run_cache_size() const;
  size_t glyph_images() const;
  // The family name of a face id, for diagnostics and tests.
  std::string family_of(uint32_t font) const;
  bool is_color(uint32_t font) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
