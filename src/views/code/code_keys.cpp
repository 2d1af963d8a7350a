// The code view's key map, page moves, the clipboard and the named commands.
#include <algorithm>
#include <cmath>

#include "base/text_keys.h"
#include "platform/clipboard.h"
#include "views/code/code_view.h"
#include "views/code/columns.h"

namespace views::code {

namespace {
// Counts a character and not bytes, so a single multi-byte letter passes too.
bool one_char(std::string_view s) {
  size_t i = 0;
  next_char(s, i);
  return i == s.size();
}
}  // namespace

// False both when there is no clipboard and when it refuses the text; cut relies on this to decide
// whether it may delete.
bool clip_set(platform::Clipboard* clipboard, std::string_view text) {
  return clipboard && clipboard->set(std::nullopt, std::string(text));
}

// Leaves goal_col alone: horizontal moves reset it themselves before calling, while page moves
// need it to survive from one press to the next.
void CodeView::move_to(LinePos to, bool extend) {
  caret = to;
  if (!extend) anchor = caret;
  typing = false;
  reveal = true;
}

LinePos CodeView::page(int dir) {
  const float h = line_h();
  const float area = std::max(height - top(), 1.0f);
  const int64_t rows = static_cast<int64_t>(area / h);
  // One row less than fits stays in common between two pages: an area of 400 with 20-high lines
  // holds 20 rows and moves 19. In a very low view the step is still 1.
  const int64_t step = std::max<int64_t>(rows - 1, 1) * dir;
  if (!goal_col) goal_col = static_cast<float>(col_of(lines[caret.line], caret.col));
  // The view scrolls by as much as the caret moves, so the caret keeps its height on screen. The
  // result may be out of range here; painting clamps it.
  scroll_y += h * static_cast<float>(step);
  const int64_t target = static_cast<int64_t>(caret.line) + step;
  if (target < 0) return {0, 0};
  // Paging past either end goes to the very start or end of the text and not to the goal column.
  if (static_cast<uint64_t>(target) >= lines.size()) return {lines.size() - 1, lines[lines.size() - 1].size()};
  auto t = static_cast<uint64_t>(target);
  return {t, byte_at_col(lines[t], *goal_col)};
}

bool CodeView::key(ViewCtx& ctx, std::string_view name, Mods m) {
  // The longest key name handled is "ArrowRight" with 10 characters, so longer names are turned
  // away early. During a composition the keys are not handled here at all.
  if (preedit || preview || name.empty() || name.size() > 10) return false;
  // The Linux text-editing keys become the keys below, or a content command.
  text_keys::EditorKey k = text_keys::translate(name, m, ctx.control);
  if (!k.command.empty()) return command(ctx, k.command);
  return key_map(k.name, k.mods);
}

bool CodeView::key_map(std::string_view name, Mods m) {
  if (m.command && name == "]") {
    shift(false);
    return true;
  }
  if (m.command && name == "[") {
    shift(true);
    return true;
  }
  if (m.command && name == "/") {
    toggle_comment();
    return true;
  }
  // Must come after the bracket and slash shortcuts, which are single characters themselves. Other
  // single characters are reported as not handled.
  if (one_char(name)) return false;
  const LinePos text_end{lines.size() - 1, lines[lines.size() - 1].size()};
  const LinePos line_end{caret.line, lines[caret.line].size()};
  if (name == "Tab") {
    tab(m.shift);
  } else if (name == "Enter") {
    enter();
  } else if (name == "Backspace" || name == "Delete") {
    erase(name == "Delete", m);
  } else if (name == "Escape") {
    anchor = caret;
  } else if (name == "Home") {
    goal_col.reset();
    move_to(m.command ? LinePos{0, 0} : home(), m.shift);
  } else if (name == "End") {
    goal_col.reset();
    move_to(m.command ? text_end : line_end, m.shift);
  } else if (name == "ArrowUp") {
    move_to(m.command ? LinePos{0, 0} : vertical(-1), m.shift);
  } else if (name == "ArrowDown") {
    move_to(m.command ? text_end : vertical(1), m.shift);
  } else if (name == "ArrowLeft" || name == "ArrowRight") {
    const bool left = name == "ArrowLeft";
    goal_col.reset();
    // A plain arrow with a selection only collapses it to the edge on that side; with a modifier
    // the caret moves on from where it is.
    if (has_selection() && !m.shift && !m.option && !m.command) {
      auto [s, e] = ordered();
      move_to(left ? s : e, false);
    } else if (m.command) {
      move_to(left ? home() : line_end, m.shift);
    } else if (m.option) {
      move_to(left ? word_left(lines, lines.size(), caret) : word_right(lines, lines.size(), caret), m.shift);
    } else {
      move_to(left ? prev_pos(lines, lines.size(), caret) : next_pos(lines, lines.size(), caret), m.shift);
    }
  } else if (name == "PageUp" || name == "PageDown") {
    move_to(page(name == "PageUp" ? -1 : 1), m.shift);
  } else {
    return false;
  }
  return true;
}

bool CodeView::copy(platform::Clipboard* clipboard) const {
  // Without a selection the caret's whole line is copied with a line break, matching what cut
  // takes.
  if (!has_selection()) return clip_set(clipboard, lines[caret.line] + "\n");
  auto [s, e] = ordered();
  std::string text;
  for (uint64_t i = s.line; i <= e.line; ++i) {
    const std::string& line = lines[i];
    size_t a = i == s.line ? s.col : 0;
    // The first and last line are cut at the selection's ends and those between are taken whole,
    // with one '\n' between lines and none at the end.
    size_t b = i == e.line ? e.col : line.size();
    if (i > s.line) text += '\n';
    text.append(line, a, b - a);
  }
  return clip_set(clipboard, text);
}

bool CodeView::command(ViewCtx& ctx, std::string_view id) {
  // Stands before the preview check because a page can be run from the preview too, while the
  // other commands need the visible code.
  if (id == "run") {
    if (kind != Kind::HtmlPage || !header) return false;
    run(ctx);
    return true;
  }
  if (preview) return false;
  if (id == "copy") {
    copy(ctx.clipboard);
  } else if (id == "cut") {
    if (read_only) {
      copy(ctx.clipboard);
      return true;
    }
    // A clipboard that refused the text keeps it in place: a cut never loses text.
    if (!copy(ctx.clipboard)) return true;
    // Nothing was selected, so the whole line was copied; the selection is now stretched over it
    // and its line break. The last line has no break after it, so only its content is removed and
    // an empty line remains.
    if (!has_selection()) {
      anchor = {caret.line, 0};
      caret =
          caret.line + 1 < lines.size() ? LinePos{caret.line + 1, 0} : LinePos{caret.line, lines[caret.line].size()};
    }
    snapshot();
    delete_sel();
    finish();
  } else if (id == "paste" || id == "pastePlain") {
    std::optional<std::string> text = ctx.clipboard ? ctx.clipboard->text() : std::nullopt;
    if (text && !read_only) {
      snapshot();
      std::string plain;
      plain.reserve(text->size());
      for (size_t i = 0; i < text->size(); ++i)
        if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')) plain += (*text)[i];
      insert_raw(plain);
      finish();
    }
  } else if (id == "undo") {
    undo();
  } else if (id == "redo") {
    redo();
  } else if (id == "indent") {
    shift(false);
  } else if (id == "outdent") {
    shift(true);
  } else if (id == "comment") {
    toggle_comment();
  } else if (id == "zoomIn") {
    // A changed size is enough: the next measure sees that it differs from the measured one and
    // works out the character width again.
    font_size = std::min(font_size + 1, 36.0f);
  } else if (id == "zoomOut") {
    font_size = std::max(font_size - 1, 8.0f);
  } else if (id == "zoom100") {
    font_size = 13;
  } else if (id == "selectAll") {
    anchor = {0, 0};
    caret = {lines.size() - 1, lines[lines.size() - 1].size()};
    // reveal is not set, so selecting everything leaves the scroll position as it was.
    typing = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace views::code
