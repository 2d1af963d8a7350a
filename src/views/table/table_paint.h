#pragma once
// What the table's painting shares: the palette, text cut to a width, option pills, column type
// icons and check marks.
#include <string>
#include <string_view>
#include <vector>

#include "render/canvas.h"
#include "views/table/table_doc.h"

class Fonts;

namespace views::table {

struct TablePalette {
  const char* bg;
  const char* panel;
  const char* fg;
  const char* muted;
  const char* grid;
  const char* accent;
  const char* sel_fill;
  const char* hover_fill;
  static const TablePalette& of(bool dark);
};

inline constexpr const char* kDanger = "#d93f3f";

// The first line of the text, at most 300 characters, cut with "…" to fit `max` pixels.
std::string fit(Fonts& fonts, std::string_view font, std::string_view text, float max);
// Draws the pill of an option at (x, y) (the pill spans y + 8 to y + 26); its width, 0 when none.
float tag(render::Canvas& p, Fonts& fonts, const model::Opt& o, bool dark, float x, float y, float max);
// The icon of a column type, left edge x, vertical centre y.
void type_icon(render::Canvas& p, std::string_view type, std::string_view color, float x, float y);
// A check mark in a box of side s at (x, y).
void check_mark(render::Canvas& p, std::string_view color, float x, float y, float s);
std::vector<Seg> circle_segs(float cx, float cy, float r);
// Text width in a font.
float text_w(Fonts& fonts, std::string_view font, std::string_view text);

}  // namespace views::table
