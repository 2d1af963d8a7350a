// The mind map's viewport and pointer: zoom, pan and fit, fold marks, hit testing, selecting,
// moving and re-parenting ideas by dragging, and selecting text.
#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "views/mindmap/mindmap_view.h"

namespace views::mindmap {

namespace {

// Limits that zoom_to holds every requested zoom to; do_fit sets the zoom itself, between 0.3 and
// 1, so it stays within them.
constexpr float kMinZoom = 0.25f, kMaxZoom = 2.5f;
constexpr char kCountFont[] = "bold 10.5px sans-serif";

bool inside(const Geo& g, float x, float y, float grow) {
  return x >= g.x - grow && x <= g.x + g.w + grow && y >= g.y - grow && y <= g.y + g.h + grow;
}

// A FoldRect carries no height of its own here: each mark is 18 tall, the same 18 fold_rect_at
// places it by.
bool in_rect(const FoldRect& r, float x, float y, float grow) {
  return x >= r.x - grow && x <= r.x + r.w + grow && y >= r.y - grow && y <= r.y + 18 + grow;
}

}  // namespace

// Zooms while the map point under (x, y) stays put. With pan_x 0 and zoom 1, zooming to 2 at x =
// 100 gives pan_x = 100 - 2 * 100 / 1 = -100, and map x 100 is still drawn at 100. The pans must
// be worked out before zoom is overwritten, since they divide by the old one.
void MindmapView::zoom_to(float x, float y, float z) {
  const float nz = std::clamp(z, kMinZoom, kMaxZoom);
  pan_x = x - nz * (x - pan_x) / zoom;
  pan_y = y - nz * (y - pan_y) / zoom;
  zoom = nz;
  // A view the user has zoomed is no longer refitted when the window changes size.
  fitted = false;
}

void MindmapView::zoom_at(float x, float y, float factor) { zoom_to(x, y, zoom * factor); }

void MindmapView::scroll_by(float dx, float dy) {
  pan_x -= dx;
  pan_y -= dy;
  fitted = false;
}

void MindmapView::resize(float w, float h) {
  const float prev = view_w;
  view_w = w;
  view_h = h;
  // The first real width fits the map, and later ones refit it only while the user has not moved
  // the view. An outdated layout is skipped because its bounds no longer match the map.
  if ((prev == 0 || fitted) && !stale && !text_stale) do_fit();
}

void MindmapView::do_fit() {
  const float* b = lay.bounds;
  // Negated comparisons also turn away NaN bounds, and a view without width keeps its old pan and
  // zoom.
  if (!(b[0] < b[2]) || !(view_w > 0)) return;
  // Leaves 48 pixels on each side. A view 1096 wide has 1000 to fill, so bounds 2000 wide give
  // scale 0.5; small maps are never enlarged past 1.
  const float aw = std::max(view_w - 96, 40.0f), ah = std::max(view_h - 96, 40.0f);
  const float bw = b[2] - b[0], bh = b[3] - b[1];
  float scale = std::min({aw / bw, ah / bh, 1.0f});
  float cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
  // A huge map stops shrinking at 0.3 and no longer fits. On each axis that overflows, the view
  // centres on the root rather than on the middle of the bounds: 5000 wide at 0.3 is 1500, more
  // than the 1000 available.
  if (scale < 0.3f) {
    scale = 0.3f;
    if (const Geo* r = geo(map.root)) {
      if (0.3f * bw > aw) cx = r->x + r->w / 2;
      if (0.3f * bh > ah) cy = r->y + r->h / 2;
    }
  }
  zoom = scale;
  pan_x = view_w / 2 - cx * scale;
  pan_y = view_h / 2 - cy * scale;
  fitted = true;
}

std::optional<FoldRect> MindmapView::fold_rect(Fonts& fonts, size_t idx) const {
  // Checked before lay.spots is indexed, so an idea without geometry never reaches it.
  if (!geo(idx)) return std::nullopt;
  return fold_rect_at(fonts, idx, lay.spots[idx]);
}

// Places the mark against the given box, which need not be the one in the layout; side and kind
// still come from the idea's Geo. The root and childless ideas have no mark.
std::optional<FoldRect> MindmapView::fold_rect_at(Fonts& fonts, size_t idx, const Spot& box) const {
  const Geo* g = geo(idx);
  if (!g || idx == map.root || map.nodes[idx].children.empty()) return std::nullopt;
  float w = 18;
  if (map.nodes[idx].folded) {
    // The branch list includes the idea itself, so one is taken off to count only what is hidden.
    const std::string count = std::to_string(map.all(idx).size() - 1);
    w = std::max(18.0f, fonts.shape(kCountFont, count).width + 8);
  }
  FoldRect r;
  r.w = w;
  if (g->side == 0) {
    r.x = box.x + box.w / 2 - w / 2;
    r.y = box.y + box.h + 6;
  } else {
    r.x = g->side > 0 ? box.x + box.w + 6 : box.x - 6 - w;
    // For kind 2 the mark ends 10 below the box's bottom edge; otherwise its 18 are centred on the
    // box's height.
    r.y = g->kind == 2 ? box.y + box.h + 10 - 18 : box.y + box.h / 2 - 9;
  }
  return r;
}

// Takes map coordinates. Both passes walk the order backwards, so the later of two overlapping
// ideas wins. Fold marks go first because they lie outside their own box and may overlap another
// idea.
Hit MindmapView::hit(Fonts& fonts, float mx, float my) const {
  const auto& order = lay.order;
  for (size_t k = order.size(); k-- > 0;) {
    const size_t i = order[k];
    // An open idea's mark answers only while the idea is selected or hovered; a folded one's
    // always can.
    if (!map.nodes[i].folded && selected != i && hovered != i) continue;
    if (std::optional<FoldRect> r = fold_rect(fonts, i); r && in_rect(*r, mx, my, 2)) return {Hit::Fold, i};
  }
  for (size_t k = order.size(); k-- > 0;) {
    const size_t i = order[k];
    const Geo& g = *lay.geos[i];
    if (!inside(g, mx, my, 0)) continue;
    // The left strip, padding plus 23, toggles the task. In a read-only map the same strip just
    // selects the idea.
    if (g.has_box && mx < g.x + g.pad_x + 23 && !read_only) return {Hit::Task, i};
    return {Hit::Idea, i};
  }
  return {};
}

void MindmapView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  ensure_layout(ctx.fonts);
  float mx = (x - pan_x) / zoom, my = (y - pan_y) / zoom;
  if (edit) {
    const Geo* g = geo(edit->node);
    if (g && inside(*g, mx, my, 0)) {
      const size_t b = g->byte_at(mx, my);
      if (clicks < 2) {
        edit->caret = b;
        // With shift the anchor stays, so the selection stretches to the new caret.
        if (!shift) edit->anchor = b;
        drag = Ptr{};
        drag.kind = Ptr::Select;
        drag.idx = edit->node;
      } else {
        // A second click selects the idea's whole text.
        edit->anchor = 0;
        edit->caret = map.nodes[edit->node].text.size();
      }
      return;
    }
    commit_edit(false);
    // Ending the edit may have dropped an empty idea and moved the others.
    ensure_layout(ctx.fonts);
    mx = (x - pan_x) / zoom;
    my = (y - pan_y) / zoom;
  }
  const Hit h = hit(ctx.fonts, mx, my);
  switch (h.kind) {
    case Hit::Fold: toggle_fold(h.idx); break;
    case Hit::Task: {
      // The snapshot has to precede the change, or undo would restore the new state.
      Snap s = snap();
      uint8_t& task = map.nodes[h.idx].task;
      task = task == 1 ? 0 : 1;
      push_undo(std::move(s));
      changed_idea(h.idx);
      break;
    }
    case Hit::Idea:
      selected = h.idx;
      if (read_only) break;
      if (clicks >= 2) {
        const size_t b = geo(h.idx)->byte_at(mx, my);
        start_edit(ctx.fonts, h.idx, std::nullopt, false);
        // start_edit may leave no edit open, so the caret is placed only if there is one.
        if (edit) edit->caret = edit->anchor = b;
      } else {
        drag = Ptr{};
        drag.kind = Ptr::Move;
        drag.idx = h.idx;
        drag.offset = map.nodes[h.idx].offset;
        // The press is kept in view pixels; nothing moves until pointer_move sees enough travel.
        drag.press_x = x;
        drag.press_y = y;
      }
      break;
    case Hit::Nothing:
      selected.reset();
      drag = Ptr{};
      drag.kind = Ptr::Pan;
      drag.press_x = x;
      drag.press_y = y;
      drag.pan_x = pan_x;
      drag.pan_y = pan_y;
      break;
  }
}

void MindmapView::pointer_move(ViewCtx& ctx, float x, float y) {
  switch (drag.kind) {
    case Ptr::None: return;
    case Ptr::Pan:
      // Measured from the pan at the press, not the last event, so rounding does not build up.
      pan_x = drag.pan_x + (x - drag.press_x);
      pan_y = drag.pan_y + (y - drag.press_y);
      fitted = false;
      return;
    case Ptr::Select: {
      ensure_layout(ctx.fonts);
      const Geo* g = geo(drag.idx);
      // The edit may have ended or passed to another idea since the press.
      if (!edit || edit->node != drag.idx || !g) return;
      edit->caret = g->byte_at((x - pan_x) / zoom, (y - pan_y) / zoom);
      return;
    }
    case Ptr::Move: break;
  }
  if (!drag.moved) {
    // Six view pixels at any zoom separate a click from a drag.
    if (std::hypot(x - drag.press_x, y - drag.press_y) < 6) return;
    // Taken once, before the first offset is written, so the whole drag is a single undo step.
    drag.snap = snap();
    drag.moved = true;
    // Marks the dragged branch so that no idea can be dropped onto itself or its own descendant.
    drag.in_branch.assign(map.nodes.size(), 0);
    for (size_t i : map.all(drag.idx)) drag.in_branch[i] = 1;
  }
  // Pointer travel is divided by the zoom to get map units: 60 pixels at zoom 2 add 30 to the
  // offset held at the press.
  const auto [ox, oy] = drag.offset.value_or(std::pair<double, double>{0, 0});
  map.nodes[drag.idx].offset =
      std::pair<double, double>{ox + (x - drag.press_x) / zoom, oy + (y - drag.press_y) / zoom};
  fitted = false;
  stale = true;
  ensure_layout(ctx.fonts);
  const float mx = (x - pan_x) / zoom, my = (y - pan_y) / zoom;
  drag.target.reset();
  const auto& order = lay.order;
  for (size_t k = order.size(); k-- > 0;) {
    const size_t i = order[k];
    if (i < drag.in_branch.size() && drag.in_branch[i]) continue;
    if (!inside(*lay.geos[i], mx, my, 6)) continue;
    // The first idea found ends the search even when it is no valid target. The root cannot be
    // re-parented, and dropping on the current parent only keeps the new offset.
    if (drag.idx != map.root && map.nodes[drag.idx].parent != i) drag.target = i;
    break;
  }
}

void MindmapView::pointer_up(ViewCtx& ctx, float x, float y) {
  Ptr d = std::move(drag);
  // Cleared first, so the calls below run with no drag in progress.
  drag = Ptr{};
  if (d.kind != Ptr::Move || !d.moved) return;
  if (d.target) {
    // A drop on a new parent discards the offset made by dragging and puts back the one from the
    // press.
    map.nodes[d.idx].offset = d.offset;
    map.reparent(d.idx, *d.target);
  }
  if (d.snap) push_undo(std::move(*d.snap));
  if (d.target) changed();
  else changed_idea(d.idx);
}

Cursor MindmapView::hover(ViewCtx& ctx, float x, float y) {
  ensure_layout(ctx.fonts);
  const float mx = (x - pan_x) / zoom, my = (y - pan_y) / zoom;
  const bool panning = drag.kind == Ptr::Pan;
  const Hit h = hit(ctx.fonts, mx, my);
  switch (h.kind) {
    case Hit::Idea:
      hovered = h.idx;
      if (edit && edit->node == h.idx) return Cursor::Text;
      return panning ? Cursor::Move : Cursor::Arrow;
    case Hit::Fold:
    case Hit::Task: hovered = h.idx; return Cursor::Hand;
    case Hit::Nothing: break;
  }
  if (hovered) {
    std::optional<FoldRect> r = fold_rect(ctx.fonts, *hovered);
    // The hovered idea is kept within 4 of its mark, wider than the 2 that hit allows, so an open
    // idea's mark does not vanish right at its edge.
    if (!r || !in_rect(*r, mx, my, 4)) hovered.reset();
  }
  return panning ? Cursor::Move : Cursor::Arrow;
}

std::optional<CaretView> MindmapView::caret_view(ViewCtx& ctx) {
  if (!edit) return std::nullopt;
  ensure_layout(ctx.fonts);
  const Geo* g = geo(edit->node);
  if (!g) return std::nullopt;
  const auto [cx, cy] = g->caret_at(edit->caret);
  // Back from map to view coordinates, the reverse of the conversion in pointer_down; the line
  // height scales too.
  return CaretView{cx * zoom + pan_x, cy * zoom + pan_y, g->line_h * zoom};
}

}  // namespace views::mindmap
