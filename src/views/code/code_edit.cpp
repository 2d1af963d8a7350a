// Editing operations of the code view: typed text, composition, Enter with automatic indentation,
// Backspace and Delete, Tab, indent and outdent, and comment toggling.
#include <algorithm>
#include <array>

#include "doc-core/utf8.h"
#include "views/code/code_view.h"
#include "views/code/columns.h"

namespace views::code {

namespace {

// True for an empty string as well, since the search then finds nothing either.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\f\v") == std::string_view::npos; }

std::string_view trim_end(std::string_view s) {
  size_t e = s.find_last_not_of(" \t\r\f\v");
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

// The name must already be in lower case, as opens_tag builds it, because the comparison is exact.
bool is_void(std::string_view name) {
  static constexpr std::array<std::string_view, 13> kVoid = {"br",   "hr",   "col",   "img",   "wbr",   "area",  "base",
                                                             "link", "meta", "embed", "input", "track", "source"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Whether the text before the caret ends with an opening tag that takes content.
bool opens_tag(std::string_view before) {
  // Reading the last character needs non-empty text; enter checks that before it calls.
  if (before.back() != '>' || before.ends_with("/>") || before.ends_with("-->")) return false;
  size_t lt = before.rfind('<');
  // The last '<' before the caret decides, so "<p><b>" is judged by "b" and "<p>text</p>" is
  // rejected at the slash that follows its last '<'.
  if (lt == std::string_view::npos) return false;
  size_t i = lt + 1;
  if (i < before.size() && (before[i] == '/' || before[i] == '!' || before[i] == '?')) return false;
  std::string name;
  while (i < before.size()) {
    char c = before[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) break;
    name += utf8::ascii_lower(c);
    ++i;
  }
  return !name.empty() && !is_void(name);
}

// The written marks carry a space next to the commented text, while the recognised ones do not, so
// "//x" counts as a comment just as "// x" does.
struct Marks {
  std::string_view open, close;    // written
  std::string_view topen, tclose;  // recognised
};

// The mode is the lexer's state at a line's start rather than the document's language, so script
// or style lines inside an HTML page get their own marks. Modes not named here fall through to the
// HTML marks.
Marks marks_for(uint8_t mode) {
  if (mode == Js || mode == JsComment || mode == Template) return {"// ", "", "//", ""};
  if (mode == Css || mode == CssComment) return {"/* ", " */", "/*", "*/"};
  return {"<!-- ", " -->", "<!--", "-->"};
}

// The sum is taken as signed and stops at 0, because an unsigned column would wrap to a huge value
// when more is removed than stands left of the position.
uint64_t moved(uint64_t col, int64_t delta) {
  int64_t c = static_cast<int64_t>(col) + delta;
  return c < 0 ? 0 : static_cast<uint64_t>(c);
}

}  // namespace

// Edits the lines in place and returns the signed byte change of each, in the same order, so
// callers can move caret and anchor along with the text.
std::vector<int64_t> shift_lines(std::vector<std::string>& lines, std::string_view unit, bool outdent) {
  std::vector<int64_t> deltas;
  deltas.reserve(lines.size());
  for (std::string& s : lines) {
    if (!outdent) {
      // A line that is empty or only whitespace gets no indentation and reports 0.
      if (leading_ws(s).size() < s.size()) {
        s.insert(0, unit);
        deltas.push_back(static_cast<int64_t>(unit.size()));
      } else {
        deltas.push_back(0);
      }
    } else if (!s.empty() && s[0] == '\t') {
      s.erase(0, 1);
      deltas.push_back(-1);
    } else {
      // Takes off at most one unit of spaces, and fewer if fewer are there: with a four-space
      // unit, "  x" loses two and reports -2. When the unit is a tab, up to four leading spaces
      // count as one level.
      size_t limit = unit == "\t" ? 4 : unit.size();
      size_t n = 0;
      while (n < s.size() && n < limit && s[n] == ' ') ++n;
      s.erase(0, n);
      deltas.push_back(-static_cast<int64_t>(n));
    }
  }
  return deltas;
}

// Shared ending of the edits. Clearing typing makes the next typed text take its own undo
// snapshot, and dropping goal_col makes the next vertical move start from the new column.
void CodeView::finish() {
  typing = false;
  dirty = true;
  reveal = true;
  goal_col.reset();
}

void CodeView::type_text(ViewCtx&, std::string_view text) {
  if (preview || read_only || text.empty()) return;
  // A run of typed characters shares the snapshot taken at its start; replacing a selection takes
  // a new one even in the middle of a run.
  if (!typing || has_selection()) snapshot();
  if (!has_selection() && (text == ")" || text == "]" || text == "}")) {
    const std::string& line = lines[caret.line];
    // A closing bracket typed at the end of a line holding only whitespace first drops one indent
    // level, so it lines up with the line that opened the block. With a four-space unit, a caret
    // at column 8 goes to 4 and the bracket lands there.
    if (!line.empty() && leading_ws(line).size() == line.size() && caret.col == line.size()) {
      std::vector<std::string> one{line};
      int64_t d = shift_lines(one, indent, true)[0];
      set_line(caret.line, std::move(one[0]));
      caret.col = moved(caret.col, d);
      anchor = caret;
    }
  }
  insert_raw(text);
  // A space or line break ends the run, so undo goes back roughly word by word. This must follow
  // insert_raw, as finish would clear the flag in every case.
  typing = text.find_first_of(" \n") == std::string_view::npos;
  dirty = true;
  reveal = true;
  goal_col.reset();
}

// The unfinished text lives in the line itself, and preedit records which bytes it takes up, so
// each update replaces the previous one. Only the first update takes a snapshot and deletes the
// selection, which makes the composition one undo step.
void CodeView::compose_update(ViewCtx&, std::string_view text) {
  if (read_only || preview) return;
  if (!preedit) {
    if (text.empty()) return;
    snapshot();
    delete_sel();
    preedit = Preedit{caret.line, caret.col, 0};
  }
  Preedit pe = *preedit;
  std::string line = lines[pe.line];
  line.replace(pe.start, pe.len, text);
  set_line(pe.line, std::move(line));
  // An empty update removes the composed text and ends the composition; a later non-empty one
  // would start again with a new snapshot.
  if (text.empty()) preedit.reset();
  else preedit = Preedit{pe.line, pe.start, text.size()};
  caret = anchor = LinePos{pe.line, pe.start + text.size()};
  reveal = true;
  dirty = true;
}

// With a composition open, the final text replaces the composed bytes under the snapshot already
// taken. Without one, the text is inserted like an ordinary edit with its own snapshot.
void CodeView::compose_end(ViewCtx&, std::string_view text) {
  if (read_only || preview) {
    preedit.reset();
    return;
  }
  if (preedit) {
    Preedit pe = *preedit;
    preedit.reset();
    std::string line = lines[pe.line];
    line.replace(pe.start, pe.len, text);
    set_line(pe.line, std::move(line));
    caret = anchor = LinePos{pe.line, pe.start + text.size()};
  } else {
    if (text.empty()) return;
    snapshot();
    insert_raw(text);
  }
  finish();
}

void CodeView::enter() {
  if (read_only) return;
  snapshot();
  delete_sel();
  // A copy, because the insertions below change lines while the text before and after the caret is
  // still being read.
  const std::string line = lines[caret.line];
  const size_t c = caret.col;
  // Only the whitespace left of the caret is carried over, so Enter at column 2 of a line indented
  // by 4 carries 2.
  std::string carried(leading_ws(line).substr(0, c));
  std::string_view before = trim_end(std::string_view(line).substr(0, c));
  bool block = !before.empty() && (before.back() == '(' || before.back() == '[' || before.back() == '{' ||
                                   (lang == Lang::Html && opens_tag(before)));
  std::string text = "\n" + carried;
  if (block) {
    std::string inner = carried + indent;
    std::string_view rest = std::string_view(line).substr(c);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\f\v")));
    // Between an opener and its closer, as in "{|}", two breaks are inserted: the closer goes to
    // its own line at the old indentation and the caret is put back on the indented line between
    // them.
    if (rest.starts_with(")") || rest.starts_with("]") || rest.starts_with("}") || rest.starts_with("</")) {
      insert_raw("\n" + inner + "\n" + carried);
      caret = anchor = LinePos{caret.line - 1, inner.size()};
      finish();
      return;
    }
    text = "\n" + inner;
  }
  insert_raw(text);
  std::string_view after = std::string_view(lines[caret.line]).substr(caret.col);
  size_t ws = leading_ws(after).size();
  // Whitespace that stood right of the caret is removed so it does not add to the carried
  // indentation. If nothing else follows, it is left alone.
  if (ws > 0 && !blank(after)) {
    std::string s = lines[caret.line];
    s.erase(caret.col, ws);
    set_line(caret.line, std::move(s));
  }
  finish();
}

// Without a selection, the anchor is first moved to the far end of what should go, so every case
// ends in the same delete_sel.
void CodeView::erase(bool forward, Mods mods) {
  if (read_only) return;
  snapshot();
  if (!has_selection()) {
    const std::string& line = lines[caret.line];
    const size_t n = lines.size();
    if (!forward) {
      if (mods.command) {
        anchor = {caret.line, 0};
      } else if (mods.option) {
        anchor = word_left(lines, n, caret);
      } else if (caret.col == 0 || indent == "\t") {
        anchor = prev_pos(lines, n, caret);
      } else if (line.find_first_not_of(' ') >= caret.col) {
        size_t c = caret.col, u = indent.size();
        // Inside leading spaces, Backspace goes to the previous indent stop: with a unit of 4,
        // column 6 goes to 4, 5 to 4 and 4 to 0. Column 0 was handled above, so c - 1 cannot wrap.
        anchor = {caret.line, c - ((c - 1) % u) - 1};
      } else {
        anchor = prev_pos(lines, n, caret);
      }
    } else if (mods.command) {
      anchor = {caret.line, line.size()};
    } else if (mods.option) {
      anchor = word_right(lines, n, caret);
    } else {
      anchor = next_pos(lines, n, caret);
    }
  }
  delete_sel();
  finish();
}

void CodeView::tab(bool outdent) {
  if (read_only) return;
  // A selection within one line is replaced by the inserted tab or spaces; one spanning several
  // lines has its lines shifted instead.
  if (outdent || caret.line != anchor.line) {
    shift(outdent);
    return;
  }
  snapshot();
  std::string text = "\t";
  if (indent != "\t") {
    LinePos start = ordered().first;
    uint64_t u = indent.size();
    // Fills up to the next indent stop, measured in display columns so that earlier tabs count at
    // their full width: at column 6 with a unit of 4, two spaces are inserted.
    text.assign(u - col_of(lines[start.line], start.col) % u, ' ');
  }
  insert_raw(text);
  finish();
}

namespace {
// The lines an indent, outdent or comment toggle acts on: the selection's lines, leaving out a
// last line that the selection only reaches at its start.
std::pair<size_t, size_t> line_range(LinePos a, LinePos b) {
  size_t first = a.line, last = b.line;
  if (last > first && b.col == 0) --last;
  return {first, last};
}
}  // namespace

void CodeView::shift(bool outdent) {
  if (read_only) return;
  snapshot();
  auto [s, e] = ordered();
  auto [first, last] = line_range(s, e);
  std::vector<std::string> range;
  // Works on copies, so that set_line is called only for the lines that really changed.
  for (size_t i = first; i <= last; ++i) range.push_back(lines[i]);
  std::vector<int64_t> deltas = shift_lines(range, indent, outdent);
  for (size_t i = first; i <= last; ++i)
    if (deltas[i - first] != 0) set_line(i, std::move(range[i - first]));
  cut_states(first);
  widest.reset();
  for (LinePos* p : {&caret, &anchor}) {
    // Each end of the selection moves by its own line's change. An end on a last line that was
    // left out keeps its column.
    if (p->line >= first && p->line <= last) p->col = moved(p->col, deltas[p->line - first]);
    *p = clamp(*p);
  }
  finish();
}

void CodeView::toggle_comment() {
  if (read_only) return;
  auto [s, e] = ordered();
  auto [first, last] = line_range(s, e);
  // The first line's mode picks the marks for the whole range, even if later lines are in another
  // language.
  Marks m = marks_for(state_at(first).mode);
  bool commented = true;
  size_t least = std::string::npos;
  for (size_t i = first; i <= last; ++i) {
    std::string_view line = lines[i];
    // Blank lines neither decide the direction nor lower the common indentation, and the second
    // pass leaves them untouched.
    if (blank(line)) continue;
    least = std::min(least, leading_ws(line).size());
    std::string_view rest = trim_end(line.substr(leading_ws(line).size()));
    // The marks are removed only if every non-blank line has them; one uncommented line makes the
    // whole range gain another layer, which the next toggle takes off again.
    if (!rest.starts_with(m.topen) || !rest.ends_with(m.tclose)) commented = false;
  }
  if (least == std::string::npos) least = 0;
  snapshot();
  for (size_t i = first; i <= last; ++i) {
    const std::string old = lines[i];
    if (blank(old)) continue;
    std::string out;
    int64_t d = 0;
    if (commented) {
      std::string_view ws = leading_ws(old);
      std::string rest(trim_end(std::string_view(old).substr(ws.size())));
      rest.erase(0, m.topen.size());
      if (rest.starts_with(' ')) rest.erase(0, 1);
      if (!m.tclose.empty()) {
        if (rest.size() >= m.tclose.size()) rest.erase(rest.size() - m.tclose.size());
        if (rest.ends_with(' ')) rest.pop_back();
      }
      out = std::string(ws) + rest;
      d = static_cast<int64_t>(out.size()) - static_cast<int64_t>(old.size());
    } else {
      // The opening mark goes in at the smallest indentation of the range, so the marks line up
      // and deeper lines keep their relative indentation after it.
      out = old.substr(0, least) + std::string(m.open) + old.substr(least) + std::string(m.close);
      d = static_cast<int64_t>(out.size()) - static_cast<int64_t>(old.size());
    }
    const int64_t k = static_cast<int64_t>(m.open.size());
    for (LinePos* p : {&caret, &anchor}) {
      if (p->line != i) continue;
      if (commented) p->col = moved(p->col, std::min(d, k));
      else if (p->col >= least) p->col = moved(p->col, std::min(d, k));
    }
    set_line(i, std::move(out));
  }
  cut_states(first);
  widest.reset();
  caret = clamp(caret);
  anchor = clamp(anchor);
  finish();
}

}  // namespace views::code
