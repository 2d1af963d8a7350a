/*
 * Holds the state of the panel and turns keys and typed text into replies. For a list, each entry
 * gets a folded key, the query is folded the same way and split into words, and an entry is shown
 * when its key contains all of them. `entries`, `keys` and `bytes_` run in parallel, while `sel`
 * and `top` count positions in `shown`, not in `entries`. Changing the query of a list must be
 * followed by `refilter`. An engaged `act` makes the panel a prompt, which skips filtering and
 * hands on the typed text.
 */
#include "overlay/overlay.h"

#include <cstring>

#include "doc-core/utf8.h"
#include "overlay/fold.h"

namespace overlay {
namespace {

// The query " Dự án " gives "du" and "an". A blank query gives no words, which every entry
// matches.
std::vector<std::string> words_of(std::string_view query) {
  std::string folded = fold(utf8::trim(query));
  std::vector<std::string> words;
  std::string word;
  size_t i = 0;
  while (i < folded.size()) {
    size_t start = i;
    char32_t c = utf8::next(folded, i);
    if (utf8::is_space(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before reuse.
      word.clear();
    } else {
      word.append(folded, start, i - start);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool contains(const std::string& key, const std::string& word) {
  return memmem(key.data(), key.size(), word.data(), word.size()) != nullptr;
}

// Whether every old word lies inside one of the new words: then whatever matches the new words
// matched the old ones, and only the entries shown before can match.
bool narrows(const std::vector<std::string>& old_words, const std::vector<std::string>& new_words) {
  // Going from "an" to "an du" narrows, from "an" to "a" does not. With no old words the answer is
  // true, which holds because every entry was shown then.
  for (const std::string& o : old_words) {
    bool inside = false;
    for (const std::string& n : new_words) inside = inside || n.find(o) != std::string::npos;
    if (!inside) return false;
  }
  return true;
}

}  // namespace

Overlay Overlay::list(std::string title, std::vector<Entry> entries, bool field, std::optional<Point> anchor) {
  Overlay o;
  o.title = std::move(title);
  o.entries = std::move(entries);
  o.field = field;
  o.anchor = anchor;
  o.keys.reserve(o.entries.size());
  o.bytes_.assign(o.entries.size(), ByteSet{});
  for (const Entry& e : o.entries) {
    std::string k = fold(e.label);
    // Words contain no blanks, so this one stops a match from running across the end of the label
    // into the hint.
    k += ' ';
    fold_into(k, e.hint);
    // Before the push, `keys.size()` is the index of the entry in hand.
    note_bytes(o.bytes_[o.keys.size()], k);
    o.keys.push_back(std::move(k));
  }
  o.refilter();
  return o;
}

Overlay Overlay::input(std::string title, std::string initial, Cmd act) {
  Overlay o;
  o.title = std::move(title);
  o.query = std::move(initial);
  o.act = std::move(act);
  o.field = true;
  return o;
}

void Overlay::note_bytes(ByteSet& set, std::string_view text) {
  // Marks first and packs after: the stores do not wait on one another as bit updates would.
  std::array<uint8_t, 256> seen{};
  for (char ch : text) seen[static_cast<unsigned char>(ch)] = 1;
  // Four 64-bit words cover the 256 byte values: 'a' is 97, so it sets bit 33 of word 1.
  for (size_t b = 0; b < seen.size(); ++b)
    if (seen[b]) set[b >> 6] |= uint64_t{1} << (b & 63);
}

void Overlay::refilter() {
  std::vector<std::string> words = words_of(query);
  ByteSet need{};
  for (const std::string& w : words) note_bytes(need, w);
  std::vector<size_t> next;
  auto matches = [&](size_t i) {
    // A cheap rejection only. The key "nam" has all the bytes of "man" without containing it, so
    // the search below still decides.
    if (i < bytes_.size())
      for (size_t k = 0; k < need.size(); ++k)
        if ((bytes_[i][k] & need[k]) != need[k]) return false;
    for (const std::string& w : words)
      if (!contains(keys[i], w)) return false;
    return true;
  };
  if (filtered_ && narrows(words_, words)) {
    // `shown` is in entry order, so the narrowed result is too.
    for (size_t i : shown)
      if (matches(i)) next.push_back(i);
  } else {
    next.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
      if (matches(i)) next.push_back(i);
  }
  shown = std::move(next);
  words_ = std::move(words);
  filtered_ = true;
  sel = 0;
  top = 0;
}

void Overlay::add_text(size_t index, std::string_view text) {
  if (index >= keys.size()) return;
  const size_t from = keys[index].size();
  keys[index].reserve(from + 1 + text.size());
  keys[index] += ' ';
  fold_into(keys[index], text);
  // Only the appended part is marked, since the bits of the old part are already set.
  if (index < bytes_.size()) note_bytes(bytes_[index], std::string_view(keys[index]).substr(from));
  filtered_ = false;  // a longer key may match words it did not match before
}

void Overlay::type_text(std::string_view text) {
  if (!field || text.empty()) return;
  query += text;
  if (!prompt()) refilter();
}

void Overlay::follow_sel() {
  // With 10 rows, moving to position 10 while `top` is 0 sets `top` to 1.
  if (sel < top) top = sel;
  else if (sel >= top + kMaxRows) top = sel - (kMaxRows - 1);
}

Reply Overlay::key(std::string_view name, Mods mods) {
  const bool list_form = !prompt();
  const size_t n = shown.size();
  if (name == "Enter") return run();
  if (name == "Escape") return Reply{Reply::Close};
  const bool down = name == "ArrowDown" || (name == "Tab" && !mods.shift);
  const bool up = name == "ArrowUp" || (name == "Tab" && mods.shift);
  if (down || up) {
    if (list_form && n > 0) {
      // Wraps at both ends. Adding n - 1 avoids going below zero in unsigned arithmetic: with 3
      // rows, up from 0 gives 2.
      sel = down ? (sel + 1) % n : (sel + n - 1) % n;
      follow_sel();
    }
    return Reply{Reply::Stay};
  }
  if (name == "Backspace") {
    if (!field) return Reply{Reply::Stay};
    if (mods.command) {
      query.clear();
    } else if (mods.option) {
      // Drops the last word but keeps the blank before it: "ab cd " becomes "ab ".
      std::string_view t = utf8::trim_end(query);
      size_t space = t.rfind(' ');
      query.resize(space == std::string_view::npos ? 0 : space + 1);
    } else {
      query.resize(utf8::prev_boundary(query, query.size()));
    }
    if (list_form) refilter();
    return Reply{Reply::Stay};
  }
  // A character key: one character, not one byte.
  if (!name.empty() && utf8::prev_boundary(name, name.size()) == 0) return Reply{Reply::Pass};
  return Reply{Reply::Stay};
}

Reply Overlay::run() const {
  if (act) return Reply{Reply::Run, query, act};
  // With no match there is nothing to run, and Enter leaves the panel open.
  if (sel < shown.size()) return Reply{Reply::Run, query, entries[shown[sel]].act};
  return Reply{Reply::Stay};
}

}  // namespace overlay
