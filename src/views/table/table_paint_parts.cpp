/*
 * Supplies the drawing helpers that the table's painters share: two fixed palettes, text measuring
 * and cutting, option pills and small icons drawn from paths. fit measures with the font the
 * caller names, so the text must be drawn in that same font to keep to its width. tag builds on
 * both text helpers and returns the width it took, which lets a caller set pills side by side.
 * Nothing changes between calls; the palettes and the tag colours are constant tables.
 */
#include <cmath>
#include <limits>

#include "render/fonts.h"
#include "views/table/field.h"
#include "views/table/table_paint.h"

namespace views::table {

// Both palettes are built once and live until the program ends, so callers may hold on to the
// reference.
const TablePalette& TablePalette::of(bool dark) {
  static const TablePalette light{
      "#ffffff", "#f6f6f7", "#1f1f1f", "#8b8b90", "#e3e3e6", "#2f6fec", "rgba(47,111,236,0.22)", "#f1f1f3"};
  static const TablePalette night{
      "#1b1b1d", "#232326", "#e8e8ea", "#8a8a92", "#34343a", "#5b9dff", "rgba(91,157,255,0.30)", "#2a2a2e"};
  return dark ? night : light;
}

float text_w(Fonts& fonts, std::string_view font, std::string_view text) { return fonts.shape(font, text).width; }

// Tries the whole line first and shapes it for its stops only when it is too wide. It then keeps
// the longest run of characters that leaves room for the ellipsis.
std::string fit(Fonts& fonts, std::string_view font, std::string_view text, float max) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.size() < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t end = 0;
  // Steps by whole characters, so the cut at 300 does not split one that takes several bytes. That
  // cut alone adds no ellipsis.
  for (int k = 0; k < 300 && end < line.size(); ++k) end = Field::next(line, end);
  line = line.substr(0, end);
  if (max <= 0) return "";
  if (text_w(fonts, font, line) <= max) return std::string(line);
  const float e = text_w(fonts, font, "…");
  std::vector<float> stops = fonts.stops(font, line);
  size_t keep = 0, k = 0;
  for (size_t i = 0; i < line.size(); ++k) {
    size_t n = Field::next(line, i);
    // stops[k + 1] is the right edge of character k. With max 50, an ellipsis of 10 and stops 0,
    // 15, 28, 41, two characters are kept, since 28 fits in 40 and 41 does not. If not even the
    // first fits, the result is the ellipsis alone.
    if (k + 1 < stops.size() && stops[k + 1] <= max - e) keep = n;
    else break;
    i = n;
  }
  return std::string(line.substr(0, keep)) + "…";
}

namespace {

struct TagColors {
  const char* name;
  const char* light_bg;
  const char* light_fg;
  const char* dark_bg;
  const char* dark_fg;
};

constexpr TagColors kTags[] = {
    {"gray", "#ececea", "#47464a", "#373737", "#d4d4d4"},   {"brown", "#eee0da", "#64473a", "#4a3a33", "#e6d0c4"},
    {"orange", "#fadec9", "#83461a", "#5a3a20", "#f3cba6"}, {"yellow", "#fbf0c9", "#6f5310", "#544620", "#f1dd9e"},
    {"green", "#dbeddb", "#2b593f", "#2b4434", "#bde2c7"},  {"blue", "#d3e5ef", "#28456c", "#24384f", "#bcd7f1"},
    {"purple", "#e8deee", "#492f64", "#3e2f4f", "#dccaef"}, {"pink", "#f5e0e9", "#69314c", "#4e2a3a", "#f0c6d8"},
    {"red", "#ffe2dd", "#7d2e2a", "#5a2a26", "#f5c4bc"},
};

// The first point starts the path and the others extend it; the line is left open.
void polyline(render::Canvas& p, std::string_view color, float width,
              std::initializer_list<std::pair<float, float>> pts) {
  std::vector<Seg> s;
  for (auto [x, y] : pts) s.push_back(s.empty() ? Seg::move(x, y) : Seg::line(x, y));
  p.stroke_path(s, color, width);
}

}  // namespace

float tag(render::Canvas& p, Fonts& fonts, const model::Opt& o, bool dark, float x, float y, float max) {
  // Gray, the first entry, stands in for a colour name that is not in the table.
  const TagColors* c = &kTags[0];
  for (const auto& t : kTags)
    if (o.color == t.name) c = &t;
  // Leaves 6 pixels of padding on both sides of the name. A name 40 wide gives 52; with max 30 the
  // pill is 30 and the name is cut to about 18.
  float w = text_w(fonts, "12px sans-serif", o.name) + 12;
  const bool narrowed = max < w;  // a max that is no number leaves the width
  if (narrowed) w = max;
  // Written as a negation so that a width that is no number is refused as well. Nothing is drawn
  // then, and the 0 tells the caller that no room was used.
  if (!(w >= 14)) return 0;
  p.round_rect(dark ? c->dark_bg : c->light_bg, x, y + 8, w, 18, 4);
  // A pill sized to its name holds the whole name, though w - 12 may round below its width; a
  // narrowed one cuts it, allowing the same round-off.
  const float room = narrowed ? w - 12 + 0.01f : std::numeric_limits<float>::infinity();
  p.text(fit(fonts, "12px sans-serif", o.name, room), "12px sans-serif", dark ? c->dark_fg : c->light_fg, x + 6,
         y + 21);
  return w;
}

// Four cubic curves, one per quarter, starting at the right. Control points 0.5523 of the radius
// from the quarter points are the usual close match to a circle.
std::vector<Seg> circle_segs(float cx, float cy, float r) {
  const float k = 0.5523f * r;
  return {Seg::move(cx + r, cy),
          Seg::cubic(cx + r, cy + k, cx + k, cy + r, cx, cy + r),
          Seg::cubic(cx - k, cy + r, cx - r, cy + k, cx - r, cy),
          Seg::cubic(cx - r, cy - k, cx - k, cy - r, cx, cy - r),
          Seg::cubic(cx + k, cy - r, cx + r, cy - k, cx + r, cy),
          Seg::close()};
}

// The points are fractions of s, so the mark scales with its box. For a box of 16 at the origin
// they are (3.52, 8.32), (6.72, 11.52) and (12.48, 4.8).
void check_mark(render::Canvas& p, std::string_view color, float x, float y, float s) {
  polyline(p, color, 1.8f,
           {{x + 0.22f * s, y + 0.52f * s}, {x + 0.42f * s, y + 0.72f * s}, {x + 0.78f * s, y + 0.30f * s}});
}

// The shapes are placed around y, about 12 pixels wide, so that icons line up in the header and
// the menu. A type not listed here gets a plain dot.
void type_icon(render::Canvas& p, std::string_view type, std::string_view color, float x, float y) {
  if (type == "title") {
    p.text("Aa", "11px sans-serif", color, x - 1, y + 4);
  } else if (type == "text") {
    p.rect(color, x, y - 4.5f, 12, 1.4f);
    p.rect(color, x, y - 0.7f, 12, 1.4f);
    p.rect(color, x, y + 3.1f, 8, 1.4f);
  } else if (type == "number") {
    p.text("#", "13px sans-serif", color, x + 1, y + 4.5f);
  } else if (type == "select") {
    p.stroke_path(circle_segs(x + 6, y, 6), color, 1.3f);
    polyline(p, color, 1.3f, {{x + 3.5f, y - 1.2f}, {x + 6, y + 1.4f}, {x + 8.5f, y - 1.2f}});
  } else if (type == "multi") {
    for (float b : {y - 4.5f, y - 0.5f, y + 3.5f}) {
      p.fill_path(circle_segs(x + 1.1f, b + 0.9f, 1.1f), color);
      p.rect(color, x + 4, b + 0.2f, 8, 1.3f);
    }
  } else if (type == "date") {
    p.stroke_round_rect(color, x + 0.5f, y - 5.5f, 11, 11, 2, 1.3f);
    p.rect(color, x + 0.5f, y - 2.5f, 11, 1.3f);
  } else if (type == "checkbox") {
    p.stroke_round_rect(color, x + 0.5f, y - 5.5f, 11, 11, 2, 1.3f);
    // check_mark takes the top left corner of its box, so y - 6 with a side of 12 centres it on y.
    check_mark(p, color, x, y - 6, 12);
  } else if (type == "url") {
    p.line(color, x + 2, y + 5, x + 10, y - 3, 1.4f);
    polyline(p, color, 1.4f, {{x + 4.5f, y - 3.5f}, {x + 10, y - 3.5f}, {x + 10, y + 2}});
  } else {
    p.fill_path(circle_segs(x + 6, y, 3), color);
  }
}

}  // namespace views::table
