// Very long lines: laid out only as far as the caret and the view see them, keeping the rows an
// edit left alone at their start and their end.
#include <algorithm>
#include <cstring>
#include <string>

#include "md/md_hash.h"
#include "md/md_layout.h"
#include "md/md_layout_state.h"
#include "md/md_syntax.h"
#include "md/md_text.h"

namespace md {

namespace {

// Lengths of the common start and the common end (at most `limit`) of two texts.
std::size_t same_start(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  constexpr std::size_t kBlock = 4096;
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

std::size_t same_end(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t n = std::min({a.size(), b.size(), limit});
  constexpr std::size_t kBlock = 4096;
  std::size_t i = 0;
  while (i + kBlock <= n &&
         std::memcmp(a.data() + a.size() - i - kBlock, b.data() + b.size() - i - kBlock, kBlock) == 0)
    i += kBlock;
  while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

// The formulas of a line before and after an edit that kept its first `same` bytes: how many
// bytes from the start have the same formulas.
std::size_t same_math_start(const MathSpans& a, const MathSpans& b, std::size_t same) {
  std::size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k] && a[k].second <= same) ++k;
  if (k < a.size()) same = std::min(same, a[k].first);
  if (k < b.size()) same = std::min(same, b[k].first);
  return same;
}

// The same from the end, for a line of n bytes that kept the last `same` of the old line's
// old_n bytes: how many bytes at the end have the same formulas.
std::size_t same_math_end(const MathSpans& old, const MathSpans& now, std::size_t same, std::size_t old_n,
                          std::size_t n) {
  auto shifted = [&](std::size_t v) { return v + n - old_n; };  // wraps back for a shorter line
  std::size_t i = old.size(), j = now.size();
  while (i > 0 && j > 0 && shifted(old[i - 1].first) == now[j - 1].first &&
         shifted(old[i - 1].second) == now[j - 1].second && now[j - 1].first + same >= n)
    --i, --j;
  std::size_t from = n - std::min(n, same);
  if (j > 0) from = std::max(from, now[j - 1].second);
  if (i > 0) from = std::max(from, shifted(old[i - 1].second));
  return n - std::min(n, from);
}

}  // namespace

using layout_parts::display_formula;
using layout_parts::is_heading;

void PageLayout::note_long_edit(const Lines& old, bool first, const TextEdit& edit) {
  State& st = *st_;
  const Lines& now = st.lines;
  const std::size_t lo = edit.lo, old_hi = edit.old_hi, new_hi = edit.new_hi;
  // What the changed lines kept of their text at the start and at the end, for very long lines
  // that keep their rows there. The range is kept even when neither end is a long line: lines
  // replaced one for one keep their old cores until re-keyed, and those must not pass for the
  // new text's.
  st.edit.reset();
  if (first || lo >= new_hi) return;
  State::LongEdit e{lo, new_hi, nullptr, nullptr, 0, 0, 0};
  const auto& head = lo < old_hi && old_hi <= stack_.size() ? stack_.core(lo) : nullptr;
  if (head && head->long_rows) {
    e.head = head;
    e.same_head = same_start(old[lo], now[lo]);
  }
  const auto& tail = lo < old_hi && old_hi <= stack_.size() ? stack_.core(old_hi - 1) : nullptr;
  if (tail && tail->long_rows) {
    const std::string &a = old[old_hi - 1], &b = now[new_hi - 1];
    const std::size_t limit =
        new_hi - lo == 1 && old_hi - lo == 1 ? std::min(a.size(), b.size()) - e.same_head : a.size();
    e.tail = tail;
    e.same_tail = same_end(a, b, limit);
    e.tail_len = a.size();
  }
  st.edit = std::move(e);
}

std::optional<LongStyle> PageLayout::long_style(const MdEditor& ed, std::size_t i, bool active) const {
  const std::string& line = st_->lines[i];
  const Kind& k = an_.kinds[i];
  LongStyle s;
  s.size = kind_metrics(k).size;
  s.line_h = kind_metrics(k).line_h;
  s.width = layout_w_;
  if (k.tag == Tag::Fence || k.tag == Tag::Code) {
    s.font = font_string(false, false, 14, "monospace");
    s.color = ed.palette[k.tag == Tag::Fence ? 2 : 1];
  } else if (k.tag == Tag::Paragraph || k.tag == Tag::Heading || k.tag == Tag::Quote || k.tag == Tag::List) {
    // Lines that may show as a box, citation definitions and task lines keep the whole-line
    // layout.
    if (k.tag == Tag::Paragraph &&
        (line.starts_with("![") || display_formula(line) || (i > 0 && line.starts_with("[^"))))
      return std::nullopt;
    if (k.tag == Tag::List && syntax::checkbox(line)) return std::nullopt;
    s.inline_text = true;
    s.render = !active;
    const LineHead h = line_head(line, k, s.size);
    s.head = h.end;
    s.font = h.font;
    s.color = ed.palette[2];
    s.start.bold = h.bold;
  } else {
    return std::nullopt;
  }
  Digest d;
  d.u64(static_cast<uint64_t>(k.tag)).u64(k.level).f32(layout_w_).u64(st_->theme).text(s.font).text(s.color);
  d.u64(s.head);
  static const auto no_math = std::make_shared<const MathSpans>();
  s.math = no_math;
  if (s.inline_text && std::memchr(line.data(), '$', line.size())) {
    s.math = std::make_shared<const MathSpans>(inline_math(line));
    d.flag(active);
  }
  if (s.inline_text && std::memchr(line.data(), '[', line.size())) {
    // Past the last "](", no bracket opens a link, and none looks for one.
    for (std::size_t p = line.find("]("); p != std::string::npos; p = line.find("](", p + 1)) s.links_end = p + 1;
    // Citations show their numbers, which the whole page gives.
    d.flag(active);
    for (const auto& [label, number] : an_.citations) d.text(label).u64(number);
  }
  s.digest = d.finish();
  return s;
}

std::shared_ptr<const LineCore> PageLayout::long_core(const MdEditor& ed, std::size_t i, const LongStyle& style) {
  const State& st = *st_;
  const std::string& line = st.lines[i];
  const std::size_t upto = seen_bytes(ed, i);
  LongReuse reuse;
  if (st.edit && i >= st.edit->lo && i < st.edit->hi) {
    if (i == st.edit->lo && st.edit->head) {
      reuse.head = st.edit->head->long_rows.get();
      reuse.same_head = st.edit->same_head;
    }
    if (i + 1 == st.edit->hi && st.edit->tail) {
      reuse.tail = st.edit->tail->long_rows.get();
      reuse.same_tail = st.edit->same_tail;
      reuse.tail_len = st.edit->tail_len;
    }
  } else if (i < stack_.size() && stack_.core(i) && stack_.core(i)->long_rows) {
    // The text is as it was: the rows are kept, and more are laid out when they are seen.
    const auto& c = stack_.core(i);
    if (c->long_rows->style == style.digest && (c->laid >= upto || c->laid == line.size())) return c;
    reuse.head = reuse.tail = c->long_rows.get();
    reuse.same_head = std::string::npos;
    reuse.same_tail = reuse.tail_len = line.size();
  }
  // Rows read the line's formulas too: the kept ones go only as far as the formulas stayed.
  if (reuse.head && reuse.head->math)
    reuse.same_head = same_math_start(*reuse.head->math, *style.math, reuse.same_head);
  if (reuse.tail && reuse.tail->math)
    reuse.same_tail = same_math_end(*reuse.tail->math, *style.math, reuse.same_tail, reuse.tail_len, line.size());
  InlineCtx ctx{ed.palette, an_.citations, fonts_, boxes_.math};
  auto rows = lay_long_rows(line, upto, style, reuse, ctx);
  ++built_;
  auto core = std::make_shared<LineCore>();
  const KindMetrics km = kind_metrics(an_.kinds[i]);
  core->kind = an_.kinds[i];
  core->size = km.size;
  core->gap = is_heading(core->kind) && i > 0 ? km.gap : 0;
  core->rows.reserve(rows->rows.size());
  float y = 0;
  for (std::size_t k = 0; k < rows->rows.size(); ++k) {
    const LongRow& row = *rows->rows[k];
    core->rows.push_back({rows->starts[k], rows->starts[k] + row.len, 0, y, row.h});
    y += row.h;
  }
  core->height = y;
  const float ascent = 0.9f * km.size, descent = 0.18f * km.size;
  core->baseline = ascent + (km.line_h - ascent - descent) * 0.5f;
  core->laid = rows->end();
  core->long_rows = std::move(rows);
  return core;
}

bool PageLayout::lacks_seen(const MdEditor& ed, std::size_t i, const LineCore& c) const {
  if (c.long_rows) return c.laid < st_->lines[i].size() && c.laid < seen_bytes(ed, i);
  return seen_bytes(ed, i) != c.laid;
}

std::size_t PageLayout::seen_bytes(const MdEditor& ed, std::size_t i) const {
  std::string_view line = st_->lines[i];
  if (line.size() <= kLongLine || whole_) return line.size();
  // Past the caret and the anchor on this line, and past the rows down to a view's height below
  // the view; twice what is laid out when its rows end before that.
  std::size_t want = 0;
  for (const Pos& p : {ed.caret, ed.anchor})
    if (p.line == i) want = std::max(want, p.column);
  if (i < stack_.size() && stack_.core(i) && !stack_.hidden(i)) {
    const LineCore& c = *stack_.core(i);
    const float need = scroll_ + 2 * ed.view_h - stack_.top(i);
    if (need > 0) {
      auto it = std::find_if(c.rows.begin(), c.rows.end(), [&](const CoreRow& r) { return r.y >= need; });
      if (it != c.rows.end()) want = std::max(want, it->start);
      else if (c.laid < line.size()) want = std::max(want, 2 * c.laid - 1);
    }
  }
  // The end of the step holding that byte: whole steps, so that moving the caret or the view a
  // little keeps the layout.
  want = want / kSeenStep * kSeenStep + kSeenStep;
  if (want >= line.size()) return line.size();
  return text::floor_boundary(line, want);
}

void PageLayout::mark_unseen(const MdEditor& ed, const std::function<void(std::size_t)>& mark) const {
  // Only lines on screen, near it, or holding the caret can need more of themselves laid out.
  auto check = [&](std::size_t i) {
    if (i >= stack_.size() || i >= st_->lines.size()) return;
    const LineCore* core = stack_.core(i).get();
    if (stack_.hidden(i) || !core || !core->block.text() || st_->lines[i].size() <= kLongLine) return;
    if (lacks_seen(ed, i, *core)) mark(i);
  };
  check(ed.caret.line);
  check(ed.anchor.line);
  if (stack_.row_count() == 0) return;
  const std::size_t a = stack_.row(row_at(scroll_ - ed.view_h)).line;
  const std::size_t b = stack_.row(row_at(scroll_ + 2 * ed.view_h)).line;
  for (std::size_t l = a; l <= b && l < stack_.size(); ++l) check(l);
}

}  // namespace md
