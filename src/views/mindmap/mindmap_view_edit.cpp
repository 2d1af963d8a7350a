// Editing the mind map: the in-place text editor, composition, structural edits, the pasteboard
// and named commands.
#include <algorithm>

#include "platform/clipboard.h"
#include "views/mindmap/mindmap_view.h"
#include "views/mindmap/text.h"

namespace views::mindmap {

namespace {

// Ideas hold one line: line breaks become blanks.
std::string one_line(std::string_view s) {
  // Each break byte becomes one blank, so the length stays the same: "a\r\nb" turns into "a  b"
  // with two blanks.
  std::string out(s);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// Puts the text on the pasteboard; false when there is none or it refused.
bool clip_set(ViewCtx& ctx, const std::string& text) { return ctx.clipboard && ctx.clipboard->set(std::nullopt, text); }

}  // namespace

// Opens the text editor on an idea. Any edit still open is committed first, so at most one is open
// at a time. With `initial` the idea's text is replaced at once; without it the text stays.
// `fresh` marks an idea that was just added, which commit_edit may take out again.
void MindmapView::start_edit(Fonts& fonts, size_t idx, std::optional<std::string_view> initial, bool fresh) {
  if (read_only) return;
  commit_edit(false);
  Edit e;
  // Taken before `initial` overwrites the text, so that undo leads back to the old wording.
  e.before = snap();
  e.node = idx;
  e.old_text = map.nodes[idx].text;
  e.fresh = fresh;
  if (initial) {
    map.nodes[idx].text = one_line(*initial);
    edited.push_back(idx);
    changed_idea(idx);
  }
  e.caret = map.nodes[idx].text.size();
  // An edit opened on existing text selects all of it (anchor 0, caret at the end), so the first
  // typed character replaces it. With initial text or a fresh idea there is only a caret at the
  // end.
  e.anchor = initial || fresh ? e.caret : 0;
  edit = std::move(e);
  select(fonts, idx, true);
}

// Closes the edit and returns false only when the idea was removed from the map. A caller that
// goes on to use the same index must check the result, as the Tab key does.
bool MindmapView::commit_edit(bool cancel) {
  if (!edit) return true;
  // The edit is moved out and reset before anything else, so the steps below run with no edit open
  // and work from the copy.
  Edit e = std::move(*edit);
  edit.reset();
  if (drag.kind == Ptr::Select) drag = Ptr{};
  doc::Node& n = map.nodes[e.node];
  edited.push_back(e.node);
  if (cancel) n.text = e.old_text;
  n.text = std::string(text::trim(n.text));
  // A fresh idea left without text or children is taken back. new_child and new_sibling pushed an
  // undo entry when they added it, so that entry is dropped too, and adding then abandoning an
  // idea leaves no undo step.
  if (e.fresh && n.text.empty() && n.children.empty() && e.node != map.root) {
    // Copied out because `n` refers into the map and is not to be read once the node is removed.
    const std::optional<size_t> parent = n.parent;
    map.remove(e.node);
    if (!undo.empty()) undo.pop_back();
    selected = parent;
    if (hovered == e.node) hovered.reset();
    changed();
    return false;
  }
  // A fresh idea needs no entry here: the one pushed when it was added already undoes both the
  // idea and its text. Unchanged text adds none either.
  if (!e.fresh && n.text != e.old_text) push_undo(std::move(e.before));
  changed_idea(e.node);
  return true;
}

// Replaces the selection, or inserts at the caret when there is none; empty text just deletes the
// selection. In "plan" with bytes 1 to 3 selected, inserting "xy" gives "pxyn" with the caret at 1
// + 2 = 3.
void MindmapView::insert(std::string_view text) {
  if (!edit) return;
  std::string& t = map.nodes[edit->node].text;
  const size_t a = std::min(edit->caret, edit->anchor), b = std::max(edit->caret, edit->anchor);
  const std::string s = one_line(text);
  t.replace(a, b - a, s);
  edit->caret = edit->anchor = a + s.size();
  changed_idea(edit->node);
}

// The snapshot is taken before the idea is added and pushed before start_edit. That order matters:
// commit_edit pops this entry if the new idea is left empty.
void MindmapView::new_child(Fonts& fonts, size_t idx) {
  Snap s = snap();
  const size_t c = map.add_child(idx, "");
  push_undo(std::move(s));
  changed();
  start_edit(fonts, c, std::nullopt, true);
}

void MindmapView::new_sibling(Fonts& fonts, size_t idx, bool before) {
  Snap s = snap();
  const size_t c = map.add_sibling(idx, before);
  push_undo(std::move(s));
  changed();
  start_edit(fonts, c, std::nullopt, true);
}

// The root cannot be removed. The map names the idea to select next; when it names none, the
// snapshot is dropped and nothing is recorded.
void MindmapView::remove_sel() {
  if (!selected || *selected == map.root) return;
  Snap s = snap();
  // Kept apart because `selected` is overwritten before the hover is compared with the removed
  // idea.
  const size_t gone = *selected;
  const std::optional<size_t> next = map.remove(gone);
  if (!next) return;
  push_undo(std::move(s));
  changed();
  selected = next;
  if (hovered == gone) hovered.reset();
}

// Folding pushes no undo entry; it only marks the layout for rebuilding. The root and ideas
// without children do not fold.
void MindmapView::toggle_fold(size_t idx) {
  doc::Node& n = map.nodes[idx];
  if (idx == map.root || n.children.empty()) return;
  n.folded = !n.folded;
  stale = true;
}

// Moves the idea outward in the tree. When the map refuses, the snapshot is thrown away and no
// undo step appears.
void MindmapView::mutate(size_t idx) {
  Snap s = snap();
  if (!map.outdent(idx)) return;
  push_undo(std::move(s));
  changed();
}

void MindmapView::move_sel(long step) {
  if (read_only || !selected) return;
  Snap s = snap();
  if (!map.move_sib(*selected, step)) return;
  push_undo(std::move(s));
  changed();
}

// While editing, this is the selected text alone, and nothing with a bare caret, so copy and cut
// then leave the pasteboard as it was. Otherwise it is the selected idea's whole branch as
// Markdown.
std::optional<std::string> MindmapView::copy_text() const {
  if (edit) {
    if (edit->caret == edit->anchor) return std::nullopt;
    const size_t a = std::min(edit->caret, edit->anchor), b = std::max(edit->caret, edit->anchor);
    return map.nodes[edit->node].text.substr(a, b - a);
  }
  if (selected) return map.branch_markdown(*selected);
  return std::nullopt;
}

// Adds the outline at the selected idea, or at the root when none is selected, as one undo step,
// and selects the first added idea. False means the text yielded no ideas and nothing was
// recorded.
bool MindmapView::paste_outline(Fonts& fonts, std::string_view text) {
  const size_t target = selected.value_or(map.root);
  Snap s = snap();
  std::vector<size_t> added = map.paste_outline(target, text);
  if (added.empty()) return false;
  push_undo(std::move(s));
  changed();
  select(fonts, added.front(), true);
  return true;
}

void MindmapView::type_text(ViewCtx& ctx, std::string_view text) {
  if (text.empty() || read_only) return;
  if (edit) insert(text);
  else start_edit(ctx.fonts, typing_target(), text, false);
}

// The text being composed lives in the idea itself, and each update swaps the last version for the
// next. With "ab" and the caret at 2, "n" gives "abn"; "ni" then erases one byte at 2 and gives
// "abni", caret 4.
void MindmapView::compose_update(ViewCtx& ctx, std::string_view text) {
  if (read_only) return;
  if (!edit) {
    if (text.empty()) return;
    // Opening with empty initial text clears the idea, so composition starts at byte 0. The old
    // wording is kept in the edit and comes back on cancel.
    start_edit(ctx.fonts, typing_target(), std::string_view(), false);
    if (!edit) return;
  }
  std::string& t = map.nodes[edit->node].text;
  if (edit->composing) {
    t.erase(edit->preedit_start, edit->preedit_len);
  } else {
    // The first update takes the place of the selection, and its lower end becomes the fixed start
    // of the composition.
    const size_t a = std::min(edit->caret, edit->anchor), b = std::max(edit->caret, edit->anchor);
    t.erase(a, b - a);
    edit->preedit_start = a;
  }
  const std::string s = one_line(text);
  t.insert(edit->preedit_start, s);
  edit->composing = !s.empty();
  edit->preedit_len = s.size();
  edit->caret = edit->anchor = edit->preedit_start + s.size();
  changed_idea(edit->node);
}

// The final text takes the place of the composed one; an empty result simply removes it. With no
// composition under way, the text is treated as typed.
void MindmapView::compose_end(ViewCtx& ctx, std::string_view text) {
  if (edit && edit->composing) {
    std::string& t = map.nodes[edit->node].text;
    const std::string s = one_line(text);
    t.replace(edit->preedit_start, edit->preedit_len, s);
    edit->caret = edit->anchor = edit->preedit_start + s.size();
    edit->composing = false;
    edit->preedit_len = 0;
    changed_idea(edit->node);
    return;
  }
  if (text.empty() || read_only) return;
  if (edit) insert(text);
  else start_edit(ctx.fonts, typing_target(), text, false);
}

// True means the name was dealt with, even when there was nothing to do. False leaves it to the
// caller: unknown names, and "delete" while editing or read-only.
bool MindmapView::command(ViewCtx& ctx, std::string_view name) {
  if (name == "copy") {
    if (std::optional<std::string> t = copy_text()) clip_set(ctx, *t);
    return true;
  }
  if (name == "cut") {
    std::optional<std::string> t = copy_text();
    // The text leaves the map only once the pasteboard holds it.
    if (!t || !clip_set(ctx, *t) || read_only) return true;
    if (edit) insert("");
    else remove_sel();
    return true;
  }
  if (name == "paste" || name == "pastePlain") {
    if (read_only || !ctx.clipboard) return true;
    std::optional<std::string> t = ctx.clipboard->text();
    if (!t || t->empty()) return true;
    if (edit) {
      const std::string_view trimmed = text::trim(*t);
      if (trimmed.find('\n') == std::string_view::npos) {
        insert(trimmed);
        return true;
      }
      // Text of several lines becomes ideas, so the edit ends first. If that removes an empty
      // fresh idea, its parent is selected and the outline goes there.
      commit_edit(false);
    }
    paste_outline(ctx.fonts, *t);
    return true;
  }
  if (name == "delete") {
    if (edit || read_only) return false;
    remove_sel();
    return true;
  }
  if (name == "selectAll") {
    if (edit) {
      edit->anchor = 0;
      edit->caret = map.nodes[edit->node].text.size();
    } else {
      selected = map.root;
    }
    return true;
  }
  if (name == "undo" || name == "redo") {
    undo_redo(name == "redo");
    return true;
  }
  if (name == "zoomIn" || name == "zoomOut") {
    // The two factors are reciprocal, and both zoom about the middle of the view.
    zoom_at(view_w / 2, view_h / 2, name == "zoomIn" ? 1.2f : 1 / 1.2f);
    return true;
  }
  if (name == "zoom100") {
    zoom_to(view_w / 2, view_h / 2, 1);
    return true;
  }
  if (name == "fit") {
    ensure_layout(ctx.fonts);
    do_fit();
    return true;
  }
  return false;
}

}  // namespace views::mindmap
