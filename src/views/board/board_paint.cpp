// Painting the board: canvas, dot grid, and every pass of nodes and connectors under the camera.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "base/tr.h"
#include "render/color.h"
#include "render/fonts.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"
#include "views/board/rel.h"
#include "views/board/shapes.h"
#include "views/board/svg_path.h"

namespace views::board {

using shell::tr;

namespace {

// A rectangle kept as two corners. overlaps is strict, so boxes that merely touch do not count,
// while a box of zero width or height strictly inside does; contains includes the edges.
struct Cull {
  float x0, y0, x1, y1;
  bool overlaps(float x, float y, float w, float h) const { return x < x1 && x0 < x + w && y < y1 && y0 < y + h; }
  bool contains(Pt p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }
};

// True only for a meeting object whose "anon" is the boolean true; a missing meeting, a missing
// key or a string "true" gives false. Stickies and stamps ask it before showing an author.
bool anon(const doc::Doc& d) {
  if (!d.meeting || !d.meeting->is_object()) return false;
  auto a = d.meeting->find("anon");
  return a != d.meeting->end() && a->is_boolean() && a->get<bool>();
}

std::vector<Seg> rr(float x, float y, float w, float h, float r) { return round_rect_segs(x, y, w, h, r); }

}  // namespace

// The values are given by position, so their order must match the fields of Palette, and both
// lists must change together when a field is added.
Palette palette(bool dark) {
  if (dark)
    return {"#1b1b1d", "#3a3a41", "#ececee", "#9a9aa2", "#3a3a40", "#26262a", "#A08FF5", "#9a9aa2", "#A08FF5", true};
  return {"#F5F5F3", "#cfcfd4", "#1e1e1e", "#777777", "#e1e1e4", "#ffffff", "#6E56CF", "#5B5B5B", "#6E56CF", false};
}

// A colour that css_color cannot read is returned unchanged and the alpha is dropped. Otherwise
// "#6E56CF" with 0.14 gives "rgba(110,86,207,0.14)". The end passed to to_chars leaves one byte of
// the buffer for the closing bracket.
std::string rgba(std::string_view color, float alpha) {
  auto c = css_color(color);
  if (!c) return std::string(color);
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,", c->r, c->g, c->b);
  // The alpha in the shortest form that reads back as the same 32-bit float.
  auto r = std::to_chars(buf + n, buf + sizeof buf - 1, alpha);
  *r.ptr++ = ')';
  return std::string(buf, r.ptr);
}

// Markers are removed wherever they stand, paired or not, so "a__b" becomes "ab". The bullet test
// comes after the removal: "**- x**" first becomes "- x" and then gets its bullet. It expects a
// single line, since it looks for a bullet just at the start.
std::string plain_rich(std::string_view line) {
  std::string s(line);
  for (std::string_view m : {"**", "~~", "__"}) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 2, m) == 0) i += 2;
      else out += s[i++];
    }
    s = std::move(out);
  }
  if (s.size() >= 2 && (s.starts_with("- ") || s.starts_with("* "))) s = "\u2022 " + s.substr(2);
  return s;
}

namespace {

// The result is a view into text and lives no longer than it does. Shaping and drawing both take
// their line from here, so a kept run matches the trimmed text it is drawn for.
std::string_view drawn_line(const Lay& l, std::string_view text, size_t i) {
  auto [a, b] = l.lines[i];
  std::string_view t = text.substr(a, b - a);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  return t;
}

// Kept runs lie apart in memory: the next line's glyphs are loaded while this line is drawn.
void prefetch_run(const std::vector<Shaped>& runs, size_t i) {
  // The last line has no successor to load. The prefetch is a hint in steps of 64 bytes, a common
  // cache line size, and changes nothing that is drawn.
  if (i + 1 >= runs.size()) return;
  const std::vector<Glyph>& g = runs[i + 1].glyphs;
  const char* bytes = reinterpret_cast<const char*>(g.data());
  for (size_t k = 0; k < g.size() * sizeof(Glyph); k += 64) __builtin_prefetch(bytes + k);
}

}  // namespace

// When runs is given it must hold one entry for each line of l, shaped from this same text in
// l.font. Without it the canvas receives the plain text and the font.
void BoardView::draw_text(render::Canvas& p, const Lay& l, std::string_view text, std::string_view color,
                          const std::vector<Shaped>* runs) const {
  if (l.clip) p.clip(paint::Rect{l.clip->x - 2, l.clip->y, l.clip->w + 4, l.clip->h});
  for (size_t i = 0; i < l.lines.size(); ++i) {
    if (runs) prefetch_run(*runs, i);
    std::string_view t = drawn_line(l, text, i);
    // Blank lines are skipped but keep their index, so the positions and runs of later lines do
    // not shift.
    if (t.empty()) continue;
    if (runs) p.shaped_text(t, (*runs)[i], l.font, color, l.line_x(i), l.baseline(i));
    else p.text(t, l.font, color, l.line_x(i), l.baseline(i));
  }
  if (l.clip) p.clip(std::nullopt);
}

// The text comes through a callback because building it costs work: when the kept entry is already
// made, shown is not called at all.
void BoardView::draw_node_text(Fonts& fonts, render::Canvas& p, const Node& n, std::string_view color,
                               const std::function<std::string()>& shown) const {
  const Node* first = doc_.nodes.data();
  // A preview node lives outside the vector, and comparing unrelated pointers with < has no
  // specified result. std::less gives a total order, so the test is valid for both kinds, and the
  // subtraction further down is reached just for nodes in the list.
  const bool listed =
      std::less_equal<const Node*>{}(first, &n) && std::less<const Node*>{}(&n, first + doc_.nodes.size());
  // The node being edited, and nodes outside the list (previews), are laid out afresh.
  if (!listed || (edit_ && edit_->id == n.id())) {
    std::string t = shown();
    if (auto l = lay(fonts, n, t)) draw_text(p, *l, t, color);
    return;
  }
  PaintedText* e = painted(fonts, static_cast<size_t>(&n - first));
  if (!e) {
    std::string t = shown();
    if (auto l = lay(fonts, n, t)) draw_text(p, *l, t, color);
    return;
  }
  if (!e->made) {
    // The text is stored before it is laid out because the layout's lines are byte offsets into
    // it: text, lay and runs must be replaced together.
    e->text = shown();
    e->lay = lay(fonts, n, e->text);
    e->runs.clear();
    if (e->lay) {
      // The runs are copies: the fonts' shaping cache may drop its results between frames.
      e->runs.resize(e->lay->lines.size());
      // A line that is blank after trimming keeps an empty run, which draw_text skips by the same
      // test.
      for (size_t k = 0; k < e->runs.size(); ++k)
        if (std::string_view t = drawn_line(*e->lay, e->text, k); !t.empty()) e->runs[k] = fonts.shape(e->lay->font, t);
    }
    // Set even when lay returned nothing, so a node without a layout is not laid out again on the
    // next frame.
    e->made = true;
  }
  if (e->lay) draw_text(p, *e->lay, e->text, color, &e->runs);
}

// Finds the kept text of node i in two levels: painted_ holds entries by id, and painted_at_ holds
// a pointer to the entry for each index once it has been checked. The entry may come back with
// made false, and then the caller fills it. Null means i is out of range or another node holds the
// entry.
PaintedText* BoardView::painted(Fonts& fonts, size_t i) const {
  const size_t count = doc_.nodes.size();
  if (i >= count) return nullptr;
  if (painted_version_ != version_ || painted_fonts_ != &fonts) {
    // What is kept follows the nodes by id, so a change to one node leaves the others' text kept.
    const bool fresh = painted_fonts_ != &fonts || painted_meeting_ != doc_.meeting;
    // Another font set or a changed meeting drops all kept text. The pointers in painted_at_
    // dangle until they are reset below, which is why fresh also forces that branch.
    if (fresh) {
      painted_.clear();
      painted_fonts_ = &fonts;
      painted_meeting_ = doc_.meeting;
    }
    if (fresh || painted_list_version_ != list_version_ || painted_at_.size() != count || touched_at_.size() != count) {
      // Entries of deleted nodes stay until the map has grown well past the board: with 10 nodes
      // the sweep starts above 84 entries. It may free entries that painted_at_ points to, so the
      // slots must be cleared right after it.
      if (painted_.size() > 2 * count + 64)
        std::erase_if(painted_, [&](const auto& kv) { return !index_.contains(kv.first); });
      painted_at_.assign(count, nullptr);
    } else if (!each_touched(painted_version_, [&](size_t k) { painted_at_[k] = nullptr; })) {
      // The list is as it was: only nodes changed in place since are matched again.
      for (size_t k = 0; k < count; ++k)
        if (touched_at_[k] > painted_version_) painted_at_[k] = nullptr;
    }
    painted_list_version_ = list_version_;
    painted_version_ = version_;
  }
  // A filled slot has been checked since its node last changed, so neither the id lookup nor the
  // comparison of maps is needed.
  if (PaintedText* e = painted_at_[i]) return e;
  const Node& n = doc_.nodes[i];
  PaintedText& e = painted_[n.id()];
  // Two nodes with one id share an entry: the one that does not hold it is painted afresh.
  if (e.pos != i && e.pos < count && painted_at_[e.pos] == &e) return nullptr;
  // An entry found by id is still good if the node's map equals the one it was made from, even
  // when the node now stands at another index. Otherwise it is reset, which also clears made.
  if (e.made && e.src != n.map) e = PaintedText{};
  if (!e.made) e.src = n.map;
  e.pos = i;
  return painted_at_[i] = &e;
}

void BoardView::paint(ViewCtx& ctx, render::Canvas& p, bool caret) { paint_all(ctx.fonts, p, caret); }

// Shows the board through a kept layer, trying the cheapest way first: keep it, scroll it after a
// pan, patch the damaged area, or paint it whole. Marks, the caret and overlays are drawn over the
// layer on each frame, so they stay out of it and need no entry in LayerState.
void BoardView::paint_all(Fonts& fonts, render::Canvas& p, bool caret) {
  settle(fonts);
  const Palette pal = palette(dark_);
  // Fitting waits for a view with a width and is done once. It must come before LayerState is
  // built, or the layer would be compared using the camera from before the fit.
  if (view_size_.x > 0 && !fitted_) {
    fitted_ = true;
    fit(fonts, 1.0f);
  }
  if (drag_ && std::holds_alternative<drag::Connect>(*drag_)) {
    // The preview of a connector being drawn changes the board from one frame to the next:
    // nothing is kept.
    layer_.valid = false;
    paint_board(fonts, p, pal);
  } else {
    // This lists what the layer's pixels depend on. Anything new that paint_board reads must be
    // covered here, or the old layer would stay on screen after it changes.
    LayerState now{version_,    pan_,       view_size_,
                   zoom_,       dark_,      shell::lang_vi(),
                   &fonts,      selection_, edit_ ? edit_->id : std::string(),
                   edit_shown()};
    if (!(now == layer_state_)) {
      // The old key names what the layer holds now, and scrolling or patching needs it to start
      // from; the new key names what it will hold afterwards.
      const uint64_t old_key = layer_key_++;
      // A copy of the new state with the four fields that damage can account for put back to their
      // old values. If it equals the old state, the camera, view size, theme, language and fonts
      // have not changed.
      LayerState same = now;
      same.version = layer_state_.version;
      same.selection = layer_state_.selection;
      same.edit_id = layer_state_.edit_id;
      same.edit_shown = layer_state_.edit_shown;
      // Only nodes changed in place (a drag, a nudge, typing), the selection or the edit changed:
      // what those nodes painted before and paint now is painted again over the kept layer, when
      // that is less than half the view.
      std::optional<doc::Bx> damage;
      // Must run before layer_state_ is overwritten, since layer_damage reads the old version from
      // it and is passed the old selection and edit id.
      if (layer_.valid && same == layer_state_)
        damage = layer_damage(fonts, layer_state_.selection, layer_state_.edit_id);
      // Compares areas in view pixels. At zoom 2, damage of 100 by 50 board units covers 20000
      // pixels; a view of 800 by 600 allows up to 240000, so it is patched.
      const bool small = damage && damage->w * zoom_ * damage->h * zoom_ < 0.5f * view_size_.x * view_size_.y;
      LayerState panned = now;
      panned.pan = layer_state_.pan;
      const Pt was = layer_state_.pan;
      const bool only_panned = layer_.valid && panned == layer_state_;
      layer_state_ = std::move(now);
      // If the scroll is refused, the changed pan has already ruled out damage, so control goes on
      // to the whole paint below.
      if (only_panned && scroll_layer(fonts, p, pal, old_key, was)) {
        paint_marks(fonts, p, pal, caret);
        p.transform(1, 0, 0);
        paint_overlays(fonts, p, pal);
        return;
      }
      // Board units become view pixels by scaling with the zoom and adding the pan. If layer_patch
      // returns false, the whole paint below takes over.
      if (small) {
        const doc::Bx d = *damage;
        const paint::Rect area{pan_.x + d.x * zoom_, pan_.y + d.y * zoom_, d.w * zoom_, d.h * zoom_};
        if (p.layer_patch(layer_, old_key, layer_key_, view_size_.x, view_size_.y, area, [&] {
              // Everything that may show in the area, a margin of view pixels around it.
              const float m = 2 / zoom_;
              const doc::Bx only{d.x - m, d.y - m, d.w + 2 * m, d.h + 2 * m};
              paint_board(fonts, p, pal, &only);
            })) {
          paint_marks(fonts, p, pal, caret);
          p.transform(1, 0, 0);
          paint_overlays(fonts, p, pal);
          return;
        }
      }
    }
    // The flag is set inside the callback, so the nodes' extents are recorded just when the board
    // was really painted whole. A patch needs no such record, because layer_damage has already
    // updated the entries it touched.
    bool painted_whole = false;
    p.layer(layer_, layer_key_, view_size_.x, view_size_.y, [&] {
      paint_board(fonts, p, pal);
      painted_whole = true;
    });
    if (painted_whole) keep_layer_nodes(fonts);
  }
  paint_marks(fonts, p, pal, caret);
  p.transform(1, 0, 0);
  paint_overlays(fonts, p, pal);
}

// Reuses the layer after a pure pan by moving its pixels and painting the uncovered strips. A
// false result tells paint_all to paint the layer whole.
bool BoardView::scroll_layer(Fonts& fonts, render::Canvas& p, const Palette& pal, uint64_t old_key, Pt was) {
  // What the layer shows of each node is known for the board as it is: the uncovered strips are
  // painted with the nodes that reach them.
  if (layer_nodes_list_ != list_version_ || layer_nodes_.size() != doc_.nodes.size() || layer_nodes_fonts_ != &fonts ||
      layer_nodes_version_ != version_)
    return false;
  // Only a move by whole device pixels shows the same pixels moved.
  const double s = p.device_scale();
  // The move is measured in device pixels. At scale 2, a pan from 10 to 12.5 is 5 pixels and can
  // be scrolled, while a pan to 12.25 is 4.5 and is refused.
  const double mx = (double(pan_.x) - was.x) * s, my = (double(pan_.y) - was.y) * s;
  if (!std::isfinite(mx) || !std::isfinite(my) || mx != std::round(mx) || my != std::round(my)) return false;
  const float vw = view_size_.x, vh = view_size_.y;
  // A move of half the view or more uncovers about as much as painting it whole.
  if (std::fabs(mx) * 2 >= double(vw) * s || std::fabs(my) * 2 >= double(vh) * s) return false;
  // The casts are exact: the move is finite and whole by now, and shorter than half the view.
  const int dx = static_cast<int>(mx), dy = static_cast<int>(my);
  const float fx = static_cast<float>(mx / s), fy = static_cast<float>(my / s);
  paint::Rect areas[2];
  size_t n = 0;
  // Content that moves right uncovers a strip at the left, and the other way round. In a view 800
  // wide, a move of -30 gives a strip from 770, 30 wide. One direction per axis applies, so two
  // slots are enough.
  if (dx > 0) areas[n++] = {0, 0, fx, vh};
  if (dx < 0) areas[n++] = {vw + fx, 0, -fx, vh};
  if (dy > 0) areas[n++] = {0, 0, vw, fy};
  if (dy < 0) areas[n++] = {0, vh + fy, vw, -fy};
  return p.layer_scroll(layer_, old_key, layer_key_, vw, vh, dx, dy, std::span<const paint::Rect>(areas, n),
                        [&](const paint::Rect& a) {
                          // Everything that may show in the strip, a margin of view pixels around it.
                          const float m = 2 / zoom_;
                          // The strip is in view pixels, so the pan is taken off and the zoom
                          // divided out to get the board rectangle that paint_board expects.
                          const doc::Bx only{(a.x - pan_.x) / zoom_ - m, (a.y - pan_.y) / zoom_ - m,
                                             a.w / zoom_ + 2 * m, a.h / zoom_ + 2 * m};
                          paint_board(fonts, p, pal, &only);
                        });
}

// Paints in passes, and their order is the stacking order: sections, diagrams, containers,
// connectors, the connector preview, ordinary nodes, drawn strokes, stamps. Within a pass the
// document's order decides. Both callers that pass a rectangle have first checked that
// layer_nodes_ matches the node list.
void BoardView::paint_board(Fonts& fonts, render::Canvas& p, const Palette& pal, const doc::Bx* only) {
  const float vw = view_size_.x, vh = view_size_.y, z = zoom_;
  p.transform(1, 0, 0);
  // With `only`, what lies away from it is not drawn at all: the canvas is laid over it alone,
  // and the dots keep the positions the whole grid gives them.
  Cull view_only{-1e30f, -1e30f, 1e30f, 1e30f};
  if (only) {
    view_only = {pan_.x + only->x * z, pan_.y + only->y * z, pan_.x + (only->x + only->w) * z,
                 pan_.y + (only->y + only->h) * z};
    // Edges are rounded outwards to whole pixels and held inside the view, so the background
    // covers the fractional pixels at the rim before anything is drawn on them.
    const float l = std::max(0.0f, std::floor(view_only.x0)), t = std::max(0.0f, std::floor(view_only.y0));
    p.rect(pal.bg, l, t, std::min(vw, std::ceil(view_only.x1)) - l, std::min(vh, std::ceil(view_only.y1)) - t);
  } else {
    p.rect(pal.bg, 0, 0, vw, vh);
  }

  // Dot grid in view pixels; the spacing doubles until dots stand at least 12 pixels apart.
  float s = 24 * z;
  while (s < 12) s *= 2;
  // The dot follows the zoom within limits: 1.6 pixels at zoom 1 and 2.24 from zoom 1.4 up. At
  // zoom 0.25 the product is 0.96, which is raised to 1.
  const float d = std::max(std::min(std::max(0.6f, z), 1.4f) * 1.6f, 1.0f);
  // fmod keeps the sign of the pan: with a pan of -30 and a spacing of 24 it gives -6, and adding
  // 24 gives 18. The first dot then lies within one spacing of the view's edge and the grid moves
  // with the board.
  float ox = std::fmod(pan_.x, s), oy = std::fmod(pan_.y, s);
  if (ox < 0) ox += s;
  if (oy < 0) oy += s;
  for (float y = oy; y < vh; y += s) {
    if (y + d < view_only.y0 || y - d > view_only.y1) continue;
    for (float x = ox; x < vw; x += s)
      if (view_only.x0 <= x + d && x - d <= view_only.x1) p.rect(pal.dot, x - d / 2, y - d / 2, d, d);
  }

  p.transform(z, pan_.x, pan_.y);
  // A margin of 40 view pixels, in board units, keeps nodes whose shadow or stroke reaches in from
  // outside. At zoom 2 with a pan of 100 and a width of 800, the view spans -50 to 350 and the
  // cull -70 to 370.
  const float m = 40 / z;
  Cull cull{-pan_.x / z - m, -pan_.y / z - m, 0, 0};
  cull.x1 = cull.x0 + vw / z + 2 * m;
  cull.y1 = cull.y0 + vh / z + 2 * m;
  // With `only`, a node is drawn as in a whole frame, and only when what it paints reaches into
  // the rectangle: its box with the frame's margin, or the extent the kept layer knows of it.
  const bool known = only && layer_nodes_.size() == doc_.nodes.size();
  auto reaches = [&](size_t i) {
    if (!known) return false;
    const doc::Bx& e = layer_nodes_[i].extent;
    return e.x < only->x + only->w && only->x < e.x + e.w && e.y < only->y + only->h && only->y < e.y + e.h;
  };
  // Widens the node's box by the same margin as the cull. On a whole frame it lets everything
  // through, and the cull alone decides.
  auto near = [&](size_t i, float x, float y, float w, float h) {
    if (!only) return true;
    return (x - m < only->x + only->w && only->x < x + w + m && y - m < only->y + only->h && only->y < y + h + m) ||
           reaches(i);
  };

  using K = NodeGeom::Kind;
  const auto& gs = geoms();
  const auto& nodes = doc_.nodes;
  auto each = [&](auto&& pass) {
    for (size_t i = 0; i < nodes.size(); ++i) pass(i, gs[i], gs[i].box);
  };
  // The title tab stands above the section, so the tested box starts 34 units higher; otherwise
  // the tab would vanish while still in view.
  each([&](size_t i, const NodeGeom& g, const doc::Bx& b) {
    if (g.kind == K::Section && cull.overlaps(b.x, b.y - 34, b.w, b.h + 34) && near(i, b.x, b.y - 34, b.w, b.h + 34))
      paint_section(fonts, p, nodes[i]);
  });
  each([&](size_t i, const NodeGeom& g, const doc::Bx& b) {
    if (g.kind == K::Diagram && cull.overlaps(b.x, b.y, b.w, b.h) && near(i, b.x, b.y, b.w, b.h))
      paint_diagram(fonts, p, pal, nodes[i]);
  });
  each([&](size_t i, const NodeGeom& g, const doc::Bx& b) {
    if (g.container && cull.overlaps(b.x, b.y, b.w, b.h) && near(i, b.x, b.y, b.w, b.h))
      paint_el(fonts, p, pal, nodes[i]);
  });
  each([&](size_t i, const NodeGeom& g, const doc::Bx&) {
    if (g.kind != K::Connector) return;
    // Over the kept layer, a connector is routed only when what it paints reaches the rectangle.
    if (only && !reaches(i)) return;
    const Node& n = nodes[i];
    auto r = route(n);
    if (!r) return;
    bool visible = false;
    for (Pt q : r->samples)
      if (cull.contains(q)) {
        visible = true;
        break;
      }
    // A long connector can cross the view without a sample inside it, so the box from its first
    // point to its tip is tested as well. That may let an invisible one through, which costs some
    // drawing but loses nothing.
    if (!visible && !r->points.empty()) {
      Pt a = r->points.front(), b = r->tip;
      visible = cull.overlaps(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    }
    if (!visible) return;
    std::string id = n.id();
    bool selected = std::find(selection_.begin(), selection_.end(), id) != selection_.end();
    paint_link(fonts, p, pal, n, *r, selected, edit_ && edit_->id == id);
  });
  if (drag_) paint_connect_preview(fonts, p, pal);
  each([&](size_t i, const NodeGeom& g, const doc::Bx&) {
    // These kinds have passes of their own. A kind given a new pass must be added here, or its
    // nodes would be painted twice.
    if (g.kind == K::Draw || g.kind == K::Stamp || g.kind == K::Section || g.kind == K::Diagram ||
        g.kind == K::Connector || g.container)
      return;
    doc::Bx b = nbox_at(fonts, i);
    if (!cull.overlaps(b.x, b.y, b.w, b.h) || !near(i, b.x, b.y, b.w, b.h)) return;
    paint_node(fonts, p, pal, nodes[i]);
    if (edit_ && edit_->id == nodes[i].id()) paint_edit_frame(fonts, p, pal, nodes[i]);
  });
  each([&](size_t i, const NodeGeom& g, const doc::Bx& b) {
    if (g.kind == K::Draw && cull.overlaps(b.x, b.y, b.w, b.h) && near(i, b.x, b.y, b.w, b.h)) paint_draw(p, nodes[i]);
  });
  each([&](size_t i, const NodeGeom& g, const doc::Bx& b) {
    if (g.kind == K::Stamp && cull.overlaps(b.x - 20, b.y, b.w + 40, b.h + 20) &&
        near(i, b.x - 20, b.y, b.w + 40, b.h + 20))
      paint_stamp(fonts, p, pal, nodes[i]);
  });
}

// --- nodes by type -----------------------------------------------------------------------------

void BoardView::paint_section(Fonts& fonts, render::Canvas& p, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  std::string c(doc::section_color(n.text("color")));
  auto box = rr(x, y, w, h, 6);
  p.fill_path(box, rgba(c, 0.08f));
  p.stroke_path(box, rgba(c, 0.4f), 1.5f);
  std::string t = shown_text(n);
  std::string f = font(true, 15);
  // An empty title still gets a tab 20 wide. Otherwise the width is the text plus 10 on both
  // sides.
  float tw = t.empty() ? 20 : fonts.shape(f, t).width + 20;
  p.fill_path(rr(x - 1, y - 30, tw, 28.25f, 6), c);
  p.text(t, f, "#ffffff", x + 9, y - 10.475f);
}

void BoardView::paint_diagram(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  p.fill_path(rr(x, y + 3, w, h, 10), pal.dark ? "rgba(0,0,0,0.30)" : "rgba(0,0,0,0.05)");
  auto card = rr(x, y, w, h, 10);
  p.fill_path(card, pal.surface);
  p.stroke_path(card, pal.line, 1.5f);
  p.line(pal.line, x, y + 40, x + w, y + 40, 1.5f);
  const Json* nv = n.get("notation");
  // A missing or non-string notation becomes empty, which selects both the label and the hint that
  // ask for a diagram type.
  std::string notation = nv && nv->is_string() ? nv->get<std::string>() : "";
  std::string label = notation == "c4"          ? "C4"
                      : notation == "bpmn"      ? "BPMN"
                      : notation == "class"     ? "Class"
                      : notation == "state"     ? "State"
                      : notation == "mermaid"   ? "Mermaid"
                      : notation == "sequence"  ? "Sequence"
                      : notation == "flowchart" ? "Flowchart"
                                                : std::string(tr("Chọn loại sơ đồ", "Choose a diagram type"));
  std::string f13 = font(false, 13);
  float lw = fonts.shape(f13, label).width;
  // The badge is set from the right: its edge ends 10 inside the card whatever the label's width,
  // with 8 of padding beside the text.
  p.fill_path(rr(x + w - lw - 26, y + 9, lw + 16, 22, 11), pal.dark ? "rgba(255,255,255,0.08)" : "rgba(0,0,0,0.05)");
  p.text(label, f13, pal.muted, x + w - lw - 18, y + 24.5f);
  std::string t = shown_text(n);
  if (auto l = lay(fonts, n, t)) draw_text(p, *l, t, pal.ink);
  std::string hint;
  if (notation.empty()) hint = tr("Chọn loại sơ đồ trên web", "Choose a diagram type on the web");
  else if (notation == "mermaid") hint = tr("Sơ đồ Mermaid — xem trên web", "Mermaid diagram — view on the web");
  if (!hint.empty()) {
    std::string f14 = font(false, 14);
    float hw = fonts.shape(f14, hint).width;
    p.text(hint, f14, pal.muted, x + (w - hw) / 2, y + 40 + (h - 40) / 2);
  } else if (notation == "sequence") {
    std::string id = n.id();
    const float dash[] = {6, 5};
    // Lifelines belong to the diagram, not to its participants, so the node list is searched for
    // actors and participants whose parent is this id. Each line runs from the participant's
    // bottom to 16 above the diagram's bottom, beneath the nodes painted in later passes.
    for (const Node& e : doc_.nodes) {
      const Json* pv = e.get("parent");
      if (!pv || !pv->is_string() || pv->get_ref<const std::string&>() != id) continue;
      std::string el = e.text("el");
      if (el != "seq.actor" && el != "seq.participant") continue;
      float cx = e.x() + e.w() / 2;
      std::vector<Seg> line = {Seg::move(cx, e.y() + e.h()), Seg::line(cx, y + h - 16)};
      p.stroke_path(line, pal.muted, 1.5f, dash);
    }
  }
}

void BoardView::paint_node(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  const std::string ty = n.ty();
  if (ty == "text") {
    // During an edit the raw text is shown, markers included. Otherwise plain_rich is applied line
    // by line, because a bullet counts at the start of any line, and the line feeds are put back
    // between the pieces.
    auto shown = [&] {
      if (edit_ && edit_->id == n.id()) return shown_text(n);
      std::string raw = n.text("text"), t;
      for (size_t s = 0;;) {
        size_t lf = raw.find('\n', s);
        t += plain_rich(std::string_view(raw).substr(s, lf == std::string::npos ? raw.npos : lf - s));
        if (lf == std::string::npos) break;
        t += '\n';
        s = lf + 1;
      }
      return t;
    };
    const Json* c = n.get("color");
    std::string color = c && c->is_string() ? c->get<std::string>() : pal.ink;
    draw_node_text(fonts, p, n, color, shown);
  } else if (ty == "sticky") {
    // Two translucent shadows go down first, and the sticky's own fill covers all but their rims.
    p.fill_path(rr(x - 1, y + 3, w + 2, h + 2, 4), "rgba(0,0,0,0.06)");
    p.fill_path(rr(x, y + 1.5f, w, h, 3), "rgba(0,0,0,0.08)");
    p.fill_path(rr(x, y, w, h, 3), doc::sticky_fill(n.text("color")));
    std::string author = n.text("author");
    if (!author.empty() && !anon(doc_)) {
      p.clip(paint::Rect{x + 14, y, w - 28, h});
      p.text(author, font(false, 11), "rgba(0,0,0,0.48)", x + 14, y + h - 13.425f);
      p.clip(std::nullopt);
    }
    draw_node_text(fonts, p, n, "#1e1e1e", [&] { return shown_text(n); });
  } else if (ty == "shape") {
    auto [fill, outline] = doc::shape_fill(n.text("color"));
    const Json* sv = n.get("shape");
    std::string name = sv && sv->is_string() ? sv->get<std::string>() : "round";
    geom::ShapeSegs segs = geom::shape_segs(name, x, y, w, h);
    p.fill_path(segs.outline, fill);
    p.stroke_path(segs.outline, outline, 2.5f);
    if (segs.detail) p.stroke_path(*segs.detail, outline, 2.5f);
    draw_node_text(fonts, p, n, "#1e1e1e", [&] { return shown_text(n); });
  } else if (ty == "el") {
    paint_el(fonts, p, pal, n);
  } else if (ty == "image") {
    p.clip(paint::Rect{x, y, w, h});
    std::string src = n.text("src");
    // When the canvas cannot draw the image, a placeholder takes its place with the part of the
    // source after the last slash: "a/b.png" shows as "b.png". A label too wide for the box starts
    // 8 from the left and the clip cuts its end.
    if (!p.image(src, x, y, w, h)) {
      p.fill_path(rr(x, y, w, h, 4), pal.line);
      size_t slash = src.rfind('/');
      std::string label =
          std::string(tr("Ảnh", "Image")) + " · " + (slash == std::string::npos ? src : src.substr(slash + 1));
      std::string f = font(false, 13);
      float lw = fonts.shape(f, label).width;
      p.text(label, f, pal.muted, x + (w - std::min(lw, w - 16)) / 2, y + h / 2 + 5);
    }
    p.clip(std::nullopt);
  } else if (ty == "table") {
    paint_table(p, pal, n);
  } else if (ty == "embed") {
    paint_embed(p, pal, n);
  } else {
    // A type with no branch above still shows as a dashed frame with its type name, at least 40 by
    // 24, so it stays visible even with a tiny or zero size.
    const float dash[] = {5, 4};
    p.stroke_path(rr(x, y, std::max(w, 40.0f), std::max(h, 24.0f), 4), pal.muted, 1.2f, dash);
    p.text(ty, font(false, 12), pal.muted, x + 8, y + 18);
  }
}

void BoardView::paint_table(render::Canvas& p, const Palette& pal, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  p.fill_path(rr(x, y, w, h, 4), pal.surface);
  std::vector<std::vector<std::string>> rows;
  if (const Json* cells = n.get("cells"); cells && cells->is_array())
    for (const Json& r : *cells) {
      // The row is added before its type is checked, so a malformed row stays as an empty one and
      // later rows keep their place. A cell that is not a string becomes empty text in the same
      // way.
      auto& row = rows.emplace_back();
      if (r.is_array())
        for (const Json& c : r) row.push_back(c.is_string() ? c.get<std::string>() : "");
    }
  const Json* hv = n.get("head");
  bool head = hv && hv->is_boolean() && hv->get<bool>();
  float nr = static_cast<float>(std::max<size_t>(rows.size(), 1));
  // Column width follows from the first row alone. The floor of 1 avoids dividing by zero for a
  // table without rows or cells. A width of 300 with 3 columns gives cells of 100 and 84 for text.
  float nc = static_cast<float>(std::max<size_t>(rows.empty() ? 1 : rows[0].size(), 1));
  float cw = w / nc, rh = h / nr, tw = std::max(cw - 16, 1.0f);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      float cx = x + static_cast<float>(c) * cw, cy = y + static_cast<float>(r) * rh;
      if (head && r == 0) p.rect(pal.dark ? "rgba(255,255,255,0.05)" : "rgba(0,0,0,0.05)", cx, cy, cw, rh);
      p.stroke_rect(pal.line, cx, cy, cw, rh, 1);
      p.clip(paint::Rect{cx + 8, cy, tw, rh});
      // Cell text is drawn as a single line, so line feeds become spaces; what does not fit is cut
      // by the cell's clip.
      std::string t = rows[r][c];
      std::replace(t.begin(), t.end(), '\n', ' ');
      p.text(t, font(head && r == 0, 14), pal.ink, cx + 8, cy + rh / 2 + 5);
      p.clip(std::nullopt);
    }
  p.stroke_path(rr(x, y, w, h, 4), pal.line, 1.5f);
}

void BoardView::paint_embed(render::Canvas& p, const Palette& pal, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  p.fill_path(rr(x, y + 1, w, h, 10), "rgba(0,0,0,0.05)");
  auto card = rr(x, y, w, h, 10);
  p.fill_path(card, pal.surface);
  p.stroke_path(card, pal.line, 1.5f);
  const float cy = y + h / 2;
  p.fill_path(rr(x + 16, cy - 16, 32, 32, 8), rgba(pal.accent, 0.14f));
  p.stroke_path(geom::svg_path("M14 3h7v7M10 14L21 3M21 14v5a2 2 0 01-2 2H5a2 2 0 01-2-2V5a2 2 0 012-2h5", x + 23,
                               cy - 9, 0.75f, 0.75f),
                pal.accent, 1.5f);
  // The text starts 60 in, past the icon, and stops 16 before the right edge, hence 76. The floor
  // of 10 keeps the clip's width positive on a narrow card.
  p.clip(paint::Rect{x + 60, y, std::max(w - 76, 10.0f), h});
  p.text(n.text("text"), font(true, 15), pal.ink, x + 60, cy - 4);
  std::string kind = n.text("kind");
  std::string_view cap = kind == "db"        ? tr("Bảng dữ liệu", "Database")
                         : kind == "note"    ? tr("Trang", "Page")
                         : kind == "html"    ? tr("Trang HTML", "HTML page")
                         : kind == "file"    ? tr("Tệp", "File")
                         : kind == "board"   ? std::string_view("Whiteboard")
                         : kind == "design"  ? std::string_view("Design")
                         : kind == "mindmap" ? std::string_view("Mindmap")
                                             : tr("Mục của Vorn", "Vornic item");
  p.text(cap, font(false, 12), pal.muted, x + 60, cy + 14);
  p.clip(std::nullopt);
}

// Malformed entries are left out and the rest of the stroke is kept. Without a "points" array the
// result is empty.
std::vector<Pt> BoardView::points(const Node& n) {
  std::vector<Pt> out;
  const Json* v = n.get("points");
  if (!v || !v->is_array()) return out;
  for (const Json& e : *v)
    if (e.is_array() && e.size() >= 2 && e[0].is_number() && e[1].is_number())
      out.push_back({e[0].get<float>(), e[1].get<float>()});
  return out;
}

void BoardView::paint_draw(render::Canvas& p, const Node& n) const {
  const Json* cv = n.get("color");
  std::string c = cv && cv->is_string() ? cv->get<std::string>() : "#1E1E1E";
  // A highlighter is made translucent so that what lies under the stroke shows through; drawn
  // strokes come after the ordinary nodes.
  if (n.text("kind") == "highlighter") c = rgba(c, 0.55f);
  const Json* wv = n.get("width");
  float width = wv && wv->is_number() ? wv->get<float>() : 4;
  p.stroke_path(geom::smooth_path(points(n), n.x(), n.y()), c, width);
}

void BoardView::paint_stamp(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const {
  // The disc has radius 23, so its top touches the node's top. The shadow is 1 larger and 2 lower
  // and ends at y + 49, where the author's pill begins.
  const float cx = n.x() + n.w() / 2, cy = n.y() + 23, y = n.y();
  p.fill_path(ellipse_segs(cx - 24, cy + 2 - 24, 48, 48), "rgba(0,0,0,0.10)");
  p.fill_path(ellipse_segs(cx - 23, cy - 23, 46, 46), "#ffffff");
  const Json* sv = n.get("stamp");
  std::string s = sv && sv->is_string() ? sv->get<std::string>() : "\U0001F44D";
  std::string f = font(false, 26);
  float sw = s.empty() ? 0 : fonts.shape(f, s).width;
  p.text(s, f, "#000000", cx - sw / 2, cy + 9);
  std::string author = n.text("author");
  if (!author.empty() && !anon(doc_)) {
    std::string bf = font(true, 10);
    float bw = fonts.shape(bf, author).width + 12;
    p.fill_path(rr(cx - bw / 2, y + 49, bw, 15.5f, 8), pal.accent);
    p.text(author, bf, "#ffffff", cx - bw / 2 + 6, y + 60);
  }
}

// --- connectors --------------------------------------------------------------------------------

void BoardView::paint_link(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n, const geom::Route& r,
                           bool selected, bool editing) const {
  // Colour and width are chosen by rank: selection first, then a relation, then the connector's
  // own colour. A selected relation still keeps its dashes and heads.
  auto rel = geom::rel_def(n.text("rel"));
  std::string color;
  float width;
  if (selected) {
    color = pal.accent;
    width = 3.5f;
  } else if (rel) {
    color = pal.ink;
    width = 2;
  } else {
    std::string c = n.text("color");
    // The light theme's default grey counts as no choice, so a connector that stores it follows
    // the current palette and stays readable on a dark board.
    color = !c.empty() && c != "#5B5B5B" ? c : pal.link;
    width = 2.5f;
  }
  const float dash[] = {7, 5};
  if (rel && rel->dashed) p.stroke_path(r.segs, color, width, dash);
  else p.stroke_path(r.segs, color, width);
  if (!rel) {
    if (n.text("end") != "none") {
      // The arrow's arms are 13 long and turned 0.45 radians, about 26 degrees, to both sides of
      // the last direction. For a line running right to (100, 50) they end near (88.3, 55.7) and
      // (88.3, 44.3).
      float a = std::atan2(r.tip.y - r.tip_from.y, r.tip.x - r.tip_from.x);
      std::vector<Seg> head = {Seg::move(r.tip.x - 13 * std::cos(a - 0.45f), r.tip.y - 13 * std::sin(a - 0.45f)),
                               Seg::line(r.tip.x, r.tip.y),
                               Seg::line(r.tip.x - 13 * std::cos(a + 0.45f), r.tip.y - 13 * std::sin(a + 0.45f))};
      p.stroke_path(head, color, width);
    }
  } else {
    auto draw_head = [&](std::string_view kind, Pt tip, Pt behind) {
      auto h = geom::rel_head(kind, tip, behind);
      if (!h) return;
      // The head is painted after the line, so a "panel" fill hides the line's end inside it and
      // looks hollow. Other fill values leave just the outline.
      if (h->fill == "ink") p.fill_path(h->segs, color);
      else if (h->fill == "panel") p.fill_path(h->segs, pal.surface);
      p.stroke_path(h->segs, color, width);
    };
    draw_head(rel->head, r.tip, r.tip_from);
    // The tail faces the other way, so the point behind it is the second one of the route, or the
    // tip when the route has a single point.
    if (!r.points.empty()) draw_head(rel->tail, r.points[0], r.points.size() > 1 ? r.points[1] : r.tip);
  }
  std::string label;
  // An open edit is shown even while empty, as a pill of the smallest width, 28, so the user sees
  // where the label will go. Outside an edit, an empty label draws nothing.
  if (editing && edit_) {
    label = edit_shown();
  } else {
    label = n.text("label");
    if (label.empty()) return;
  }
  std::string f = font(true, 14);
  float w = label.empty() ? 0 : fonts.shape(f, label).width;
  float bw = std::max(w, 8.0f) + 20;
  auto pill = rr(r.label.x - bw / 2, r.label.y - 13, bw, 26, 13);
  p.fill_path(pill, pal.surface);
  p.stroke_path(pill, editing ? pal.accent : pal.line, 1);
  p.text(label, f, pal.ink, r.label.x - w / 2, r.label.y + 5);
}

// Dereferences drag_ without a test, so the caller must check it first; other kinds of drag draw
// nothing. A temporary connector goes through the same routing and painting as a real one, in the
// selected look, and the document is not changed.
void BoardView::paint_connect_preview(Fonts& fonts, render::Canvas& p, const Palette& pal) {
  auto* c = std::get_if<drag::Connect>(&*drag_);
  if (!c) return;
  Pairs pairs = base("connector", 0, 0, 0, 0);
  pairs.emplace_back("from", c->from.to_value());
  pairs.emplace_back("to", c->to.to_value());
  Node tmp = doc::mk(std::move(pairs));
  if (auto r = route(tmp)) paint_link(fonts, p, pal, tmp, *r, true, false);
}

}  // namespace views::board
