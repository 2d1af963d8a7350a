// Text editing at document positions.
#include "doc-core/edit_text.h"

#include <algorithm>
#include <string>

#include "doc-core/edit_segment.h"
#include "doc-core/edit_util.h"

namespace edit {

using model::Block;
using model::Para;
using model::Run;
using model::Slot;

std::vector<Run> cut_runs(Para& para, std::size_t from, std::size_t to) {
  // The marks are read while the text is still there. If the cut empties the paragraph, they go
  // onto its single empty run, so text typed next can keep the formatting.
  Marks remembered = para.marks_at(from);
  auto [before, rest] = para.split_runs(from);
  Para tail;
  tail.runs = std::move(rest);
  // A to before from counts as an empty cut, since the unsigned subtraction would otherwise wrap
  // round.
  auto [removed, after] = tail.split_runs(to > from ? to - from : 0);
  para.runs = std::move(before);
  para.runs.insert(para.runs.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  para.normalize();
  if (para.is_empty()) para.runs = {Run::text_run("", std::move(remembered))};
  std::erase_if(removed, [](const Run& r) { return r.text.empty(); });
  return removed;
}

// The runs go between the two halves of a split at the offset, and normalize merges them with
// neighbours of equal marks.
void insert_runs(Para& para, std::size_t offset, std::vector<Run> runs) {
  auto [before, after] = para.split_runs(offset);
  before.reserve(before.size() + runs.size() + after.size());
  before.insert(before.end(), std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
  before.insert(before.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  para.runs = std::move(before);
  para.normalize();
}

namespace {

// True when the paragraph is as normalize leaves it.
bool is_normal(const Para& p) {
  // Normal means at least one run, no empty text run unless it is the only one, and no two
  // adjacent text runs with equal marks.
  if (p.runs.empty()) return false;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    const Run& r = p.runs[i];
    if (r.text.empty() && !r.img && p.runs.size() != 1) return false;
    if (i > 0 && !r.img && !p.runs[i - 1].img && r.marks == p.runs[i - 1].marks) return false;
  }
  return true;
}

// Typing into a normalised paragraph next to or inside a run with the same marks: the text goes
// straight into that run, which is what splitting, inserting and normalising would give.
bool insert_in_place(Para& p, std::size_t at, std::string_view text, const Marks& marks) {
  // The shortcut skips normalize, so it may only start from a normal paragraph; otherwise the
  // result could differ from that of insert_runs.
  if (!is_normal(p)) return false;
  std::size_t pos = 0;
  for (Run& r : p.runs) {
    if (at < pos) break;
    std::size_t end = pos + r.len();
    // On a boundary both neighbours get a chance, the left one first. With bold "ab" and plain
    // "cd", plain text at 2 fails on the first run and goes to the front of the second.
    if (at <= end && !r.img && r.marks == marks) {
      r.text.insert(model::byte_at(r.text, at - pos), text);
      return true;
    }
    pos = end;
  }
  return false;
}

}  // namespace

Pos insert_plain(Doc& doc, std::size_t slot, std::size_t offset, std::string_view text, const Marks& marks) {
  Para* p = doc.para_mut(slot);
  if (!p) return {slot, offset};
  offset = std::min(offset, p->len());
  if (!insert_in_place(*p, offset, text, marks)) insert_runs(*p, offset, {Run::text_run(std::string(text), marks)});
  // The caret moves by characters, not bytes. Line feeds are stored as they come; splitting at
  // them is up to insert_text.
  return {slot, offset + model::char_len(text)};
}

Pos split_para(Doc& doc, Pos pos) {
  detail::ensure_slot(doc);
  pos = doc.clamp(pos);
  Slot slot = *doc.slot_at(pos.slot);
  std::size_t o = pos.offset;
  Para& p = *doc.slot_para_mut(slot);
  // A cell holds one paragraph, so a break inside it becomes a line feed in its text.
  if (slot.cell) return insert_plain(doc, pos.slot, o, "\n", p.marks_at(o));

  std::size_t len = p.len();
  // On an empty list item or quote, a break steps out instead of adding a paragraph: the level
  // drops by one, at level 0 the list goes, and a quote becomes plain.
  if (len == 0) {
    if (p.list) {
      if (p.list->level > 0) --p.list->level;
      else p.list.reset();
      return pos;
    }
    if (p.ptype == model::PType::Quote) {
      p.ptype = model::PType::P;
      return pos;
    }
  }
  auto [left, right] = p.split_runs(o);
  Para n = detail::with_runs(p, std::move(right));
  p.runs = std::move(left);
  if (p.list) {
    // The tick stays with the text. A split at 0 moves all text to the new item, so the empty one
    // left behind is unticked; otherwise the new item starts unticked.
    if (o == 0) p.list->checked = false;
    else n.list->checked = false;
  }
  p.normalize();
  // A break at the end of a heading continues with plain text, without the heading's run sizes. A
  // break inside it leaves two headings.
  if (o >= len && p.ptype.is_heading()) {
    n.ptype = model::PType::P;
    for (Run& r : n.runs) r.marks.size.reset();
  }
  n.normalize();
  doc.blocks.insert(doc.blocks.begin() + static_cast<std::ptrdiff_t>(slot.block) + 1, Block(std::move(n)));
  doc.replaced(slot.block + 1, 0, 1);
  return {pos.slot + 1, 0};
}

Pos insert_text(Doc& doc, Pos pos, std::string_view text, const Marks& marks) {
  detail::ensure_slot(doc);
  pos = doc.clamp(pos);
  std::string norm;
  norm.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF and a lone CR both become one line feed, so the loop below has one separator to look
    // for.
    if (text[i] == '\r') {
      norm += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      norm += text[i];
    }
  }
  Slot slot = *doc.slot_at(pos.slot);
  // Cells and Pre paragraphs keep line feeds in their text; elsewhere each one goes through
  // split_para.
  bool literal = slot.cell || doc.slot_para(slot)->ptype == model::PType::Pre;
  std::string_view rest = norm;
  bool first = true;
  // Every piece but the first is preceded by a break, and empty pieces insert nothing. In a plain
  // paragraph "a\n\nb" gives "a", an empty paragraph and "b". In a list, the second break meets an
  // empty item and outdents it.
  while (true) {
    std::size_t lf = rest.find('\n');
    std::string_view piece = rest.substr(0, lf);
    if (!first) pos = literal ? insert_plain(doc, pos.slot, pos.offset, "\n", marks) : split_para(doc, pos);
    if (!piece.empty()) pos = insert_plain(doc, pos.slot, pos.offset, piece, marks);
    first = false;
    if (lf == std::string_view::npos) break;
    rest = rest.substr(lf + 1);
  }
  return pos;
}

Pos delete_range(Doc& doc, Pos a, Pos b) {
  detail::ensure_slot(doc);
  auto [s, e] = detail::ordered(doc, a, b);
  if (s.slot == e.slot) {
    if (s.offset != e.offset) cut_runs(*doc.para_mut(s.slot), s.offset, e.offset);
    return s;
  }
  Slot ss = *doc.slot_at(s.slot), es = *doc.slot_at(e.slot);
  std::size_t sb = ss.block, eb = es.block;
  // Cells of a table that the range only partly covers keep their place and lose their text.
  for (std::size_t i = s.slot + 1; i < e.slot; ++i) {
    Slot mid = *doc.slot_at(i);
    if (mid.cell && (mid.block == sb || mid.block == eb)) {
      Para& p = *doc.slot_para_mut(mid);
      cut_runs(p, 0, p.len());
    }
  }
  // These references point into the block list, so all work on the two end paragraphs comes before
  // the erase calls.
  Para& sp = *doc.slot_para_mut(ss);
  Para& ep = *doc.slot_para_mut(es);
  cut_runs(sp, s.offset, sp.len());
  cut_runs(ep, 0, e.offset);
  auto first = doc.blocks.begin() + static_cast<std::ptrdiff_t>(sb) + 1;
  // A cell at either end cannot be merged with the other end, so only the blocks strictly between
  // go. The test on eb also covers both ends lying in one table, where the subtraction would wrap.
  if (ss.cell || es.cell) {
    if (eb > sb + 1) {
      doc.blocks.erase(first, doc.blocks.begin() + static_cast<std::ptrdiff_t>(eb));
      doc.replaced(sb + 1, eb - sb - 1, 0);
    }
  } else {
    // The joined paragraph keeps the first one's properties. With sb 2 and eb 5, blocks 3 to 5 are
    // erased, the last having given its text to block 2.
    sp.runs.insert(sp.runs.end(), ep.runs.begin(), ep.runs.end());
    sp.normalize();
    doc.blocks.erase(first, doc.blocks.begin() + static_cast<std::ptrdiff_t>(eb) + 1);
    doc.replaced(sb + 1, eb - sb, 0);
  }
  doc.ensure_last();
  return s;
}

Pos backspace(Doc& doc, Pos caret, std::uint8_t unit) {
  detail::ensure_slot(doc);
  caret = doc.clamp(caret);
  Slot slot = *doc.slot_at(caret.slot);
  std::size_t o = caret.offset;
  if (o > 0) {
    std::string t = doc.slot_para(slot)->text();
    // For a unit that is neither cluster nor word, g stays 0 and everything back to the paragraph
    // start is deleted.
    std::size_t g = 0;
    if (unit == kUnitCluster) {
      // The last stop before the caret wins: with stops 0, 1 and 3 and the caret at 3, deletion
      // starts at 1, so a cluster of two characters goes as a whole.
      for (std::size_t stop : grapheme_stops(t))
        if (stop < o) g = stop;
    } else if (unit == kUnitWord) {
      g = word_left(t, o);
    }
    return delete_range(doc, {caret.slot, g}, caret);
  }
  if (slot.cell) return caret;

  std::size_t k = slot.block;
  Para& p = *doc.slot_para_mut(slot);
  // At the start of a paragraph each call removes one layer of formatting and stops: list level or
  // list first, then indent, then type. Only a bare paragraph reaches the block before it.
  if (p.list) {
    if (p.list->level > 0) --p.list->level;
    else p.list.reset();
    return caret;
  }
  if (p.indent > 0) {
    p.indent = std::max(0.f, p.indent - 48);
    return caret;
  }
  if (p.ptype == model::PType::Quote || p.ptype == model::PType::Pre || (p.ptype.is_heading() && p.is_empty())) {
    p.ptype = model::PType::P;
    return caret;
  }
  if (k == 0) return caret;
  Block& prev = doc.blocks[k - 1];
  if (const Para* pp = prev.as_para()) {
    // An empty paragraph before is erased rather than merged, because a merge would give this
    // paragraph's text the other one's properties.
    if (pp->is_empty()) {
      doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(k) - 1);
      doc.replaced(k - 1, 1, 0);
      return {caret.slot - 1, 0};
    }
    return delete_range(doc, {caret.slot - 1, pp->len()}, {caret.slot, 0});
  }
  // Separators have no slot, so removing one leaves the caret's slot number unchanged.
  if (prev.is_sep()) {
    doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(k) - 1);
    doc.replaced(k - 1, 1, 0);
    return caret;
  }
  // The previous block is a table: an empty paragraph after it goes (unless it is the last block),
  // and the caret moves to the end of the table's last cell.
  if (p.is_empty() && k + 1 < doc.blocks.size()) {
    doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(k));
    doc.replaced(k, 1, 0);
  }
  if (caret.slot == 0) return caret;
  const Para* last = doc.para(caret.slot - 1);
  return {caret.slot - 1, last ? last->len() : 0};
}

Pos forward_delete(Doc& doc, Pos caret, std::uint8_t unit) {
  detail::ensure_slot(doc);
  caret = doc.clamp(caret);
  Slot slot = *doc.slot_at(caret.slot);
  std::string t = doc.slot_para(slot)->text();
  std::size_t o = caret.offset;
  std::size_t n = model::char_len(t);
  if (o < n) {
    // Without a matching unit the deletion runs to the end of the paragraph.
    std::size_t end = n;
    if (unit == kUnitCluster) {
      auto stops = grapheme_stops(t);
      end = stops.back();
      for (std::size_t stop : stops)
        if (stop > o) {
          end = stop;
          break;
        }
    } else if (unit == kUnitWord) {
      end = word_right(t, o);
    }
    return delete_range(doc, caret, {caret.slot, end});
  }
  if (slot.cell) return caret;
  std::size_t next = slot.block + 1;
  if (next >= doc.blocks.size()) return caret;
  // The next paragraph's text joins this one and takes on its properties. A separator is removed
  // instead, and before a table nothing happens.
  if (doc.blocks[next].is_para()) return delete_range(doc, caret, {caret.slot + 1, 0});
  if (doc.blocks[next].is_sep()) {
    doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(next));
    doc.replaced(next, 1, 0);
    doc.ensure_last();
  }
  return caret;
}

std::vector<Block> slice(const Doc& doc, Pos a, Pos b) {
  std::vector<Block> out;
  // The document is const, so no paragraph can be added to one without slots; the result is then
  // empty.
  if (doc.slot_count() == 0) return out;
  auto [s, e] = detail::ordered(doc, a, b);
  Slot ss = *doc.slot_at(s.slot), es = *doc.slot_at(e.slot);
  if (s.slot == e.slot) {
    Para p = detail::part_of(*doc.slot_para(ss), s.offset, e.offset);
    if (ss.cell) p.align = model::Align::Left;
    out.emplace_back(std::move(p));
    return out;
  }
  for (std::size_t bi = ss.block; bi <= es.block; ++bi) {
    const Block& b = doc.blocks[bi];
    if (const Para* p = b.as_para()) {
      out.emplace_back(detail::part_of(*p, bi == ss.block ? s.offset : 0, bi == es.block ? e.offset : p->len()));
    } else if (b.is_sep()) {
      out.push_back(b);
    } else if (const model::Table* t = b.as_table()) {
      // A table is copied whole only when it lies strictly between the end blocks. One holding
      // either end is broken into paragraphs, even if all its cells are in range.
      if (bi != ss.block && bi != es.block) {
        out.push_back(b);
        continue;
      }
      // The range starts or ends inside the table: its cells in range become paragraphs.
      std::size_t slot = doc.first_slot_of(bi).value_or(0);
      for (const auto& row : t->rows)
        for (const model::Cell& c : row) {
          // Slots run through the cells row by row, so the counter also advances over cells
          // outside the range. The first and last cells in range are cut at the range's offsets.
          if (slot >= s.slot && slot <= e.slot) {
            Para p = detail::part_of(c.para, slot == s.slot ? s.offset : 0, slot == e.slot ? e.offset : c.para.len());
            p.align = model::Align::Left;
            out.emplace_back(std::move(p));
          }
          ++slot;
        }
    }
  }
  return out;
}

}  // namespace edit
