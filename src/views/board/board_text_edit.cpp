// Node text where it stands: the shown text and box of a node, and the in-place edit with its
// caret, composition and keys.
#include <cmath>

#include "doc-core/utf8.h"
#include "render/fonts.h"
#include "views/board/board_util.h"
#include "views/board/board_view.h"

namespace views::board {

namespace {

// Compares single bytes against six ASCII white-space characters, so no byte of a multi-byte UTF-8
// character is taken for a space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// True for empty text as well, which is how an emptied label or text node counts as blank in
// sync_edit and close_edit.
bool only_space(std::string_view s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

size_t count_chars(std::string_view s) { return utf8::count(s); }

// Caret offsets here are bytes. The search starts one byte before the caret, so a caret standing
// on a line feed still belongs to the line that feed ends: in "ab\ncd" caret 2 gives 0 and caret 4
// gives 3. Caret 0 is answered apart because caret - 1 would wrap around.
size_t line_start(std::string_view s, size_t caret) {
  size_t lf = caret == 0 ? std::string_view::npos : s.rfind('\n', caret - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

size_t line_end(std::string_view s, size_t caret) {
  size_t lf = s.find('\n', caret);
  return lf == std::string_view::npos ? s.size() : lf;
}

// Names the field an edit reads and writes. An empty result means the kind has no editable text,
// and start_edit then opens nothing.
std::string edit_key_of(std::string_view type) {
  if (type == "connector") return "label";
  if (type == "text" || type == "sticky" || type == "shape" || type == "el" || type == "section" || type == "diagram")
    return "text";
  return "";
}

}  // namespace

// --- layout ------------------------------------------------------------------------------------

std::optional<Lay> BoardView::lay(Fonts& fonts, const Node& node, std::string_view text) const {
  // The node count goes along so that the line cache can tell when it has outgrown the board.
  return lay_node(fonts, node, text, doc_.meeting ? &*doc_.meeting : nullptr, &line_cache_, doc_.nodes.size());
}

// The composition is spliced into a copy only. edit_->text never holds it, so sync_edit cannot
// store half-composed input in the node.
std::string BoardView::edit_shown() const {
  if (!edit_) return {};
  std::string s = edit_->text;
  s.insert(std::min(edit_->caret, s.size()), edit_->preedit);
  return s;
}

std::string BoardView::shown_text(const Node& node) const {
  if (edit_ && edit_->key == "text" && edit_->id == node.id()) return edit_shown();
  return node.text("text");
}

// For text nodes the stored height is a minimum: three lines at size 20 are 3 * 27 = 81 high, so a
// stored h of 27 gives 81. The width comes from the layout, which measures it for "auto" nodes.
// While the node is being edited the box follows the live text, composition included.
doc::Bx BoardView::nbox(Fonts& fonts, const Node& node) const {
  doc::Bx b = doc::box_of(node);
  if (node.ty() != "text") return b;
  std::string shown = shown_text(node);
  auto l = lay(fonts, node, shown);
  if (!l) return b;
  float tall = l->line_height * static_cast<float>(l->lines.size());
  return {b.x, b.y, l->w, std::isnan(tall) ? b.h : std::max(b.h, tall)};
}

// --- the edit ----------------------------------------------------------------------------------

void BoardView::start_edit(const std::string& id, bool checkpointed) {
  const Node* n = node(id);
  if (!n || read_only_ || is_locked(*n)) return;
  std::string key = edit_key_of(n->ty());
  if (key.empty()) return;
  Edit e;
  e.id = id;
  e.key = key;
  e.text = n->text(key);
  e.caret = e.text.size();
  // True tells sync_edit that a checkpoint already covers this edit, so the first change takes no
  // second one.
  e.checkpointed = checkpointed;
  selection_ = {id};
  edit_ = std::move(e);
}

bool BoardView::edit_multiline() const {
  if (!edit_) return false;
  const Node* n = node(edit_->id);
  if (!n) return false;
  std::string ty = n->ty();
  return ty == "text" || ty == "sticky" || ty == "shape" || ty == "el";
}

// Cleans the text, cuts it to the room left, puts it in at the caret and writes it to the node
// through sync_edit. "a\r\nb" becomes "a\nb" in a multi-line node, but "a", two spaces and "b" in
// a single-line one, where each break byte turns into a space.
void BoardView::edit_insert(std::string_view text) {
  if (!edit_) return;
  std::string s;
  s.reserve(text.size());
  bool multi = edit_multiline();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (multi) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      s += c;
    } else {
      s += c == '\n' || c == '\r' ? ' ' : c;
    }
  }
  // Text past what the node keeps is refused at the caret, so what shows is what is stored.
  const Node* n = node(edit_->id);
  std::string ty = n ? n->ty() : "";
  // Counted in characters, not bytes, and the same limits as in sync_edit; the two must change
  // together. With 1998 of 2000 characters used, a paste of five puts in its first two.
  size_t cap = edit_->key == "label" || ty == "section" || ty == "diagram" ? 80 : 2000;
  size_t have = count_chars(edit_->text);
  size_t room = have >= cap ? 0 : cap - have;
  std::string_view fit = utf8::first_chars(s, room);
  edit_->text.insert(edit_->caret, fit);
  // The caret moves by bytes, so it lands on the character boundary just after the inserted text.
  edit_->caret += fit.size();
  sync_edit();
}

void BoardView::sync_edit() {
  if (!edit_) return;
  // One checkpoint covers the whole edit. It has to come before the node is written, so that it
  // holds the text from before the first change.
  if (!edit_->checkpointed) {
    checkpoint();
    edit_->checkpointed = true;
  }
  auto it = index_.find(edit_->id);
  if (it == index_.end()) return;
  Node& n = at_text_mut(it->second);
  std::string ty = n.ty();
  size_t cap = edit_->key == "label" || ty == "section" || ty == "diagram" ? 80 : 2000;
  std::string value(utf8::first_chars(edit_->text, cap));
  // A blank label is removed from the connector instead of being stored as white space.
  if (edit_->key == "label" && only_space(value)) n.remove("label");
  else n.set_str(edit_->key, std::move(value));
  mark();
}

// close_edit gives no id when there was no edit or its node is gone, also when it has just removed
// a blank text node, and then there is nothing to fit.
void BoardView::finish_edit(Fonts& fonts) {
  if (auto id = close_edit()) fit_to_text(fonts, *id);
}

std::optional<std::string> BoardView::close_edit() {
  if (!edit_) return std::nullopt;
  // The edit is taken out and cleared first, so from here on shown_text and nbox read the stored
  // text, which is what fit_to_text must measure.
  Edit e = std::move(*edit_);
  edit_.reset();
  auto it = index_.find(e.id);
  if (it == index_.end()) return std::nullopt;
  size_t i = it->second;
  const Node& n = doc_.nodes[i];
  std::string ty = n.ty();
  const Json* v = n.get(e.key);
  bool changed_here = false;
  if (ty == "section" || ty == "diagram") {
    std::string title, word;
    std::string cur = v && v->is_string() ? v->get<std::string>() : "";
    // Joins the words with single spaces, so "  My \t board " becomes "My board". The loop runs
    // one step past the end to flush the last word.
    for (size_t k = 0; k <= cur.size(); ++k) {
      if (k == cur.size() || is_space(cur[k])) {
        if (!word.empty()) title += (title.empty() ? "" : " ") + word;
        word.clear();
      } else {
        word += cur[k];
      }
    }
    if (title.empty()) title = ty == "section" ? "Section" : "Diagram";
    if (!v || !v->is_string() || v->get_ref<const std::string&>() != title) {
      at_mut(i).set_str("text", title);
      changed_here = true;
    }
  } else if (ty == "text" && (!v || !v->is_string() || only_space(v->get_ref<const std::string&>()))) {
    // A text node left blank is removed. If the edit never wrote anything, no checkpoint exists
    // yet, so one is taken before the removal.
    if (!e.checkpointed) checkpoint();
    remove_ids({e.id});
    return std::nullopt;
  }
  // An edit that wrote nothing and tidied nothing leaves the board as it was loaded.
  if (e.checkpointed || changed_here) changed();
  return e.id;
}

void BoardView::fit_to_text(Fonts& fonts, const std::string& id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  size_t i = it->second;
  const Node& n = doc_.nodes[i];
  std::string ty = n.ty();
  const Json* v = n.get("text");
  if (ty == "shape" && v && v->is_string()) {
    // Shapes grow to their text, never shrink.
    if (auto l = lay(fonts, n, v->get_ref<const std::string&>())) {
      // Each line takes 18 * 1.35 = 24.3, the line height lay_node uses for shapes, plus 24 in all
      // for margins. Three lines need 72.9 + 24 = 96.9, rounded up to 97.
      float need = std::ceil(static_cast<float>(l->lines.size()) * 18 * 1.35f + 24);
      if (need > n.h()) {
        at_mut(i).set_num("h", need);
        changed();
      }
    }
  } else if (ty == "text") {
    const Json* a = n.get("auto");
    if (a && a->is_boolean() && a->get<bool>()) {
      float w = std::ceil(nbox(fonts, n).w);
      // Differences below one unit are ignored, so a mere fraction in the stored width does not
      // count as a change to the board.
      if (std::fabs(w - n.w()) >= 1) {
        at_mut(i).set_num("w", w);
        changed();
      }
    }
  }
}

// Returns the layout together with the string it was made from, because the line ranges are byte
// offsets into that string. Node text uses the node's own layout; a connector label is built by
// hand as one line centred on the route's label point, and without a route there is no layout.
std::optional<std::pair<Lay, std::string>> BoardView::edit_lay(Fonts& fonts) const {
  if (!edit_) return std::nullopt;
  const Node* n = node(edit_->id);
  if (!n) return std::nullopt;
  std::string shown = edit_shown();
  if (edit_->key == "text") {
    auto l = lay(fonts, *n, shown);
    if (!l) return std::nullopt;
    return std::pair{std::move(*l), std::move(shown)};
  }
  auto r = route(*n);
  if (!r) return std::nullopt;
  Lay l;
  l.font = font(true, 14);
  l.size = 14;
  // 14 * 1.35; the 9.45 below is half of it, which puts the line's middle on the label point.
  l.line_height = 18.9f;
  l.lines = {{0, shown.size()}};
  l.w = shown.empty() ? 0 : fonts.shape(l.font, shown).width;
  l.widths = {l.w};
  l.x = r->label.x - l.w / 2;
  l.y = r->label.y - 9.45f;
  return std::pair{std::move(l), std::move(shown)};
}

std::optional<CaretView> BoardView::caret_world(Fonts& fonts) const {
  auto el = edit_lay(fonts);
  if (!el) return std::nullopt;
  const auto& [l, shown] = *el;
  // The caret is drawn after the composition, so this offset counts into the shown text, not into
  // edit_->text.
  size_t d = edit_->caret + edit_->preedit.size();
  // Falls back to the last line when no range holds the offset, as when a sticky note's lines were
  // cut at their limit.
  size_t line = l.lines.empty() ? 0 : l.lines.size() - 1;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    auto [a, b] = l.lines[i];
    if (a <= d && d <= b) {
      if (b == d && d < shown.size() && shown[d] == ' ') continue;
      line = i;
      break;
    }
  }
  size_t start = l.lines.empty() ? 0 : l.lines[line].first;
  float x = l.line_x(line);
  // Measures the text up to the caret itself, because the stored widths leave out trailing spaces
  // and the caret must move past those too.
  if (d > start) x += fonts.shape(l.font, std::string_view(shown).substr(start, d - start)).width;
  // Centres a caret 1.24 sizes tall on the line. At size 20 the line is 27 high, so the caret
  // starts 13.5 - 12.4 = 1.1 below its top.
  float y = l.y + static_cast<float>(line) * l.line_height + l.line_height / 2 - 0.62f * l.size;
  return CaretView{x, y, 1.24f * l.size};
}

std::optional<CaretView> BoardView::caret_view(ViewCtx& ctx) {
  auto c = caret_world(ctx.fonts);
  if (!c) return std::nullopt;
  return CaretView{pan_.x + zoom_ * c->x, pan_.y + zoom_ * c->y, zoom_ * c->h};
}

// --- typing and composition --------------------------------------------------------------------

void BoardView::type_text(ViewCtx& ctx, std::string_view text) {
  settle(ctx.fonts);
  if (edit_) {
    edit_insert(text);
    return;
  }
  // With no edit open, typing starts one only on a single selected node, and white space alone
  // does not.
  if (read_only_ || only_space(text) || selection_.size() != 1) return;
  const Node* n = node(selection_[0]);
  if (!n) return;
  std::string ty = n->ty();
  if (ty != "text" && ty != "sticky" && ty != "shape" && ty != "el") return;
  start_edit(selection_[0], false);
  if (!edit_) return;
  // Typed text replaces the old text. Only the edit's copy is cleared here; the node keeps its
  // text until edit_insert syncs.
  edit_->text.clear();
  edit_->caret = 0;
  edit_insert(text);
}

void BoardView::compose_update(ViewCtx& ctx, std::string_view preedit) {
  (void)ctx;
  if (edit_) edit_->preedit = std::string(preedit);
}

void BoardView::compose_end(ViewCtx& ctx, std::string_view text) {
  // Cleared before the final text goes in, so that the composed characters do not show twice.
  if (edit_) edit_->preedit.clear();
  type_text(ctx, text);
}

// --- keys while editing ------------------------------------------------------------------------

bool BoardView::edit_key(Fonts& fonts, std::string_view name, Mods mods, platform::Clipboard* clipboard) {
  (void)clipboard;
  // Needs an open edit. These references point into it and die once finish_edit clears it, so the
  // branches that call it must not touch them afterwards.
  Edit& e = *edit_;
  std::string& t = e.text;
  size_t& c = e.caret;
  c = std::min(c, t.size());
  auto remove = [&](size_t a, size_t b) {
    t.erase(a, b - a);
    c = a;
    sync_edit();
  };
  if (name == "a" && mods.command) {
    c = t.size();
  } else if (name == "Tab" || name == "Escape") {
    finish_edit(fonts);
  } else if (name == "Enter") {
    if (mods.command || !edit_multiline()) {
      finish_edit(fonts);
    } else {
      t.insert(c, "\n");
      c += 1;
      sync_edit();
    }
  } else if (name == "Delete") {
    if (c < t.size()) t.erase(c, utf8::next_boundary(t, c) - c);
    sync_edit();
  } else if (name == "Backspace") {
    if (c == 0) return true;
    size_t from;
    if (mods.command) {
      // Deletes back to the line's start, or, when already there, the line feed before it. In
      // "ab\ncd" caret 5 removes "cd", and caret 3 joins the two lines.
      from = t[c - 1] == '\n' ? c - 1 : line_start(t, c);
    } else if (mods.option) {
      // Skips white space first and then the word before it: "one two " with the caret at 8 stops
      // at 4 and leaves "one ".
      size_t k = c;
      while (k > 0 && is_space(t[k - 1])) --k;
      while (k > 0 && !is_space(t[k - 1])) --k;
      from = k;
    } else {
      from = utf8::prev_boundary(t, c);
    }
    remove(from, c);
  } else if (name == "ArrowLeft") {
    c = mods.command ? line_start(t, c) : utf8::prev_boundary(t, c);
  } else if (name == "ArrowRight") {
    c = mods.command ? line_end(t, c) : utf8::next_boundary(t, c);
  } else if (name == "Home") {
    c = line_start(t, c);
  } else if (name == "End") {
    c = line_end(t, c);
  } else if (name == "ArrowUp") {
    size_t s = line_start(t, c);
    // Up goes to the start of the line before and Down to the end of the line after; no column is
    // kept. Lines here are split by line feeds, not by wrapping. s - 1 is the line feed that ends
    // the previous line.
    c = s == 0 ? 0 : line_start(t, s - 1);
  } else if (name == "ArrowDown") {
    size_t en = line_end(t, c);
    c = en == t.size() ? t.size() : line_end(t, en + 1);
  } else {
    return mods.command;
  }
  return true;
}

}  // namespace views::board
