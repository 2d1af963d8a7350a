// The pointer on the board: presses, drags, releases and the hover cursor.
#include "views/board/board_view.h"

namespace views::board {

void BoardView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  (void)ctx, (void)x, (void)y, (void)shift, (void)clicks;
}

void BoardView::pointer_move(ViewCtx& ctx, float x, float y) { (void)ctx, (void)x, (void)y; }

void BoardView::pointer_up(ViewCtx& ctx, float x, float y) {
  (void)ctx, (void)x, (void)y;
  space_pan_ = false;
  drag_.reset();
}

Cursor BoardView::hover(ViewCtx& ctx, float x, float y) {
  (void)ctx, (void)x, (void)y;
  return Cursor::Arrow;
}

}  // namespace views::board
