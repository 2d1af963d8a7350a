// Pointer input of the code view: hit testing, clicks in the gutter and the text, drag selection
// with autoscroll, hover, scrolling, zoom and focus.
#include <algorithm>
#include <cmath>

#include "views/code/code_view.h"
#include "views/code/columns.h"

namespace views::code {

namespace {

// A box that has not been set is never hit; points on its edges count as inside.
bool inside(const std::optional<Box>& b, float x, float y) {
  return b && x >= b->x && x <= b->x + b->w && y >= b->y && y <= b->y + b->h;
}

// Character classes that a double click selects runs of.
int class_of(char32_t c) { return is_word(c) ? 0 : is_white(c) ? 1 : 2; }

}  // namespace

LinePos CodeView::pos_at(float x, float y) const {
  const float row = std::floor((y - top() + scroll_y - 8) / line_h());
  if (row < 0) return {0, 0};
  if (row >= static_cast<float>(lines.size())) return {lines.size() - 1, lines[lines.size() - 1].size()};
  const auto k = static_cast<uint64_t>(row);
  const float col = std::max((x - text_x() + scroll_x) / char_w, 0.0f);
  return {k, byte_at_col(lines[k], col)};
}

void CodeView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  measure(ctx.fonts);
  // Header clicks end here with the selection untouched, in the preview too. The mode chip only
  // stores the current preview value, which take_mode_request reports as Edit when it is true.
  if (header && y < kHeaderH) {
    if (inside(run_chip, x, y)) run(ctx);
    else if (inside(mode_chip, x, y)) mode_request = preview;
    return;
  }
  if (preview) return;
  typing = false;
  goal_col.reset();
  const LinePos p = pos_at(x, y);
  const std::string& line = lines[p.line];
  // The caret goes to the start of the next line so that the selection takes in the line break;
  // the last line stops at its own end.
  auto select_line = [&] {
    if (!shift) anchor = {p.line, 0};
    caret = p.line + 1 < lines.size() ? LinePos{p.line + 1, 0} : LinePos{p.line, line.size()};
  };
  if (x < gutter()) {
    select_line();
    drag = true;
    drag_x = x;
    drag_y = y;
  } else if (clicks == 2) {
    if (line.empty()) {
      caret = anchor = {p.line, 0};
      return;
    }
    // A click past the end takes the last character. In "foo = 1" a click at 1 grows to 0 and 3,
    // selecting foo.
    size_t at = p.col < line.size() ? p.col : prev_char_start(line, line.size());
    size_t j = at;
    const int cls = class_of(next_char(line, j));
    size_t start = at, end = j;
    while (start > 0) {
      size_t b = prev_char_start(line, start), q = b;
      if (class_of(next_char(line, q)) != cls) break;
      start = b;
    }
    while (end < line.size()) {
      size_t q = end;
      if (class_of(next_char(line, q)) != cls) break;
      end = q;
    }
    anchor = {p.line, start};
    caret = {p.line, end};
  } else if (clicks >= 3) {
    select_line();
  } else {
    caret = p;
    if (!shift) anchor = p;
    drag = true;
    drag_x = x;
    drag_y = y;
  }
}

void CodeView::pointer_move(ViewCtx&, float x, float y) {
  if (!drag) return;
  drag_x = x;
  drag_y = y;
  caret = pos_at(x, y);
}

// Scrolls by half the pointer's distance past the edge, capped: 100 px below the view gives 60 *
// 0.5 = 30 per tick, 10 px gives 5. Returns true only if the offset still differs after clamping.
bool CodeView::tick() {
  if (!drag) return false;
  float dy = 0, dx = 0;
  if (header && drag_y < kHeaderH) dy = drag_y - kHeaderH;
  else if (!header && drag_y < 0) dy = drag_y;
  else if (drag_y > height) dy = drag_y - height;
  if (drag_x < text_x() && scroll_x > 0) dx = drag_x - text_x();
  else if (drag_x > width) dx = drag_x - width;
  if (dx == 0 && dy == 0) return false;
  const float sx = scroll_x, sy = scroll_y;
  scroll_x += std::clamp(dx, -40.0f, 40.0f) * 0.5f;
  scroll_y += std::clamp(dy, -60.0f, 60.0f) * 0.5f;
  clamp_scroll();
  // The text has moved under a still pointer, so the caret is looked up again.
  caret = pos_at(drag_x, drag_y);
  return scroll_x != sx || scroll_y != sy;
}

Cursor CodeView::hover(ViewCtx&, float x, float y) {
  run_hover = inside(run_chip, x, y);
  mode_hover = inside(mode_chip, x, y);
  if (run_hover || mode_hover) return Cursor::Hand;
  if (y < top() || x < gutter()) return Cursor::Arrow;
  return Cursor::Text;
}

void CodeView::scroll_by(float dx, float dy) {
  scroll_x += dx;
  scroll_y += dy;
  clamp_scroll();
}

void CodeView::zoom_at(float, float, float factor) { font_size = std::clamp(font_size * factor, 8.0f, 36.0f); }

void CodeView::set_focused(bool f) {
  focused = f;
  if (!f) drag = false;
}

}  // namespace views::code
