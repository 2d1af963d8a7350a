// Editing operations of the page editor: the two primitives every edit goes through,
// typing with its undo runs, input-method composition, clipboard, inline marker toggling and
// block type changes.
#include <algorithm>

#include "md/md_editor.h"
#include "md/md_kinds.h"
#include "md/md_text.h"

namespace md {

// Closes a text change and ends any typing run, so the next type_text takes a snapshot of its own.
// Operations call it last, after the caret is in place.
void MdEditor::edited() {
  typing = false;
  dirty = reveal_caret = true;
  goal_x.reset();
}

void MdEditor::delete_sel() {
  if (caret == anchor) return;
  auto [s, e] = sel_range();
  if (s.line == e.line) {
    lines.edit(s.line).erase(s.column, e.column - s.column);
  } else {
    // The tail is copied before the first line is changed. With "abc" and "def" selected from
    // column 1 to column 2 of the next line, the tail is "f" and the first line becomes "af".
    std::string tail = lines[e.line].substr(e.column);
    std::string& first = lines.edit(s.line);
    first.resize(s.column);
    first += tail;
    lines.erase(s.line + 1, e.line + 1);
  }
  caret = anchor = s;
}

void MdEditor::insert_raw(std::string_view t) {
  delete_sel();
  // Read only after delete_sel, which moves the caret to the start of the removed selection.
  const std::size_t l = caret.line, c = caret.column;
  std::size_t nl = t.find('\n');
  if (nl == std::string_view::npos) {
    lines.edit(l).insert(c, t);
    caret = anchor = {l, c + t.size()};
    return;
  }
  std::string& line = lines.edit(l);
  // The text after the caret is cut off here and joined to the last inserted piece. Inserting
  // "x\ny" into "abcd" at column 2 gives "abx" and "ycd", with the caret at column 1 of the second
  // line.
  std::string tail = line.substr(c);
  line.resize(c);
  line.append(t.substr(0, nl));
  std::vector<std::string> added;
  std::size_t start = nl + 1;
  while (true) {
    std::size_t next = t.find('\n', start);
    std::string_view piece = t.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    added.emplace_back(text::strip_cr(piece));
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  const std::size_t last = l + added.size();
  // Measured before the tail is appended, so that the caret lands between the inserted text and
  // the tail.
  const std::size_t col = added.back().size();
  added.back() += tail;
  lines.insert(l + 1, std::move(added));
  caret = anchor = {last, col};
}

void MdEditor::type_text(std::string_view t) {
  if (read_only) return;
  // One snapshot serves a whole typing run. A space ends the run but still belongs to it: typing
  // "ab cd" key by key makes one undo step of "ab " and another of "cd".
  if (!typing || has_selection()) snapshot();
  insert_raw(t);
  typing = t.find(' ') == std::string_view::npos;
  dirty = reveal_caret = true;
  goal_x.reset();
}

void MdEditor::compose_update(std::string_view preedit) {
  if (read_only) return;
  std::size_t l, c, n;
  // The first preedit takes the snapshot and removes the selection. Later ones replace the
  // previous preedit in place, without another snapshot.
  if (!composing || composing->line >= lines.size()) {
    snapshot();
    delete_sel();
    l = caret.line;
    c = caret.column;
    n = 0;
  } else {
    l = composing->line;
    const std::size_t len = lines[l].size();
    // Start and length are clamped to the line as it is now, because replace throws when the start
    // lies past the end.
    c = std::min(composing->start, len);
    n = std::min(composing->len, len - c);
  }
  lines.edit(l).replace(c, n, preedit);
  if (preedit.empty()) composing.reset();
  else composing = Composing{l, c, preedit.size()};
  caret = anchor = {l, c + preedit.size()};
  reveal_caret = true;
}

void MdEditor::compose_end(std::string_view committed) {
  // Cleared even when the page is read-only, so no composition stays open after this call.
  std::optional<Composing> open = std::exchange(composing, std::nullopt);
  if (read_only) return;
  // No snapshot here: compose_update took one when the composition began, so preedit and committed
  // text undo as one step. Without an open composition the text is a plain insertion with its own
  // snapshot.
  if (open && open->line < lines.size()) {
    const std::size_t l = open->line, len = lines[l].size();
    const std::size_t c = std::min(open->start, len), n = std::min(open->len, len - c);
    lines.edit(l).replace(c, n, committed);
    caret = anchor = {l, c + committed.size()};
  } else {
    snapshot();
    insert_raw(committed);
  }
  edited();
}

void MdEditor::paste(std::string_view t) {
  if (read_only) return;
  snapshot();
  std::string clean;
  clean.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Drops a carriage return only before a line feed: "a\r\nb\rc" becomes "a\nb\rc".
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    clean += t[i];
  }
  insert_raw(clean);
  edited();
}

std::optional<std::string> MdEditor::copy() const {
  if (!has_selection()) return std::nullopt;
  return selected_text();
}

std::optional<std::string> MdEditor::cut() {
  if (!has_selection() || read_only) return std::nullopt;
  std::string t = selected_text();
  snapshot();
  delete_sel();
  // edited clears the typing flag, so it is saved and put back. Text typed right after a cut
  // inside a run therefore joins the cut's undo step.
  bool was_typing = typing;
  edited();
  typing = was_typing;
  return t;
}

namespace {

// Whether wrapping the text with a marker it begins and ends with takes that marker off. An
// italic star comes off a run of one star (italic) or three (bold italic) on each side; from a
// run of two (bold) it does not, so that italic is added to bold text instead of taking a star
// of its bold marker.
bool unwraps(std::string_view t, std::string_view marker) {
  if (marker != "*") return true;
  // For text made of stars alone both searches return npos. The clamp here, and npos + 1 wrapping
  // to 0 below, make each run the whole length.
  const std::size_t lead = std::min(t.find_first_not_of('*'), t.size());
  const std::size_t trail = t.size() - std::min(t.find_last_not_of('*') + 1, t.size());
  auto italic_run = [](std::size_t run) { return run == 1 || run == 3; };
  return italic_run(lead) && italic_run(trail);
}

}  // namespace

void MdEditor::wrap(std::string_view marker) {
  if (read_only) return;
  snapshot();
  const std::size_t m = marker.size();
  auto [s, e] = sel_range();
  // With nothing selected, a marker pair is inserted and the caret is placed between its halves.
  if (s == e) {
    std::string twice = std::string(marker) + std::string(marker);
    lines.edit(caret.line).insert(caret.column, twice);
    caret = anchor = {caret.line, caret.column + m};
  } else if (s.line == e.line) {
    std::string& line = lines.edit(s.line);
    std::string_view t = std::string_view(line).substr(s.column, e.column - s.column);
    // The length test keeps one marker from counting as both the opening and the closing one, as a
    // lone "*" would.
    if (t.size() >= 2 * m && t.starts_with(marker) && t.ends_with(marker) && unwraps(t, marker)) {
      // The length is saved because t views the line that the erasures change. The closing marker
      // goes first, so the opening one keeps its offset. "**ab**" at column 0 loses bytes 4 and 5,
      // then 0 and 1, and the caret ends at 2.
      std::size_t len = t.size();
      line.erase(s.column + len - m, m);
      line.erase(s.column, m);
      anchor = {s.line, s.column};
      caret = {s.line, s.column + len - 2 * m};
    } else {
      // Inserting at the end first keeps s.column valid. The selection then covers the markers
      // too, so that the same call can find them and take them off again.
      line.insert(e.column, marker);
      line.insert(s.column, marker);
      anchor = {s.line, s.column};
      caret = {s.line, e.column + 2 * m};
    }
  }
  edited();
}

namespace {

std::string type_marker(std::string_view type, std::size_t n) {
  if (type == "h1") return "# ";
  if (type == "h2") return "## ";
  if (type == "h3") return "### ";
  if (type == "ul") return "- ";
  if (type == "ol") return std::to_string(n) + ". ";
  if (type == "todo") return "- [ ] ";
  if (type == "quote") return "> ";
  // A type not listed has no marker, so set_type only strips the old one.
  return "";
}

}  // namespace

void MdEditor::set_type(std::string_view type) {
  if (read_only) return;
  snapshot();
  auto [s, e] = sel_range();
  const Pos old_caret = caret, old_anchor = anchor;
  for (std::size_t l = s.line; l <= e.line; ++l) {
    std::string& line = lines.edit(l);
    const std::size_t h = block_marker_end(line, kind_of(line));
    std::string mk = type_marker(type, l - s.line + 1);
    line = mk + line.substr(h);
    const long d = static_cast<long>(mk.size()) - static_cast<long>(h);
    auto shift = [&](Pos& p, const Pos& old) {
      if (old.line != l) return;
      // A position keeps its place in the text, but never lands inside the new marker. Replacing a
      // 3-byte marker with "- " moves column 4 to 3, while column 0 becomes 2. The sum is signed
      // because the shift can be negative.
      p.column = static_cast<std::size_t>(std::max(static_cast<long>(old.column) + d, static_cast<long>(mk.size())));
    };
    shift(caret, old_caret);
    shift(anchor, old_anchor);
  }
  edited();
}

}  // namespace md
