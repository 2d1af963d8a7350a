// The open drop-down picker: list rows with check marks, the colour swatches or the table grid,
// placed below its opener inside the view (upwards when it would reach past the bottom).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/chrome/chrome.h"
#include "views/chrome/pickers.h"

namespace docui {

// Works out what the open picker offers, how large it is and where it fits, then paints it and
// records one Item region per choice. Font rows come from the families list, or from the built-in
// defaults while that is empty. An item's index is its position in the full list, even when a long
// list is scrolled and starts further down. paint_picker() also updates picker_scrolls and
// picker_first, so both reflect the last painted frame.
const std::vector<std::string>& DocChrome::font_list() const {
  static const std::vector<std::string> kDefaults(std::begin(kDefaultFamilies), std::end(kDefaultFamilies));
  return families.empty() ? kDefaults : families;
}

// Finds the first word that is a number followed by px and allows 1.6 times that size, with 26 as
// the least. "26px Arial" gives 41.6, while "italic 14.662999px Arial" comes to about 23.5 and is
// raised to 26.
float row_height(std::string_view font) {
  size_t i = 0;
  while (i < font.size()) {
    while (i < font.size() && font[i] == ' ') ++i;
    size_t j = font.find(' ', i);
    if (j == std::string_view::npos) j = font.size();
    std::string_view tok = font.substr(i, j - i);
    if (tok.size() > 2 && tok.substr(tok.size() - 2) == "px") {
      // strtof needs a terminated string, which a view into the font text does not provide.
      std::string n(tok.substr(0, tok.size() - 2));
      char* end = nullptr;
      const float s = std::strtof(n.c_str(), &end);
      // The number must fill the whole word; otherwise the search goes on with the next one.
      if (end && *end == '\0' && std::isfinite(s)) return std::max(1.6f * s, 26.0f);
    }
    i = j;
  }
  return 26;
}

std::vector<PickerRow> picker_rows(uint8_t number, const std::vector<std::string>& families, const editor::Format& f,
                                   float zoom) {
  std::vector<PickerRow> rows;
  const std::string plain = "12px sans-serif";
  switch (number) {
    case kFontPicker: {
      const std::string current = shown_family(f);
      // Compares exact names, so a current family absent from the list leaves every row unchecked.
      for (const std::string& fam : families) rows.push_back({fam, "14px " + fam, fam == current});
      break;
    }
    case kSizePicker: {
      const float current = shown_size(f);
      // Sizes are floats, so equality is tested with a tolerance of 0.01, in line with the two
      // decimals num() shows.
      for (float s : kSizes) rows.push_back({num(s), plain, std::fabs(s - current) < 0.01f});
      break;
    }
    case kStylePicker: {
      // Each name is previewed in its own font, and row_height() takes the row's height from the
      // same string.
      static constexpr std::pair<model::PType::V, std::string_view> kStyles[] = {
          {model::PType::P, "14.662999px Arial"},
          {model::PType::H1, "26px Arial"},
          {model::PType::H2, "21.328px Arial"},
          {model::PType::H3, "18.661999px Arial"},
          {model::PType::Quote, "italic 14.662999px Arial"}};
      for (auto [t, font] : kStyles) rows.push_back({style_name(t), std::string(font), f.ptype.v == t});
      break;
    }
    case kSpacingPicker: {
      const float current = shown_line_height(f);
      for (float s : kSpacings) {
        std::string label = num(s);
        // Only the label changes to a decimal comma; the comparison below uses the number itself.
        if (shell::lang_vi()) std::replace(label.begin(), label.end(), '.', ',');
        rows.push_back({label, plain, std::fabs(s - current) < 0.01f});
      }
      break;
    }
    case kZoomPicker: {
      const long current = zoom_percent(zoom);
      // Both sides are whole percentages, so a zoom of 1.1 matches 110 exactly despite float
      // error.
      for (int z : kZoomRows) rows.push_back({std::to_string(z) + "%", plain, z == current});
      // Sits after all fixed percentages, so its index equals their count, and it is never shown
      // as checked.
      rows.push_back({std::string(tr("Vừa bề ngang trang", "Page width")), plain, false});
      break;
    }
    default: break;
  }
  return rows;
}

void DocChrome::paint_picker(Fonts& fonts, render::Canvas& p, const editor::Editor& ed, const editor::Format& f,
                             const Palette& pal, float w, float h) {
  const bool colours = picker == kColorPicker || picker == kBgPicker;
  const bool grid = picker == kTablePicker;
  std::vector<PickerRow> rows;
  std::vector<float> heights;
  float pw = 0, ph = 0;
  size_t first = 0, shown = 0;
  // Cleared on each frame because only the long-list case below sets it again.
  picker_scrolls = false;
  if (colours) {
    pw = 236, ph = 112;
  } else if (grid) {
    pw = 176, ph = 160;
  } else {
    rows = picker_rows(picker, font_list(), f, ed.zoom);
    ph = 8;
    for (const PickerRow& r : rows) {
      heights.push_back(row_height(r.font));
      ph += heights.back();
    }
    shown = rows.size();
    // Longer than the view: the rows that fit below the opener, from the scrolled-to one. Only
    // they are measured, so a machine with hundreds of families opens the list at once.
    const float room = h - 4 - picker_y;
    // Scrolling is for lists taller than the whole view. One that merely reaches past the bottom
    // is moved up further down, and so is any list with 60 px or less below its opener.
    if (ph > h - 8 && room > 60 && !rows.empty()) {
      picker_scrolls = true;
      // The list may have become shorter since the last scroll. The size is known not to be zero
      // here, so the subtraction cannot wrap around.
      picker_first = std::min(picker_first, rows.size() - 1);
      first = picker_first;
      // Starts from the 8 px of padding. With room for 496 and rows of 26, 18 rows fit (476 px)
      // and a 19th would need 502.
      ph = 8;
      shown = 0;
      while (first + shown < rows.size() && ph + heights[first + shown] <= room) ph += heights[first + shown++];
      // A row taller than the room is shown anyway, so the panel is never empty.
      if (shown == 0) ph += heights[first], shown = 1;
    }
    float widest = 0;
    for (size_t i = first; i < first + shown; ++i)
      widest = std::max(widest, fonts.shape(rows[i].font, rows[i].label).width);
    // Labels start 28 px in, after the check mark, and 12 px remain on the right.
    pw = std::max(widest, 60.0f) + 40;
  }
  const float px = std::max(std::min(picker_x, w - pw - 6), 4.0f);
  float py = picker_y;
  // Moves the panel above the opener, with 32 px to clear it. In a 600 px view with picker_y at
  // 560, a 112 px panel goes to 416 and ends at 528.
  if (py + ph > h - 4) py = std::max(py - ph - 32, 4.0f);
  const Rect panel{px, py, pw, ph};
  shadow_under(p, dark, panel, 14, 4);
  p.fill_path(round_rect_segs(px, py, pw, ph, 8), pal.panel);
  p.stroke_path(round_rect_segs(px, py, pw, ph, 8), pal.border, 1);
  // Recorded before the items, so their regions lie above it and it catches only the space between
  // them.
  hits.push_back({panel, {ActKind::Block, 0, {}}});
  auto hovered = [&](uint32_t i) { return hover.kind == ActKind::Item && hover.index == i; };
  if (colours) {
    // Three rows of ten circles, each 18 px with a 4 px gap. The tenth ends at 226, leaving the
    // same 10 px margin on the right of the 236 px panel.
    for (uint32_t i = 0; i < 30; ++i) {
      const float sx = px + 10 + 22 * static_cast<float>(i % 10), sy = py + 10 + 22 * static_cast<float>(i / 10);
      p.fill_path(round_rect_segs(sx, sy, 18, 18, 9), kSwatches[i]);
      p.stroke_path(round_rect_segs(sx, sy, 18, 18, 9), pal.border, 1);
      if (hovered(i)) p.stroke_path(round_rect_segs(sx - 2, sy - 2, 22, 22, 11), pal.accent, 1.5f);
      hits.push_back({{sx, sy, 18, 18}, {ActKind::Item, i, {}}});
    }
    const Rect last{px + 8, py + ph - 30, pw - 16, 24};
    if (hovered(30)) p.fill_path(round_rect_segs(last.x, last.y, last.w, last.h, 4), pal.hover_fill);
    p.text(picker == kColorPicker ? tr("Tự động", "Automatic") : tr("Không tô", "No color"), "12px sans-serif",
           pal.text, px + 16, py + ph - 14);
    // Index 30 follows the last swatch and means no explicit colour.
    hits.push_back({last, {ActKind::Item, 30, {}}});
  } else if (grid) {
    const bool over = hover.kind == ActKind::Item;
    // Six rows of eight cells, so index 10 is row 1, column 2, both counted from zero.
    for (uint32_t i = 0; i < 48; ++i) {
      const unsigned row = i / 8, col = i % 8;
      const float cx = px + 8 + 20 * static_cast<float>(col), cy = py + 8 + 20 * static_cast<float>(row);
      // Lights the block from the top left corner to the pointed cell. With grid_row 1 and
      // grid_col 2 that is six cells, and the caption reads 3 × 2, columns first.
      const bool lit = over && row <= grid_row && col <= grid_col;
      p.rect(lit ? pal.active_fill : pal.input_fill, cx, cy, 18, 18);
      p.stroke_rect(lit ? pal.accent : pal.border, cx, cy, 18, 18, 1);
      hits.push_back({{cx, cy, 18, 18}, {ActKind::Item, i, {}}});
    }
    const std::string caption = over ? std::to_string(grid_col + 1) + " × " + std::to_string(grid_row + 1)
                                     : std::string(tr("Chèn bảng", "Insert Table"));
    p.text(caption, "12px sans-serif", pal.muted_text, px + 10, py + ph - 12);
  } else {
    float y = py + 4;
    // Counts from the first visible row while y starts at the top of the panel; the labels,
    // heights and recorded index all use the full list's numbering.
    for (uint32_t i = static_cast<uint32_t>(first); i < first + shown; ++i) {
      const Rect r{px + 4, y, pw - 8, heights[i]};
      const float cy = y + heights[i] / 2;
      if (hovered(i)) p.fill_path(round_rect_segs(r.x, r.y, r.w, r.h, 4), pal.hover_fill);
      if (rows[i].chosen) {
        std::vector<Seg> tick = {Seg::move(px + 12, cy), Seg::line(px + 15, cy + 3), Seg::line(px + 21, cy - 4)};
        p.stroke_path(tick, pal.accent, 1.6f);
      }
      p.text(rows[i].label, rows[i].font, pal.text, px + 28, cy + 5);
      hits.push_back({r, {ActKind::Item, i, {}}});
      y += heights[i];
    }
  }
}

}  // namespace docui
