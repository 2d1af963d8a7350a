// What changed over the kept mind-map layer: what each idea and connector painted when the layer
// was drawn, and the map rectangle a frame paints again when only some ideas changed since.
#include <algorithm>

#include "render/box.h"
#include "render/fonts.h"
#include "views/mindmap/mindmap_view.h"

namespace views::mindmap {

namespace {

using render::box_join;

paint::Rect grown(float x, float y, float w, float h, float by) {
  return render::box_grown(paint::Rect{x, y, w, h}, by);
}

}  // namespace

MindmapView::Look MindmapView::look(bool caret_flag) const {
  Look l;
  l.selected = selected;
  l.hovered = hovered;
  if (drag.kind == Ptr::Move && drag.moved && drag.target) l.target = drag.target;
  if (edit) {
    l.edited = edit->node;
    l.lo = std::min(edit->caret, edit->anchor);
    l.hi = std::max(edit->caret, edit->anchor);
    l.composing = edit->composing;
    l.preedit_start = edit->preedit_start;
    l.preedit_len = edit->preedit_len;
    l.caret = focused && caret_flag && l.lo == l.hi && geo(edit->node);
  }
  return l;
}

paint::Rect MindmapView::extent(Fonts& fonts, size_t idx, const Spot& box) const {
  // Shadows, the selection ring and the drop ring stand at most 6 outside the box.
  const float aa = 2 / zoom;
  paint::Rect e = grown(box.x, box.y, box.w, box.h, 8 + aa);
  if (std::optional<FoldRect> r = fold_rect_at(fonts, idx, box)) box_join(e, grown(r->x, r->y, r->w, 18, 2 + aa));
  return e;
}

std::optional<paint::Rect> MindmapView::damage(Fonts& fonts, const Look& now) {
  const size_t n = map.nodes.size();
  if (layer_all_ || layer_spots_.size() != n || lay.spots.size() != n) return std::nullopt;
  const bool down = map.layout == 2;
  paint::Rect d;
  auto idea = [&](std::optional<size_t> i) {
    if (!i || !geo(*i)) return;
    box_join(d, extent(fonts, *i, layer_spots_[*i]));
    box_join(d, extent(fonts, *i, lay.spots[*i]));
  };
  // A connector between two ideas, as the layer shows it and as it is now, when its ends moved.
  auto link = [&](size_t parent, size_t child) {
    const Geo *a = geo(parent), *b = geo(child);
    if (!a || !b) return;
    const Ends was = connector_ends(layer_spots_[parent], a->kind, layer_spots_[child], b->kind, b->side, down);
    const Ends is = connector_ends(lay.spots[parent], a->kind, lay.spots[child], b->kind, b->side, down);
    if (was == is) return;
    const float m = 2 + 2 / zoom;
    for (const Ends& e : {was, is}) {
      const float l = std::min(e.sx, e.ex), t = std::min(e.sy, e.ey);
      box_join(d, grown(l, t, std::max(e.sx, e.ex) - l, std::max(e.sy, e.ey) - t, m));
    }
  };
  for (size_t i : layer_changed_) {
    if (!geo(i)) continue;
    idea(i);
    if (const uint32_t q = lay.spots[i].parent; q != Spot::kNone) link(q, i);
    for (size_t c : map.nodes[i].children) link(i, c);
  }
  const Look& was = layer_look_;
  if (was.selected != now.selected) idea(was.selected), idea(now.selected);
  if (was.hovered != now.hovered) idea(was.hovered), idea(now.hovered);
  if (was.target != now.target) idea(was.target), idea(now.target);
  Look was_edit = was, now_edit = now;
  was_edit.selected = now_edit.selected = was_edit.hovered = now_edit.hovered = std::nullopt;
  was_edit.target = now_edit.target = std::nullopt;
  if (was_edit != now_edit) idea(was.edited), idea(now.edited);
  // The caret is marked as its idea is painted.
  if (now.caret) idea(now.edited);
  return d;
}

void MindmapView::keep_layer(const Camera& cam, const Look& now) {
  if (layer_all_ || !(cam == layer_cam_) || layer_spots_.size() != lay.spots.size()) {
    layer_spots_ = lay.spots;
  } else {
    for (size_t i : layer_changed_) layer_spots_[i] = lay.spots[i];
  }
  layer_cam_ = cam;
  layer_look_ = now;
  layer_changed_.clear();
  layer_all_ = false;
}

}  // namespace views::mindmap
