// The pointer on the board: a press picks a bar entry, places the caret, selects, creates or
// starts a drag; moves carry the drag on; the release makes what the drag drew.
#include <cmath>
#include <unordered_set>

#include "render/fonts.h"
#include "store/ids.h"
#include "views/board/board_util.h"
#include "views/board/board_view.h"
#include "views/board/palette.h"

namespace views::board {

namespace {

// Turns pointer input into selection, edits and new nodes through one shared state, drag_, which
// holds the gesture under way as one of several types. A press chooses the type and records where
// things stood, each move recomputes the result from that record, and the release finishes it.
// Incoming positions are in screen units; to_board converts them for work on nodes, while bars,
// handles and panning stay on screen. Changes to the document are preceded by checkpoint(), taken
// once per gesture and only when something will really change.
bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

Json whole(float v) { return doc::num(std::round(static_cast<double>(v))); }

}  // namespace

void BoardView::pointer_down(ViewCtx& ctx, float x, float y, bool shift, int clicks) {
  settle(ctx.fonts);
  down(ctx.fonts, x, y, shift, clicks);
}

// The tests run in order of priority and the first that applies takes the press: bars, the open
// edit, panning, read-only, handles, double click, then the tool.
void BoardView::down(Fonts& fonts, float x, float y, bool shift, int clicks) {
  if (auto ui = ui_at(fonts, x, y)) {
    finish_edit(fonts);
    press_ui(fonts, *ui);
    return;
  }
  const Pt p = to_board(x, y);
  // A press inside the edited text only moves the caret. Any other press ends the edit and then
  // carries on below as an ordinary press.
  if (edit_) {
    if (const Node* n = node(edit_->id)) {
      if (edit_->key == "text") {
        // A section's text is edited in its tab, so a press inside its frame counts as outside.
        doc::Bx b = n->ty() == "section" ? section_label(fonts, *n) : nbox(fonts, *n);
        if (inside(b, p)) return place_caret(fonts, p);
      } else if (auto r = route(*n); r && std::fabs(r->label.x - p.x) < 80 && std::fabs(r->label.y - p.y) < 16) {
        return place_caret(fonts, p);
      }
    }
    finish_edit(fonts);
  }
  if (tool_ == kHand || space_pan_) {
    drag_ = drag::Pan{{x, y}, pan_};
    return;
  }
  std::optional<std::string> id = hit(fonts, p.x, p.y);
  // Selecting and panning still work here; returning early keeps a read-only board from reaching
  // the code that creates or changes nodes.
  if (read_only_) {
    if (id) {
      selection_ = {*id};
    } else {
      selection_.clear();
      drag_ = drag::Pan{{x, y}, pan_};
    }
    return;
  }
  auto [resize, connect] = handles(fonts);
  // Handles come before the node hit by the press, as they may lie over one. Both loops need
  // handles() to give entries only while selection_[0] names an existing node.
  for (auto& [name, hp] : resize)
    if (std::fabs(hp.x - x) <= 7 && std::fabs(hp.y - y) <= 7) {
      drag_ = drag::Resize{selection_[0], name, doc::box_of(*node(selection_[0])), p, false};
      return;
    }
  for (auto& [side, hp] : connect)
    if (std::hypot(hp.x - x, hp.y - y) <= 10) {
      drag::Connect c;
      c.handle = drag::Connect::Handle{selection_[0], side, {x, y}};
      c.from = End{End::NodeRef, selection_[0], side, {}};
      c.to = End{End::Point, "", std::nullopt, p};
      drag_ = std::move(c);
      return;
    }
  if (clicks >= 2 && tool_ == kSelect) {
    if (id) {
      start_edit(*id, false);
    } else {
      std::string s = new_sticky(p.x, p.y);
      start_edit(s, true);
    }
    return;
  }
  switch (tool_) {
    case kSelect:
      if (id) {
        // Shift toggles the node and starts no drag.
        if (shift) {
          if (contains(selection_, *id)) std::erase(selection_, *id);
          else selection_.push_back(*id);
          return;
        }
        // Pressing a node that is already selected keeps the whole selection, so a group can be
        // dragged by one of its members.
        if (!contains(selection_, *id)) selection_ = {*id};
        drag::Move m;
        for (const std::string& mid : moving_set(selection_))
          if (const Node* n = node(mid)) m.items.push_back({mid, n->x(), n->y()});
        m.press = p;
        drag_ = std::move(m);
      } else {
        if (!shift) selection_.clear();
        // The first field is the selection the marquee adds to: what was selected before with
        // shift, otherwise nothing.
        drag_ = drag::Marquee{selection_, p, p};
      }
      return;
    case kSticky:
    case kText: {
      std::string s = tool_ == kSticky ? new_sticky(p.x, p.y) : new_text(p.x, p.y);
      tool_ = kSelect;
      start_edit(s, true);
      return;
    }
    case kRect:
    case kEllipse:
    case kSection: drag_ = drag::NewShape{p, p, tool_}; return;
    case kArrow: {
      drag::Connect c;
      const Node* n = id ? node(*id) : nullptr;
      std::string ty = n ? n->ty() : "";
      // An arrow pressed on one of these types, or on empty board, starts at a fixed point instead
      // of being tied to a node.
      if (n && ty != "draw" && ty != "stamp" && ty != "section" && ty != "connector")
        c.from = End{End::NodeRef, *id, std::nullopt, {}};
      else c.from = End{End::Point, "", std::nullopt, {std::round(p.x), std::round(p.y)}};
      c.to = End{End::Point, "", std::nullopt, p};
      drag_ = std::move(c);
      return;
    }
    default: return;
  }
}

// Finds the line under the pointer, then the character boundary nearest to it across. The caret
// stays put while an input method has uncommitted text.
void BoardView::place_caret(Fonts& fonts, Pt p) {
  auto el = edit_lay(fonts);
  if (!el || !edit_->preedit.empty()) return;
  const auto& [l, shown] = *el;
  if (l.lines.empty()) return;
  int n = static_cast<int>(l.lines.size());
  // Presses above or below the text go to the first or last line. With l.y 100 and line height 20,
  // p.y 145 gives line index 2.
  int i = std::clamp(static_cast<int>(std::floor((p.y - l.y) / l.line_height)), 0, n - 1);
  auto [a, b] = l.lines[static_cast<size_t>(i)];
  float x0 = l.line_x(static_cast<size_t>(i));
  std::string_view part = std::string_view(shown).substr(a, b - a);
  std::vector<float> stops = fonts.stops(l.font, part);
  // Byte offset of each character boundary of the line.
  std::vector<size_t> offsets{0};
  // Bytes of the form 10xxxxxx continue a UTF-8 character and start none: "aé" is three bytes and
  // gives offsets 0, 1, 3.
  for (size_t k = 0; k < part.size(); ++k)
    if ((static_cast<unsigned char>(part[k]) & 0xC0) != 0x80 && k > 0) offsets.push_back(k);
  offsets.push_back(part.size());
  size_t best = 0;
  float best_d = std::numeric_limits<float>::infinity();
  for (size_t k = 0; k < stops.size() && k < offsets.size(); ++k) {
    float d = std::fabs(x0 + stops[k] - p.x);
    if (d < best_d) best_d = d, best = k;
  }
  // Turns the offset within the line into one within the whole text, capped at the end of the
  // edited text.
  edit_->caret = std::min(a + offsets[best], edit_->text.size());
}

void BoardView::pointer_move(ViewCtx& ctx, float x, float y) {
  if (!drag_) return;
  // The drag is taken out while it is worked on and put back on the last line, so a return in
  // between would end the gesture.
  Drag d = std::move(*drag_);
  drag_.reset();
  const Pt p = to_board(x, y);
  if (auto* pan = std::get_if<drag::Pan>(&d)) {
    pan_ = {pan->pan0.x + x - pan->start.x, pan->pan0.y + y - pan->start.y};
  } else if (auto* m = std::get_if<drag::Move>(&d)) {
    Pt dv{p.x - m->press.x, p.y - m->press.y};
    // Movement under 3 screen pixels still counts as a click; at zoom 0.5 that is 6 board units.
    // Once passed, the threshold no longer applies, even if the pointer comes back.
    if (m->moved || zoom_ * std::hypot(dv.x, dv.y) >= 3) {
      if (!m->moved) {
        m->moved = true;
        checkpoint();
      }
      for (const auto& it : m->items)
        if (Node* n = node_mut(it.id)) {
          // Adding the full offset to the position at the press keeps rounding from building up
          // over many moves.
          n->set("x", whole(it.x + dv.x));
          n->set("y", whole(it.y + dv.y));
        }
      mark();
    }
  } else if (auto* r = std::get_if<drag::Resize>(&d)) {
    Pt dv{p.x - r->press.x, p.y - r->press.y};
    if (!r->started) {
      r->started = true;
      checkpoint();
    }
    const auto [x0, y0, w0, h0] = r->orig;
    float bx = x0, by = y0, bw = w0, bh = h0;
    const std::string& h = r->handle;
    // The handle name lists the edges that move, so "nw" moves two. West and north also shift the
    // origin to hold the opposite edge: x 100, w 200 dragged by 30 gives x 130, w 170.
    if (h.find('e') != std::string::npos) bw = w0 + dv.x;
    if (h.find('s') != std::string::npos) bh = h0 + dv.y;
    if (h.find('w') != std::string::npos) bw = w0 - dv.x, bx = x0 + dv.x;
    if (h.find('n') != std::string::npos) bh = h0 - dv.y, by = y0 + dv.y;
    const Node* cur = node(r->id);
    // A sticky stays square at the larger side, then is placed again so the edge opposite the
    // handle holds still.
    if (cur && cur->ty() == "sticky") {
      float s = std::max(bw, bh);
      if (h.find('w') != std::string::npos) bx = x0 + w0 - s;
      if (h.find('n') != std::string::npos) by = y0 + h0 - s;
      bw = bh = s;
    }
    // Must run before the widths are raised to 40. With x 100, w 200 and the west edge dragged by
    // 180, bw is 20; bx becomes 260 and the right edge stays at 300.
    if (bw < 40 && h.find('w') != std::string::npos) bx = x0 + w0 - 40;
    if (bh < 40 && h.find('n') != std::string::npos) by = y0 + h0 - 40;
    bw = std::max(bw, 40.0f);
    bh = std::max(bh, 40.0f);
    if (Node* n = node_mut(r->id)) {
      n->set("x", whole(bx));
      n->set("y", whole(by));
      n->set("w", whole(bw));
      n->set("h", whole(bh));
      if (n->ty() == "text") n->remove("auto");
    }
    mark();
  } else if (auto* mq = std::get_if<drag::Marquee>(&d)) {
    mq->current = p;
    doc::Bx r{std::min(mq->start.x, p.x), std::min(mq->start.y, p.y), std::fabs(mq->start.x - p.x),
              std::fabs(mq->start.y - p.y)};
    // Starting again from the base on each move lets nodes drop out when the rectangle shrinks
    // away from them.
    selection_ = mq->base;
    std::unordered_set<std::string> have(selection_.begin(), selection_.end());
    const auto& gs = geoms();
    for (size_t i = 0; i < gs.size(); ++i) {
      if (gs[i].kind == NodeGeom::Connector || gs[i].kind == NodeGeom::Section) continue;
      doc::Bx b = nbox_at(ctx.fonts, i);
      // Only nodes wholly inside count, and the set keeps one already in the base from being added
      // twice.
      if (b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h) {
        std::string id = doc_.nodes[i].id();
        if (have.insert(id).second) selection_.push_back(std::move(id));
      }
    }
  } else if (auto* ns = std::get_if<drag::NewShape>(&d)) {
    ns->current = p;
  } else if (auto* c = std::get_if<drag::Connect>(&d)) {
    c->target.reset();
    const auto& gs = geoms();
    using K = NodeGeom::Kind;
    // Runs from the last node to the first, so where nodes overlap the later one becomes the
    // target.
    for (size_t i = gs.size(); i-- > 0;) {
      K k = gs[i].kind;
      if (k == K::Draw || k == K::Stamp || k == K::Section || k == K::Diagram || k == K::Connector) continue;
      if (!inside(nbox_at(ctx.fonts, i), p)) continue;
      std::string nid = doc_.nodes[i].id();
      if (c->from.kind == End::NodeRef && nid == c->from.id) continue;
      c->target = nid;
      break;
    }
    if (c->target) c->to = End{End::NodeRef, *c->target, std::nullopt, {}};
    else c->to = End{End::Point, "", std::nullopt, p};
  }
  drag_ = std::move(d);
}

void BoardView::pointer_up(ViewCtx& ctx, float x, float y) {
  space_pan_ = false;
  if (!drag_) return;
  Drag d = std::move(*drag_);
  drag_.reset();
  const Pt p = to_board(x, y);
  if (auto* m = std::get_if<drag::Move>(&d)) {
    if (m->moved) changed(), reparent();
  } else if (auto* r = std::get_if<drag::Resize>(&d)) {
    if (r->started) changed(), reparent();
  } else if (auto* ns = std::get_if<drag::NewShape>(&d)) {
    doc::Bx r{std::min(ns->start.x, ns->current.x), std::min(ns->start.y, ns->current.y),
              std::fabs(ns->start.x - ns->current.x), std::fabs(ns->start.y - ns->current.y)};
    tool_ = kSelect;
    // A drag short on either side counts as a click and gets a default size around the pointer: 20
    // by 100 board units at zoom 0.5 is only 10 pixels wide.
    bool click = zoom_ * r.w < 12 || zoom_ * r.h < 12;
    checkpoint();
    if (ns->kind == kSection) {
      doc::Bx b = click ? doc::Bx{p.x - 300, p.y - 200, 600, 400} : r;
      Pairs pr = base("section", b.x, b.y, b.w, b.h);
      pr.emplace_back("text", "Section");
      pr.emplace_back("color", "gray");
      std::string id = add(doc::mk(std::move(pr)));
      reparent();
      selection_ = {id};
    } else {
      doc::Bx b = click ? doc::Bx{p.x - 100, p.y - 50, 200, 100}
                        : doc::Bx{r.x, r.y, std::max(r.w, 20.0f), std::max(r.h, 20.0f)};
      Pairs pr = base("shape", b.x, b.y, b.w, b.h);
      pr.emplace_back("shape", ns->kind == kRect ? "rect" : "ellipse");
      pr.emplace_back("color", "blue");
      pr.emplace_back("text", "");
      std::string id = add(doc::mk(std::move(pr)));
      reparent();
      selection_ = {id};
      start_edit(id, true);
    }
  } else if (auto* c = std::get_if<drag::Connect>(&d)) {
    if (c->handle) {
      float dist = std::hypot(x - c->handle->press.x, y - c->handle->press.y);
      const Node* src = node(c->handle->id);
      // Leaves before the checkpoint, so a source that has gone leaves no trace.
      if (!src) return;
      checkpoint();
      std::string end_id;
      if (c->target) {
        end_id = *c->target;
      } else {
        Pt dir = c->handle->side == 't'   ? Pt{0, -1}
                 : c->handle->side == 'b' ? Pt{0, 1}
                 : c->handle->side == 'l' ? Pt{-1, 0}
                                          : Pt{1, 0};
        Pt cen = geom::center(*src);
        // Within 6 pixels of the press the copy goes beside the source with a gap of 110: a source
        // 200 wide centred at x 500 puts a right-hand copy's centre at 810.
        Pt at = dist > 6 ? p : Pt{cen.x + dir.x * (src->w() + 110), cen.y + dir.y * (src->h() + 110)};
        copy_beside(*src, c->handle->side, at, end_id);
      }
      // From here nodes are looked up by id again, since inserting the copy may have moved the one
      // src points to.
      std::string src_id = c->handle->id;
      new_link(End{End::NodeRef, src_id, c->handle->side, {}}, End{End::NodeRef, end_id, std::nullopt, {}},
               link_extra(src_id, end_id));
      reparent();
      selection_ = {end_id};
      if (const Node* e = node(end_id)) {
        std::string ty = e->ty();
        if (e->text("text").empty() && (ty == "el" || ty == "shape" || ty == "sticky")) {
          start_edit(end_id, false);
          // The checkpoint taken above already covers the text about to be typed.
          if (edit_) edit_->checkpointed = true;
        }
      }
    } else {
      End to = c->target ? End{End::NodeRef, *c->target, std::nullopt, {}} : c->to;
      auto ref = [&](const End& e) -> std::optional<Pt> {
        if (e.kind == End::NodeRef) {
          const Node* n = node(e.id);
          if (!n) return std::nullopt;
          return geom::center(*n);
        }
        return e.pt;
      };
      auto a = ref(c->from), b = ref(to);
      // Ends less than 20 board units apart, measured from node centres, make no link, and the
      // arrow tool stays chosen.
      if (!a || !b || std::hypot(a->x - b->x, a->y - b->y) < 20) return;
      if (to.kind == End::Point) to.pt = {std::round(to.pt.x), std::round(to.pt.y)};
      checkpoint();
      Pairs extra = c->from.kind == End::NodeRef && to.kind == End::NodeRef ? link_extra(c->from.id, to.id)
                                                                            : Pairs{{"color", "#5B5B5B"}};
      std::string id = new_link(c->from, to, std::move(extra));
      selection_ = {id};
      tool_ = kSelect;
    }
  }
}

// Duplicates the source's fields, then replaces or clears those that must not carry over. The new
// id goes back through new_id, and centre alone decides the position.
void BoardView::copy_beside(const Node& src, char side, Pt centre, std::string& new_id) {
  (void)side;
  Node copy(src.map);
  new_id = store::new_id();
  copy.set_str("id", new_id);
  float w = src.w(), h = src.h();
  copy.set_num("x", std::round(centre.x - w / 2));
  copy.set_num("y", std::round(centre.y - h / 2));
  copy.remove("locked");
  if (copy.get("text")) copy.set_str("text", "");
  if (copy.get("t")) copy.set("t", doc::now_ms());
  insert_node(doc_.nodes.size(), std::move(copy));
  changed();
}

// Follows nearly the same order as down(), so the cursor foretells what a press would do; it also
// records the bar entry under the pointer.
Cursor BoardView::hover(ViewCtx& ctx, float x, float y) {
  hover_ui_ = ui_at(ctx.fonts, x, y);
  if (hover_ui_) return Cursor::Arrow;
  if (tool_ == kHand || space_pan_) return Cursor::Hand;
  auto [resize, connect] = handles(ctx.fonts);
  for (auto& [name, hp] : resize)
    if (std::fabs(hp.x - x) <= 7 && std::fabs(hp.y - y) <= 7) return Cursor::Crosshair;
  for (auto& [side, hp] : connect)
    if (std::hypot(hp.x - x, hp.y - y) <= 10) return Cursor::Crosshair;
  const Pt p = to_board(x, y);
  if (edit_)
    if (const Node* n = node(edit_->id); n && inside(nbox(ctx.fonts, *n), p)) return Cursor::Text;
  if (tool_ != kSelect) return tool_ == kText ? Cursor::Text : Cursor::Crosshair;
  if (read_only_) return Cursor::Arrow;
  return hit(ctx.fonts, p.x, p.y) ? Cursor::Move : Cursor::Arrow;
}

}  // namespace views::board
