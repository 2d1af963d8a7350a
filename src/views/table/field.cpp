/*
 * Implements a single-line text editor as a plain value: the text, a caret and an anchor that span
 * the selection, and an optional range for an open composition. Typing and keys replace or move
 * the selection, and caret steps go through next and prev so that offsets stay on character
 * boundaries. While a composition is open, key refuses all input, and compose and compose_end
 * rewrite the provisional range until it closes.
 */
#include "views/table/field.h"

#include <cmath>
#include <vector>

#include "render/fonts.h"
#include "views/table/utf8.h"

namespace views::table {

namespace {

bool space_at(std::string_view s, size_t i, size_t& len) {
  // A malformed byte reads as -1, which is no White_Space.
  return ::utf8::is_space(static_cast<char32_t>(model::utf8::decode(s, i, len)));
}

}  // namespace

Field Field::at_end(std::string text) {
  Field f;
  f.text = std::move(text);
  f.caret = f.anchor = f.text.size();
  return f;
}

void Field::select_all() {
  anchor = 0;
  caret = text.size();
}

size_t Field::next(std::string_view s, size_t i) { return ::utf8::next_boundary(s, i); }

size_t Field::prev(std::string_view s, size_t i) { return ::utf8::prev_boundary(s, i); }

// Skips blanks first and then the word before them: from the end of "ab cd  " it lands on offset
// 3.
size_t Field::word_left(std::string_view s, size_t i) {
  size_t len;
  while (i > 0) {
    size_t p = prev(s, i);
    if (!space_at(s, p, len)) break;
    i = p;
  }
  while (i > 0) {
    size_t p = prev(s, i);
    if (space_at(s, p, len)) break;
    i = p;
  }
  return i;
}

// Skips blanks and then the word, so it stops at the word's end: from offset 2 in "ab cd" it goes
// to 5.
size_t Field::word_right(std::string_view s, size_t i) {
  size_t len;
  while (i < s.size() && space_at(s, i, len)) i = next(s, i);
  while (i < s.size() && !space_at(s, i, len)) i = next(s, i);
  return i;
}

size_t chars_before(std::string_view s, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes && i < s.size(); i = Field::next(s, i)) ++n;
  return n;
}

// Walks the boundaries and the measured stops side by side, with k counting the boundaries passed.
// On a tie the earlier boundary wins.
size_t Field::index_at(std::string_view s, float x, Fonts& fonts) {
  if (s.empty()) return 0;
  std::vector<float> stops = fonts.stops("13px sans-serif", s);
  size_t best = 0, k = 0;
  float best_d = INFINITY;
  for (size_t i = 0;; i = next(s, i), ++k) {
    float sx = k < stops.size() ? stops[k] : 0;
    float d = std::fabs(sx - x);
    if (d < best_d) best_d = d, best = i;
    // The check comes after the comparison so that the end of the text is a candidate too.
    if (i >= s.size()) break;
  }
  return best;
}

void Field::insert(std::string_view s) {
  std::string clean(s);
  // Each replacement is one byte for one byte, so a carriage return with a line feed becomes two
  // blanks.
  for (char& c : clean)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  size_t a = lo();
  text.replace(a, hi() - a, clean);
  caret = anchor = a + clean.size();
}

void Field::compose(std::string_view s) {
  // The first call deletes the selection and opens an empty range there; later calls replace the
  // provisional text of the call before.
  if (!preedit) {
    size_t a = lo();
    text.erase(a, hi() - a);
    preedit = Range{a, 0};
  }
  size_t start = preedit->start;
  text.replace(start, preedit->len, s);
  // An empty text closes the composition, and a following compose_end then inserts at the caret.
  if (s.empty()) preedit.reset();
  else preedit = Range{start, s.size()};
  caret = anchor = start + s.size();
}

void Field::compose_end(std::string_view s) {
  if (preedit) {
    size_t start = preedit->start;
    text.replace(start, preedit->len, s);
    preedit.reset();
    caret = anchor = start + s.size();
  } else {
    insert(s);
  }
}

bool Field::key(std::string_view name, Mods m) {
  if (preedit) return false;
  auto erase = [&](size_t a, size_t b) {
    text.erase(a, b - a);
    caret = anchor = a;
  };
  if ((name == "a" || name == "A") && m.command) {
    select_all();
    return true;
  }
  // With command, up and down reach the ends of the text, which in one line are the line's ends.
  const bool to_ends = m.command && (name == "ArrowUp" || name == "ArrowDown");
  if (name == "Home" || name == "End" || name == "ArrowLeft" || name == "ArrowRight" || to_ends) {
    bool left = name == "ArrowLeft" || name == "ArrowUp";
    // The order of the cases matters: a plain left or right with a selection goes to the
    // selection's edge, and only without one does it step a character.
    if (name == "Home") caret = 0;
    else if (to_ends) caret = left ? 0 : text.size();
    else if (name == "End") caret = text.size();
    else if (caret != anchor && !m.shift && !m.option && !m.command) caret = left ? lo() : hi();
    else if (m.command) caret = left ? 0 : text.size();
    else if (m.option) caret = left ? word_left(text, caret) : word_right(text, caret);
    else caret = left ? prev(text, caret) : next(text, caret);
    // With shift the anchor stays where it was, which extends the selection.
    if (!m.shift) anchor = caret;
    return true;
  }
  if (name == "Backspace") {
    // A selection is deleted as it stands, whatever the modifiers. Without one, command deletes to
    // the start of the text and option deletes a word.
    if (caret != anchor) erase(lo(), hi());
    else erase(m.command ? 0 : m.option ? word_left(text, caret) : prev(text, caret), caret);
    return true;
  }
  if (name == "Delete") {
    if (caret != anchor) erase(lo(), hi());
    else erase(caret, m.command ? text.size() : m.option ? word_right(text, caret) : next(text, caret));
    return true;
  }
  return false;
}

}  // namespace views::table
