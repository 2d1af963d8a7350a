// Painting the mind map: the dot grid, connectors, ideas with their task boxes, badges, text,
// caret and fold marks, and the drop ring, in light and dark.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/tr.h"
#include "render/color.h"
#include "render/fonts.h"
#include "views/mindmap/mindmap_view.h"

namespace views::mindmap {

namespace {

// The colours are CSS strings. The two palettes below fill the fields by position, so a change in
// the order here must be made in both.
struct Palette {
  const char *bg, *grid, *card, *text, *muted, *placeholder, *accent, *selection;
};

constexpr Palette kLight{"#ffffff", "#e2e2e6", "#ffffff", "#1f1f1f",
                         "#8b8b90", "#b8b8bd", "#2f6fec", "rgba(47,111,236,0.22)"};
constexpr Palette kDark{"#1b1b1d", "#2e2e33", "#26262a", "#e8e8ea",
                        "#8a8a92", "#5e5e66", "#5b9dff", "rgba(91,157,255,0.30)"};
// The root's box is filled with the text colour, the reverse of the other ideas, so its selection
// has a tint of its own, shared by light and dark.
constexpr char kRootSelection[] = "rgba(120,170,255,0.45)";
constexpr char kBadgeFont[] = "13px sans-serif";
constexpr char kCountFont[] = "bold 10.5px sans-serif";

// As the spots number them.
enum class Line : uint8_t { Curve, Straight, Elbow };

// Index of the character that starts at or after a byte offset.
size_t char_at(const Geo& g, size_t byte) {
  // `starts` must be in ascending order. With starts 0, 1, 3, 4, byte 1 gives 1, and byte 2,
  // inside a character, gives 2, the one after it.
  return static_cast<size_t>(std::lower_bound(g.starts.begin(), g.starts.end(), byte) - g.starts.begin());
}

// `meets` takes two corners, not a corner and a size, and counts touching edges as meeting.
struct Box {
  float x0, y0, x1, y1;
  bool meets(float ax, float ay, float bx, float by) const { return bx >= x0 && ax <= x1 && by >= y0 && ay <= y1; }
};

// Draws the line from parent `a` to child `b` in the child's colour. The ends come from
// connector_ends, which damage also uses, so the area repainted fits the line drawn.
void connector(render::Canvas& p, const Geo& a, const Geo& b, bool down, Line style, float width) {
  const Ends e = connector_ends(Spot{a.x, a.y, a.w, a.h, Spot::kNone, 0}, a.kind,
                                Spot{b.x, b.y, b.w, b.h, Spot::kNone, 0}, b.kind, b.side, down);
  const float sx = e.sx, sy = e.sy, ex = e.ex, ey = e.ey;
  std::vector<Seg> segs;
  if (down) {
    // Growing downward, the line turns at half height: from 40 to 100, an elbow runs down to 70,
    // across, and down again.
    const float mid = (sy + ey) / 2;
    segs.push_back(Seg::move(sx, sy));
    if (style == Line::Curve) {
      segs.push_back(Seg::cubic(sx, mid, ex, mid, ex, ey));
    } else {
      if (style == Line::Elbow) {
        segs.push_back(Seg::line(sx, mid));
        segs.push_back(Seg::line(ex, mid));
      }
      segs.push_back(Seg::line(ex, ey));
    }
  } else {
    // Signed, so one formula serves both sides. For a child on the left with sx 100 and ex 40 it
    // is -30, and the bend falls at 70.
    const float half = (ex - sx) / 2;
    segs.push_back(Seg::move(sx, sy));
    if (style == Line::Curve) {
      segs.push_back(Seg::cubic(sx + half, sy, ex - half, ey, ex, ey));
    } else {
      if (style == Line::Elbow) {
        segs.push_back(Seg::line(sx + half, sy));
        segs.push_back(Seg::line(sx + half, ey));
      }
      segs.push_back(Seg::line(ex, ey));
    }
  }
  p.stroke_path(segs, b.color, width);
}

}  // namespace

// Downward, a line runs from the middle of the parent's bottom to the middle of the child's top.
// Otherwise it joins the facing sides, with a side of 0 or more meaning right. From a kind 0
// parent it starts 6 inside the box, which is painted over it later. Kind 2 ideas are joined at
// their underline, 1 above the bottom, instead of at half height.
Ends connector_ends(const Spot& a, uint8_t a_kind, const Spot& b, uint8_t b_kind, int8_t b_side, bool down) {
  if (down) return {a.x + a.w / 2, a.y + a.h, b.x + b.w / 2, b.y};
  const bool right = b_side >= 0;
  const float inset = a_kind == 0 ? 6 : 0;
  return {right ? a.x + a.w - inset : a.x + inset, a_kind == 2 ? a.y + a.h - 1 : a.y + a.h / 2, right ? b.x : b.x + b.w,
          b_kind == 2 ? b.y + b.h - 1 : b.y + b.h / 2};
}

// Blends `t` parts of `a` into `b`, ignoring alpha: black into white at 0.16 gives 255 * 0.84,
// rounded to 214, so "#d6d6d6". If either colour cannot be read, `b` comes back as given.
std::string mix(std::string_view a, std::string_view b, float t) {
  const std::optional<Color> ca = css_color(a), cb = css_color(b);
  if (!ca || !cb) return std::string(b);
  auto ch = [&](uint8_t x, uint8_t y) {
    const float v = std::round(static_cast<float>(y) * (1 - t) + static_cast<float>(x) * t);
    return static_cast<unsigned>(std::clamp(v, 0.0f, 255.0f));
  };
  // Room for the sign, six digits and the closing zero.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", ch(ca->r, cb->r), ch(ca->g, cb->g), ch(ca->b, cb->b));
  return out;
}

// Takes one of three ways: straight painting while an idea or the view is dragged, a patch of the
// kept layer when little changed, or the whole layer. A new input to the picture must show up in
// the camera, the look or the changed ideas, or the kept layer would go on showing the old state.
void MindmapView::paint(ViewCtx& ctx, render::Canvas& p, bool caret_flag) {
  if (ctx.dark != dark) {
    // Settled before ensure_layout, so that a switch between light and dark is laid out anew
    // within the same frame.
    dark = ctx.dark;
    stale = true;
  }
  ensure_layout(ctx.fonts);
  // A dragged idea and its branch, and a panned view, change the whole map from one frame to the
  // next: nothing is kept.
  if ((drag.kind == Ptr::Move && drag.moved) || drag.kind == Ptr::Pan) {
    // Both marks matter after the drag: the next frame may not patch the old layer, and it must
    // get a new key.
    layer_.valid = false;
    layer_all_ = true;
    paint_map(ctx.fonts, p, caret_flag, nullptr);
    return;
  }
  // What the picture as a whole depends on. Any difference here rules out a patch; the language
  // counts because the placeholders are translated.
  const Camera cam{zoom, pan_x, pan_y, view_w, view_h, dark, shell::lang_vi(), &ctx.fonts};
  const Look now = look(caret_flag);
  // A caret is marked as its idea is painted: an idea with a caret is painted again each frame.
  if (layer_.valid && cam == layer_cam_ && (now != layer_look_ || now.caret || !layer_changed_.empty())) {
    // The rectangle is in map units, so each side is scaled by the zoom. A patch is tried only
    // below half the view: 200 by 50 at zoom 2 covers 40000 pixels, well under the 240000 that are
    // half of 800 by 600.
    if (std::optional<paint::Rect> d = damage(ctx.fonts, now);
        d && d->w * zoom * d->h * zoom < 0.5f * view_w * view_h) {
      // The patch is given both keys: the one the layer was kept under and the one it has
      // afterwards.
      const uint64_t old_key = layer_key_++;
      const paint::Rect area{pan_x + d->x * zoom, pan_y + d->y * zoom, d->w * zoom, d->h * zoom};
      // Everything that may show in the area, a margin of view pixels around it.
      const float m = 2 / zoom;
      // `area` is in view pixels, while this is the same rectangle in map units, widened by two
      // view pixels.
      const paint::Rect only{d->x - m, d->y - m, d->w + 2 * m, d->h + 2 * m};
      if (p.layer_patch(layer_, old_key, layer_key_, view_w, view_h, area,
                        [&] { paint_map(ctx.fonts, p, caret_flag, &only); })) {
        // Only after the patch has been drawn, since damage compares against the state recorded
        // here. If the patch is refused, the whole layer is drawn below.
        keep_layer(cam, now);
        return;
      }
    }
  }
  // The key stays the same only if nothing changed and no caret shows.
  if (!(cam == layer_cam_) || now != layer_look_ || layer_all_ || !layer_changed_.empty() || now.caret) ++layer_key_;
  p.layer(layer_, layer_key_, view_w, view_h, [&] { paint_map(ctx.fonts, p, caret_flag, nullptr); });
  keep_layer(cam, now);
}

// Paints from back to front: background and dots in view pixels, then connectors, ideas and drop
// ring in map units. Ideas come after the connectors so that their boxes cover the line ends.
void MindmapView::paint_map(Fonts& fonts, render::Canvas& p, bool caret_flag, const paint::Rect* only) {
  const Palette& c = dark ? kDark : kLight;
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, view_w, view_h});
  // With `only`, what lies away from it is not drawn: the background is laid over it alone, and
  // the dots keep the places the whole grid gives them.
  Box near{-1e30f, -1e30f, 1e30f, 1e30f};
  if (only) {
    near = {only->x, only->y, only->x + only->w, only->y + only->h};
    // Rounded outward to whole pixels and held within the view, so no partly covered pixel at the
    // edge keeps its old background.
    const float l = std::max(0.0f, std::floor(pan_x + near.x0 * zoom));
    const float t = std::max(0.0f, std::floor(pan_y + near.y0 * zoom));
    p.rect(c.bg, l, t, std::min(view_w, std::ceil(pan_x + near.x1 * zoom)) - l,
           std::min(view_h, std::ceil(pan_y + near.y1 * zoom)) - t);
  } else {
    p.rect(c.bg, 0, 0, view_w, view_h);
  }

  // The dots stand 22 map units apart and are left out when that is under 12 pixels, at a zoom
  // below about 0.55.
  const float step = 22 * zoom;
  if (step >= 12) {
    // fmod keeps the sign of the pan, so a negative rest is moved up by one step: a pan of -30
    // with step 22 gives -8, then 14.
    float gx = std::fmod(pan_x, step), gy = std::fmod(pan_y, step);
    if (gx < 0) gx += step;
    if (gy < 0) gy += step;
    const float dl = pan_x + near.x0 * zoom - 2, dr = pan_x + near.x1 * zoom + 2;
    const float dt = pan_y + near.y0 * zoom - 2, db = pan_y + near.y1 * zoom + 2;
    for (float y = gy; y <= view_h; y += step) {
      if (y < dt || y > db) continue;
      for (float x = gx; x <= view_w; x += step)
        if (dl <= x && x <= dr) p.rect(c.grid, x - 0.8f, y - 0.8f, 1.6f, 1.6f);
    }
  }

  p.transform(zoom, pan_x, pan_y);
  // The view in map units, undoing the transform above: at zoom 2 and pan 100, a width of 800
  // spans -50 to 350.
  const Box vis{-pan_x / zoom, -pan_y / zoom, (view_w - pan_x) / zoom, (view_h - pan_y) / zoom};
  const bool down = map.layout == 2;

  // Connector styles come down the tree: an idea's own setting, else its nearest ancestor's (the
  // spots keep them). Culling reads the spots, not the ideas.
  const std::vector<Spot>& spots = lay.spots;
  // With `only`, the grid tells which ideas and connectors may paint there, in drawing order.
  std::vector<uint32_t> idea_at, link_at;
  // The grid is filled when first needed; an empty one is taken as not yet built.
  if (only) {
    if (grid_.empty())
      for (size_t i : lay.order) file_in_grid(i);
    grid_.query(*only, idea_at, link_at);
  }
  // The grid answers with positions in lay.order, not with idea indices, so each is looked up
  // there; positions past the end are skipped.
  auto each = [&](const std::vector<uint32_t>& at, auto&& f) {
    if (!only) {
      for (size_t i : lay.order) f(i);
    } else {
      for (uint32_t k : at)
        if (k < lay.order.size()) f(lay.order[k]);
    }
  };
  each(link_at, [&](size_t i) {
    const Spot& b = spots[i];
    if (i == map.root || b.parent == Spot::kNone) return;
    const Spot& a = spots[b.parent];
    // The rectangle around both boxes is tested, so a line that crosses the view is drawn even
    // when both its ideas lie outside.
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    const float r = SpotGrid::kLinkReach;
    if (!vis.meets(x0, y0, x1, y1) || !near.meets(x0 - r, y0 - r, x1 + r, y1 + r)) return;
    const Geo& child = *lay.geos[i];
    const float width = child.depth == 1 ? 2.6f : child.depth == 2 ? 1.9f : 1.5f;
    // The style is the parent's, while width and colour follow the child.
    connector(p, *lay.geos[b.parent], child, down, static_cast<Line>(a.line), width);
  });

  const bool vi = shell::lang_vi();
  each(idea_at, [&](size_t i) {
    const Spot& s = spots[i];
    if (!vis.meets(s.x - 40, s.y - 40, s.x + s.w + 40, s.y + s.h + 40)) return;
    if (only) {
      // The fixed reach is a cheap first test; the exact extent, which has to work out the fold
      // mark, is computed only for ideas that pass it.
      const float r = SpotGrid::kIdeaReach;
      if (!near.meets(s.x - r, s.y - r, s.x + s.w + r, s.y + s.h + r)) return;
      const paint::Rect e = extent(fonts, i, s);
      if (!near.meets(e.x, e.y, e.x + e.w, e.y + e.h)) return;
    }
    const Geo& g = *lay.geos[i];
    const doc::Node& n = map.nodes[i];
    const bool sel = selected == i, root = g.kind == 0;
    const bool editing = edit && edit->node == i;
    // Corner radius of the selection ring, which stands 3 outside the box, hence 18 + 3 or 12 + 3.
    // Kinds that leave it at -1 get no ring and show the selection as a tinted background.
    float ring = -1;
    switch (g.kind) {
      case 0:
        p.round_rect("rgba(0,0,0,0.08)", g.x, g.y + 3, g.w, g.h, 18);
        p.round_rect(c.text, g.x, g.y, g.w, g.h, 18);
        ring = 21;
        break;
      case 1:
        p.round_rect("rgba(0,0,0,0.05)", g.x, g.y + 1.5f, g.w, g.h, 12);
        p.round_rect(c.card, g.x, g.y, g.w, g.h, 12);
        // A stroke lies centred on its path, so the path is moved in by half the width, 0.75, and
        // the radius drops from 12 to 11.25. The border then ends flush with the box.
        p.stroke_round_rect(g.color, g.x + 0.75f, g.y + 0.75f, g.w - 1.5f, g.h - 1.5f, 11.25f, 1.5f);
        ring = 15;
        break;
      case 3:
        p.round_rect(mix(g.color, c.card, 0.16f), g.x, g.y, g.w, g.h, g.h / 2);
        ring = g.h / 2 + 3;
        break;
      case 2: {
        if (sel) p.round_rect(mix(c.accent, c.bg, 0.13f), g.x, g.y, g.w, g.h, 6);
        const float t = g.size == 14 ? 1.5f : 2;
        p.rect(g.color, g.x, g.y + g.h - t, g.w, t);
        break;
      }
      default:
        if (sel) p.round_rect(mix(c.accent, c.bg, 0.13f), g.x, g.y, g.w, g.h, 6);
    }
    if (sel && ring >= 0) p.stroke_round_rect(c.accent, g.x - 3, g.y - 3, g.w + 6, g.h + 6, ring, 2);

    const bool done = n.task == 1;
    if (g.has_box) {
      const float bx = g.x + g.pad_x, by = g.y + g.pad_top + (g.line_h - 16) / 2;
      if (done) {
        p.round_rect(g.color, bx, by, 16, 16, 4.5f);
        const Seg tick[] = {Seg::move(bx + 4, by + 8.2f), Seg::line(bx + 7, by + 11), Seg::line(bx + 12.2f, by + 5.2f)};
        p.stroke_path(tick, "#ffffff", 1.8f);
      } else {
        p.stroke_round_rect(g.color, bx + 0.8f, by + 0.8f, 14.4f, 14.4f, 3.8f, 1.6f);
      }
    }

    // The root is tested first: its box is filled with the text colour, so even when done it needs
    // the background colour to be readable.
    const char* ink = root ? c.bg : done ? c.muted : c.text;
    const size_t lo = editing ? std::min(edit->caret, edit->anchor) : 0;
    const size_t hi = editing ? std::max(edit->caret, edit->anchor) : 0;
    if (editing && lo != hi) {
      // The caret and anchor are byte offsets, but lines and stops count characters, so both ends
      // are converted first.
      const size_t s0 = char_at(g, lo), s1 = char_at(g, hi);
      for (size_t k = 0; k < g.lines.size(); ++k) {
        const auto [f, e] = g.lines[k];
        // The part of the selection on this line. With the line at 5 to 9 and the selection at 3
        // to 7, that is 5 to 7; lines it does not reach are skipped.
        const size_t a = std::max(f, s0), b = std::min(e, s1);
        if (a >= b) continue;
        const float x0 = g.text_x0(k);
        p.rect(root ? kRootSelection : c.selection, x0 + g.stops[a] - g.stops[f], g.y + g.pad_top + k * g.line_h,
               g.stops[b] - g.stops[a], g.line_h);
      }
    }
    // The 16 of the task box plus a gap of 7; text and badges both move right by this.
    const float box = g.has_box ? 23.0f : 0.0f;
    if (n.text.empty()) {
      const char* ph = root ? (vi ? "Ý chính" : "Main idea") : (vi ? "Ý mới" : "New idea");
      // Only the root's placeholder is centred and so needs measuring; the others start at the
      // left edge of the text.
      const float pw = root ? fonts.shape(g.font, ph).width : g.text_w;
      const float x0 = g.x + g.pad_x + box + (root ? (g.text_w - pw) / 2 : 0);
      // The baseline lies 0.36 of the font size below the middle of the line: 15.04 below its top
      // for size 14 in a line of 20.
      const float base = g.y + g.pad_top + g.line_h / 2 + 0.36f * g.size;
      p.text(ph, g.font, root ? mix(c.bg, c.text, 0.55f) : std::string(c.placeholder), x0, base);
    } else {
      // Most ideas: the whole text, without a look at its lines.
      const bool one = g.lines.size() == 1 && g.starts.back() == n.text.size();
      for (size_t k = 0; k < g.lines.size(); ++k) {
        const float x0 = g.text_x0(k);
        const float base = g.y + g.pad_top + k * g.line_h + g.line_h / 2 + 0.36f * g.size;
        if (one) {
          p.text(n.text, g.font, ink, x0, base);
        } else {
          const auto [f, e] = g.lines[k];
          // The line's character range is turned into bytes through `starts`, because one
          // character may take several bytes.
          p.text(std::string_view(n.text).substr(g.starts[f], g.starts[e] - g.starts[f]), g.font, ink, x0, base);
        }
        if (done) {
          const auto [f, e] = g.lines[k];
          // Raised above the baseline to cross the letters; every line of a wrapped idea gets its
          // own stroke.
          const float sy = base - 0.3f * g.size;
          p.line(c.muted, x0, sy, x0 + g.stops[e] - g.stops[f], sy, 1);
        }
      }
    }
    if (editing && edit->composing) {
      const auto [sx, sy] = g.caret_at(edit->preedit_start);
      // At least 1 wide, so the mark under the composed text does not vanish.
      const float ex = std::max(g.caret_at(edit->preedit_start + edit->preedit_len).first, sx + 1);
      const float ly = sy + g.line_h / 2 + 0.36f * g.size + 3;
      p.line(ink, sx, ly, ex, ly, 1);
    }
    // The caret gives way to a selection, and it needs both the focus and the caller's flag.
    if (editing && focused && caret_flag && lo == hi) {
      const auto [cx, cy] = g.caret_at(edit->caret);
      p.caret(root ? c.bg : c.text, std::round(cx), cy + 2, 1.5f, g.line_h - 4);
    }
    // Badges follow the text after a gap of 6, 20 apart, on the first line. The 4.68 is the same
    // 0.36 applied to their 13px font.
    for (size_t k = 0; k < g.badges.size(); ++k)
      p.text(g.badges[k], kBadgeFont, root ? c.bg : c.muted, g.x + g.pad_x + box + g.text_w + 6 + 20.0f * k,
             g.y + g.pad_top + g.line_h / 2 + 4.68f);
    // A folded idea shows its mark at all times, others only while selected or hovered. fold_rect
    // decides whether there is a mark at all.
    if (n.folded || sel || hovered == i) {
      if (std::optional<FoldRect> r = fold_rect(fonts, i)) {
        p.round_rect(c.bg, r->x, r->y, r->w, 18, 9);
        p.stroke_round_rect(g.color, r->x + 0.75f, r->y + 0.75f, r->w - 1.5f, 16.5f, 8.25f, 1.5f);
        const float mid = r->x + r->w / 2;
        if (n.folded) {
          // The idea itself is taken off, so the number tells how many are hidden.
          const std::string count = std::to_string(map.all(i).size() - 1);
          const float tw = fonts.shape(kCountFont, count).width;
          p.text(count, kCountFont, g.color, mid - tw / 2, r->y + 9 + 3.8f);
        } else {
          p.line(g.color, mid - 4, r->y + 9, mid + 4, r->y + 9, 1.6f);
        }
      }
    }
  });

  // Drawn last to lie over the ideas. The dashed line runs 5 outside the box and is 2 wide, so it
  // reaches 6 out, within the 8 tested here.
  if (drag.kind == Ptr::Move && drag.moved && drag.target)
    if (const Geo* t = geo(*drag.target); t && near.meets(t->x - 8, t->y - 8, t->x + t->w + 8, t->y + t->h + 8)) {
      const float dash[] = {5, 4};
      p.stroke_path(round_rect_segs(t->x - 5, t->y - 5, t->w + 10, t->h + 10, 12), c.accent, 2, dash);
    }
  // Puts the canvas back to view pixels without a clip, so neither carries over to what is drawn
  // next.
  p.transform(1, 0, 0);
  p.clip(std::nullopt);
}

}  // namespace views::mindmap
