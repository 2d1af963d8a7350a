// The mind map's keys: moving between ideas and editing the tree while idle, caret moves and
// deletions while an idea's text is edited.
#include <cmath>
#include <limits>

#include "base/text_keys.h"
#include "doc-core/model.h"
#include "doc-core/utf8.h"
#include "views/mindmap/mindmap_view.h"
#include "views/mindmap/text.h"

namespace views::mindmap {

namespace {

using ::utf8::next_boundary;
using ::utf8::prev_boundary;

// `i` must lie below the end of the text; word_start and word_end both check this before calling.
// A negative result from decode counts as no word character.
bool word_char_at(std::string_view s, size_t i) {
  size_t len = 0;
  const int32_t c = text::decode(s, i, len);
  return c >= 0 && model::is_alnum(static_cast<char32_t>(c));
}

// Start of the word before i: back over what is not a word, then over the word.
size_t word_start(std::string_view s, size_t i) {
  while (i > 0 && !word_char_at(s, prev_boundary(s, i))) i = prev_boundary(s, i);
  while (i > 0 && word_char_at(s, prev_boundary(s, i))) i = prev_boundary(s, i);
  // From the end of "foo bar, " (9), the blank and the comma are passed first, down to 7, then
  // "bar", which leaves 4.
  return i;
}

// End of the word after i.
size_t word_end(std::string_view s, size_t i) {
  while (i < s.size() && !word_char_at(s, i)) i = next_boundary(s, i);
  while (i < s.size() && word_char_at(s, i)) i = next_boundary(s, i);
  // From 3 in "foo, bar", the comma and blank are passed up to 5, then the word up to 8.
  return i;
}

bool is_arrow(std::string_view name) { return name.size() >= 5 && name.substr(0, 5) == "Arrow"; }

}  // namespace

// Sends a key to the idle tree or to the text editor, depending on whether an edit is open. The
// result tells whether the key was used.
bool MindmapView::key(ViewCtx& ctx, std::string_view name, Mods mods) {
  if (!edit) return idle_key(ctx, name, mods);
  // The input method receives every key while it composes.
  if (edit->composing) return false;
  // Text editing follows the platform's keys.
  const text_keys::EditorKey k = text_keys::translate(name, mods, ctx.control);
  if (!k.command.empty()) return command(ctx, k.command);
  return edit_key(ctx, k.name, k.mods);
}

// Needs an open edit. The caret is the moving end of the selection and the anchor the fixed one;
// extending leaves the anchor alone, otherwise both meet and the selection is gone.
void MindmapView::set_caret(size_t pos, bool extend) {
  edit->caret = pos;
  if (!extend) edit->anchor = pos;
}

// Makes the range the selection and lets insert replace it with nothing, which leaves the caret at
// the lower end. The two ends may come in either order.
void MindmapView::delete_range(size_t from, size_t to) {
  edit->anchor = from;
  edit->caret = to;
  insert("");
}

// `t` refers into the map's nodes, so the branches that commit the edit or add ideas must not read
// it afterwards. The offsets are copies from before the key acts.
bool MindmapView::edit_key(ViewCtx& ctx, std::string_view name, Mods mods) {
  const std::string& t = map.nodes[edit->node].text;
  const size_t caret = edit->caret, anchor = edit->anchor;
  const bool has_sel = caret != anchor;
  const size_t lo = std::min(caret, anchor), hi = std::max(caret, anchor);
  if (name == "Enter") {
    commit_edit(false);
  } else if (name == "Escape") {
    commit_edit(true);
  } else if (name == "Tab") {
    // Copied first, since committing clears `edit`.
    const size_t idx = edit->node;
    // A false result means the idea was fresh and empty and has been removed, so its index may not
    // be used for a child or a move.
    if (commit_edit(false)) {
      if (mods.shift) mutate(idx);
      else new_child(ctx.fonts, idx);
    }
  } else if (name == "Home" || name == "ArrowUp") {
    set_caret(0, mods.shift);
  } else if (name == "End" || name == "ArrowDown") {
    set_caret(t.size(), mods.shift);
  } else if (name == "ArrowLeft") {
    // The order of the tests decides. Command goes to the start, then a plain arrow closes the
    // selection at its near edge without a further step, then option moves by words. With bytes 1
    // to 3 selected, left ends at 1 and right at 3. Shift moves the caret and keeps the anchor.
    if (mods.command) set_caret(0, mods.shift);
    else if (has_sel && !mods.shift && !mods.option) set_caret(lo, false);
    else if (mods.option) set_caret(word_start(t, caret), mods.shift);
    else set_caret(prev_boundary(t, caret), mods.shift);
  } else if (name == "ArrowRight") {
    if (mods.command) set_caret(t.size(), mods.shift);
    else if (has_sel && !mods.shift && !mods.option) set_caret(hi, false);
    else if (mods.option) set_caret(word_end(t, caret), mods.shift);
    else set_caret(next_boundary(t, caret), mods.shift);
  } else if (name == "Backspace") {
    // A selection is deleted as it is, whatever modifiers are held; they count only for a bare
    // caret.
    if (has_sel) delete_range(lo, hi);
    else delete_range(mods.command ? 0 : mods.option ? word_start(t, caret) : prev_boundary(t, caret), caret);
  } else if (name == "Delete") {
    if (has_sel) delete_range(lo, hi);
    else delete_range(caret, mods.command ? t.size() : mods.option ? word_end(t, caret) : next_boundary(t, caret));
  } else if (mods.command && (name == "a" || name == "A")) {
    edit->anchor = 0;
    edit->caret = t.size();
  } else {
    return false;
  }
  return true;
}

bool MindmapView::idle_key(ViewCtx& ctx, std::string_view name, Mods mods) {
  if (mods.command) {
    if (name == "+" || name == "=") return command(ctx, "zoomIn");
    if (name == "-") return command(ctx, "zoomOut");
    if (name == "0") return command(ctx, "fit");
    if (name == "y" || name == "Y") undo_redo(true);
    else if (name == "z" || name == "Z") undo_redo(mods.shift);
    else if (name == "ArrowUp" || name == "ArrowLeft") move_sel(-1);
    else if (name == "ArrowDown" || name == "ArrowRight") move_sel(1);
    else return false;
    return true;
  }
  if (!selected) {
    // With nothing selected, these keys only select the root; a second press acts on it.
    if (name == "Enter" || name == "Tab" || is_arrow(name)) {
      select(ctx.fonts, map.root, true);
      return true;
    }
    return false;
  }
  const size_t sel = *selected;
  if (name == "ArrowLeft" || name == "ArrowRight" || name == "ArrowUp" || name == "ArrowDown") {
    navigate(ctx.fonts, name);
  } else if (name == "/" || name == " ") {
    toggle_fold(sel);
  } else if (name == "Escape") {
    selected.reset();
  } else if (read_only) {
    // The branches above leave the text and tree order alone, so they work in a read-only view. A
    // new key that edits the map belongs below this test.
    return false;
  } else if (name == "F2") {
    start_edit(ctx.fonts, sel, std::nullopt, false);
  } else if (name == "Tab") {
    if (mods.shift) mutate(sel);
    else new_child(ctx.fonts, sel);
  } else if (name == "Enter") {
    new_sibling(ctx.fonts, sel, mods.shift);
  } else if (name == "Delete" || name == "Backspace") {
    remove_sel();
  } else {
    return false;
  }
  return true;
}

// Selects the idea that lies best in the arrow's direction, judged by the positions on screen and
// not by the tree. The layout must be current, because stale positions would lead to the wrong
// idea.
void MindmapView::navigate(Fonts& fonts, std::string_view name) {
  ensure_layout(fonts);
  const Geo* from = geo(*selected);
  if (!from) return;
  const float cx = from->x + from->w / 2, cy = from->y + from->h / 2;
  std::optional<size_t> best;
  float best_score = std::numeric_limits<float>::infinity();
  for (size_t i : lay.order) {
    if (i == *selected) continue;
    const Geo& g = *lay.geos[i];
    const float dx = g.x + g.w / 2 - cx, dy = g.y + g.h / 2 - cy;
    // `a` is the distance along the arrow and `b` the distance across it; as set here they fit the
    // right arrow.
    float a = dx, b = dy;
    if (name == "ArrowLeft") a = -dx;
    else if (name == "ArrowDown") a = dy, b = dx;
    else if (name == "ArrowUp") a = -dy, b = dx;
    // Ideas behind, or less than a hair ahead of, the current one are no candidates.
    if (a <= 4) continue;
    // Sideways distance weighs 2.2 times as much. An idea 100 ahead and 50 aside scores 210 and
    // loses to one 180 ahead and 10 aside, at 202. On a tie the earlier idea in layout order
    // stays.
    const float score = a + 2.2f * std::fabs(b);
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  if (best) select(fonts, *best, true);
}

}  // namespace views::mindmap
