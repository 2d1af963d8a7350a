// The tool bar, the zoom group and the context bar that float over the board in view pixels.
#include <algorithm>
#include <cmath>

#include "base/tr.h"
#include "render/fonts.h"
#include "views/board/board_util.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"
#include "views/board/shapes.h"

namespace views::board {

namespace {

// The order here is the order of the buttons in the context bar. The names are also the values
// that press_ui writes into the nodes, except "curve", which is stored as a missing style.
constexpr const char* kColors[] = {"yellow", "orange", "pink", "purple", "blue", "green", "gray"};
constexpr const char* kShapes[] = {"round", "rect", "ellipse", "diamond", "triangle", "db", "para", "star"};
constexpr const char* kStyles[] = {"curve", "straight", "elbow"};

// The key letter and the two names, Vietnamese and English, that make up a tool's tip.
struct ToolInfo {
  const char* key;
  const char* vi;
  const char* en;
};
// The index is the tool's number: ui_at returns it, tool_icon switches on it and paint_bars looks
// up the tip with it. The order must therefore follow the tool constants, and the loops over the
// bar count on eight entries.
constexpr ToolInfo kTools[] = {{"V", "Chọn", "Select"},           {"H", "Kéo bảng", "Hand"},
                               {"S", "Giấy note", "Sticky note"}, {"R", "Hình chữ nhật", "Rectangle"},
                               {"O", "Hình elip", "Ellipse"},     {"T", "Chữ", "Text"},
                               {"A", "Mũi tên", "Arrow"},         {"F", "Section", "Section"}};

// Turns offsets from a centre into a path: a move to the first point, lines to the others and,
// when closed, a last segment back to the start. Icons can so be written around 0, 0.
std::vector<Seg> poly_at(std::initializer_list<Pt> pts, float cx, float cy, bool closed = false) {
  std::vector<Seg> out;
  bool first = true;
  for (Pt q : pts) {
    out.push_back(first ? Seg::move(cx + q.x, cy + q.y) : Seg::line(cx + q.x, cy + q.y));
    first = false;
  }
  if (closed) out.push_back(Seg::close());
  return out;
}

// Draws one icon as strokes around its centre in colour c. A number without a case draws nothing.
void tool_icon(render::Canvas& p, uint8_t tool, float cx, float cy, std::string_view c) {
  const float w = 1.6f;
  switch (tool) {
    case kSelect:
      p.stroke_path(poly_at({{-5, -8}, {-5, 7}, {-1, 3}, {2, 9}, {4.5f, 8}, {1.5f, 2}, {6.5f, 2}}, cx, cy, true), c, w);
      break;
    case kHand:
      p.stroke_path(round_rect_segs(cx - 6, cy - 2, 12, 10, 4), c, w);
      // Each finger is a single thick line. It starts at -1, just inside the palm whose top edge
      // is at -2, so no gap shows between them.
      for (Pt f : {Pt{-4, -6}, Pt{-1.3f, -8.5f}, Pt{1.4f, -8}, Pt{4, -5.5f}})
        p.stroke_path(poly_at({{f.x, -1}, {f.x, f.y}}, cx, cy), c, 2.2f);
      break;
    case kSticky: {
      auto s = poly_at({{-7, -7}, {7, -7}, {7, 3}, {3, 7}, {-7, 7}}, cx, cy, true);
      // The fold joins the two ends of the cut corner, 3, 7 and 7, 3, and goes into the same path
      // so that one stroke draws both.
      auto fold = poly_at({{3, 7}, {3, 3}, {7, 3}}, cx, cy);
      s.insert(s.end(), fold.begin(), fold.end());
      p.stroke_path(s, c, w);
      break;
    }
    case kRect: p.stroke_path(round_rect_segs(cx - 7.5f, cy - 6, 15, 12, 1.5f), c, w); break;
    case kEllipse: p.stroke_path(ellipse_segs(cx - 7.5f, cy - 7.5f, 15, 15), c, w); break;
    case kText: {
      auto s = poly_at({{-6.5f, -5}, {-6.5f, -7}, {6.5f, -7}, {6.5f, -5}}, cx, cy);
      for (auto part : {poly_at({{0, -7}, {0, 7.5f}}, cx, cy), poly_at({{-2.5f, 7.5f}, {2.5f, 7.5f}}, cx, cy)})
        s.insert(s.end(), part.begin(), part.end());
      p.stroke_path(s, c, w);
      break;
    }
    case kArrow: {
      auto s = poly_at({{-7, 7}, {7, -7}}, cx, cy);
      auto head = poly_at({{0, -7}, {7, -7}, {7, 0}}, cx, cy);
      s.insert(s.end(), head.begin(), head.end());
      p.stroke_path(s, c, w);
      break;
    }
    case kSection: {
      std::vector<Seg> s;
      for (auto part : {poly_at({{-4, -8}, {-4, 8}}, cx, cy), poly_at({{4, -8}, {4, 8}}, cx, cy),
                        poly_at({{-8, -4}, {8, -4}}, cx, cy), poly_at({{-8, 4}, {8, 4}}, cx, cy)})
        s.insert(s.end(), part.begin(), part.end());
      p.stroke_path(s, c, w);
      break;
    }
    default: break;
  }
}

// The tool bar's left edge: centred, but moved left in a narrow view to stay 8 clear of the zoom
// group, never closer than 8 to the view's left edge.
float tool_x(Pt view) { return std::max(8.0f, std::min((view.x - 328) / 2, view.x - 176 - 8 - 328)); }

// Buttons are 36 wide at a step of 40, with 6 of padding at both ends: 6 + 7 * 40 + 36 + 6 = 328,
// the width of the bar. A change to one of these numbers has to reach tool_x and paint_bars too.
doc::Bx tool_box(Pt view, int i) { return {tool_x(view) + 6 + 40 * static_cast<float>(i), view.y - 58, 36, 36}; }

// The zoom group's top left corner: at the bottom right, or above the tool bar when the view is
// too narrow for both side by side.
Pt zoom_origin(Pt view, bool tool_bar) {
  // 176 is the group's width of 160 plus a margin of 16. At a view width of 600 the bar starts at
  // 88, and 88 + 336 = 424 just meets 600 - 176, so both fit side by side. At 500 the bar is held
  // at 8, and 344 > 324 lifts the group to 8 above the bar.
  const bool rise = tool_bar && tool_x(view) + 328 + 8 > view.x - 176;
  return {view.x - 176, rise ? view.y - 64 - 8 - 32 : view.y - 48};
}

// The widths 32, 64, 32 and 32 add up to the panel's 160. Hit testing and painting both take their
// boxes from here, so they cannot drift apart.
std::vector<std::pair<doc::Bx, Ui>> zoom_entries(Pt view, bool tool_bar) {
  const Pt o = zoom_origin(view, tool_bar);
  float ox = o.x, oy = o.y;
  return {{{ox, oy, 32, 32}, Ui{Ui::ZoomOut}},
          {{ox + 32, oy, 64, 32}, Ui{Ui::Zoom100}},
          {{ox + 96, oy, 32, 32}, Ui{Ui::ZoomIn}},
          {{ox + 128, oy, 32, 32}, Ui{Ui::Fit}}};
}

}  // namespace

// Works out the context bar's buttons and their boxes from the selection. An empty list means that
// no bar is shown; ui_at and paint_bars both rely on that.
std::vector<std::pair<doc::Bx, Ui>> BoardView::ctxbar(Fonts& fonts) const {
  std::vector<std::pair<doc::Bx, Ui>> out;
  if (read_only_ || selection_.empty() || drag_ || edit_) return out;
  std::vector<const Node*> nodes;
  // Selected ids that no longer lead to a node are skipped.
  for (const std::string& id : selection_)
    if (const Node* n = node(id)) nodes.push_back(n);
  if (nodes.empty()) return out;
  std::string ty = nodes[0]->ty();
  // The bar needs a single type: a sticky selected along with a shape gives none.
  for (const Node* n : nodes)
    if (n->ty() != ty) return out;
  std::vector<Ui> items;
  // A shape collects 7 colours and 8 shapes, so 15 buttons; a sticky or a section has the colours
  // alone and a connector the 3 styles. Other types leave the list empty.
  if (ty == "shape" || ty == "sticky" || ty == "section")
    for (const char* c : kColors) items.push_back(Ui{Ui::Color, 0, c});
  if (ty == "shape")
    for (const char* s : kShapes) items.push_back(Ui{Ui::Shape, 0, s});
  if (ty == "connector")
    for (const char* s : kStyles) items.push_back(Ui{Ui::Style, 0, s});
  if (items.empty()) return out;
  std::optional<doc::Bx> anchor;
  // Connectors are measured by the sampled points of their routes. Those without a route add
  // nothing, and when none has one there is no anchor and no bar.
  if (ty == "connector") {
    float l = 0, t = 0, r = 0, b = 0;
    bool any = false;
    for (const Node* n : nodes)
      if (auto rt = route(*n))
        for (Pt q : rt->samples) {
          // The first point sets all four limits; starting from the zeros would stretch the box to
          // the board's origin.
          if (!any) l = r = q.x, t = b = q.y, any = true;
          else l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
        }
    if (any) anchor = doc::Bx{l, t, r - l, b - t};
  } else {
    anchor = bbox_of(fonts, selection_);
  }
  if (!anchor) return out;
  // Board to view: scale by the zoom, then add the pan. A left edge at 100 with zoom 2 and pan 30
  // lands at 230.
  float left = anchor->x * zoom_ + pan_.x, right = (anchor->x + anchor->w) * zoom_ + pan_.x;
  float top = anchor->y * zoom_ + pan_.y, bottom = (anchor->y + anchor->h) * zoom_ + pan_.y;
  // Leaves 26 more between bar and selection when the second list from handles has entries.
  float lift = handles(fonts).second.empty() ? 0 : 26;
  // Buttons of 26 at a step of 28 with 6 of padding at both ends: three of them need 6 + 2 * 28 +
  // 26 + 6 = 94.
  float s = 28 * static_cast<float>(items.size()) + 10;
  // The inner max keeps the upper limit from falling below 8, since std::clamp is undefined with
  // crossed limits. In a view 300 wide, 15 buttons need 430, so the bar starts at 8 and runs over
  // the right edge.
  float bx = std::clamp((left + right) / 2 - s / 2, 8.0f, std::max(view_size_.x - s - 8, 8.0f));
  // The bar is 38 high, so 56 above the top leaves a gap of 18, the same as below. With a top of
  // 100 and no lift it sits at 44; with a top of 60 only 4 would remain, so it goes underneath.
  // The cap of 120 ends it 82 above the view's bottom, clear of the tool bar that starts at 64.
  float by = top - 56 - lift > 8 ? top - 56 - lift : std::min(bottom + 18 + lift, view_size_.y - 120);
  for (size_t i = 0; i < items.size(); ++i)
    out.emplace_back(doc::Bx{bx + 6 + 28 * static_cast<float>(i), by + 6, 26, 26}, std::move(items[i]));
  return out;
}

// Where boxes overlap, the tool bar wins over the zoom group and that over the context bar. The
// gaps between buttons belong to no control and give none.
std::optional<Ui> BoardView::ui_at(Fonts& fonts, float x, float y) const {
  if (!read_only_)
    for (int i = 0; i < 8; ++i)
      if (inside(tool_box(view_size_, i), {x, y})) return Ui{Ui::Tool, static_cast<uint8_t>(i)};
  for (auto& [b, ui] : zoom_entries(view_size_, !read_only_))
    if (inside(b, {x, y})) return ui;
  for (auto& [b, ui] : ctxbar(fonts))
    if (inside(b, {x, y})) return ui;
  return std::nullopt;
}

// Carries out a control that ui_at found. Colours and shapes go through set_all; the style has its
// own loop because one of its values is stored by removing the key.
void BoardView::press_ui(Fonts& fonts, const Ui& ui) {
  switch (ui.kind) {
    case Ui::Tool: tool_ = ui.tool; break;
    case Ui::ZoomOut: command_in(fonts, "zoomOut"); break;
    case Ui::ZoomIn: command_in(fonts, "zoomIn"); break;
    case Ui::Zoom100: command_in(fonts, "zoom100"); break;
    case Ui::Fit: fit(fonts, 1.5f); break;
    case Ui::Color: set_all("color", ui.name); break;
    case Ui::Shape: set_all("shape", ui.name); break;
    case Ui::Style:
      // Called once before the first connector is touched, as changed is called once after the
      // last, however many are selected.
      checkpoint();
      for (const std::string& id : selection_)
        if (Node* n = node_mut(id)) {
          // "curve" is the default, so it is kept as no style at all; paint_bars reads a missing
          // style the same way.
          if (ui.name == "curve") n->remove("style");
          else n->set_str("style", ui.name);
        }
      changed();
      break;
  }
}

// Paints from back to front: the tool bar, unless the board is read only, then the zoom group,
// then the context bar. The boxes come from the same functions as in ui_at.
void BoardView::paint_bars(Fonts& fonts, render::Canvas& p, const Palette& pal) const {
  const float vh = view_size_.y;
  if (!read_only_) {
    const float X = tool_x(view_size_);
    // The shadow is the panel's own outline moved down by 2; it has to be painted before the panel
    // that covers most of it.
    p.fill_path(round_rect_segs(X, vh - 64 + 2, 328, 48, 12), "rgba(0,0,0,0.08)");
    auto panel = round_rect_segs(X, vh - 64, 328, 48, 12);
    p.fill_path(panel, pal.surface);
    p.stroke_path(panel, pal.line, 1);
    for (int i = 0; i < 8; ++i) {
      doc::Bx b = tool_box(view_size_, i);
      // The current tool's background takes precedence over the hover one, but its tip still
      // appears while the pointer is on it.
      bool current = tool_ == i;
      bool hovered = hover_ui_ && *hover_ui_ == Ui{Ui::Tool, static_cast<uint8_t>(i)};
      if (current) p.fill_path(round_rect_segs(b.x, b.y, b.w, b.h, 8), rgba(pal.select, 0.16f));
      else if (hovered) p.fill_path(round_rect_segs(b.x, b.y, b.w, b.h, 8), rgba(pal.ink, 0.06f));
      float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
      tool_icon(p, static_cast<uint8_t>(i), cx, cy, current ? pal.select : pal.ink);
      if (hovered) {
        std::string tip = std::string(shell::tr(kTools[i].vi, kTools[i].en)) + " · " + kTools[i].key;
        // The text is measured first so that the tip can be centred over its button with 8 of
        // padding on both sides.
        float tw = fonts.shape("12px sans-serif", tip).width + 16;
        doc::Bx t{cx - tw / 2, b.y - 40, tw, 24};
        p.fill_path(round_rect_segs(t.x, t.y, t.w, t.h, 6), pal.dark ? "#3a3a40" : "#1e1e1e");
        p.text(tip, "12px sans-serif", "#ffffff", t.x + 8, t.y + 16);
      }
    }
  }
  const Pt zo = zoom_origin(view_size_, !read_only_);
  auto zpanel = round_rect_segs(zo.x, zo.y, 160, 32, 10);
  p.fill_path(zpanel, pal.surface);
  p.stroke_path(zpanel, pal.line, 1);
  for (auto& [b, ui] : zoom_entries(view_size_, !read_only_)) {
    if (hover_ui_ && *hover_ui_ == ui)
      p.fill_path(round_rect_segs(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 8), rgba(pal.ink, 0.06f));
    float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    if (ui.kind == Ui::ZoomOut || ui.kind == Ui::ZoomIn) {
      // Both zoom signs share the horizontal stroke; zooming in adds the vertical one.
      auto s = poly_at({{-5, 0}, {5, 0}}, cx, cy);
      if (ui.kind == Ui::ZoomIn) {
        auto v = poly_at({{0, -5}, {0, 5}}, cx, cy);
        s.insert(s.end(), v.begin(), v.end());
      }
      p.stroke_path(s, pal.ink, 1.6f);
    } else if (ui.kind == Ui::Zoom100) {
      // Rounded to a whole percentage: a zoom of 0.666 reads "67%".
      std::string label = std::to_string(static_cast<long long>(std::round(zoom_ * 100))) + "%";
      float w = fonts.shape("12px sans-serif", label).width;
      p.text(label, "12px sans-serif", pal.ink, cx - w / 2, cy + 4.5f);
    } else {
      std::vector<Seg> s;
      for (auto part : {poly_at({{-6, -3}, {-6, -6}, {-3, -6}}, cx, cy), poly_at({{3, -6}, {6, -6}, {6, -3}}, cx, cy),
                        poly_at({{6, 3}, {6, 6}, {3, 6}}, cx, cy), poly_at({{-3, 6}, {-6, 6}, {-6, 3}}, cx, cy)})
        s.insert(s.end(), part.begin(), part.end());
      p.stroke_path(s, pal.ink, 1.5f);
    }
  }
  auto entries = ctxbar(fonts);
  if (entries.empty()) return;
  const Node* first = node(selection_[0]);
  // The first selected id may have no node, so the search goes on to one that does. A bar with
  // entries means that ctxbar found at least one, so first is not null after the loop.
  for (const std::string& id : selection_)
    if ((first = node(id))) break;
  // Steps back over the 6 of padding from the first button to the panel's corner. This and the
  // width below repeat ctxbar's sums and must change with them.
  float bx = entries.front().first.x - 6, by = entries.front().first.y - 6;
  float s = 28 * static_cast<float>(entries.size()) + 10;
  p.fill_path(round_rect_segs(bx, by + 2, s, 38, 10), "rgba(0,0,0,0.10)");
  auto panel = round_rect_segs(bx, by, s, 38, 10);
  p.fill_path(panel, pal.surface);
  p.stroke_path(panel, pal.line, 1);
  const std::string ty = first->ty();
  // The marked buttons follow the first node found, even when the others of the selection differ.
  // The value may be missing or not a string, so both are tested before get_ref, which throws on
  // another type.
  const Json* cv = first->get("color");
  const Json* sv = first->get("shape");
  std::string style = first->text("style");
  if (!first->get("style")) style = "curve";
  for (auto& [b, ui] : entries) {
    bool current = (ui.kind == Ui::Color && cv && cv->is_string() && cv->get_ref<const std::string&>() == ui.name) ||
                   (ui.kind == Ui::Shape && sv && sv->is_string() && sv->get_ref<const std::string&>() == ui.name) ||
                   (ui.kind == Ui::Style && style == ui.name);
    if (current) p.fill_path(round_rect_segs(b.x, b.y, b.w, b.h, 6), rgba(pal.select, 0.18f));
    else if (hover_ui_ && *hover_ui_ == ui)
      p.fill_path(round_rect_segs(b.x, b.y, b.w, b.h, 6), rgba(pal.select, 0.08f));
    float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    if (ui.kind == Ui::Color) {
      // One colour name stands for a different fill on each type of node, so the dot is looked up
      // by type to match what a press would give.
      std::string_view fill = ty == "sticky"    ? doc::sticky_fill(ui.name)
                              : ty == "section" ? doc::section_color(ui.name)
                                                : doc::shape_fill(ui.name).first;
      auto dot = ellipse_segs(cx - 8, cy - 8, 16, 16);
      p.fill_path(dot, fill);
      p.stroke_path(dot, rgba("#000000", 0.18f), 1);
    } else if (ui.kind == Ui::Shape) {
      // The button shows the shape itself in a 16 by 12 box; inner lines are drawn only for shapes
      // that have them.
      geom::ShapeSegs sh = geom::shape_segs(ui.name, cx - 8, cy - 6, 16, 12);
      p.stroke_path(sh.outline, pal.ink, 1.3f);
      if (sh.detail) p.stroke_path(*sh.detail, pal.ink, 1.3f);
    } else if (ui.name == "curve") {
      // The control points lie level with the two ends, so the curve leaves and arrives
      // horizontally, from bottom left to top right.
      std::vector<Seg> c = {Seg::move(cx - 7, cy + 6), Seg::cubic(cx + 2, cy + 6, cx - 2, cy - 6, cx + 7, cy - 6)};
      p.stroke_path(c, pal.ink, 1.5f);
    } else if (ui.name == "straight") {
      p.stroke_path(poly_at({{-7, 6}, {7, -6}}, cx, cy), pal.ink, 1.5f);
    } else {
      p.stroke_path(poly_at({{-7, 6}, {0, 6}, {0, -6}, {7, -6}}, cx, cy), pal.ink, 1.5f);
    }
  }
}

}  // namespace views::board
