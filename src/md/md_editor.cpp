/*
 * Keeps the editor's state consistent around edits: it builds the lines, records and restores
 * snapshots, orders the selection and follows layout answers. Undo and redo pass the history a
 * callback that puts one snapshot in place and hands back the state it replaced. Restoring also
 * drops an open composition and the typing run, as both refer to the replaced text. Fence states
 * are cached per line and extended on demand.
 */
#include "md/md_editor.h"

#include <algorithm>

#include "md/md_text.h"

namespace md {

const Palette& light_palette() {
  static const Palette p = {"#ffffff", "#1f1f1f", "#b0b0b6", "#f2f2f4", "#d4d4d8", "#1a6fd8", "rgba(26,115,232,0.24)",
                            "#1f1f1f", "#e4e4e8", "#4a4a52", "#f7f7f8", "#e0e0e4"};
  return p;
}

const Palette& dark_palette() {
  static const Palette p = {"#1b1b1d", "#e8e8ea", "#6a6a70", "#2a2a2e", "#45454b", "#6aa8ff", "rgba(106,168,255,0.32)",
                            "#e8e8ea", "#3a3a40", "#cfcfd4", "#232326", "#38383e"};
  return p;
}

MdEditor::MdEditor(std::string_view source) : lines(text::split_lines(source)) {}

void MdEditor::snapshot() { history().push(Snapshot{lines, caret}); }

void MdEditor::restore(Snapshot s) {
  lines = std::move(s.lines);
  // Keeps at least one line, which the subtraction below relies on.
  if (lines.empty()) lines.insert(0, {std::string()});
  std::size_t l = std::min(s.caret.line, lines.size() - 1);
  const std::string& t = lines[l];
  caret = {l, text::floor_boundary(t, std::min(s.caret.column, t.size()))};
  anchor = caret;
  composing.reset();
  typing = false;
  dirty = reveal_caret = true;
  goal_x.reset();
}

Snapshot MdEditor::swap_in(Snapshot s) {
  // The current state must be copied before restore overwrites it.
  Snapshot back{lines, caret};
  restore(std::move(s));
  return back;
}

void MdEditor::undo() {
  if (!read_only) history().undo([this](Snapshot s) { return swap_in(std::move(s)); });
}

void MdEditor::redo() {
  if (!read_only) history().redo([this](Snapshot s) { return swap_in(std::move(s)); });
}

std::pair<Pos, Pos> MdEditor::sel_range() const {
  return caret < anchor ? std::pair{caret, anchor} : std::pair{anchor, caret};
}

std::string MdEditor::selected_text() const {
  auto [s, e] = sel_range();
  if (s.line == e.line) return lines[s.line].substr(s.column, e.column - s.column);
  std::string out = lines[s.line].substr(s.column);
  for (std::size_t l = s.line + 1; l < e.line; ++l) {
    out += '\n';
    out += lines[l];
  }
  out += '\n';
  out += lines[e.line].substr(0, e.column);
  return out;
}

void MdEditor::apply(const LayoutAnswer& a) {
  bool unfolded = false;
  for (const auto& k : a.unfold) unfolded |= folded.erase(k) > 0;
  // Raised once per answer, however many sections it opened.
  if (unfolded) ++edit_gen;
  scroll = a.scroll;
  if (a.revealed) reveal_caret = false;
}

void MdEditor::select_all() {
  anchor = {0, 0};
  caret = {lines.size() - 1, lines.back().size()};
}

bool MdEditor::in_fence_before(std::size_t l) {
  std::size_t changed = lines.take_changed_from();
  // An entry depends only on the lines before it, so the entries below the first changed line stay
  // valid.
  if (changed < fence_before_.size()) fence_before_.resize(changed);
  if (fence_before_.empty()) fence_before_.push_back(false);
  while (fence_before_.size() <= l) {
    std::size_t i = fence_before_.size() - 1;
    bool state = fence_before_.back();
    // Line i flips the state for the line after it. For "```", "x", "```" the states before the
    // lines are false, true, true, so a closing fence counts as inside.
    if (text::trim_start(lines[i]).substr(0, 3) == "```") state = !state;
    fence_before_.push_back(state);
  }
  return fence_before_[l];
}

}  // namespace md
