// The editor's state: construction, undo snapshots, the layout kept current, the caret kept in
// view, view geometry and painting.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-core/edit_text.h"
#include "doc-core/editor.h"
#include "doc-core/html_read.h"

namespace editor {

namespace {

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

// Whether the two blocks have the same slots (so the document's slot index stays right when one
// replaces the other).
bool same_slots(const model::Block& a, const model::Block& b) {
  if (a.is_para() || b.is_para()) return a.is_para() && b.is_para();
  const model::Table* x = a.as_table();
  const model::Table* y = b.as_table();
  if (!x || !y) return !x && !y;
  if (x->rows.size() != y->rows.size()) return false;
  for (std::size_t r = 0; r < x->rows.size(); ++r)
    if (x->rows[r].size() != y->rows[r].size()) return false;
  return true;
}

}  // namespace

model::Doc Snapshot::doc() const {
  model::Doc d;
  d.title = title;
  d.page = page;
  d.blocks.reserve(blocks.size());
  for (const auto& b : blocks) d.blocks.push_back(*b);
  return d;
}

bool Snapshot::same_blocks(const model::Doc& d) const {
  if (d.blocks.size() != blocks.size()) return false;
  return std::equal(blocks.begin(), blocks.end(), d.blocks.begin(),
                    [](const BlockPtr& a, const model::Block& b) { return *a == b; });
}

Editor Editor::from_source(std::string_view source) {
  Editor e;
  e.doc = blank(source) ? model::Doc::make_default() : html::parse_source(source);
  // Stored values outside the editing ranges are held inside them, and a document without any
  // paragraph gets one, so the caret always has a place.
  e.doc.repair();
  return e;
}

// ---- undo ----

Snapshot Editor::snapshot() { return share(doc, sel); }

bool Editor::prepare_undo(std::size_t blocks) {
  if (!shared_.empty() || doc.blocks.empty()) {
    warm_ = {};
    return false;
  }
  if (warm_.version != version) warm_ = {version, {}};
  const std::size_t n = doc.blocks.size();
  warm_.made.reserve(n);
  for (std::size_t k = warm_.made.size(); k < n && blocks > 0; ++k, --blocks)
    warm_.made.push_back(std::make_shared<const model::Block>(doc.blocks[k]));
  return warm_.made.size() < n;
}

Snapshot Editor::share(const model::Doc& d, const Sel& s) {
  const std::vector<model::Block>& now = d.blocks;
  const std::size_t n = now.size();
  std::size_t m = shared_.size();
  // Edits change a stretch of blocks: the blocks before and after it are shared with the newest
  // snapshot; so are equal blocks at the same index when the count did not change. The edits since
  // that snapshot said which blocks they left alone; those are taken without comparing, once the
  // blocks at the edges of what they said are checked.
  if (&d == &doc && shared_.empty() && warm_.version == version && !warm_.made.empty()) {
    // The copies made while idle are the document as it is: the rest is copied now.
    for (std::size_t k = warm_.made.size(); k < n; ++k)
      warm_.made.push_back(std::make_shared<const model::Block>(now[k]));
    shared_ = BlockSeq(std::move(warm_.made));
    warm_ = {};
    m = shared_.size();
    snap_hint_ = {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()};
    snap_version_ = version;
    snap_blocks_ = n;
  }
  std::size_t pre = 0, suf = 0;
  if (&d == &doc && snap_version_ == version && snap_blocks_ == n) {
    pre = std::min({snap_hint_.prefix, n, m});
    if (pre > 0 && !(*shared_[pre - 1] == now[pre - 1])) pre = 0;
    suf = std::min({snap_hint_.suffix, n - pre, m - pre});
    if (suf > 0 && !(*shared_[m - suf] == now[n - suf])) suf = 0;
  }
  while (pre < n && pre < m && *shared_[pre] == now[pre]) ++pre;
  suf = std::min({suf, n - pre, m - pre});
  while (suf < n - pre && suf < m - pre && *shared_[m - 1 - suf] == now[n - 1 - suf]) ++suf;
  if (suf == 0 && n > pre + 1 && m > pre && now.back().is_para() && !shared_[m - 1]->is_para()) {
    // An edit appends a paragraph after a last block that is not one: the blocks before the new
    // last one may still be shared.
    std::size_t before = 0;
    while (before < std::min(n - 1, m) - pre && *shared_[m - 1 - before] == now[n - 2 - before]) ++before;
    if (before > 0) {
      shared_.replace(m, 0, {std::make_shared<const model::Block>(now.back())});
      ++m;
      suf = before + 1;
    }
  }
  // Only the stretch between them changes in `shared_`; equal blocks at the same index keep
  // their pointers when the count did not change.
  std::vector<BlockPtr> mid;
  mid.reserve(n - suf - pre);
  for (std::size_t i = pre; i < n - suf; ++i) {
    const BlockPtr* same = n == m ? &shared_[i] : nullptr;
    mid.push_back(same && **same == now[i] ? *same : std::make_shared<const model::Block>(now[i]));
  }
  std::size_t from = pre, count = m - suf - pre;
  if (n == m) {
    // Blocks at the stretch's ends that kept their pointers need not be replaced.
    std::size_t x = 0, y = mid.size();
    while (x < y && mid[x] == shared_[pre + x]) ++x;
    while (y > x && mid[y - 1] == shared_[pre + y - 1]) --y;
    mid.erase(mid.begin() + static_cast<std::ptrdiff_t>(y), mid.end());
    mid.erase(mid.begin(), mid.begin() + static_cast<std::ptrdiff_t>(x));
    from = pre + x;
    count = y - x;
  }
  shared_.replace(from, count, std::move(mid));
  if (&d == &doc) {
    snap_hint_ = {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()};
    snap_version_ = version;
    snap_blocks_ = n;
  } else {
    snap_version_ = ~std::uint64_t{0};
  }
  return Snapshot{d.title, shared_, d.page, s};
}

void Editor::checkpoint(std::uint8_t kind) {
  if (kind == kKindOther || kind != last_kind) history().push(snapshot());
  last_kind = kind;
  redo_stack.clear();
  relayout = changed = reveal = true;
  ++version;
}

void Editor::push_undo(Snapshot before) {
  history().push(std::move(before));
  last_kind = kKindNone;
  relayout = changed = true;
  ++version;
}

void Editor::push_undo(const model::Doc& before, const Sel& s) { push_undo(share(before, s)); }

void Editor::restore(Snapshot s) {
  // `shared_` describes the current blocks exactly (a snapshot was just taken), so the blocks at
  // either end that the restored step shares with it stay where they are; the rest are copied.
  const std::size_t n = doc.blocks.size(), m = s.blocks.size();
  std::size_t pre = 0, suf = 0;
  if (shared_.size() == n) {
    pre = std::min({shared_.same_prefix(s.blocks), n, m});
    suf = shared_.same_suffix(s.blocks, std::min(n, m) - pre);
  }
  std::vector<model::Block> mid;
  mid.reserve(m - suf - pre);
  for (std::size_t i = pre; i < m - suf; ++i) mid.push_back(*s.blocks[i]);
  const auto first = doc.blocks.begin() + static_cast<std::ptrdiff_t>(pre);
  if (mid.size() == n - suf - pre) {
    bool reshaped = false;
    for (std::size_t i = 0; i < mid.size(); ++i)
      if (!same_slots(first[static_cast<std::ptrdiff_t>(i)], mid[i])) reshaped = true;
    std::move(mid.begin(), mid.end(), first);
    if (reshaped) doc.replaced(pre, mid.size(), mid.size());
  } else {
    // The blocks after the stretch move once.
    const std::size_t had = n - suf - pre, common = std::min(had, mid.size());
    const auto more = mid.begin() + static_cast<std::ptrdiff_t>(common);
    std::move(mid.begin(), more, first);
    const auto at = first + static_cast<std::ptrdiff_t>(common);
    if (mid.size() > had) {
      doc.blocks.insert(at, std::make_move_iterator(more), std::make_move_iterator(mid.end()));
    } else {
      doc.blocks.erase(at, at + static_cast<std::ptrdiff_t>(had - common));
    }
    doc.replaced(pre, had, mid.size());
  }
  // The layout is told which blocks stayed, as after an edit.
  const layout::Unchanged before = hint_version_ == version && hint_blocks_ == n ? hint_ : layout::Unchanged{};
  doc.title = s.title;
  doc.page = s.page;
  sel.anchor = doc.clamp(s.sel.anchor);
  sel.focus = doc.clamp(s.sel.focus);
  sel.affinity = false;
  shared_ = std::move(s.blocks);
  ++version;
  hint_ = {std::min(before.prefix, pre), std::min(before.suffix, suf)};
  hint_version_ = version;
  hint_blocks_ = m;
  snap_hint_ = {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()};
  snap_version_ = version;
  snap_blocks_ = m;
  relayout = changed = reveal = true;
  last_kind = kKindNone;
  pending_marks.reset();
  composition.reset();
}

Snapshot Editor::swap_in(Snapshot s) {
  Snapshot now = snapshot();
  restore(std::move(s));
  return now;
}

void Editor::undo() {
  if (!read_only) history().undo([this](Snapshot s) { return swap_in(std::move(s)); });
}

void Editor::redo() {
  if (!read_only) history().redo([this](Snapshot s) { return swap_in(std::move(s)); });
}

// ---- layout and view ----

float Editor::pitch() const {
  const float ph = layout ? layout->page_height : model::page_px(doc.page).second;
  return ph * zoom + paint::kPageGap;
}

float Editor::max_scroll() const {
  const float pages = layout ? static_cast<float>(layout->pages) : 1;
  return std::max(0.0f, pages * pitch() + paint::kPageGap - view_h);
}

void Editor::sync_layout() {
  if (layout && layout_cache && !relayout) return;
  const layout::Unchanged hint = layout_hint();
  const bool had = layout && layout_cache;
  if (!had) {
    layout.emplace();
    layout_cache.emplace();
  }
  layout::LayoutPair pair{std::move(*layout), std::move(*layout_cache)};
  if (had) {
    layout::catch_up(doc, pair, rest_, hint);
  } else {
    layout::start(doc, pair, rest_);
  }
  *layout = std::move(pair.first);
  *layout_cache = std::move(pair.second);
  relayout = false;
  // Nothing changed since this layout: every block is unchanged until an edit narrows it.
  hint_ = {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()};
  hint_version_ = version;
  hint_blocks_ = doc.blocks.size();
}

void Editor::extend_layout(layout::Metrics& m, layout::Reach r) {
  layout::LayoutPair pair{std::move(*layout), std::move(*layout_cache)};
  layout::extend(doc, m, pair, rest_, r);
  *layout = std::move(pair.first);
  *layout_cache = std::move(pair.second);
}

void Editor::lay_out_view(layout::Metrics& m) {
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  if (doc.blocks.size() <= kWholeBlocks) {
    extend_layout(m, {kAll, std::numeric_limits<std::uint32_t>::max()});
    return;
  }
  // The pages in view and the one below them, and the caret's block.
  const float p = pitch();
  const auto last = static_cast<std::uint32_t>(std::floor(std::max(0.0f, (scroll + view_h) / p)));
  const std::size_t slots = doc.slot_count();
  const std::optional<model::Slot> at = slots > 0 ? doc.slot_at(std::min(sel.focus.slot, slots - 1)) : std::nullopt;
  layout::Reach r{at ? at->block : 0, last + 1};
  extend_layout(m, r);
  // The page below the caret's, for moves down from it.
  if (auto c = layout->caret(sel.focus.slot, sel.focus.offset, sel.affinity); c && c->page + 1 > r.page) {
    r.page = c->page + 1;
    extend_layout(m, r);
  }
}

const layout::Layout& Editor::fresh(layout::Metrics& m) {
  sync_layout();
  lay_out_view(m);
  if (reveal) {
    reveal = false;
    if (auto c = layout->caret(sel.focus.slot, sel.focus.offset, sel.affinity)) {
      const float top = paint::kPageGap + static_cast<float>(c->page) * pitch() - scroll + c->y * zoom;
      const float bottom = top + c->height * zoom;
      if (top < 40) {
        scroll -= 40 - top;
      } else if (bottom > view_h - 40) {
        scroll += bottom - (view_h - 40);
      }
      lay_out_view(m);
    }
  }
  scroll = std::clamp(scroll, 0.0f, max_scroll());
  return *layout;
}

bool Editor::settle_layout(layout::Metrics& m, std::size_t budget) {
  if (!layout || !layout_cache) return false;
  sync_layout();
  layout::LayoutPair pair{std::move(*layout), std::move(*layout_cache)};
  const bool more = layout::settle(doc, m, pair, rest_, budget);
  *layout = std::move(pair.first);
  *layout_cache = std::move(pair.second);
  return more;
}

layout::LayoutPair Editor::whole_layout(layout::Metrics& m) const {
  if (!layout || !layout_cache) {
    layout::LayoutPair pair;
    layout::Rest rest;
    layout::start(doc, pair, rest);
    return layout::whole(doc, m, pair, rest);
  }
  layout::LayoutPair pair{*layout, *layout_cache};
  layout::Rest rest = rest_;
  if (relayout) layout::catch_up(doc, pair, rest, layout_hint());
  return layout::whole(doc, m, pair, rest);
}

void Editor::forget_layout() {
  if (!layout || !layout_cache) return;
  sync_layout();
  layout::LayoutPair pair{std::move(*layout), std::move(*layout_cache)};
  layout::forget(pair, rest_);
  *layout = std::move(pair.first);
  *layout_cache = std::move(pair.second);
}

layout::Unchanged Editor::layout_hint() const {
  if (hint_version_ != version || hint_blocks_ != doc.blocks.size()) return {};
  // The "nothing changed" mark is no hint for relayout (a change it did not hear of).
  if (hint_.prefix > hint_blocks_ || hint_.suffix > hint_blocks_ - hint_.prefix) return {};
  return hint_;
}

Editor::Touch Editor::will_touch(Pos a, Pos b) const {
  Touch t;
  t.version = version;
  t.blocks = doc.blocks.size();
  t.before = hint_version_ == version && hint_blocks_ == t.blocks ? hint_ : layout::Unchanged{};
  if (t.blocks == 0) return t;
  t.last_para = doc.blocks.back().is_para();
  auto block_of = [&](Pos p) {
    const std::optional<model::Slot> s = doc.slot_at(doc.clamp(p).slot);
    return s ? s->block : t.blocks - 1;
  };
  const std::size_t x = block_of(a), y = block_of(b);
  t.first = std::min(x, y);
  t.last = std::max(x, y);
  if (t.first > 0) --t.first;
  t.last = std::min(t.last + 1, t.blocks - 1);
  return t;
}

void Editor::touched(const Touch& t) {
  layout::Unchanged here;
  if (t.blocks > 0) {
    here.prefix = t.first;
    // An edit may append a paragraph when the document does not end with one; one that still
    // does not end with a paragraph had none appended.
    const bool appended = !t.last_para && !doc.blocks.empty() && doc.blocks.back().is_para();
    here.suffix = appended ? 0 : t.blocks - 1 - t.last;
  }
  hint_ = {std::min(t.before.prefix, here.prefix), std::min(t.before.suffix, here.suffix)};
  hint_version_ = version;
  hint_blocks_ = doc.blocks.size();
  // The same narrowing for what the newest undo snapshot shares, when it still described the
  // document before this edit.
  if (snap_version_ == t.version && snap_blocks_ == t.blocks) {
    snap_hint_ = {std::min(snap_hint_.prefix, here.prefix), std::min(snap_hint_.suffix, here.suffix)};
    snap_version_ = version;
    snap_blocks_ = doc.blocks.size();
  } else {
    snap_version_ = ~std::uint64_t{0};
  }
}

void Editor::scroll_by(float dy) {
  if (!std::isfinite(dy)) return;
  scroll += dy;
  if (layout) scroll = std::clamp(scroll, 0.0f, max_scroll());
}

std::optional<CaretView> Editor::caret_view(layout::Metrics& m) {
  const float s = scroll;
  const layout::Layout& lay = fresh(m);
  auto c = lay.caret(sel.focus.slot, sel.focus.offset, sel.affinity);
  if (!c) return std::nullopt;
  const paint::Viewport v{view_w, view_h, s, zoom};
  return CaretView{paint::page_left(lay, v) + c->x * zoom, paint::page_top(lay, v, c->page) + c->y * zoom,
                   c->height * zoom};
}

float Editor::caret_x() const {
  if (goal_x) return *goal_x;
  if (relayout || !layout) return 0;
  auto c = layout->caret(sel.focus.slot, sel.focus.offset, sel.affinity);
  return c ? c->x : 0;
}

// ---- selection ----

void Editor::move_to(Pos p, bool affinity, bool extend, bool keep_goal) {
  p = doc.clamp(p);
  if (!extend) sel.anchor = p;
  sel.focus = p;
  sel.affinity = affinity;
  if (!keep_goal) goal_x.reset();
  moved();
}

void Editor::moved() {
  pending_marks.reset();
  reveal = true;
  last_kind = kKindNone;
}

Pos Editor::take_selection() {
  if (!sel.collapsed()) return edit::delete_range(doc, sel.anchor, sel.focus);
  return sel.focus;
}

void Editor::land(Pos p) {
  sel.anchor = sel.focus = doc.clamp(p);
  sel.affinity = false;
  goal_x.reset();
  reveal = true;
}

model::Stats Editor::stats() {
  if (stats_cache && stats_cache->version == version) return {stats_cache->words, stats_cache->chars};
  // The counts are kept per block and follow the edits.
  sync_layout();
  const model::Stats sum = rest_.total;
  stats_cache = StatsCache{version, sum.words, sum.chars};
  return sum;
}

// ---- painting ----

std::uint32_t Editor::paint(layout::Metrics& m, paint::Painter& painter, bool show_caret) {
  const layout::Layout& lay = fresh(m);
  paint::PaintState st;
  st.focused = focused;
  const float p = pitch();
  const auto first = static_cast<std::uint32_t>(std::floor(std::max(0.0f, (scroll - paint::kPageGap) / p)));
  const auto last = static_cast<std::uint32_t>(std::floor(std::max(0.0f, (scroll + view_h) / p)));
  // Only the slots with lines on the pages in view can show a selection or a match: a long
  // selection is cut to them (the rectangles there stay the same), and the matches outside them
  // are passed over.
  const std::size_t lo = lay.page_lines(first).first, hi = lay.page_lines(last).second;
  const std::size_t s0 = lo < hi ? lay.lines[lo].slot : 0, s1 = lo < hi ? lay.lines[hi - 1].slot : 0;
  if (sel.collapsed()) {
    if (show_caret && focused) st.caret = lay.caret(sel.focus.slot, sel.focus.offset, sel.affinity);
  } else if (lo < hi) {
    const Pos a = std::max(sel.start(), Pos{s0, 0}), b = std::min(sel.end(), Pos{s1 + 1, 0});
    if (a < b) st.selection = lay.selection_rects(a, b);
  }
  auto from = std::partition_point(find_matches.begin(), find_matches.end(),
                                   [&](const std::pair<Pos, Pos>& f) { return f.second.slot < s0; });
  for (std::size_t i = static_cast<std::size_t>(from - find_matches.begin());
       lo < hi && i < find_matches.size() && find_matches[i].first.slot <= s1; ++i) {
    std::vector<layout::PageRect> rs = lay.selection_rects(find_matches[i].first, find_matches[i].second);
    const bool visible =
        std::any_of(rs.begin(), rs.end(), [&](const layout::PageRect& r) { return r.page >= first && r.page <= last; });
    if (!visible) continue;
    auto& to = find_current && *find_current == i ? st.current : st.hits;
    to.insert(to.end(), rs.begin(), rs.end());
  }
  const paint::Viewport v = viewport();
  const std::uint32_t painted = paint::paint(lay, v, painter, st, theme);
  if (composition) {
    const Pos a = composition->start;
    const Pos b{a.slot, a.offset + composition->len};
    const float left = paint::page_left(lay, v);
    for (const layout::PageRect& r : lay.selection_rects(a, b)) {
      painter.transform(zoom, left, paint::page_top(lay, v, r.page));
      painter.line(theme.caret, r.x, r.y + r.h - 2, r.x + r.w, r.y + r.h - 2, 1);
    }
    painter.transform(1, 0, 0);
  }
  return painted;
}

}  // namespace editor
