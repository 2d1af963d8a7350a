// The find and replace bar and the link bar: opening and closing, the search kept in step with
// the query and the document, the bar buttons and text entry into the focused field.
#include <algorithm>

#include "base/text.h"
#include "base/tr.h"
#include "doc-core/find.h"
#include "platform/clipboard.h"
#include "views/chrome/chrome.h"

namespace docui {
namespace {

// Compares single bytes with ASCII blanks, which never occur inside a multi-byte UTF-8 character.
// Text made of blanks alone becomes empty.
std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Replaces characters [from, to) of a field.
void erase_chars(std::string& s, size_t from, size_t to) {
  // Positions count characters and are turned into byte offsets first, so a multi-byte letter is
  // removed whole. An empty or reversed range removes nothing.
  const size_t a = model::byte_at(s, from), b = model::byte_at(s, to);
  if (a < b) s.erase(a, b - a);
}

}  // namespace

// Opens the find bar or reuses the open one. A selection within one paragraph becomes the query; a
// bare caret or a selection across paragraphs leaves the query as it was.
void DocChrome::open_find(bool replace, editor::Editor& ed) {
  std::optional<std::string> query;
  const editor::Sel& s = ed.sel;
  if (s.anchor.slot == s.focus.slot && s.anchor.offset != s.focus.offset) {
    // The anchor lies after the focus when the selection was made backwards, so the two are put in
    // order.
    const size_t start = std::min(s.anchor.offset, s.focus.offset), end = std::max(s.anchor.offset, s.focus.offset);
    if (const model::Para* p = ed.doc.para(s.anchor.slot)) {
      // Offsets past the paragraph's end count as its end.
      const std::string text = p->text();
      const size_t a = model::byte_at(text, start), b = model::byte_at(text, end);
      query = text.substr(a, b - a);
    }
  }
  const bool show_replace = replace && !viewing;
  // The link bar uses the same `bar` member with its address in fields[0], so it is replaced by a
  // fresh bar. An open find bar keeps its query and options.
  if (!bar || bar->link) {
    bar = Bar{};
    bar->replace_open = show_replace;
  } else {
    bar->replace_open = show_replace;
    bar->focus = 0;
  }
  if (query) {
    bar->fields[0] = *query;
    bar->carets[0] = model::char_len(*query);
  }
  field_focus = true;
  // Forced, because the selection may have moved while query and document stayed the same, and the
  // current match is chosen from it.
  refind(ed, true);
}

// Replaces whatever bar is open and starts with the link of the present format, or an empty field
// when there is none.
void DocChrome::open_link(editor::Editor& ed) {
  Bar b;
  b.fields[0] = ed.format().marks.link.value_or("");
  b.carets[0] = model::char_len(b.fields[0]);
  b.searched_version = 0;
  b.link = true;
  bar = std::move(b);
  field_focus = true;
}

// The matches live in the editor, not in the bar, so they have to be cleared separately.
void DocChrome::close_find(editor::Editor& ed) {
  bar.reset();
  field_focus = false;
  ed.find_matches.clear();
  ed.find_current.reset();
}

// Brings the editor's matches in step with the query. Without force it returns early when neither
// the document version nor the key has changed, which also leaves the current match where stepping
// put it.
void DocChrome::refind(editor::Editor& ed, bool force) {
  if (!bar || bar->link) return;
  // The key joins the query and both options: "ab" with only match_case set gives "ab", a zero
  // byte, then "10".
  std::string key = bar->fields[0];
  key += '\0';
  key += bar->match_case ? '1' : '0';
  key += bar->match_marks ? '1' : '0';
  if (!force && ed.version == bar->searched_version && key == bar->search_key) return;
  bar->searched_version = ed.version;
  bar->search_key = std::move(key);
  ed.find_current.reset();
  if (bar->fields[0].empty()) {
    ed.find_matches.clear();
    return;
  }
  ed.find_matches = find::find_doc(ed.doc, bar->fields[0], bar->match_case, bar->match_marks);
  if (ed.find_matches.empty()) return;
  const model::Pos from = ed.sel.start();
  // The current match is the first one starting at or after the selection. Index 0 stands when all
  // of them lie before it: with matches at 3, 10 and 20, a selection at 12 picks index 2 and one
  // at 25 picks index 0.
  ed.find_current = 0;
  for (size_t i = 0; i < ed.find_matches.size(); ++i) {
    if (!(ed.find_matches[i].first < from)) {
      ed.find_current = i;
      break;
    }
  }
}

// Runs a bar button by id; field_key sends Enter and Escape here too. An unknown id does nothing.
void DocChrome::bar_run(std::string_view id, editor::Editor& ed) {
  if (id == "prev" || id == "next") {
    // Typing in the document may have outdated the matches, so they are refreshed before the step.
    refind(ed, false);
    ed.find_step(id == "prev" ? -1 : 1);
  } else if (id == "case" || id == "marks") {
    if (!bar) return;
    bool& flag = id == "case" ? bar->match_case : bar->match_marks;
    flag = !flag;
    refind(ed, true);
  } else if (id == "replace") {
    refind(ed, false);
    // A replacement changes the text, so the old match positions no longer hold and the search is
    // repeated before stepping on.
    if (ed.replace_current(bar ? std::string_view(bar->fields[1]) : std::string_view())) refind(ed, true);
    ed.find_step(1);
  } else if (id == "replaceAll") {
    if (!bar) return;
    const size_t n = ed.replace_all(bar->fields[0], bar->fields[1], bar->match_case, bar->match_marks);
    const std::string count = thousands(n);
    say(shell::lang_vi() ? "Đã thay " + count + " chỗ" : "Replaced " + count + " occurrences");
    refind(ed, true);
  } else if (id == "toggleRepl") {
    if (!bar) return;
    // The replace field can be closed at any time but opened only outside viewing mode. Focus
    // follows it: 1 when it opens, 0 otherwise.
    bar->replace_open = bar->replace_open ? false : !viewing;
    bar->focus = bar->replace_open ? 1 : 0;
  } else if (id == "apply") {
    // The field must be read before the bar is reset. Blank text reaches the command as an empty
    // string.
    ed.command("link", bar ? trim(bar->fields[0]) : std::string());
    bar.reset();
    field_focus = false;
  } else if (id == "close") {
    // Only a find bar clears the matches; closing the link bar leaves them alone.
    if (bar && !bar->link) {
      close_find(ed);
    } else {
      bar.reset();
      field_focus = false;
    }
  }
}

// Inserts at the caret of the focused field and ends any composition. Control characters are
// stripped first, and only the query field starts a search.
void DocChrome::type_text(std::string_view text, editor::Editor& ed) {
  if (!bar) return;
  bar->preedit.reset();
  const std::string clean = shell::strip_controls(text);
  const unsigned k = std::min(bar->focus, 1u);
  std::string& field = bar->fields[k];
  size_t& caret = bar->carets[k];
  // The caret counts characters and is held to the field's length before byte_at converts it. In
  // "đa" caret 1 is byte 2.
  caret = std::min(caret, model::char_len(field));
  field.insert(model::byte_at(field, caret), clean);
  caret += model::char_len(clean);
  if (k == 0) refind(ed, false);
}

void DocChrome::compose(std::string_view text) {
  if (!bar) return;
  // Unfinished composition text stays apart from the field, so it starts no search. Empty text
  // removes it.
  bar->preedit = text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void DocChrome::compose_end(std::string_view text, editor::Editor& ed) {
  if (!bar) return;
  bar->preedit.reset();
  // Committed text takes the same way as typed text; an empty result leaves the field unchanged.
  if (!text.empty()) type_text(text, ed);
}

// Handles a key for the focused field and returns false for one it has no use for. A bar must be
// open, since it is dereferenced unchecked.
bool DocChrome::field_key(std::string_view name, Mods mods, editor::Editor& ed) {
  // These references point into the bar. Enter in a link bar and Escape reset it, so nothing may
  // use them after those bar_run calls.
  Bar& b = *bar;
  const unsigned k = std::min(b.focus, 1u);
  std::string& field = b.fields[k];
  const size_t len = model::char_len(field);
  size_t& caret = b.carets[k];
  caret = std::min(caret, len);
  bool edited = false;
  if (mods.command && (name == "a" || name == "A")) {
    caret = len;
  } else if (mods.command && (name == "c" || name == "C" || name == "x" || name == "X")) {
    // The field has no undo: a cut empties it only once the clipboard took the text.
    const bool copied = clipboard && clipboard->set(std::nullopt, field);
    // A field has no selection, so copy and cut both take its whole text.
    if (copied && (name == "x" || name == "X")) {
      field.clear();
      caret = 0;
      edited = true;
    }
  } else if (mods.command && (name == "v" || name == "V")) {
    std::string text = clipboard ? clipboard->text().value_or("") : "";
    // Each line-break character becomes a blank, so a CR LF pair pastes as two. type_text runs the
    // search itself, so `edited` stays false.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    type_text(text, ed);
  } else if (name == "Tab") {
    if (b.replace_open) b.focus = 1 - k;
  } else if (name == "Home" || name == "ArrowUp") {
    caret = 0;
  } else if (name == "End" || name == "ArrowDown") {
    caret = len;
  } else if (name == "ArrowLeft") {
    caret = mods.command ? 0 : caret > 0 ? caret - 1 : 0;
  } else if (name == "ArrowRight") {
    caret = mods.command ? len : std::min(caret + 1, len);
  } else if (name == "Backspace") {
    if (mods.command) {
      erase_chars(field, 0, caret);
      caret = 0;
    } else if (caret > 0) {
      erase_chars(field, caret - 1, caret);
      --caret;
    }
    // Also set when nothing was erased; refind then sees an unchanged key and returns.
    edited = true;
  } else if (name == "Delete") {
    if (caret < len) erase_chars(field, caret, caret + 1);
    edited = true;
  } else if (name == "Enter") {
    if (b.link) {
      bar_run("apply", ed);
    } else if (k == 1) {
      bar_run("replace", ed);
    } else {
      bar_run(mods.shift ? "prev" : "next", ed);
    }
  } else if (name == "Escape") {
    bar_run("close", ed);
  } else {
    return false;
  }
  // The replacement text has no part in the search, so only edits of field 0 lead to one. For a
  // link bar refind returns at once.
  if (edited && k == 0 && bar) refind(ed, false);
  return true;
}

}  // namespace docui
