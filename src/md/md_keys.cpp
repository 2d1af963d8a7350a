// Keys of the page editor: caret movement by character, word, row, page and document, and
// the Markdown-aware editing keys (Enter continues lists and quotes, Tab indents,
// Backspace removes a block marker).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "md/md_editor.h"
#include "md/md_geometry.h"
#include "md/md_kinds.h"
#include "md/md_syntax.h"
#include "md/md_text.h"

namespace md {

// At the end of a line the step goes to the start of the next; at the end of the last line the
// position is returned unchanged, so callers need no bounds test.
Pos MdEditor::next_char(Pos p) const {
  const std::string& t = lines[p.line];
  if (p.column >= t.size()) return p.line + 1 < lines.size() ? Pos{p.line + 1, 0} : p;
  return {p.line, text::next_boundary(t, p.column)};
}

Pos MdEditor::prev_char(Pos p) const {
  if (p.column == 0) return p.line > 0 ? Pos{p.line - 1, lines[p.line - 1].size()} : Pos{0, 0};
  return {p.line, text::prev_boundary(lines[p.line], p.column)};
}

// Skips non-word characters first, then the word, and so lands on a word's end. In "foo bar"
// column 1 goes to 3 and column 3 to 7. A line break is crossed only from the end of the line.
Pos MdEditor::word_right(Pos p) const {
  const std::string& t = lines[p.line];
  if (p.column >= t.size()) return next_char(p);
  std::size_t i = p.column;
  while (i < t.size() && !text::is_word_char(text::cp_at(t, i))) i = text::next_boundary(t, i);
  while (i < t.size() && text::is_word_char(text::cp_at(t, i))) i = text::next_boundary(t, i);
  return {p.line, i};
}

// The mirror of word_right(): it lands on a word's start, so in "foo bar" columns 7 and 4 go to 4
// and 0. Each test reads the character before i, hence the step back before the look.
Pos MdEditor::word_left(Pos p) const {
  if (p.column == 0) return prev_char(p);
  const std::string& t = lines[p.line];
  std::size_t i = p.column;
  while (i > 0) {
    std::size_t b = text::prev_boundary(t, i);
    if (text::is_word_char(text::cp_at(t, b))) break;
    i = b;
  }
  while (i > 0) {
    std::size_t b = text::prev_boundary(t, i);
    if (!text::is_word_char(text::cp_at(t, b))) break;
    i = b;
  }
  return {p.line, i};
}

Pos MdEditor::pos_in_row(PageGeometry& geom, std::size_t row, float x) const { return geom.pos_in_row(row, x); }

Pos MdEditor::vertical(PageGeometry& geom, long n) {
  // Each row down reaches at most one more line; rows above the caret's are laid out with it.
  apply(geom.lay_out_near(*this, n > 0 ? static_cast<std::size_t>(n) : 0));
  const std::size_t rows = geom.row_count();
  // Row indexes are usable only when the geometry covers the same number of lines as the text;
  // otherwise the caret stays put.
  if (rows == 0 || geom.line_count() != lines.size()) return caret;
  std::size_t d = caret_row(geom, caret);
  // The column aimed for is kept from the first vertical step, measured from the row's left edge,
  // so passing through a short row does not pull the caret left for good.
  const float x = goal_x ? *goal_x : geom.stop_x(caret.line, caret.column) - geom.row(d).x0;
  goal_x = x;
  const Pos doc_end{lines.size() - 1, lines.back().size()};
  for (long k = 0; k < std::labs(n); ++k) {
    // Rows of zero height are passed over and do not count as a step. Running off either end gives
    // the very start or end of the document.
    do {
      if (n < 0) {
        if (d == 0) return {0, 0};
        --d;
      } else {
        if (d + 1 >= rows) return doc_end;
        ++d;
      }
    } while (geom.row(d).h == 0);
  }
  return geom.pos_in_row(d, x);
}

Pos MdEditor::row_edge(PageGeometry& geom, bool to_start) {
  apply(geom.lay_out_near(*this, 0));
  if (geom.row_count() == 0 || geom.line_count() != lines.size()) return caret;
  const std::size_t i = caret_row(geom, caret);
  const Row r = geom.row(i);
  if (to_start) return {r.line, r.start};
  const bool last = geom.line_rows(r.line).second == i + 1;
  if (last || r.start >= r.end) return {r.line, r.end};
  // On a wrapped row that is not the line's last, the caret stops one character before the row's
  // end, so that it stays in this row rather than at the boundary with the next.
  return {r.line, text::prev_boundary(lines[r.line], r.end)};
}

std::optional<CaretBox> MdEditor::caret_view(PageGeometry& geom) {
  apply(geom.lay_out_near(*this, 0));
  auto box = caret_xy(geom, *this);
  if (box) box->y -= scroll;
  return box;
}

void MdEditor::scroll_by(const PageGeometry& geom, float dy) {
  const float bottom = scroll_bottom(geom);
  // The page may scroll until its bottom is at mid-view: a bottom of 1000 in a view of 600 allows
  // at most 700. A page shorter than half the view stays at 0.
  scroll = std::min(std::max(bottom - view_h * 0.5f, 0.0f), std::max(scroll + dy, 0.0f));
}

void MdEditor::move_to(Pos p, bool extend) {
  caret = p;
  // Leaving the anchor behind is what extends the selection; moving it along collapses it.
  if (!extend) anchor = p;
  typing = false;
  reveal_caret = true;
}

void MdEditor::enter(bool shift) {
  // The selection goes first, so that the line and caret read below describe the text into which
  // the break is inserted.
  delete_sel();
  const std::size_t l = caret.line, c = caret.column;
  const std::string line = lines[l];
  // The scanner starts with the fence state before this line, as the line alone does not show
  // whether it lies inside a code block.
  KindScanner sc{in_fence_before(l)};
  const Kind k = sc.next(line);
  std::string ins = "\n";
  if (k.tag == Tag::Code) {
    ins += line.substr(0, text::leading_space_len(line));
  } else if (k.tag == Tag::List || k.tag == Tag::Quote) {
    std::size_t m;
    std::string cont;
    if (k.tag == Tag::List) {
      m = k.marker;
      if (auto lm = syntax::list_marker(line)) cont = lm->continuation;
    } else {
      m = quote_marker_end(line);
      cont = "> ";
    }
    // Enter on an item with nothing after its marker ends the list or quote: the line is emptied
    // and no break is added, with Shift too. The min guards substr, which throws for a start past
    // the end.
    if (c >= m && text::trim(std::string_view(line).substr(std::min(m, line.size()))).empty()) {
      lines.edit(l).clear();
      caret = anchor = {l, 0};
      return;
    }
    // Shift gives a bare line break without a new marker.
    if (!shift) ins += cont;
  }
  insert_raw(ins);
}

void MdEditor::tab(bool shift) {
  auto [s, e] = sel_range();
  // Without a list marker, a single line gets two spaces at the caret, and Shift does nothing. A
  // list line, or a selection over several lines, is shifted from its start instead.
  if (s.line == e.line && !syntax::list_marker(lines[s.line])) {
    if (!shift) insert_raw("  ");
    return;
  }
  for (std::size_t l = s.line; l <= e.line; ++l) {
    if (!shift) {
      lines.edit(l).insert(0, "  ");
      if (caret.line == l) caret.column += 2;
      if (anchor.line == l) anchor.column += 2;
      continue;
    }
    const std::string& t = lines[l];
    std::size_t moved = 0;
    while (moved < 2 && moved < t.size() && t[moved] == ' ') ++moved;
    if (moved == 0) continue;
    lines.edit(l).erase(0, moved);
    // The caret moves with its text but not below 0: at column 1 with two spaces removed, it loses
    // only 1.
    if (caret.line == l) caret.column -= std::min(caret.column, moved);
    if (anchor.line == l) anchor.column -= std::min(anchor.column, moved);
  }
}

void MdEditor::erase_key(bool backspace, Mods mods) {
  if (has_selection()) {
    delete_sel();
    return;
  }
  const std::size_t l = caret.line, c = caret.column;
  if (backspace && c > 0 && !mods.option && !mods.command) {
    const std::string& line = lines[l];
    const Kind k = kind_of(line);
    // Right after the marker, Backspace removes everything up to the caret in one step, turning
    // the block into plain text. With Option or Command the usual word or line deletion applies.
    if ((k.tag == Tag::Heading || k.tag == Tag::List || k.tag == Tag::Quote) && block_marker_end(line, k) == c) {
      lines.edit(l).erase(0, c);
      caret = anchor = {l, 0};
      return;
    }
  }
  Pos target;
  if (mods.command) target = backspace ? Pos{l, 0} : Pos{l, lines[l].size()};
  else if (mods.option) target = backspace ? word_left(caret) : word_right(caret);
  else target = backspace ? prev_char(caret) : next_char(caret);
  // The range to delete is expressed as a selection from target to caret, so delete_sel() handles
  // line joins as well. At a document edge both are equal and the selection is empty.
  anchor = target;
  delete_sel();
}

bool MdEditor::key(PageGeometry& geom, std::string_view name, Mods mods) {
  // During composition the keys are reported as unhandled and change nothing here.
  if (composing) return false;
  const bool cmd = mods.command;
  const bool opt = mods.option && !cmd;
  bool handled = true;
  if (name == "ArrowLeft" || name == "ArrowRight") {
    const bool left = name == "ArrowLeft";
    Pos p;
    // A plain arrow over a selection only collapses it to the matching edge, without a further
    // step.
    if (has_selection() && !mods.shift && !mods.option && !mods.command) {
      auto [s, e] = sel_range();
      p = left ? s : e;
    } else if (cmd) {
      p = row_edge(geom, left);
    } else if (opt) {
      p = left ? word_left(caret) : word_right(caret);
    } else {
      p = left ? prev_char(caret) : next_char(caret);
    }
    // A sideways move drops the remembered column, so the next vertical move measures it afresh.
    goal_x.reset();
    move_to(p, mods.shift);
  } else if (name == "ArrowUp" || name == "ArrowDown") {
    const bool up = name == "ArrowUp";
    Pos p;
    if (cmd) p = up ? Pos{0, 0} : Pos{lines.size() - 1, lines.back().size()};
    else p = vertical(geom, up ? -1 : 1);
    move_to(p, mods.shift);
  } else if (name == "Home" || name == "End") {
    move_to(row_edge(geom, name == "Home"), mods.shift);
  } else if (name == "PageUp" || name == "PageDown") {
    // A page is counted in rows of 28: a view of 600 moves 21 rows, and one under 56 moves a
    // single row.
    long page = static_cast<long>(std::floor(view_h / 28.0f));
    if (page < 2) page = 1;
    move_to(vertical(geom, name == "PageUp" ? -page : page), mods.shift);
  } else if (name == "Escape") {
    anchor = caret;
  } else if (name == "Enter" || name == "Tab" || name == "Backspace" || name == "Delete") {
    // In a read-only page these keys still count as handled, though nothing changes.
    if (!read_only) {
      // Taken before any edit, so that it sees the text and caret as they were.
      snapshot();
      if (name == "Enter") {
        enter(mods.shift);
      } else if (name == "Tab") {
        tab(mods.shift);
      } else {
        erase_key(name == "Backspace", mods);
      }
      // Tab keeps the anchor, so a selection of lines survives and can be shifted again.
      if (name != "Tab") anchor = caret;
      edited();
    }
  } else {
    handled = false;
  }
  return handled;
}

}  // namespace md
