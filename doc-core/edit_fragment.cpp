// Pasting fragments and inserting whole blocks.
#include "doc-core/edit_fragment.h"

#include "doc-core/edit_text.h"
#include "doc-core/edit_util.h"

namespace edit {

using model::Block;
using model::Doc;
using model::Para;
using model::Pos;
using model::Run;
using model::Slot;

namespace {

// Inline mode: the fragment's content goes into the one paragraph as runs, blocks joined by line
// feeds; separators leave no trace and tables come as their plain text.
Pos paste_inline(Doc& doc, Pos pos, Slot slot, const std::vector<Block>& fragment) {
  // Everything lands in this one paragraph, so the block list and the slot numbers stay as they
  // are and the caret returns in the same slot.
  Para& p = *doc.slot_para_mut(slot);
  std::size_t at = pos.offset;
  bool contributed = false;
  for (const Block& b : fragment) {
    std::vector<Run> runs;
    if (const Para* fp = b.as_para()) {
      runs = fp->runs;
    } else if (const model::Table* t = b.as_table()) {
      // The table is wrapped in a temporary document because its text comes from the document's
      // plain_text.
      Doc one;
      one.blocks.emplace_back(*t);
      runs.push_back(Run::text_run(one.plain_text()));
    } else {
      continue;
    }
    // The line feed is added only once something has contributed, so a separator between two
    // paragraphs gives one join, not two. Pasting "ab", a separator and "cd" at 3 puts the feed at
    // 5 and the caret at 8.
    if (contributed) {
      insert_runs(p, at, {Run::text_run("\n")});
      ++at;
    }
    contributed = true;
    std::size_t n = 0;
    for (const Run& r : runs) n += r.len();
    insert_runs(p, at, std::move(runs));
    at += n;
  }
  // With the paste at offset 0, a paragraph exactly as long as the pasted text was empty before.
  // Only then does it take over type, list and alignment from the single pasted paragraph.
  if (fragment.size() == 1 && !slot.cell && pos.offset == 0) {
    if (const Para* fp = fragment[0].as_para(); fp && p.len() == at) {
      p.ptype = fp->ptype;
      p.list = fp->list;
      p.align = fp->align;
    }
  }
  return {pos.slot, at};
}

}  // namespace

Pos insert_fragment(Doc& doc, Pos pos, const std::vector<Block>& fragment) {
  detail::ensure_slot(doc);
  pos = doc.clamp(pos);
  if (fragment.empty()) return pos;
  Slot slot = *doc.slot_at(pos.slot);
  // A cell cannot hold blocks, and a lone paragraph should not split its target, so both cases go
  // in as runs.
  if (slot.cell || (fragment.size() == 1 && fragment[0].is_para())) return paste_inline(doc, pos, slot, fragment);

  // Block mode: the target paragraph is replaced by head, the fragment's inner blocks and tail.
  std::size_t pb = slot.block;
  const Para& target = *doc.blocks[pb].as_para();
  auto [before, after] = target.split_runs(pos.offset);
  Para head = detail::with_runs(target, std::move(before));
  Para tail = detail::with_runs(target, std::move(after));
  std::vector<Block> mid(fragment.begin(), fragment.end());
  // At offset 0 nothing stands before the caret, so the pasted paragraph becomes the head with its
  // own formatting. Otherwise its runs join the head, which keeps the target's formatting.
  if (Para* first = mid.front().as_para()) {
    if (pos.offset == 0) {
      head = std::move(*first);
    } else {
      head.runs.insert(head.runs.end(), first->runs.begin(), first->runs.end());
    }
    mid.erase(mid.begin());
  }
  std::size_t caret = 0;
  if (!mid.empty() && mid.back().is_para()) {
    Para last = std::move(*mid.back().as_para());
    mid.pop_back();
    // The length is taken before the target's remaining text is appended, so the caret lands
    // between pasted and old text.
    caret = last.len();
    last.runs.insert(last.runs.end(), tail.runs.begin(), tail.runs.end());
    tail = std::move(last);
  }
  head.normalize();
  tail.normalize();
  // Head takes the target's place and tail follows the inner blocks: at block 4 with one table in
  // between, tail is block 6.
  std::size_t tail_block = pb + 1 + mid.size();
  std::vector<Block> repl;
  repl.reserve(mid.size() + 2);
  repl.emplace_back(std::move(head));
  for (Block& b : mid) repl.push_back(std::move(b));
  repl.emplace_back(std::move(tail));
  auto at = doc.blocks.erase(doc.blocks.begin() + static_cast<std::ptrdiff_t>(pb));
  doc.blocks.insert(at, std::make_move_iterator(repl.begin()), std::make_move_iterator(repl.end()));
  doc.replaced(pb, 1, repl.size());
  doc.ensure_last();
  return {doc.first_slot_of(tail_block).value_or(0), caret};
}

Pos insert_block(Doc& doc, Pos pos, Block block) {
  detail::ensure_slot(doc);
  pos = doc.clamp(pos);
  Slot slot = *doc.slot_at(pos.slot);
  if (slot.cell) return pos;
  std::size_t k = slot.block;
  std::size_t len = doc.slot_para(slot)->len();
  std::size_t i = k;
  // At the start of a paragraph, or in an empty one, the block goes before it; at the end it goes
  // after it; in the middle the paragraph is split. The text is not empty here, so split_para does
  // add a block.
  if (len > 0 && pos.offset > 0) {
    if (pos.offset < len) split_para(doc, pos);
    i = k + 1;
  }
  bool table = block.is_table();
  doc.blocks.insert(doc.blocks.begin() + static_cast<std::ptrdiff_t>(i), std::move(block));
  doc.replaced(i, 0, 1);
  doc.ensure_last();
  std::size_t target = table ? i : i + 1;
  // A separator has no slot, so an empty paragraph is put between the two to give the caret a
  // place.
  if (!table && i + 1 < doc.blocks.size() && doc.blocks[i + 1].is_sep()) {
    doc.blocks.insert(doc.blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, Block(Para{}));
    doc.replaced(i + 1, 0, 1);
  }
  return {doc.first_slot_of(target).value_or(0), 0};
}

}  // namespace edit
