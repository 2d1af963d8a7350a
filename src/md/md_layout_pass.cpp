// The layout pass and its visible-first schedule: what an edit, a caret move or a new width
// makes waiting lines, the lines laid out before a frame (from the top down to below the view and
// the caret) and the rest in idle steps.
#include <algorithm>
#include <cmath>
#include <limits>

#include "md/md_fold.h"
#include "md/md_layout.h"
#include "md/md_layout_state.h"

namespace md {

namespace {

std::optional<std::pair<std::size_t, std::size_t>> active_range(const MdEditor& ed, const Analysis& an) {
  if (ed.read_only || ed.lines.empty()) return std::nullopt;
  std::size_t c = std::min(ed.caret.line, ed.lines.size() - 1);
  if (c < an.table_of.size() && an.table_of[c] != kNoTable) {
    const auto& b = an.tables[an.table_of[c]];
    return std::pair{b.first, b.end};
  }
  return std::pair{c, c + 1};
}

std::shared_ptr<const LineCore> empty_core() {
  static const std::shared_ptr<const LineCore> core = [] {
    auto c = std::make_shared<LineCore>();
    c->stops.push_back({0, 0, false});
    return std::shared_ptr<const LineCore>(std::move(c));
  }();
  return core;
}

}  // namespace

using layout_parts::theme_digest;

PageLayout::PageLayout(Fonts& fonts, std::optional<BoxServices> boxes)
    : fonts_(fonts), boxes_(boxes ? std::move(*boxes) : default_boxes(fonts)), st_(std::make_unique<State>()) {}
PageLayout::~PageLayout() = default;

void PageLayout::stack_all(const MdEditor& ed) {
  State& st = *st_;
  const std::size_t n = stack_.size();
  // Folds are resolved from the top, since any heading above may hide lines below.
  std::size_t fold_end = 0;
  const auto hidden_core = empty_core();
  for (std::size_t i = 0; i < n; ++i) {
    if (i < fold_end) {
      stack_.set_hidden(i, hidden_core, st.lines[i].size());
      continue;
    }
    if (!folds_->empty()) {
      if (const HeadingKey* hk = an_.heading_key(i); hk && folds_->count(*hk)) fold_end = an_.section_end[i];
    }
    if (st.dirty[i] || stack_.hidden(i) || !stack_.core(i)) {
      stack_.set(i, core_for(ed, i));
      st.dirty[i] = 0;
    }
  }
  stack_.place();
}

// A line waiting to be laid out stands in with one row of about the height its text would wrap to.
static float estimated_height(std::size_t bytes, float width) {
  constexpr float kLineH = 25, kByteW = 8;
  return kLineH * std::max(1.0f, std::ceil(static_cast<float>(bytes) * kByteW / std::max(width, 1.0f)));
}

void PageLayout::stack_view(const MdEditor& ed) {
  State& st = *st_;
  std::size_t i = 0;
  for (const std::string& s : st.lines) stack_.set_pending(i++, s.size(), estimated_height(s.size(), layout_w_));
  std::fill(st.dirty.begin(), st.dirty.end(), 0);
  laid_end_ = 0;
  stack_.place();
}

void PageLayout::lay_waiting(const MdEditor& ed, float page_y, std::size_t min_line) {
  const std::size_t n = stack_.size();
  if (laid_end_ >= n) return;
  float y = stack_.top(laid_end_);
  std::size_t i = laid_end_;
  for (; i < n && (i < min_line || y <= page_y); ++i) {
    auto core = core_for(ed, i);
    y += core->gap + core->height;
    stack_.set(i, std::move(core));
  }
  laid_end_ = i;
  stack_.place();
}

void PageLayout::finish_waiting(const MdEditor& ed) {
  if (complete()) return;
  st_->last_block = static_cast<std::size_t>(-1);
  st_->last_geom.reset();
  lay_waiting(ed, std::numeric_limits<float>::infinity(), stack_.size());
}

bool PageLayout::waiting_current(const MdEditor& ed) const {
  return std::fabs(column_width(ed.view_w) - layout_w_) < 0.5f && theme_digest(ed.palette) == st_->theme;
}

void PageLayout::reach(const MdEditor& ed, float page_y) {
  scroll_ = ed.scroll;
  reach_from(ed, page_y);
}

void PageLayout::reach_from(const MdEditor& ed, float page_y) {
  if (!complete() && waiting_current(ed)) lay_waiting(ed, page_y, 0);
}

bool PageLayout::layout_more(const MdEditor& ed, std::size_t lines) {
  if (complete()) return false;
  scroll_ = ed.scroll;
  if (!waiting_current(ed)) return true;
  st_->last_block = static_cast<std::size_t>(-1);
  st_->last_geom.reset();
  const std::size_t end = std::min(stack_.size(), laid_end_ + lines);
  for (std::size_t i = laid_end_; i < end; ++i) stack_.set(i, core_for(ed, i));
  laid_end_ = end;
  stack_.place();
  return !complete();
}

LayoutAnswer PageLayout::lay_out(const MdEditor& ed) { return pass(ed, false); }
LayoutAnswer PageLayout::lay_out_view(const MdEditor& ed) { return pass(ed, true); }
LayoutAnswer PageLayout::lay_out_near(const MdEditor& ed, std::size_t below) { return pass(ed, true, below); }

PageLayout::TextEdit PageLayout::find_edit(const Lines& old, bool first, const MdEditor& ed) {
  TextEdit e;
  const std::size_t n = ed.lines.size();
  const std::size_t on = first ? 0 : old.size();
  auto same = [](const std::string& a, const std::string& b) { return &a == &b || a == b; };
  const Lines::Span span = ed.lines.changes_since(st_->revision);
  if (!first && span.known && span.from <= span.to && span.to <= n && on + span.to >= n + span.from) {
    // The editor's lines report which of them were touched since the last pass: the unchanged
    // prefix and suffix follow from that span without a walk over the page, and lines of the
    // span that came back as they were are trimmed off its ends.
    e.lo = span.from;
    e.new_hi = span.to;
    e.old_hi = on + span.to - n;
    while (e.lo < e.new_hi && e.lo < e.old_hi && same(old[e.lo], ed.lines[e.lo])) ++e.lo;
    while (e.new_hi > e.lo && e.old_hi > e.lo && same(old[e.old_hi - 1], ed.lines[e.new_hi - 1])) {
      --e.old_hi;
      --e.new_hi;
    }
    return e;
  }
  // One walk over the lines finds the unchanged prefix and suffix: past the prefix, line i
  // matches old line i − (n − on) when the counts differ.
  const std::size_t m = std::min(on, n);
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(on);
  std::size_t i = 0, suf = 0;
  bool in_prefix = true;
  for (const std::string& s : ed.lines) {
    if (in_prefix) {
      if (e.lo < m && same(old[e.lo], s)) ++e.lo;
      else in_prefix = false;
    }
    if (!in_prefix) {
      const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) - shift;
      if (j >= 0 && static_cast<std::size_t>(j) < on && same(old[static_cast<std::size_t>(j)], s)) ++suf;
      else suf = 0;
    }
    ++i;
  }
  suf = std::min(suf, m - e.lo);
  e.old_hi = on - suf;
  e.new_hi = n - suf;
  return e;
}

PageLayout::TextEdit PageLayout::take_text(const MdEditor& ed, bool first, Changes& ch) {
  State& st = *st_;
  Lines old = std::move(st.lines);
  const TextEdit e = find_edit(old, first, ed);
  // Shares the editor's storage, so the lines just analysed stay as they are while it writes.
  st.lines = ed.lines;
  st.revision = ed.lines.revision();
  if (first) {
    an_ = Analysis{};
    st.fence_before.clear();
    st.heading_lines.clear();
  }
  ch = analyse(old, e.lo, e.old_hi, e.new_hi);
  note_long_edit(old, first, e);
  return e;
}

void PageLayout::keep(const MdEditor& ed, bool lazy, std::size_t below, LayoutAnswer& answer) {
  // Nothing to lay out, but a caret moved within its line may still need scrolling to, and a
  // view scrolled past the lines laid out needs them.
  if (!lazy) finish_waiting(ed);
  if (!complete()) {
    settle(ed, below, answer);
  } else if (ed.reveal_caret) {
    scroll_ = settled_scroll(*this, ed, scroll_, true);
    answer.revealed = true;
  }
}

void PageLayout::begin_pass(const MdEditor& ed, float width, uint64_t theme, Active active) {
  State& st = *st_;
  layout_w_ = width;
  active_ = active;
  st.theme = theme;
  st.laid_out = true;
  st.last_block = static_cast<std::size_t>(-1);
  st.last_geom.reset();
  const std::size_t n = ed.lines.size();
  if (line_cache_.size() > 3 * n + 2000) line_cache_.clear();
  if (table_cache_.size() > 256) table_cache_.clear();
}

void PageLayout::mark_dirty(std::size_t n, bool full, const Changes& ch, const std::vector<std::size_t>& unseen,
                            const std::optional<TextEdit>& edit, Active old_active) {
  State& st = *st_;
  st.dirty.assign(n, full ? 1 : 0);
  st.marked.clear();
  auto mark = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < std::min(b, n); ++i)
      if (!st.dirty[i]) {
        st.dirty[i] = 1;
        st.marked.push_back(i);
      }
  };
  for (auto [a, b] : ch.dirty) mark(a, b);
  for (std::size_t i : unseen) mark(i, i + 1);
  if (edit && edit->lo == 0) mark(0, 2);
  if (active_) mark(active_->first, active_->second);
  if (old_active) {
    if (!edit) {
      mark(old_active->first, old_active->second);
    } else {
      auto shift = [&](std::size_t v) {
        return v >= edit->old_hi ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v) +
                                                            static_cast<std::ptrdiff_t>(edit->new_hi) -
                                                            static_cast<std::ptrdiff_t>(edit->old_hi))
                                 : std::min(v, edit->lo);
      };
      mark(shift(old_active->first), std::max(shift(old_active->second), shift(old_active->first) + 1));
    }
  }
  std::sort(st.marked.begin(), st.marked.end());
}

LayoutAnswer PageLayout::pass(const MdEditor& ed, bool lazy, std::size_t below) {
  State& st = *st_;
  LayoutAnswer answer;
  scroll_ = ed.scroll;
  const float W = column_width(ed.view_w);
  const std::size_t n = ed.lines.size();
  const bool first = !st.laid_out;
  const bool text_changed = first || ed.lines.revision() != st.revision || st.lines.size() != n;
  const uint64_t theme = theme_digest(ed.palette);
  const bool full = first || std::fabs(W - layout_w_) >= 0.5f || theme != st.theme;
  Changes ch;
  std::optional<TextEdit> edit;
  if (text_changed) edit = take_text(ed, first, ch);
  // A caret inside a folded section opens it: the pass lays the page out with it open.
  answer.unfold = folds_holding_caret(ed, an_);
  folds_ = &ed.folded;
  if (!answer.unfold.empty()) {
    open_folds_ = ed.folded;
    for (const HeadingKey& k : answer.unfold) open_folds_.erase(k);
    folds_ = &open_folds_;
  }
  const bool folds_changed = *folds_ != st.folds;
  const Active new_active = active_range(ed, an_);
  // Long lines laid out only as far as they were seen, that the caret or the view now passes.
  std::vector<std::size_t> unseen;
  if (!text_changed && stack_.size() == n) mark_unseen(ed, [&](std::size_t i) { unseen.push_back(i); });
  if (!text_changed && std::fabs(W - layout_w_) < 0.5f && new_active == active_ && !folds_changed &&
      stack_.size() == n && theme == st.theme && unseen.empty()) {
    keep(ed, lazy, below, answer);
    answer.scroll = scroll_;
    return answer;
  }

  if (folds_changed) st.folds = *folds_;
  const Active old_active = active_;
  begin_pass(ed, W, theme, new_active);
  if (edit && !first && edit->old_hi != edit->new_hi) {
    // Lines replaced one for one keep their old core until re-keyed below; others start empty.
    // Lines laid out so far stay so, up to the first one replaced when the edit reaches past them.
    stack_.splice(edit->lo, edit->old_hi, edit->new_hi);
    if (edit->lo < laid_end_)
      laid_end_ = edit->old_hi <= laid_end_ ? laid_end_ + edit->new_hi - edit->old_hi : edit->lo;
  }
  if (first) stack_.reset(n);
  mark_dirty(n, full, ch, unseen, edit, old_active);
  if (lazy && full && folds_->empty()) {
    stack_view(ed);
  } else if (full || folds_changed || !folds_->empty()) {
    // Folds are resolved from the top, and a full pass re-keys every line anyway.
    stack_all(ed);
    laid_end_ = n;
  } else {
    // Marked lines among those still waiting get their cores too; the waiting ones are laid
    // out later from the analysis just made.
    rekey_marked(ed);
  }
  // Every changed line has its core now; lines laid out later keep the rows of their own core.
  st.edit.reset();
  if (!lazy) finish_waiting(ed);
  settle(ed, below, answer);
  answer.scroll = scroll_;
  return answer;
}

void PageLayout::settle(const MdEditor& ed, std::size_t below, LayoutAnswer& answer) {
  State& st = *st_;
  // The caret's lines and everything above them, so that the caret's place is exact, and the
  // lines a move down from it reaches.
  std::size_t need = std::max(ed.caret.line + 1 + std::min(below, stack_.size()), ed.anchor.line + 1);
  if (active_) need = std::max(need, active_->second);
  if (!complete()) lay_waiting(ed, scroll_ + 2 * ed.view_h, need);
  const bool reveal = ed.reveal_caret;
  answer.revealed = reveal;
  scroll_ = settled_scroll(*this, ed, scroll_, reveal);
  reach_from(ed, scroll_ + 2 * ed.view_h);
  // A long line cut short may now need more of itself: the view or the caret moved past it (a
  // few rounds at most, since each one at least doubles what is laid out). A caret to be shown
  // is shown again after each, since the rows of a long line above it push it down.
  for (int round = 0; round < 32; ++round) {
    st.marked.clear();
    mark_unseen(ed, [&](std::size_t i) {
      st.dirty[i] = 1;
      st.marked.push_back(i);
    });
    if (st.marked.empty()) break;
    std::sort(st.marked.begin(), st.marked.end());
    rekey_marked(ed);
    scroll_ = settled_scroll(*this, ed, scroll_, reveal);
  }
}

void PageLayout::rekey_marked(const MdEditor& ed) {
  State& st = *st_;
  // Re-key only the dirty lines; the stack re-places the blocks that hold them.
  for (std::size_t i : st.marked) {
    if (!st.dirty[i]) continue;
    stack_.set(i, core_for(ed, i));
    st.dirty[i] = 0;
  }
  stack_.place();
}

}  // namespace md
