// Diagram notation elements: the body their kind calls for, then their text; and the title tab
// of a section.
#include "render/fonts.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"
#include "views/board/shapes.h"

namespace views::board {

// Paints one notation element in layers: a body picked by a chain of tests on the "el" text, then
// the node's text over it. The first matching test wins, so the container and name-ending tests
// must stay ahead of the wider ones below. Shapes are built as segment lists from the node's box,
// and the palette supplies the theme's colours. The section tab is measured apart: its width is
// the shaped text plus 20, or 20 for empty text, and its bottom ends 1.75 above the section's top.
doc::Bx BoardView::section_label(Fonts& fonts, const Node& n) const {
  std::string t = n.text("text");
  float tw = t.empty() ? 20 : fonts.shape(font(true, 15), t).width + 20;
  return {n.x() - 1, n.y() - 30, tw, 28.25f};
}

void BoardView::paint_el(Fonts& fonts, render::Canvas& p, const Palette& pal, const Node& n) const {
  const float x = n.x(), y = n.y(), w = n.w(), h = n.h();
  const std::string el = n.text("el");
  std::string_view text_color = pal.ink;
  auto plain = [&](const std::vector<Seg>& segs) {
    p.fill_path(segs, pal.surface);
    p.stroke_path(segs, pal.ink, 2);
  };
  // The surface fill goes down first because a 16% tint alone would let whatever lies beneath show
  // through.
  auto tinted = [&](const std::vector<Seg>& segs, std::string_view c) {
    p.fill_path(segs, pal.surface);
    p.fill_path(segs, rgba(c, 0.16f));
    p.stroke_path(segs, c, 2);
  };
  auto rr = [&](float r) { return round_rect_segs(x, y, w, h, r); };
  auto oval = [&](float inset) { return ellipse_segs(x + inset, y + inset, w - 2 * inset, h - 2 * inset); };

  if (doc::is_container(n)) {
    auto frame = rr(6);
    p.fill_path(frame, rgba(pal.muted, 0.04f));
    const float dash[] = {6, 4};
    if (el == "c4.boundary") p.stroke_path(frame, pal.muted, 1.5f, dash);
    else p.stroke_path(frame, pal.muted, 1.5f);
    if (el == "bpmn.pool" || el == "bpmn.lane") p.line(pal.muted, x + 30, y, x + 30, y + h, 1.5f);
  } else if (el.ends_with(".note") || el == "bpmn.annotation") {
    p.stroke_path(geom::poly_segs({{x + 14, y}, {x, y}, {x, y + h}, {x + 14, y + h}}), pal.muted, 2);
  } else if (el.starts_with("class.")) {
    // A "class.note" does not get here, since the ".note" ending is tested earlier.
    plain(rr(2));
    p.line(pal.ink, x, y + 36, x + w, y + 36, 1.5f);
    // Rows that overrun the box are cut off here; the clip has to be lifted after the loop or it
    // would also cut the text drawn at the end.
    p.clip(paint::Rect{x + 6, y + 36, w - 12, h - 36});
    // Counts drawn rows only, so an entry that is not a string leaves no gap. The first row sits
    // at y + 54, the third at y + 87.6.
    int i = 0;
    if (const Json* rows = n.get("rows"); rows && rows->is_array())
      for (const Json& r : *rows)
        if (r.is_string())
          p.text(r.get_ref<const std::string&>(), "12px monospace", pal.ink, x + 10, y + 54 + 16.8f * i++);
    p.clip(std::nullopt);
  } else if (el == "c4.db" || el == "flow.db" || el == "bpmn.store") {
    geom::ShapeSegs s = geom::shape_segs("database", x, y, w, h);
    plain(s.outline);
    if (s.detail) p.stroke_path(*s.detail, pal.ink, 2);
  } else if (el == "flow.io" || el == "bpmn.data") {
    plain(geom::shape_segs("para", x, y, w, h).outline);
  } else if (el == "flow.doc") {
    plain(geom::shape_segs("doc", x, y, w, h).outline);
  } else if (el == "state.choice" || el == "flow.decision" || el == "bpmn.gateway") {
    tinted(geom::shape_segs("diamond", x, y, w, h).outline, "#D99A00");
  } else if (el == "flow.start" || el == "flow.end") {
    // Half the shorter side rounds the ends fully: a 120 by 40 box gets radius 20.
    tinted(rr(std::min(w, h) / 2), el == "flow.start" ? "#2E9E4F" : "#E0407A");
  } else if (el == "bpmn.start") {
    tinted(oval(0), "#2E9E4F");
  } else if (el == "bpmn.end") {
    p.fill_path(oval(0), pal.surface);
    // A stroke of 4 reaches 2 to each side of its path, so the 1.5 inset leaves just 0.5 outside
    // the box.
    p.stroke_path(oval(1.5f), "#E0407A", 4);
  } else if (el == "bpmn.intermediate") {
    tinted(oval(0), "#D99A00");
    p.stroke_path(oval(4), "#D99A00", 1.5f);
  } else if (el == "state.initial") {
    p.fill_path(oval(0), pal.ink);
  } else if (el == "state.final") {
    p.stroke_path(oval(1), pal.ink, 2);
    // 0.22 + 0.56 + 0.22 makes 1, which centres the dot: in a box 50 wide it is 28 wide and starts
    // at 11.
    p.fill_path(ellipse_segs(x + 0.22f * w, y + 0.22f * h, 0.56f * w, 0.56f * h), pal.ink);
  } else if (el == "state.fork") {
    p.fill_path(rr(2), pal.ink);
  } else if (el == "flow.sub") {
    plain(rr(4));
    p.line(pal.ink, x + 12, y, x + 12, y + h, 2);
    p.line(pal.ink, x + w - 12, y, x + w - 12, y + h, 2);
  } else if (el == "seq.actor") {
    // Scaled by the shorter side and centred across the width: at 60 by 60, s is 1 and the feet
    // end at y + 56.
    float s = std::min(w, h) / 60, c = x + w / 2;
    p.stroke_path(ellipse_segs(c - 8 * s, y, 16 * s, 16 * s), pal.ink, 2);
    std::vector<Seg> fig = {Seg::move(c, y + 16 * s),          Seg::line(c, y + 38 * s),
                            Seg::move(c - 14 * s, y + 24 * s), Seg::line(c + 14 * s, y + 24 * s),
                            Seg::move(c, y + 38 * s),          Seg::line(c - 12 * s, y + 56 * s),
                            Seg::move(c, y + 38 * s),          Seg::line(c + 12 * s, y + 56 * s)};
    p.stroke_path(fig, pal.ink, 2);
  } else if (el == "seq.participant") {
    plain(rr(4));
  } else if (el == "bpmn.task" || el == "bpmn.subprocess" || el == "state.state") {
    plain(rr(12));
  } else if (el == "c4.person" || el == "c4.system" || el == "c4.container" || el == "c4.component" ||
             el == "c4.external") {
    const char* fill = el == "c4.person"      ? "#08427B"
                       : el == "c4.system"    ? "#1168BD"
                       : el == "c4.container" ? "#438DD5"
                       : el == "c4.component" ? "#85BBF0"
                                              : "#999999";
    p.fill_path(rr(el == "c4.person" ? 18 : 8), fill);
    if (el != "c4.component") text_color = "#ffffff";
  } else {
    plain(rr(6));
  }
  draw_node_text(fonts, p, n, text_color, [&] { return shown_text(n); });
}

}  // namespace views::board
