/*
 * Turns a finished layout into painter calls and maps view points back to page points. paint()
 * walks the pages, skips those outside the view, and sets a transform for each remaining one, so
 * the helpers draw in unscaled page coordinates. page_top() and page_left() hold the placement
 * that to_page() inverts, so a change to the spacing must reach both directions. Nothing is kept
 * between calls except what the painter itself holds: its transform, shadow and clip.
 */
#include "doc-core/paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc-core/utf8.h"

namespace paint {

namespace {

constexpr std::string_view kQuoteBar = "#dadce0";
constexpr std::string_view kCheckFill = "#1a73e8";
constexpr std::string_view kCheckTick = "#ffffff";
constexpr std::string_view kCheckOutline = "#5f6368";

// Compares ASCII bytes only, so it can run bytewise over UTF-8: no byte of a multi-byte character
// matches. A no-break space counts as ink.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t char_count(std::string_view s) { return utf8::count(s); }

void paint_line(const layout::Line& l, Painter& p, const Theme& theme) {
  // Backgrounds get a pass of their own so that one item's background cannot cover glyphs of its
  // neighbour.
  for (const layout::Item& it : l.items) {
    if (it.background && !it.text.empty()) p.rect(*it.background, it.x, l.top, it.width, l.height);
  }
  for (const layout::Item& it : l.items) {
    if (it.image) {
      float y = l.baseline - it.image_height;
      if (!p.image(*it.image, it.x, y, it.image_width, it.image_height))
        p.rect(theme.placeholder, it.x, y, it.image_width, it.image_height);
      continue;
    }
    std::string_view text = it.text;
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // Also true for empty text, so blank items get neither glyphs nor underline or strike.
    if (std::all_of(text.begin(), text.end(), is_space)) continue;
    const float y = l.baseline + it.shift;
    p.text(text, it.font, it.color, it.x, y);
    if (!it.underline && !it.strike) continue;
    std::string_view inked = text;
    while (!inked.empty() && is_space(inked.back())) inked.remove_suffix(1);
    // The lines stop at the last inked character: for "ab  " n is 2 and the width is offsets[2].
    // Without an offset for n, the full item width serves.
    const std::size_t n = char_count(inked);
    const float w = n < it.offsets.size() ? it.offsets[n] : it.width;
    const float s = it.size;
    // Thickness grows with the font size but stays at least 1: size 30 gives 2, size 12 gives 1.
    const float t = std::max(1.0f, s / 15);
    if (it.underline) {
      float uy = y + 0.12f * s + t / 2;
      p.line(it.color, it.x, uy, it.x + w, uy, t);
    }
    if (it.strike) {
      float sy = y - 0.28f * s;
      p.line(it.color, it.x, sy, it.x + w, sy, t);
    }
  }
}

void paint_deco(const layout::Deco& d, Painter& p, const Theme& theme) {
  if (const auto* r = std::get_if<layout::Rule>(&d)) {
    // The half-unit shift centres the stroke so that it covers y to y + 1.
    p.line(theme.rule, r->x, r->y + 0.5f, r->x + r->width, r->y + 0.5f, 1);
  } else if (const auto* q = std::get_if<layout::QuoteBar>(&d)) {
    p.rect(kQuoteBar, q->x, q->y, 3, q->height);
  } else if (const auto* b = std::get_if<layout::Box>(&d)) {
    // Only the border is drawn here; paint() has already filled the box beneath the text.
    if (b->border) p.stroke_rect(*b->border, b->x, b->y, b->width, b->height, 1);
  } else if (const auto* m = std::get_if<layout::Marker>(&d)) {
    p.text(m->text, m->font, m->color, m->x, m->y);
  } else if (const auto* c = std::get_if<layout::Check>(&d)) {
    // The tick is laid out on a 16-unit grid and scaled by u.
    const float u = c->size / 16;
    if (c->checked) {
      p.rect(kCheckFill, c->x, c->y, c->size, c->size);
      p.line(kCheckTick, c->x + 3.5f * u, c->y + 8.2f * u, c->x + 6.5f * u, c->y + 11.2f * u, 2 * u);
      p.line(kCheckTick, c->x + 6.5f * u, c->y + 11.2f * u, c->x + 12.5f * u, c->y + 4.8f * u, 2 * u);
    } else {
      // Insetting by half the stroke width keeps the outline's outer edge on the box.
      p.stroke_rect(kCheckOutline, c->x + 0.75f, c->y + 0.75f, c->size - 1.5f, c->size - 1.5f, 1.5f);
    }
  }
}

void rects_of_page(const std::vector<layout::PageRect>& rs, std::uint32_t page, std::string_view color, Painter& p) {
  for (const layout::PageRect& r : rs)
    if (r.page == page) p.rect(color, r.x, r.y, r.w, r.h);
}

}  // namespace

Theme Theme::light() {
  // Values match the fields of Theme by position, and all are string views, so a swapped pair
  // would still compile.
  return {"#f9fbfd", "#ffffff", "rgba(60,64,67,0.15)",  "rgba(26,115,232,0.28)", "rgba(0,0,0,0.12)", "#1f1f1f",
          "#f1f3f4", "#c4c7c5", "rgba(251,188,4,0.35)", "rgba(255,138,0,0.65)"};
}

// Differs from light() only in canvas, shadow and the two selection colours; the sheet stays
// white.
Theme Theme::dark() {
  return {"#1b1c1d", "#ffffff", "rgba(0,0,0,0.5)", "rgba(138,180,248,0.35)", "rgba(0,0,0,0.15)",
          "#1f1f1f", "#f1f3f4", "#c4c7c5",         "rgba(251,188,4,0.35)",   "rgba(255,138,0,0.65)"};
}

float page_top(const layout::Layout& lay, const Viewport& view, std::uint32_t page) {
  const float ph = lay.page_height * view.zoom;
  // Zoom scales the pages but not the gaps: height 1000 at zoom 0.5, unscrolled, puts page 2 at
  // 520 * 2 + 20 = 1060.
  return (ph + kPageGap) * static_cast<float>(page) + kPageGap - view.scroll;
}

float page_left(const layout::Layout& lay, const Viewport& view) {
  return std::max(kPageGap, (view.width - lay.page_width * view.zoom) / 2);
}

std::uint32_t paint(const layout::Layout& lay, const Viewport& view, Painter& p, const PaintState& state,
                    const Theme& theme) {
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
  p.rect(theme.canvas, 0, 0, view.width, view.height);
  const float ph = lay.page_height * view.zoom;
  const float left = page_left(lay, view);
  std::uint32_t painted = 0;
  for (std::uint32_t i = 0; i < lay.pages; ++i) {
    const float top = page_top(lay, view, i);
    if (!(top < view.height && top + ph > 0)) continue;
    ++painted;
    p.transform(view.zoom, left, top);
    p.shadow(theme.shadow, 6, 1);
    p.rect(theme.page, 0, 0, lay.page_width, lay.page_height);
    // Switched off right after the sheet, or every later fill would cast a shadow too.
    p.shadow("", 0, 0);
    // Set after the sheet so its shadow can spill past the edge, and after the transform because
    // the clip is in page coordinates.
    p.clip(Rect{0, 0, lay.page_width, lay.page_height});
    // Fills come before highlights and text, which they would otherwise hide.
    for (const layout::Deco& d : lay.decos) {
      const auto* b = std::get_if<layout::Box>(&d);
      if (b && b->page == i && b->fill) p.rect(*b->fill, b->x, b->y, b->width, b->height);
    }
    rects_of_page(state.hits, i, theme.hit, p);
    rects_of_page(state.current, i, theme.current, p);
    rects_of_page(state.selection, i, state.focused ? theme.selection : theme.selection_blur, p);
    auto [lo, hi] = lay.page_lines(i);
    for (std::size_t k = lo; k < hi; ++k)
      if (!lay.lines[k].items.empty()) paint_line(lay.lines[k], p, theme);
    for (const layout::Deco& d : lay.decos)
      if (layout::deco_page(d) == i) paint_deco(d, p, theme);
    if (state.caret && state.caret->page == i)
      p.caret(theme.caret, state.caret->x - 0.75f, state.caret->y, 1.5f, state.caret->height);
    p.clip(std::nullopt);
  }
  p.transform(1, 0, 0);
  return painted;
}

PagePoint to_page(const layout::Layout& lay, const Viewport& view, float x, float y) {
  const float ph = lay.page_height * view.zoom;
  const float stride = ph + kPageGap;
  const float e = y + view.scroll - kPageGap;
  long long page = std::max(0LL, static_cast<long long>(std::floor(e / stride)));
  // Past the middle of a gap the point belongs to the page below; 10 is half of kPageGap. With ph
  // 1000, e = 1015 gives page 1, while 1005 stays on page 0.
  if (e - static_cast<float>(page) * stride > ph + 10) ++page;
  const long long last = lay.pages > 0 ? static_cast<long long>(lay.pages) - 1 : 0;
  page = std::min(page, last);
  const float top = stride * static_cast<float>(page) + kPageGap - view.scroll;
  const float left = page_left(lay, view);
  // The point is not clamped to the sheet: in margins and gaps it can be negative or exceed the
  // page size. Zoom must not be zero.
  return {static_cast<std::uint32_t>(page), (x - left) / view.zoom, (y - top) / view.zoom};
}

}  // namespace paint
