// What shows work in progress over the nodes: the edit frame, selection outlines, drag previews,
// the caret and handles; then the read-only banner or the empty-board hint.
#include "base/tr.h"
#include "render/fonts.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"

namespace views::board {

using shell::tr;

// Draws in two coordinate spaces. The edit frame and paint_marks work in board units and divide
// line widths by the zoom, so lines keep their thickness on screen while the boxes scale.
// paint_overlays works in screen units, with plain pixel sizes for handles and messages. What
// appears follows from the selection, the drag under way and the caret at the time of painting.
void BoardView::paint_edit_frame(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const {
  doc::Bx b = nbox(fonts, n);
  const float z = zoom_;
  p.stroke_path(round_rect_segs(b.x - 3, b.y - 3, b.w + 6, b.h + 6, 2), pal.accent, 2 / z);
}

void BoardView::paint_marks(Fonts& fonts, render::Canvas& p, const Palette& pal, bool caret) {
  const float z = zoom_;
  for (const std::string& id : selection_) {
    const Node* n = node(id);
    // An id whose node no longer exists is passed over.
    if (!n || n->ty() == "connector") continue;
    doc::Bx b = n->ty() == "section" ? doc::box_of(*n) : nbox(fonts, *n);
    // At zoom 2 the gap is 1 board unit, still 2 pixels on screen.
    p.stroke_path(round_rect_segs(b.x - 2 / z, b.y - 2 / z, b.w + 4 / z, b.h + 4 / z, 2 / z), pal.accent, 1.6f / z);
  }
  if (drag_) {
    if (auto* c = std::get_if<drag::Connect>(&*drag_); c && c->target) {
      if (const Node* t = node(*c->target)) {
        doc::Bx b = nbox(fonts, *t);
        // Below zoom 0.5 the width stays at 5 board units, so it thins on screen: 1.25 pixels at
        // zoom 0.25.
        p.stroke_path(round_rect_segs(b.x - 4, b.y - 4, b.w + 8, b.h + 8, 4), pal.accent, 2.5f / std::max(z, 0.5f));
      }
    }
    auto preview = [&](Pt a, Pt b, bool ellipse) {
      // The corners may come in either order: (50, 80) and (20, 100) give x 20, y 80, w 30, h 20.
      float x = std::min(a.x, b.x), y = std::min(a.y, b.y), w = std::fabs(a.x - b.x), h = std::fabs(a.y - b.y);
      if (ellipse) {
        p.stroke_path(ellipse_segs(x, y, w, h), pal.accent, 1.5f / z);
      } else {
        p.rect(rgba(pal.accent, 0.08f), x, y, w, h);
        p.stroke_path(round_rect_segs(x, y, w, h, 0), pal.accent, 1 / z);
      }
    };
    if (auto* m = std::get_if<drag::Marquee>(&*drag_)) preview(m->start, m->current, false);
    if (auto* s = std::get_if<drag::NewShape>(&*drag_)) preview(s->start, s->current, s->kind == kEllipse);
  }
  // Shifting left by half the 1.5 width centres the caret bar on its position.
  if (caret)
    if (auto c = caret_world(fonts)) p.caret(pal.accent, c->x - 0.75f / z, c->y, 1.5f / z, c->h);
}

void BoardView::paint_overlays(Fonts& fonts, render::Canvas& p, const Palette& pal) {
  auto [resize, connect] = handles(fonts);
  for (auto& [name, pt] : resize) {
    p.rect("#ffffff", pt.x - 4.5f, pt.y - 4.5f, 9, 9);
    p.stroke_rect(pal.accent, pt.x - 4.5f, pt.y - 4.5f, 9, 9, 1.5f);
  }
  for (auto& [side, pt] : connect) {
    p.fill_path(ellipse_segs(pt.x - 9, pt.y - 9, 18, 18), pal.accent);
    std::vector<Seg> plus = {Seg::move(pt.x - 4, pt.y), Seg::line(pt.x + 4, pt.y), Seg::move(pt.x, pt.y - 4),
                             Seg::line(pt.x, pt.y + 4)};
    p.stroke_path(plus, "#ffffff", 1.6f);
  }
  paint_bars(fonts, p, pal);
  // Tested first, so an unreadable board with no nodes shows the banner and not the invitation to
  // add a note.
  if (unreadable_) {
    p.fill_path(round_rect_segs(16, 16, 360, 30, 8), pal.surface);
    p.text(tr("Không đọc được Whiteboard này — chỉ xem", "Couldn\u2019t read this Whiteboard — view only"),
           font(false, 13), "#D0453A", 28, 36);
  } else if (doc_.nodes.empty() && !drag_) {
    std::string_view hint = tr("Bấm đúp để thêm giấy note · S, R, O, T, A, F để chọn công cụ",
                               "Double-click to add a sticky note · S, R, O, T, A, F pick a tool");
    std::string f = font(false, 14);
    float w = fonts.shape(f, hint).width;
    p.text(hint, f, pal.muted, (view_size_.x - w) / 2, view_size_.y / 2);
  }
}

}  // namespace views::board
