// Keys, typed text, input-method composition and pointer input, and the caret steps they use.
#include <algorithm>
#include <array>

#include "doc-core/edit.h"
#include "doc-core/editor.h"
#include "doc-core/utf8.h"

namespace editor {

namespace {

// Turns keys, typed text, input-method composition and pointer events into caret moves and
// document edits. Edits made here mostly follow one order: will_touch notes the affected blocks,
// checkpoint stores the undo state and raises the version, the document changes, land places the
// caret, and touched narrows the reuse hints. Keys work on the layout that fresh brings up to
// date, and pointer positions are converted to page points before a hit test. A composition keeps
// its start and length between updates, so each update can replace the previous text.
bool starts_with_space(std::string_view text) {
  // A UTF-8 character takes at most four bytes, so this prefix holds the whole first one. The cut
  // may split a later character, but only the first is looked at.
  std::u32string first = model::to_u32(text.substr(0, std::min<std::size_t>(text.size(), 4)));
  return !first.empty() && model::is_space(first[0]);
}

std::string without_line_ends(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\n' && c != '\r') out.push_back(c);
  return out;
}

}  // namespace

// ---- caret steps ----

Pos Editor::char_step(std::size_t slot, std::size_t offset, int dir) const {
  const model::Para* p = doc.para(slot);
  const std::string text = p ? p->text() : std::string();
  const std::size_t n = model::char_len(text);
  if (dir > 0) {
    if (offset < n) {
      std::vector<std::size_t> stops = edit::grapheme_stops(text);
      // upper_bound finds the first stop strictly after the offset: with stops 0, 1, 3, offset 1
      // goes to 3, so a cluster of several characters is crossed in one step.
      auto it = std::upper_bound(stops.begin(), stops.end(), offset);
      return {slot, it != stops.end() ? *it : stops.back()};
    }
    // At the end of a paragraph the step goes to the start of the next slot; in the last slot the
    // caret stays where it is.
    if (doc.para(slot + 1)) return {slot + 1, 0};
    return {slot, offset};
  }
  if (offset > 0) {
    std::vector<std::size_t> stops = edit::grapheme_stops(text);
    // The stop before the first one at or past the offset: with stops 0, 1, 3, both offset 3 and
    // offset 2 (inside a cluster) go to 1.
    auto it = std::lower_bound(stops.begin(), stops.end(), offset);
    return {slot, it == stops.begin() ? 0 : *(it - 1)};
  }
  if (slot > 0) {
    const model::Para* prev = doc.para(slot - 1);
    return {slot - 1, prev ? prev->len() : 0};
  }
  return {0, 0};
}

Pos Editor::word_step(std::size_t slot, std::size_t offset, int dir) const {
  const model::Para* p = doc.para(slot);
  const std::string text = p ? p->text() : std::string();
  const std::size_t n = model::char_len(text);
  if (dir > 0) {
    if (offset < n) return {slot, edit::word_right(text, offset)};
    // At a paragraph edge a word step only crosses into the neighbouring paragraph, as a character
    // step does, and does not go on to a word there.
    return char_step(slot, offset, dir);
  }
  if (offset > 0) return {slot, edit::word_left(text, offset)};
  return char_step(slot, offset, dir);
}

std::pair<Pos, Pos> Editor::word_span(std::size_t slot, std::size_t offset) const {
  const model::Para* p = doc.para(slot);
  auto [s, e] = edit::word_at(p ? p->text() : std::string(), offset);
  return {{slot, s}, {slot, e}};
}

// ---- keys ----

bool Editor::delete_key(bool forward, std::uint8_t unit) {
  if (read_only) return false;
  // Must come before checkpoint, which raises the version: touched compares the version noted here
  // with that of the newest snapshot to decide whether its sharing hint still holds.
  const Touch t = will_touch(sel.anchor, sel.focus);
  if (sel.collapsed()) {
    // A run of deletes at a bare caret shares one undo step, because checkpoint pushes a snapshot
    // only when the kind changes. Deleting a selection gets its own step.
    checkpoint(kKindDeleting);
    Pos p = forward ? edit::forward_delete(doc, sel.focus, unit) : edit::backspace(doc, sel.focus, unit);
    land(p);
  } else {
    last_kind = kKindNone;
    checkpoint(kKindOther);
    land(take_selection());
  }
  touched(t);
  return true;
}

bool Editor::key(layout::Metrics& m, std::string_view name, KeyMods mods) {
  // While a composition is open, keys are reported as not handled, so they cannot move the caret
  // or edit around the stored composition range.
  if (composition) return false;
  fresh(m);
  if (mods.command) return command_key(m, name, mods);
  return plain_key(m, name, mods);
}

bool Editor::plain_key(layout::Metrics& m, std::string_view name, KeyMods mods) {
  const bool shift = mods.shift;
  // Relies on key having called fresh, which guarantees that the layout exists and matches the
  // document.
  const layout::Layout& lay = *layout;
  if (name == "ArrowLeft" || name == "ArrowRight") {
    const bool left = name == "ArrowLeft";
    // Without Shift, an arrow on a selection only collapses it to the edge on that side; no
    // further step is taken.
    if (!sel.collapsed() && !shift) {
      move_to(left ? sel.start() : sel.end(), false, false, false);
      return true;
    }
    const int dir = left ? -1 : 1;
    Pos t = mods.option ? word_step(sel.focus.slot, sel.focus.offset, dir)
                        : char_step(sel.focus.slot, sel.focus.offset, dir);
    move_to(t, false, shift, false);
    return true;
  }
  if (name == "ArrowUp" || name == "ArrowDown") {
    const bool up = name == "ArrowUp";
    if (!sel.collapsed() && !shift) {
      sel.anchor = sel.focus = up ? sel.start() : sel.end();
      sel.affinity = false;
    }
    // Gives the remembered goal if there is one, otherwise the caret's own x. It must be read
    // before the move changes the focus.
    const float x = caret_x();
    auto v = lay.vertical(sel.focus.slot, sel.focus.offset, sel.affinity, up ? -1 : 1, x);
    if (!v) {
      move_to(up ? Pos{0, 0} : doc.end(), false, shift, true);
    } else {
      move_to(v->pos, v->affinity, shift, true);
    }
    // Kept for the next vertical move, so the column survives short lines: from x = 200 through a
    // line ending at 80, the following move aims at 200 again.
    goal_x = x;
    return true;
  }
  if (name == "Home") {
    move_to(lay.line_start(sel.focus.slot, sel.focus.offset, sel.affinity), false, shift, false);
    return true;
  }
  if (name == "End") {
    layout::PosAff e = lay.line_end(sel.focus.slot, sel.focus.offset, sel.affinity);
    move_to(e.pos, e.affinity, shift, false);
    return true;
  }
  if (name == "PageUp" || name == "PageDown") {
    const float d = name == "PageUp" ? -1.0f : 1.0f;
    auto c = lay.caret(sel.focus.slot, sel.focus.offset, sel.affinity);
    if (!c) return true;
    const paint::Viewport now = viewport();
    const float vx = paint::page_left(lay, now) + c->x * zoom;
    const float vy = paint::page_top(lay, now, c->page) + (c->y + c->height / 2) * zoom;
    // Moves by the view height less 60, but by at least 40: a view of 600 moves 540, one of 80
    // moves 40. The clamp stops it at the document's ends.
    const float next = std::clamp(scroll + d * std::max(view_h - 60, 40.0f), 0.0f, max_scroll());
    // The pages in view at the new offset are laid out first.
    const float was = scroll;
    scroll = next;
    lay_out_view(m);
    // Put back so that a failed hit test below leaves the view where it was.
    scroll = was;
    paint::Viewport then = now;
    then.scroll = next;
    // The caret's old place in the window is looked up at the new scroll offset, so the caret
    // stays at about the same height on screen.
    const paint::PagePoint pp = paint::to_page(lay, then, vx, vy);
    auto hit = lay.hit(pp.page, pp.x, pp.y);
    if (!hit) return true;
    scroll = next;
    move_to(hit->pos, hit->affinity, shift, false);
    // move_to asked for the caret to be revealed; left set, the next fresh could scroll again and
    // upset the page step.
    reveal = false;
    return true;
  }
  if (name == "Escape") {
    if (!sel.collapsed()) sel.anchor = sel.focus;
    return true;
  }
  if (name == "Backspace" || name == "Delete") {
    const std::uint8_t unit = mods.option ? edit::kUnitWord : edit::kUnitCluster;
    return delete_key(name == "Delete", unit);
  }
  if (name == "Enter") {
    if (read_only) return false;
    const Touch t = will_touch(sel.anchor, sel.focus);
    if (shift) {
      model::Marks marks = typing_marks();
      last_kind = kKindNone;
      checkpoint(kKindOther);
      Pos p = doc.clamp(take_selection());
      if (model::Para* para = doc.para_mut(p.slot)) {
        // Shift+Enter puts a line break inside the paragraph as a run of one character, so the
        // offset grows by one; plain Enter splits the paragraph instead.
        edit::insert_runs(*para, p.offset, {model::Run::text_run("\n", std::move(marks))});
        p.offset += 1;
      }
      land(p);
    } else {
      last_kind = kKindNone;
      checkpoint(kKindOther);
      land(edit::split_para(doc, take_selection()));
      pending_marks.reset();
    }
    touched(t);
    last_kind = kKindNone;
    return true;
  }
  if (name == "Tab") {
    if (read_only) return false;
    if (edit::table_at(doc, sel.focus.slot)) {
      // Moving to the next cell can change the table, so the state is taken first and pushed only
      // if the blocks differ. A plain move between cells leaves no undo step.
      Snapshot before = snapshot();
      Pos c = edit::table_next_cell(doc, sel.focus.slot, sel.focus.offset, shift);
      if (!before.same_blocks(doc)) push_undo(std::move(before));
      c = doc.clamp(c);
      const model::Para* p = doc.para(c.slot);
      sel.anchor = {c.slot, 0};
      sel.focus = {c.slot, p ? p->len() : 0};
      sel.affinity = false;
      moved();
      return true;
    }
    const model::Para* fp = doc.para(sel.focus.slot);
    // A tab character is typed only when the selection stays in one paragraph outside a list and
    // Shift is up; otherwise Tab changes the indent.
    if (sel.anchor.slot == sel.focus.slot && !(fp && fp->list) && !shift) {
      type_text("\t");
      return true;
    }
    command(shift ? "outdent" : "indent", "");
    return true;
  }
  (void)m;
  return false;
}

bool Editor::command_key(layout::Metrics& m, std::string_view name, KeyMods mods) {
  const bool shift = mods.shift;
  if (mods.option) {
    static constexpr std::array<std::string_view, 5> kTypes = {"p", "h1", "h2", "h3", "h4"};
    // The range check keeps the index inside the array: '0' gives "p" and '3' gives "h3".
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '4') return command("type", kTypes[name[0] - '0']);
    return false;
  }
  // Letters are folded because Shift can deliver them in upper case; the named keys further down
  // are compared with the unfolded name.
  const std::string n = utf8::ascii_lower(name);
  std::optional<std::pair<std::string_view, std::string_view>> run;
  if (n == "b") run = {{"bold", ""}};
  else if (n == "i") run = {{"italic", ""}};
  else if (n == "u") run = {{"underline", ""}};
  else if (n == "x" && shift) run = {{"strike", ""}};
  else if (n == ",") run = {{"sub", ""}};
  else if (n == ".") run = {{"sup", ""}};
  else if (n == "\\") run = {{"clear", ""}};
  else if (n == "[") run = {{"outdent", ""}};
  else if (n == "]") run = {{"indent", ""}};
  else if (n == "a") run = {{"selectAll", ""}};
  else if (n == "z") run = {{shift ? "redo" : "undo", ""}};
  else if (n == "y") run = {{"redo", ""}};
  else if (shift && n == "e") run = {{"align", "center"}};
  else if (shift && n == "l") run = {{"align", "left"}};
  else if (shift && n == "r") run = {{"align", "right"}};
  else if (shift && n == "j") run = {{"align", "justify"}};
  else if (shift && (n == "7" || n == "&")) run = {{"list", "ol"}};
  else if (shift && (n == "8" || n == "*")) run = {{"list", "ul"}};
  else if (n == "enter") run = {{"pageBreak", ""}};
  else if (n == "home") {
    move_to({0, 0}, false, shift, false);
    return true;
  } else if (n == "end") {
    move_to(doc.end(), false, shift, false);
    return true;
  }
  if (run && command(run->first, run->second)) return true;
  // Not a shortcut (or refused): the name as a named key with Command in force.
  if (name == "Delete" || name == "Backspace") return delete_key(name == "Delete", edit::kUnitLine);
  if (name == "ArrowLeft" || name == "ArrowRight") {
    const bool left = name == "ArrowLeft";
    if (!sel.collapsed() && !shift) {
      move_to(left ? sel.start() : sel.end(), false, false, false);
      return true;
    }
    const layout::Layout& lay = fresh(m);
    if (left) {
      move_to(lay.line_start(sel.focus.slot, sel.focus.offset, sel.affinity), false, shift, false);
    } else {
      layout::PosAff e = lay.line_end(sel.focus.slot, sel.focus.offset, sel.affinity);
      move_to(e.pos, e.affinity, shift, false);
    }
    return true;
  }
  if (name == "ArrowUp" || name == "ArrowDown") {
    move_to(name == "ArrowUp" ? Pos{0, 0} : doc.end(), false, shift, false);
    return true;
  }
  return false;
}

// ---- typed text and composition ----

void Editor::type_text(std::string_view text) {
  if (text.empty() || read_only) return;
  model::Marks marks = typing_marks();
  // A leading space or a selection starts a new undo step. Typing "one two" letter by letter gives
  // two steps, "one" and " two".
  if (!sel.collapsed() || starts_with_space(text)) last_kind = kKindNone;
  const Touch t = will_touch(sel.anchor, sel.focus);
  checkpoint(text.find('\n') != std::string_view::npos ? kKindOther : kKindTyping);
  Pos p = take_selection();
  land(edit::insert_text(doc, p, text, marks));
  touched(t);
}

void Editor::compose_update(std::string_view preedit) {
  if (read_only) return;
  model::Marks marks = typing_marks();
  // In an open composition the changes stay in the paragraph where it starts, so that position
  // alone names the affected blocks.
  const Touch t = composition ? will_touch(composition->start, composition->start) : will_touch(sel.anchor, sel.focus);
  Pos at;
  if (!composition) {
    // Only the first update takes a checkpoint, so the whole composition is undone as one step,
    // together with the selection it replaced.
    last_kind = kKindNone;
    checkpoint(kKindOther);
    at = doc.clamp(take_selection());
  } else {
    at = composition->start;
    edit::delete_range(doc, at, {at.slot, at.offset + composition->len});
    at = doc.clamp(at);
  }
  // Line ends are dropped to keep the text in one paragraph; the start and a length could not
  // describe a range across several.
  const std::string text = without_line_ends(preedit);
  Pos after = text.empty() ? at : edit::insert_text(doc, at, text, marks);
  // The length is in characters, like offsets, not in bytes; the next update deletes exactly that
  // many.
  composition = Composition{at, model::char_len(text)};
  sel.anchor = sel.focus = doc.clamp(after);
  sel.affinity = false;
  relayout = changed = reveal = true;
  // Raised before touched, which stamps its hints with the current version; in the other order the
  // hints would count as stale and be ignored.
  ++version;
  touched(t);
}

void Editor::compose_end(std::string_view text) {
  if (read_only) {
    // The composition is forgotten, but its text stays in the document.
    composition.reset();
    return;
  }
  if (!composition) {
    type_text(text);
    return;
  }
  const Composition c = *composition;
  const Touch t = will_touch(c.start, c.start);
  model::Marks marks;
  // Marks set for the next typing win over those at the start of the composition. They are read
  // before the provisional text is deleted.
  if (pending_marks) {
    marks = *pending_marks;
  } else if (const model::Para* p = doc.para(c.start.slot)) {
    marks = p->marks_at(c.start.offset);
  }
  composition.reset();
  // No checkpoint here: the first update's step already holds the earlier state. An empty final
  // text just removes the provisional one.
  Pos at = edit::delete_range(doc, c.start, {c.start.slot, c.start.offset + c.len});
  if (!text.empty()) at = edit::insert_text(doc, at, text, marks);
  land(at);
  ++version;
  relayout = changed = true;
  last_kind = kKindNone;
  touched(t);
}

// ---- pointer ----

std::pair<bool, std::size_t> Editor::check_at(layout::Metrics& m, float x, float y) {
  // fresh may scroll to reveal the caret, but the point refers to what was on screen at the event,
  // so the earlier offset is used for the conversion.
  const float s = scroll;
  const layout::Layout& lay = fresh(m);
  paint::Viewport v = viewport();
  v.scroll = s;
  const paint::PagePoint pp = paint::to_page(lay, v, x, y);
  for (const layout::Deco& d : lay.decos) {
    const auto* c = std::get_if<layout::Check>(&d);
    if (!c || c->page != pp.page) continue;
    // The box accepts points up to 3 units outside it: at x = 10 with size 12, from 7 to 25.
    if (pp.x >= c->x - 3 && pp.x <= c->x + c->size + 3 && pp.y >= c->y - 3 && pp.y <= c->y + c->size + 3)
      return {true, c->slot};
  }
  return {false, 0};
}

std::optional<std::string> Editor::link_at(layout::Metrics& m, float x, float y) {
  const float s = scroll;
  const layout::Layout& lay = fresh(m);
  paint::Viewport v = viewport();
  v.scroll = s;
  const paint::PagePoint pp = paint::to_page(lay, v, x, y);
  auto [lo, hi] = lay.page_lines(pp.page);
  for (std::size_t i = lo; i < hi; ++i) {
    const layout::Line& l = lay.lines[i];
    // The bottom edge is excluded, so a point on the border of two adjoining lines belongs to the
    // lower one.
    if (!(l.top <= pp.y && pp.y < l.top + l.height)) continue;
    for (const layout::Item& it : l.items)
      if (it.x <= pp.x && pp.x < it.x + it.width) return it.link;
  }
  return std::nullopt;
}

void Editor::pointer_down(layout::Metrics& m, float x, float y, bool shift, std::uint32_t clicks) {
  composition.reset();
  // A press on a check box never moves the selection or starts a drag, and in a read-only document
  // it does nothing more.
  if (auto [hit, slot] = check_at(m, x, y); hit) {
    if (read_only) return;
    Snapshot before = snapshot();
    model::Para* p = doc.para_mut(slot);
    if (p && p->list) {
      p->list->checked = !p->list->checked;
      push_undo(std::move(before));
    }
    return;
  }
  const float s = scroll;
  const layout::Layout& lay = fresh(m);
  paint::Viewport v = viewport();
  v.scroll = s;
  const paint::PagePoint pp = paint::to_page(lay, v, x, y);
  auto hit = lay.hit(pp.page, pp.x, pp.y);
  if (!hit) return;
  if (clicks == 2) {
    auto [a, b] = word_span(hit->pos.slot, hit->pos.offset);
    sel = {a, b, false};
    // Both ends of the word are kept, so that pointer_move can extend from either side without
    // losing the word first clicked.
    drag = Drag{DragUnit::Word, a, b};
  } else if (clicks >= 3) {
    const model::Para* p = doc.para(hit->pos.slot);
    const Pos a{hit->pos.slot, 0}, b{hit->pos.slot, p ? p->len() : 0};
    sel = {a, b, false};
    drag = Drag{DragUnit::Para, a, b};
  } else if (shift) {
    sel.focus = hit->pos;
    sel.affinity = hit->affinity;
    drag = Drag{DragUnit::Char, sel.anchor, sel.anchor};
  } else {
    sel = {hit->pos, hit->pos, hit->affinity};
    drag = Drag{DragUnit::Char, hit->pos, hit->pos};
  }
  // The selection was set without move_to, so the state tied to the old caret is cleared here.
  // reveal is left alone, so a click does not ask for scrolling.
  goal_x.reset();
  pending_marks.reset();
  last_kind = kKindNone;
}

void Editor::pointer_move(layout::Metrics& m, float x, float y) {
  if (!drag) return;
  // Dragging outside the view scrolls by the distance past the edge, at most 60 per event: y = -10
  // scrolls up 10, y = -200 scrolls up 60.
  if (y < 0) scroll += std::max(y, -60.0f);
  if (y > view_h) scroll += std::min(y - view_h, 60.0f);
  y = std::clamp(y, 0.0f, view_h);
  const float s = scroll;
  const layout::Layout& lay = fresh(m);
  paint::Viewport v = viewport();
  v.scroll = s;
  const paint::PagePoint pp = paint::to_page(lay, v, x, y);
  auto hit = lay.hit(pp.page, pp.x, pp.y);
  if (!hit) return;
  Pos a = hit->pos, b = hit->pos;
  if (drag->unit == DragUnit::Word) {
    std::tie(a, b) = word_span(hit->pos.slot, hit->pos.offset);
  } else if (drag->unit == DragUnit::Para) {
    const model::Para* p = doc.para(hit->pos.slot);
    a = {hit->pos.slot, 0};
    b = {hit->pos.slot, p ? p->len() : 0};
  }
  // Dragging back before the start anchors at the far end, so the first unit stays selected: with
  // a word at 4 to 9 and the pointer in one at 0 to 3, the selection runs from 9 to 0.
  if (hit->pos < drag->start) {
    sel = {drag->end, a, false};
  } else {
    sel = {drag->start, b, drag->unit == DragUnit::Char && hit->affinity};
  }
}

}  // namespace editor
