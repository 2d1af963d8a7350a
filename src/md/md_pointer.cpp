/*
 * Turns pointer positions into caret moves, selections, fold and check box toggles, and finds the
 * link or embed under the pointer. Each entry point lays out the lines down to the pointer before
 * it looks up a row, then adds the scroll to y and takes the column's left edge from x to get
 * layout coordinates. A single press sets the anchor and the dragging flag; pointer_move does
 * nothing without that flag and moves the caret alone, so the selection grows from the anchor.
 */
#include "md/md_pointer.h"

#include "md/md_cite.h"
#include "md/md_fold.h"
#include "md/md_layout.h"
#include "md/md_syntax.h"
#include "md/md_text.h"

namespace md {

namespace {
// A press needs the lines under it laid out, not the whole page: the view's lines, and the lines
// down to a drag below the view.
void lay_out_to(MdEditor& ed, PageLayout& lay, float y) {
  ensure_view(lay, ed);
  lay.reach(ed, y + ed.scroll);
}
}  // namespace

// The fold marker is tried first, then the check box, then the text. With shift held the first two
// are skipped, so a press there extends the selection.
void pointer_down(MdEditor& ed, PageLayout& lay, float x, float y, bool shift, uint32_t clicks) {
  lay_out_to(ed, lay, y);
  if (lay.row_count() == 0) return;
  const float py = y + ed.scroll;
  const float left = column_left(ed.view_w);
  const std::size_t ri = lay.row_at(py);
  const Row r = lay.row(ri);
  const std::size_t l = r.line;
  const LineLayout ll = lay.line(l);
  const Analysis& an = lay.analysis();
  // The row found need not contain py, for instance below the last line, so its bounds are checked
  // before a marker counts as hit.
  const bool on_first_row = ll.first_row == ri && py >= r.y && py <= r.y + r.h;
  if (!shift) {
    // The zone from 30 to 2 left of the column surrounds the marker, which paint draws from 20 to
    // 11 left of it.
    if (an.kinds[l].tag == Tag::Heading && on_first_row && x >= left - 30 && x < left - 2) {
      toggle_fold(ed, an, l);
      return;
    }
    const LineCore& c = *ll.core;
    // The box is 0.95 of the font size wide with a margin of 4 on both sides: at size 16 the zone
    // is 23.2 wide.
    if (!ed.read_only && c.check_x && on_first_row && x >= left + *c.check_x - 4 &&
        x <= left + *c.check_x + 0.95f * c.size + 4) {
      if (auto t = syntax::toggle_checkbox(ed.lines[l])) {
        // Taken before the line is replaced, while the editor still holds the old text.
        ed.snapshot();
        ed.lines.set(l, std::move(*t));
        ed.typing = false;
        ed.dirty = true;
        ed.goal_x.reset();
      }
      return;
    }
  }
  const Pos hit = lay.pos_in_row(ri, x - left);
  ed.typing = false;
  ed.goal_x.reset();
  const std::size_t len = ed.lines[l].size();
  if (clicks == 2) {
    // Stepping one character on first keeps a press on a word's first letter from reaching back to
    // the word before.
    Pos a = ed.word_left(ed.next_char(hit));
    Pos c = ed.word_right(hit);
    // An end that lands on another line is pulled back to this line's start or end.
    ed.anchor = a.line == l ? a : Pos{l, 0};
    ed.caret = c.line == l ? c : Pos{l, len};
  } else if (clicks >= 3) {
    ed.anchor = {l, 0};
    ed.caret = {l, len};
  } else {
    ed.caret = hit;
    // With shift the old anchor stays, so the selection stretches to the new caret.
    if (!shift) ed.anchor = hit;
    ed.dragging = true;
  }
}

void pointer_move(MdEditor& ed, PageLayout& lay, float x, float y) {
  if (!ed.dragging) return;
  lay_out_to(ed, lay, y);
  if (lay.row_count() == 0) return;
  ed.caret = lay.pos_in_row(lay.row_at(y + ed.scroll), x - column_left(ed.view_w));
}

// Tries citations, then bracketed links, then bare addresses, and returns the first match as a
// copy.
std::optional<std::string> link_at(MdEditor& ed, PageLayout& lay, float x, float y) {
  lay_out_to(ed, lay, y);
  if (lay.row_count() == 0) return std::nullopt;
  const Pos hit = lay.pos_in_row(lay.row_at(y + ed.scroll), x - column_left(ed.view_w));
  const std::string_view line = ed.lines[hit.line];
  const std::size_t c = hit.column;

  for (const auto& ref : syntax::cite_refs(line)) {
    if (c < ref.start || c >= ref.end) continue;
    // A definition starts at column 0 with the same label, followed by a colon and then a space or
    // the line's end. The search begins at the second line.
    for (std::size_t i = 1; i < ed.lines.size(); ++i) {
      std::string_view d = ed.lines[i];
      auto r = syntax::cite_ref_at(d, 0);
      if (!r || r->second != ref.label || r->first >= d.size() || d[r->first] != ':') continue;
      std::size_t after = r->first + 1;
      if (after != d.size() && d[after] != ' ') continue;
      return syntax::cite_link(after == d.size() ? std::string_view() : d.substr(after + 1));
    }
    return std::nullopt;
  }

  for (std::size_t s = 0;;) {
    std::size_t p = line.find("](", s);
    if (p == std::string_view::npos) break;
    std::size_t open = line.rfind('[', p);
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t close = line.find(')', p + 2);
    if (close == std::string_view::npos) return std::nullopt;
    // Both the opening bracket and the closing parenthesis count as part of the link: in "see
    // [a](b)" columns 4 to 9 return "b".
    if (c >= open && c <= close) return std::string(line.substr(p + 2, close - p - 2));
    s = close;
  }

  for (std::size_t h = line.find("http"); h != std::string_view::npos; h = line.find("http", h + 1)) {
    std::size_t e = h;
    while (e < line.size() && !text::is_space(text::cp_at(line, e))) e = text::next_boundary(line, e);
    // The column just after the last character still counts as a hit.
    if (c < h || c > e) continue;
    // Trailing full stops, commas and closing parentheses are cut from the result below, although
    // a press on them still finds the address.
    std::string_view tok = line.substr(h, e - h);
    if (tok.find("://") == std::string_view::npos) continue;
    while (!tok.empty() && (tok.back() == '.' || tok.back() == ',' || tok.back() == ')')) tok.remove_suffix(1);
    return std::string(tok);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> embed_at(MdEditor& ed, PageLayout& lay, float x, float y) {
  lay_out_to(ed, lay, y);
  if (lay.row_count() == 0) return std::nullopt;
  const float py = y + ed.scroll;
  const Row r = lay.row(lay.row_at(py));
  // A press above or below the row's own height finds no card, even though row_at returned that
  // row.
  if (py < r.y || py > r.y + r.h) return std::nullopt;
  const LineLayout ll = lay.line(r.line);
  const Embed* e = ll.core ? ll.core->block.embed() : nullptr;
  const float left = column_left(ed.view_w);
  if (!e || x < left || x > left + column_width(ed.view_w)) return std::nullopt;
  return std::pair{e->kind, e->id};
}

}  // namespace md
