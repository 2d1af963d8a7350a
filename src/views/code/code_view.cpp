/*
 * Builds the editor's text model, edits it and moves positions through it. Edits run from
 * insert_raw and delete_sel into splice or set_line, which change the lines together with three
 * caches: the width of each line, the count of lines per width and the lexer states. Undo and redo
 * swap in a whole text instead, and after_swap then repairs the same caches. Lexer states and the
 * widest line are worked out on demand, so an edit only has to drop what it made stale. The text
 * keeps at least one line, which caret arithmetic such as lines.size() - 1 relies on.
 */
#include "views/code/code_view.h"

#include <algorithm>
#include <limits>

#include "views/code/columns.h"

namespace views::code {

namespace {

// CRLF is chosen only if every line feed follows a carriage return. In a mixed text such as
// "a\r\nb\n" there are 2 line feeds but 1 pair, so it splits on "\n", "a\r" keeps its return, and
// source() can join the same bytes again. Empty text gives one empty line.
std::vector<std::string> split_lines(std::string_view text, bool& crlf) {
  size_t lf = 0, pairs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lf;
      if (i > 0 && text[i - 1] == '\r') ++pairs;
    }
  }
  crlf = pairs > 0 && pairs == lf;
  std::string_view sep = crlf ? "\r\n" : "\n";
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t q = text.find(sep, start);
    if (q == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, q - start));
    start = q + sep.size();
  }
  return out;
}

// Looks at the first 500 lines. Lines made only of spaces do not vote, as their width says nothing
// about nesting. A smallest indent of 4 or 8 gives four spaces; other widths, or no indented line
// at all, give two.
std::string choose_indent(const std::vector<std::string>& lines) {
  size_t tabs = 0, spaces = 0;
  size_t smallest = std::numeric_limits<size_t>::max();
  for (size_t i = 0; i < lines.size() && i < 500; ++i) {
    std::string_view ws = leading_ws(lines[i]);
    if (ws.empty()) continue;
    if (ws[0] == '\t') {
      ++tabs;
    } else if (ws.size() < lines[i].size()) {
      ++spaces;
      smallest = std::min(smallest, ws.size());
    }
  }
  if (tabs > spaces) return "\t";
  return smallest == 4 || smallest == 8 ? "    " : "  ";
}

}  // namespace

CodeView CodeView::build(Kind kind, Lang lang, std::string_view text, bool header) {
  CodeView v;
  std::vector<std::string> lines = split_lines(text, v.crlf);
  v.indent = choose_indent(lines);
  v.lines = Lines(std::move(lines));
  v.kind = kind;
  v.lang = lang;
  v.header = header;
  v.states = {start_state(lang)};
  v.index_all();
  return v;
}

// Kind::Script without a header makes has_preview() false, so set_read_only later acts on
// read_only and not on the preview.
CodeView CodeView::viewer(std::string_view file_name, std::string_view text) {
  std::string ext = ext_of(file_name);
  Lang lang = Lang::Plain;
  for (auto e : {"htm", "html", "xhtml", "xml", "svg", "vue"})
    if (ext == e) lang = Lang::Html;
  for (auto e : {"js", "ts", "mjs", "cjs", "jsx", "tsx", "json"})
    if (ext == e) lang = Lang::Js;
  if (ext == "css") lang = Lang::Css;
  CodeView v = build(Kind::Script, lang, text, false);
  v.read_only = true;
  return v;
}

std::pair<LinePos, LinePos> CodeView::ordered() const {
  return caret < anchor ? std::pair{caret, anchor} : std::pair{anchor, caret};
}

void CodeView::index_all() {
  cols_.assign(lines.size(), 0);
  col_count_.clear();
  for (size_t i = 0; i < lines.size(); ++i) index_add(i);
}

void CodeView::index_add(size_t i) {
  cols_[i] = static_cast<uint32_t>(col_of(lines[i], lines[i].size()));
  ++col_count_[cols_[i]];
}

// Works from the stored width, so it must run before cols_[i] is overwritten or erased. Dropping a
// width whose count reaches zero keeps the map's last key equal to the widest line.
void CodeView::index_remove(size_t i) {
  auto it = col_count_.find(cols_[i]);
  if (it != col_count_.end() && --it->second == 0) col_count_.erase(it);
}

// Keeps the state at the start of the given line, since that depends only on the lines above it.
void CodeView::cut_states(size_t line) {
  if (states.size() > line + 1) states.resize(line + 1);
}

void CodeView::splice(size_t first, size_t count, std::vector<std::string> repl) {
  ++version_;
  if (count == 1 && repl.size() == 1 && first < lines.size()) {
    set_line(first, std::move(repl[0]));
    return;
  }
  cut_states(first);
  widest.reset();
  // Limits the range to existing lines, so that the erasures below stay within both lines and
  // cols_.
  count = std::min(count, lines.size() - std::min(first, lines.size()));
  for (size_t i = first; i < first + count; ++i) index_remove(i);
  size_t added = repl.size();
  lines.erase(first, first + count);
  lines.insert(first, std::move(repl));
  cols_.erase(cols_.begin() + first, cols_.begin() + first + count);
  cols_.insert(cols_.begin() + first, added, 0);
  for (size_t i = first; i < first + added; ++i) index_add(i);
  // Replacing all lines by nothing leaves one empty line, with its width indexed.
  if (lines.size() == 0) {
    lines.insert(0, {std::string()});
    cols_.assign(1, 0);
    index_add(0);
  }
}

void CodeView::set_line(size_t i, std::string text) {
  ++version_;
  cut_states(i);
  widest.reset();
  index_remove(i);
  lines.mut(i) = std::move(text);
  index_add(i);
}

// Joins what precedes the selection on its first line to what follows it on its last, then
// replaces all the lines it touches by that one.
void CodeView::delete_sel() {
  if (!has_selection()) return;
  auto [start, end] = ordered();
  std::string joined = lines[start.line].substr(0, start.col) + lines[end.line].substr(end.col);
  splice(start.line, end.line - start.line + 1, {std::move(joined)});
  caret = anchor = start;
}

void CodeView::insert_raw(std::string_view text) {
  delete_sel();
  size_t line = caret.line;
  const std::string& cur = lines[line];
  std::string head = cur.substr(0, caret.col);
  std::string tail = cur.substr(caret.col);
  std::vector<std::string> out;
  size_t start = 0;
  bool first = true;
  while (true) {
    size_t q = text.find('\n', start);
    std::string_view piece = text.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
    if (first) {
      head += piece;
      out.push_back(std::move(head));
      first = false;
    } else {
      while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      out.emplace_back(piece);
    }
    if (q == std::string_view::npos) break;
    start = q + 1;
  }
  // The end is taken before the tail is added, so the caret lands after the inserted text.
  // Inserting "x\ny" at 2 in "abcd" makes "abx" and "y", puts the caret at 1 on the second line,
  // and then completes that line to "ycd".
  LinePos end{line + out.size() - 1, out.back().size()};
  out.back() += tail;
  splice(line, 1, std::move(out));
  caret = anchor = end;
}

LinePos CodeView::next_pos(const Lines& lines, size_t count, LinePos p) {
  const std::string& s = lines[p.line];
  if (p.col >= s.size()) return p.line + 1 < count ? LinePos{p.line + 1, 0} : p;
  return {p.line, cluster_end(s, p.col)};
}

LinePos CodeView::prev_pos(const Lines& lines, size_t count, LinePos p) {
  if (p.col == 0) return p.line == 0 ? LinePos{0, 0} : LinePos{p.line - 1, lines[p.line - 1].size()};
  const std::string& s = lines[p.line];
  size_t i = std::min<size_t>(p.col, s.size());
  // Steps back until it reaches a character that is neither a mark nor preceded by a zero-width
  // joiner, so a letter with its accents or a joined emoji is passed in one move.
  while (i > 0) {
    size_t j = prev_char_start(s, i);
    size_t k = j;
    char32_t c = next_char(s, k);
    i = j;
    bool after_joiner = false;
    if (i > 0) {
      size_t b = prev_char_start(s, i);
      size_t bb = b;
      after_joiner = next_char(s, bb) == 0x200D;
    }
    if (!is_mark(c) && !after_joiner) break;
  }
  return {p.line, i};
}

// Skips white space, then one run of word or of other characters: in "foo  bar" it goes from 0 to
// 3, then from 3 to 8. At the end of a line it moves to the next one.
LinePos CodeView::word_right(const Lines& lines, size_t count, LinePos p) {
  const std::string& s = lines[p.line];
  if (p.col >= s.size()) return next_pos(lines, count, p);
  size_t i = p.col;
  while (i < s.size()) {
    size_t j = i;
    if (!is_white(next_char(s, j))) break;
    i = j;
  }
  if (i >= s.size()) return {p.line, s.size()};
  size_t j = i;
  bool word = is_word(next_char(s, j));
  while (i < s.size()) {
    size_t k = i;
    char32_t c = next_char(s, k);
    if (is_white(c) || is_word(c) != word) break;
    i = k;
  }
  return {p.line, i};
}

LinePos CodeView::word_left(const Lines& lines, size_t count, LinePos p) {
  if (p.col == 0) return p.line == 0 ? LinePos{0, 0} : LinePos{p.line - 1, lines[p.line - 1].size()};
  const std::string& s = lines[p.line];
  size_t i = std::min<size_t>(p.col, s.size());
  while (i > 0) {
    size_t j = prev_char_start(s, i);
    size_t k = j;
    if (!is_white(next_char(s, k))) break;
    i = j;
  }
  if (i == 0) return {p.line, 0};
  size_t j = prev_char_start(s, i);
  size_t k = j;
  bool word = is_word(next_char(s, k));
  while (i > 0) {
    size_t b = prev_char_start(s, i);
    size_t bb = b;
    char32_t c = next_char(s, bb);
    if (is_white(c) || is_word(c) != word) break;
    i = b;
  }
  return {p.line, i};
}

// Goes to the end of the indentation, or to column 0 if the caret is already there, so repeated
// calls alternate.
LinePos CodeView::home() const {
  size_t ws = leading_ws(lines[caret.line]).size();
  return {caret.line, caret.col == ws ? 0 : ws};
}

// The goal column is set on the first step and kept until something resets it, so moving from
// column 20 through a line of 5 columns returns to 20 on the next long line. Steps outside the
// text go to its start or end.
LinePos CodeView::vertical(int step) {
  if (!goal_col) goal_col = static_cast<float>(col_of(lines[caret.line], caret.col));
  int64_t target = static_cast<int64_t>(caret.line) + step;
  if (target < 0) return {0, 0};
  if (static_cast<uint64_t>(target) >= lines.size()) return {lines.size() - 1, lines[lines.size() - 1].size()};
  auto t = static_cast<uint64_t>(target);
  return {t, byte_at_col(lines[t], *goal_col)};
}

void CodeView::snapshot() { history().push(Snap{lines, caret, anchor}); }

LinePos CodeView::clamp(LinePos p) const {
  p.line = std::min<uint64_t>(p.line, lines.size() - 1);
  p.col = floor_boundary(lines[p.line], p.col);
  return p;
}

void CodeView::after_swap(const Lines& replaced) {
  // Only the lines between the shared head and the shared tail are measured again.
  const size_t head = Lines::first_difference(replaced, lines);
  // The tail may only use lines that the head has not claimed. Going from two equal lines to
  // three, the head takes 2, the tail is limited to 0, and exactly one width is inserted.
  const size_t tail = Lines::common_suffix(replaced, lines, std::min(replaced.size(), lines.size()) - head);
  cut_states(head);
  widest.reset();
  for (size_t i = head; i < replaced.size() - tail; ++i) index_remove(i);
  cols_.erase(cols_.begin() + static_cast<ptrdiff_t>(head), cols_.end() - static_cast<ptrdiff_t>(tail));
  cols_.insert(cols_.begin() + static_cast<ptrdiff_t>(head), lines.size() - tail - head, 0);
  for (size_t i = head; i < lines.size() - tail; ++i) index_add(i);
  typing = false;
  dirty = true;
  reveal = true;
  goal_col.reset();
}

// The returned snapshot takes caret and anchor before they are overwritten; the restored ones are
// clamped against the new lines, which must therefore be in place first.
Snap CodeView::swap_in(Snap s) {
  Lines replaced = std::move(lines);
  lines = std::move(s.lines);
  ++version_;
  after_swap(replaced);
  Snap back{std::move(replaced), caret, anchor};
  caret = clamp(s.caret);
  anchor = clamp(s.anchor);
  return back;
}

void CodeView::undo() {
  if (!read_only) history().undo([this](Snap s) { return swap_in(std::move(s)); });
}

void CodeView::redo() {
  if (!read_only) history().redo([this](Snap s) { return swap_in(std::move(s)); });
}

bool CodeView::take_dirty() {
  bool d = dirty;
  dirty = false;
  return d;
}

std::string CodeView::source() const {
  std::string_view sep = crlf ? "\r\n" : "\n";
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += sep;
    out += lines[i];
  }
  return out;
}

std::string CodeView::status_text(bool vietnamese) const {
  return " — " + std::to_string(lines.size()) + (vietnamese ? " dòng" : " lines");
}

St CodeView::state_at(size_t i) {
  i = std::min(i, lines.size());
  while (states.size() <= i) {
    size_t k = states.size();
    states.push_back(lex_line(lines[k - 1], states.back()).end);
  }
  return states[i];
}

uint64_t CodeView::max_cols() {
  if (!widest) widest = col_count_.empty() ? 0 : col_count_.rbegin()->first;
  return *widest;
}

}  // namespace views::code
