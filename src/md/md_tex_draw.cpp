/*
 * Replays laid-out formula items onto a canvas in list order, adding the origin to their box
 * coordinates.
 */
#include "md/md_tex_draw.h"

#include "render/canvas.h"

namespace md {

void paint_tex(render::Canvas& painter, std::span<const tex::Item> items, std::string_view color, float x, float y) {
  for (const tex::Item& it : items) {
    if (const auto* g = std::get_if<tex::Item::Glyph>(&it.v)) {
      painter.text(g->text, g->font, color, x + g->x, y + g->y);
    } else if (const auto* r = std::get_if<tex::Item::Rule>(&it.v)) {
      painter.rect(color, x + r->x, y + r->y, r->w, r->h);
    } else if (const auto* p = std::get_if<tex::Item::Path>(&it.v)) {
      // A path's points sit in its segment list, so a shifted copy is stroked and the caller's
      // items stay unchanged.
      tex::Item moved = it.moved(x, y);
      painter.stroke_path(std::get<tex::Item::Path>(moved.v).segs, color, p->width);
    }
  }
}

}  // namespace md
