#pragma once
// Painting of a laid-out document through the `Painter`: the canvas, then every visible page as a
// white sheet with its find hits, selection, text, images, decorations and caret.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc-core/layout.h"
#include "doc-core/painter.h"

namespace paint {

// The colours that painting takes from outside the document.
struct Theme {
  std::string_view canvas;          // behind the pages
  std::string_view page;            // page sheet
  std::string_view shadow;          // page shadow
  std::string_view selection;       // selection while focused
  std::string_view selection_blur;  // selection while not focused
  std::string_view caret;           // caret and composition underline
  std::string_view placeholder;     // an image that cannot be drawn
  std::string_view rule;            // horizontal rule
  std::string_view hit;             // find match
  std::string_view current;         // current find match
  bool operator==(const Theme&) const = default;

  static Theme light();
  static Theme dark();
};

// The part of the document the content area shows.
struct Viewport {
  float width = 0, height = 0;  // content area
  float scroll = 0;             // vertical scroll offset in view pixels
  float zoom = 1;
};

// What the editor shows over the text for one paint.
struct PaintState {
  std::optional<layout::Caret> caret;
  std::vector<layout::PageRect> selection;
  std::vector<layout::PageRect> hits;
  std::vector<layout::PageRect> current;
  bool focused = false;
};

// Gap between pages and above the first page, in view pixels.
inline constexpr float kPageGap = 20;

// Top of page i and the left edge of every page, in view coordinates.
float page_top(const layout::Layout& lay, const Viewport& view, std::uint32_t page);
float page_left(const layout::Layout& lay, const Viewport& view);

// Paints the document; returns the number of pages painted.
std::uint32_t paint(const layout::Layout& lay, const Viewport& view, Painter& painter, const PaintState& state,
                    const Theme& theme);

struct PagePoint {
  std::uint32_t page = 0;
  float x = 0, y = 0;
  bool operator==(const PagePoint&) const = default;
};

// The page under a view point and the point in that page's coordinates.
PagePoint to_page(const layout::Layout& lay, const Viewport& view, float x, float y);

}  // namespace paint
