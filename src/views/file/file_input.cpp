/*
 * Routes input to the body in view: a text body's events go to the nested viewer, while a picture
 * is panned and zoomed here. The viewer lies below a header of kHeader, so y loses kHeader on the
 * way in and the caret's y gains it on the way back. A press is offered to the buttons first, then
 * to the body. A picture drag runs from pointer_down through pointer_move to pointer_up, sharing
 * dragging_ and the last point seen.
 */
#include <algorithm>
#include <cmath>

#include "views/code/code_view.h"
#include "views/file/file_view.h"

namespace views::file {

void FileView::resize(float w, float h) {
  // Both sides are kept at 1 or more, so a collapsed window gives no zero or negative size. The
  // pan is clamped last, against the new size.
  w_ = std::max(w, 1.0f);
  h_ = std::max(h, 1.0f);
  if (viewer_) viewer_->resize(w_, content_h());
  clamp_pan();
}

bool FileView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  if (body_ == BodyKind::Text) return viewer_ && viewer_->key(ctx, name, mods);
  if (body_ != BodyKind::Image) return false;
  if (name == "+" || name == "=") return command(ctx, "zoomIn");
  if (name == "-") return command(ctx, "zoomOut");
  if (name == "0") return command(ctx, "zoomFit");
  // Arrows move the view, so the picture goes the other way: ArrowUp adds 60 to pan_y_, which
  // shifts the picture down and shows what lies above.
  if (name == "ArrowUp") pan_y_ += 60;
  else if (name == "ArrowDown") pan_y_ -= 60;
  else if (name == "ArrowLeft") pan_x_ += 60;
  else if (name == "ArrowRight") pan_x_ -= 60;
  else return false;
  clamp_pan();
  return true;
}

void FileView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  notice_.reset();
  for (const Button& b : buttons_)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
      const std::string cmd = b.command;  // the command may repaint into the list
      command(ctx, cmd);
      return;
    }
  if (y < kHeader) return;
  if (body_ == BodyKind::Text) {
    if (viewer_) viewer_->pointer_down(ctx, x, y - kHeader, shift, clicks);
    return;
  }
  if (body_ != BodyKind::Image) return;
  if (clicks <= 1) {
    if (pannable()) {
      dragging_ = true;
      drag_x_ = x;
      drag_y_ = y;
    }
    return;
  }
  // An empty zoom_ means the picture is fitted, so its scale is fit_scale(). A double click at
  // scale 1 goes back to the fit and centres the pan at 0; at another scale, such as 0.4, it goes
  // to 1 about the pointer.
  const bool actual = zoom_ ? std::fabs(*zoom_ - 1) < 0.001f : fit_scale() == 1;
  if (actual) {
    zoom_.reset();
    pan_x_ = pan_y_ = 0;
  } else {
    set_scale(std::make_pair(x, y), 1);
  }
}

void FileView::pointer_move(ViewCtx& ctx, float x, float y) {
  if (body_ == BodyKind::Text) {
    if (viewer_ && viewer_->dragging()) viewer_->pointer_move(ctx, x, y - kHeader);
    return;
  }
  if (!dragging_) return;
  // Adds the step since the last event, not the distance from the press. Travel beyond the clamp
  // is therefore not stored up, and turning back moves the picture at once.
  pan_x_ += x - drag_x_;
  pan_y_ += y - drag_y_;
  drag_x_ = x;
  drag_y_ = y;
  clamp_pan();
}

void FileView::pointer_up(ViewCtx& ctx, float x, float y) {
  if (body_ == BodyKind::Text && viewer_) viewer_->pointer_up(ctx, x, y - kHeader);
  // Cleared whatever the body is, so a picture drag cannot outlast its release.
  dragging_ = false;
}

bool FileView::dragging() const {
  if (body_ == BodyKind::Text) return viewer_ && viewer_->dragging();
  return dragging_;
}

Cursor FileView::hover(ViewCtx& ctx, float x, float y) {
  for (const Button& b : buttons_)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
      hover_ = b.command;
      return Cursor::Hand;
    }
  hover_.reset();
  if (y < kHeader) return Cursor::Arrow;
  if (body_ == BodyKind::Text) return viewer_ ? viewer_->hover(ctx, x, y - kHeader) : Cursor::Arrow;
  if (body_ == BodyKind::Image) return pannable() ? Cursor::Move : Cursor::Arrow;
  return Cursor::Arrow;
}

void FileView::scroll_by(float dx, float dy) {
  if (body_ == BodyKind::Text) {
    if (viewer_) viewer_->scroll_by(dx, dy);
  } else if (body_ == BodyKind::Image) {
    pan_x_ -= dx;
    pan_y_ -= dy;
    clamp_pan();
  }
}

void FileView::zoom_at(float x, float y, float factor) {
  // An infinite or NaN factor would spread into the scale and from there into the pan.
  if (!std::isfinite(factor)) return;
  if (body_ == BodyKind::Image) set_scale(std::make_pair(x, y), factor * current_scale());
  else if (body_ == BodyKind::Text && viewer_) viewer_->zoom_at(x, y - kHeader, factor);
}

void FileView::set_focused(bool focused) {
  if (viewer_) viewer_->set_focused(focused);
}

std::optional<CaretView> FileView::caret_view(ViewCtx& ctx) {
  if (body_ != BodyKind::Text || !viewer_) return std::nullopt;
  std::optional<CaretView> c = viewer_->caret_view(ctx);
  if (c) c->y += kHeader;
  return c;
}

// The code viewer is a View once the code view lands; until then text files show as the card.
std::unique_ptr<View> text_viewer(std::string_view name, std::string_view text) {
  return std::make_unique<code::CodeView>(code::CodeView::viewer(name, text));
}

}  // namespace views::file
