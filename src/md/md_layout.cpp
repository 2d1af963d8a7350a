#include "md/md_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "md/md_fold.h"
#include "md/md_hash.h"
#include "md/md_syntax.h"
#include "md/md_text.h"
#include "render/font_metrics.h"
#include "render/fonts.h"

namespace md {

namespace {

float round_half(float v) { return std::round(v); }  // halves away from zero

bool is_heading(const Kind& k) { return k.tag == Tag::Heading; }

uint64_t theme_digest(const Palette& p) {
  Digest d;
  for (int i : {1, 0, 2, 5, 8, 11}) d.text(p[static_cast<std::size_t>(i)]);
  return d.finish();
}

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

// Display math: "$$…$$" (trailing whitespace removed) longer than four bytes.
std::optional<std::string_view> display_formula(std::string_view line) {
  std::string_view t = text::trim_end(line);
  if (t.size() > 4 && t.starts_with("$$") && t.ends_with("$$")) return text::trim(t.substr(2, t.size() - 4));
  return std::nullopt;
}

// The field encoding of Digest into a buffer the caller keeps, so that keying a line costs no
// allocation once the buffer has grown.
struct KeyBuf {
  std::string& b;
  explicit KeyBuf(std::string& buf) : b(buf) { b.clear(); }
  KeyBuf& text(std::string_view s) {
    b.append(s);
    b.push_back(static_cast<char>(0xFF));
    return *this;
  }
  KeyBuf& u64(uint64_t v) {
    char c[8];
    for (int i = 0; i < 8; ++i) c[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    b.append(c, 8);
    return *this;
  }
  KeyBuf& flag(bool f) {
    b.push_back(f ? 1 : 0);
    return *this;
  }
  KeyBuf& f32(float f) {
    char c[4];
    std::memcpy(c, &f, 4);
    b.append(c, 4);
    return *this;
  }
  uint64_t finish() const { return siphash13(b.data(), b.size()); }
};

// Replaces v[lo, old_hi) by new_hi − lo elements, moving the tail at most once; kept
// elements are overwritten by the caller.
template <class T>
void splice(std::vector<T>& v, std::size_t lo, std::size_t old_hi, std::size_t new_hi, const T& fill) {
  if (new_hi > old_hi) v.insert(v.begin() + static_cast<std::ptrdiff_t>(old_hi), new_hi - old_hi, fill);
  else if (old_hi > new_hi)
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(new_hi), v.begin() + static_cast<std::ptrdiff_t>(old_hi));
  (void)lo;
}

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

LineHead line_head(std::string_view line, const Kind& kind, float size) {
  switch (kind.tag) {
    case Tag::Heading:
      return {std::min(text::leading_space_len(line) + kind.level + 1, line.size()),
              font_string(false, true, size, "sans-serif"), true};
    case Tag::Quote: return {quote_marker_end(line), font_string(false, false, 16, "sans-serif"), false};
    case Tag::List: return {kind.marker, font_string(false, false, size, "sans-serif"), false};
    default: return {};
  }
}

KindMetrics kind_metrics(const Kind& k) {
  switch (k.tag) {
    case Tag::Fence:
    case Tag::Code: return {14, 22, 0};
    case Tag::Heading:
      if (k.level == 1) return {30, 39, 18};
      if (k.level == 2) return {23, 30, 12};
      if (k.level == 3) return {19, 25, 12};
      return {17, 22, 12};
    default: return {16, 25, 0};
  }
}

std::vector<Stop> measure(std::string_view text, std::span<const Run> runs, std::size_t end, Fonts& fonts) {
  std::vector<Stop> out;
  out.reserve(end + 1 - (runs.empty() ? 0 : std::min(end, runs.front().start)));
  float x = 0;
  std::string buf;
  for (const Run& r : runs) {
    std::string_view t = text.substr(r.start, r.end - r.start);
    if (!r.atom) {
      std::string_view shaped = t;
      if (t.find('\t') != std::string_view::npos) {
        buf.assign(t);
        std::replace(buf.begin(), buf.end(), '\t', ' ');
        shaped = buf;
      }
      std::vector<float> st = fonts.stops(r.font, shaped);
      std::size_t k = 0;
      for (std::size_t b = 0; b < t.size(); b = text::next_boundary(t, b), ++k)
        out.push_back({r.start + b, x + (k < st.size() ? st[k] : st.empty() ? 0.0f : st.back()), false});
      x += st.empty() ? 0.0f : st.back();
    } else {
      std::size_t n = 0;
      for (std::size_t b = 0; b < t.size(); b = text::next_boundary(t, b)) ++n;
      n = std::max<std::size_t>(n, 1);
      std::size_t j = 0;
      for (std::size_t b = 0; b < t.size(); b = text::next_boundary(t, b), ++j)
        out.push_back({r.start + b, x + static_cast<float>(j) * r.w / static_cast<float>(n), j != 0});
      x += r.w;
    }
  }
  out.push_back({end, x, false});
  return out;
}

float stop_x_in(std::span<const Stop> st, std::size_t byte) {
  if (st.empty()) return 0;
  auto it = std::lower_bound(st.begin(), st.end(), byte, [](const Stop& s, std::size_t c) { return s.byte < c; });
  if (it != st.end() && it->byte == byte) return it->x;
  if (it == st.begin()) return st.front().x;
  return std::prev(it)->x;
}

// What the pass keeps between calls: the text it last laid out (a copy that shares the
// editor's unchanged lines, so an edit shows as the few lines whose storage differs), the
// fence state before each line, and the inputs every key depends on.
struct PageLayout::State {
  Lines lines;  // the lines last analysed, shared with the editor's until it writes
  std::vector<uint8_t> fence_before;
  std::vector<std::size_t> heading_lines;  // the lines that are headings, in order
  uint64_t theme = 0;
  bool laid_out = false;
  std::vector<uint8_t> dirty;       // per line, for the running pass
  std::vector<std::size_t> marked;  // the lines marked dirty by a pass that is not full
  // The table geometry of the last table line of the running pass, and the last table key.
  std::size_t last_block = static_cast<std::size_t>(-1);
  std::shared_ptr<const TableGeom> last_geom;
  uint64_t last_table_key = 0, table_key = 0;
  std::string keybuf;
  // For the running pass, what very long lines may keep of their rows across the edit: the
  // changed lines [lo, hi), the old layout of the first and the bytes kept at its start, and
  // the old layout of the last, its length and the bytes kept at its end.
  struct LongEdit {
    std::size_t lo = 0, hi = 0;
    std::shared_ptr<const LineCore> head, tail;
    std::size_t same_head = 0, same_tail = 0, tail_len = 0;
  };
  std::optional<LongEdit> edit;
};

PageLayout::PageLayout(Fonts& fonts, std::optional<BoxServices> boxes)
    : fonts_(fonts), boxes_(boxes ? std::move(*boxes) : default_boxes(fonts)), st_(std::make_unique<State>()) {}
PageLayout::~PageLayout() = default;

std::pair<std::size_t, std::size_t> PageLayout::line_rows(std::size_t line) const {
  if (line >= stack_.size()) return {0, 0};
  return stack_.rows_of(line);
}

LineLayout PageLayout::line(std::size_t i) const {
  auto [first, end] = stack_.rows_of(i);
  return {stack_.core(i), first, end, stack_.top(i), stack_.hidden(i)};
}

float PageLayout::stop_x(std::size_t line, std::size_t column) const {
  if (line >= stack_.size() || !stack_.core(line)) return 0;
  const LineCore& c = *stack_.core(line);
  if (c.long_rows && !stack_.hidden(line)) {
    // The x on the caret's row: the row holding the column, or the next one at a wrap point.
    const LongRows& lr = *c.long_rows;
    if (lr.rows.empty()) return 0;
    const std::size_t k = lr.row_of(column);
    return stop_x_in(lr.rows[k]->stops, column - std::min(column, lr.starts[k]));
  }
  return stop_x_in(c.stops, column);
}

const LongRow* PageLayout::long_row(std::size_t row) const {
  if (row >= stack_.row_count()) return nullptr;
  const std::size_t l = stack_.row(row).line;
  const auto& core = stack_.core(l);
  if (stack_.hidden(l) || !core || !core->long_rows) return nullptr;
  const std::size_t first = stack_.rows_of(l).first;
  if (row < first) return nullptr;
  const auto& rows = core->long_rows->rows;
  return row - first < rows.size() ? rows[row - first].get() : nullptr;
}

float PageLayout::row_x(std::size_t row, std::size_t byte) const {
  if (row >= stack_.row_count()) return 0;
  const Row r = stack_.row(row);
  if (const LongRow* lr = long_row(row)) return stop_x_in(lr->stops, byte - std::min(byte, r.start));
  const auto& core = stack_.core(r.line);
  return core ? stop_x_in(core->stops, byte) - r.x0 : 0;
}

std::size_t PageLayout::row_at(float y) const { return stack_.row_at(y); }

Pos PageLayout::pos_in_row(std::size_t i, float x) const {
  if (i >= stack_.row_count()) return {};
  const Row r = stack_.row(i);
  const LineLayout ll = line(r.line);
  if (!ll.core) return {r.line, 0};
  const LineCore& core = *ll.core;
  const std::size_t len = st_->lines[r.line].size();
  if (core.block.image() || core.block.embed() || core.block.math()) return {r.line, len};
  if (const TableRow* t = core.block.table()) {
    const TableGeom& g = *t->geom;
    const auto& cells = g.cells[t->row];
    if (cells.empty()) return {r.line, 0};
    const std::size_t edges = g.col_x.size();
    std::size_t j = cells.size() - 1;
    while (j > 0 && g.col_x[std::min(j, edges - 1)] > x) --j;
    float w = (j + 1 < edges ? g.col_x[j + 1] - g.col_x[j] : 0.0f) - 20;
    w -= std::min(cells[j].width, w);
    std::optional<syntax::Align> al = j < g.aligns.size() ? g.aligns[j] : std::nullopt;
    float dx = 0;
    if (al == syntax::Align::Center) dx = std::max(w * 0.5f, 0.0f);
    else if (al == syntax::Align::Right) dx = std::max(w, 0.0f);
    const Cell& c = cells[j];
    if (c.stops.empty()) return {r.line, c.text_start};
    const float target = x - (j < edges ? g.col_x[j] : 0.0f) - (dx + 10);
    const Stop* best = &c.stops.front();
    for (const Stop& s : c.stops)
      if (std::fabs(s.x - target) < std::fabs(best->x - target)) best = &s;
    return {r.line, best->byte};
  }
  const bool last = ll.end_row == i + 1;
  if (const LongRow* lr = long_row(i)) {
    const Stop* best = nullptr;
    for (const Stop& s : lr->stops) {
      if (s.byte == lr->len && !last) break;
      if (!best || std::fabs(s.x - x) < std::fabs(best->x - x)) best = &s;
    }
    return {r.line, r.start + (best ? best->byte : 0)};
  }
  const float target = x + r.x0;
  const Stop* best = nullptr;
  auto from = std::lower_bound(core.stops.begin(), core.stops.end(), r.start,
                               [](const Stop& s, std::size_t c) { return s.byte < c; });
  for (auto it = from; it != core.stops.end() && it->byte <= r.end; ++it) {
    if (it->byte == r.end && !last) break;
    if (!best || std::fabs(it->x - target) < std::fabs(best->x - target)) best = &*it;
  }
  return {r.line, best ? best->byte : r.start};
}

struct PageLayout::Changes {
  std::vector<std::pair<std::size_t, std::size_t>> dirty;  // line ranges whose keys may change
};

PageLayout::Changes PageLayout::analyse(const Lines& old, std::size_t lo, std::size_t old_hi, std::size_t new_hi) {
  State& st = *st_;
  Changes ch;
  const Lines& P = st.lines;  // the new lines
  const std::size_t n = P.size();
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(new_hi) - static_cast<std::ptrdiff_t>(old_hi);
  auto line = [&](std::size_t i) -> std::string_view { return P[i]; };

  bool headings = false, cites = false;
  for (std::size_t i = lo; i < old_hi; ++i) {
    if (is_heading(an_.kinds[i])) headings = true;
    if (old[i].find("[^") != std::string::npos) cites = true;
  }

  // Kinds: the changed lines, then onwards while the fence state differs from before.
  KindScanner sc;
  sc.in_fence = lo == 0 ? false : (st.fence_before[lo - 1] != 0) != (an_.kinds[lo - 1].tag == Tag::Fence);
  std::vector<Kind> kinds_new;
  std::vector<uint8_t> fence_new;
  kinds_new.reserve(new_hi - lo);
  fence_new.reserve(new_hi - lo);
  for (std::size_t i = lo; i < new_hi; ++i) {
    fence_new.push_back(sc.in_fence);
    kinds_new.push_back(sc.next(line(i)));
    if (is_heading(kinds_new.back())) headings = true;
    if (line(i).find("[^") != std::string_view::npos) cites = true;
  }
  splice(an_.kinds, lo, old_hi, new_hi, Kind{});
  splice(st.fence_before, lo, old_hi, new_hi, uint8_t{0});
  std::copy(kinds_new.begin(), kinds_new.end(), an_.kinds.begin() + static_cast<std::ptrdiff_t>(lo));
  std::copy(fence_new.begin(), fence_new.end(), st.fence_before.begin() + static_cast<std::ptrdiff_t>(lo));
  std::size_t conv = new_hi;
  while (conv < n && (st.fence_before[conv] != 0) != sc.in_fence) {
    st.fence_before[conv] = sc.in_fence;
    Kind k = sc.next(line(conv));
    if (is_heading(k) || is_heading(an_.kinds[conv])) headings = true;
    an_.kinds[conv] = k;
    ++conv;
  }
  if (conv > new_hi) {
    cites = true;  // the numbering skips fenced lines
    ch.dirty.emplace_back(new_hi, conv);
  }
  ch.dirty.emplace_back(lo, new_hi);
  const std::size_t hi = conv;

  // Tables: blocks live in runs of consecutive table lines, so only the run around the change
  // is scanned again; blocks after it move by the change in line count.
  auto code = [&](std::size_t i) { return an_.kinds[i].tag == Tag::Fence || an_.kinds[i].tag == Tag::Code; };
  auto tline = [&](std::size_t i) { return !code(i) && syntax::table_cells(line(i)).has_value(); };
  std::size_t a = lo, b = hi;
  while (a > 0 && tline(a - 1)) --a;
  while (b < n && tline(b)) ++b;
  std::vector<syntax::TableBlock> tables;
  tables.reserve(an_.tables.size() + 1);
  for (const auto& t : an_.tables)
    if (t.end <= a) tables.push_back(t);
  const std::size_t kept = tables.size();
  if (b > a) {
    std::vector<std::string_view> views;
    std::vector<bool> in_code;
    views.reserve(b - a);
    for (std::size_t i = a; i < b; ++i) {
      views.push_back(line(i));
      in_code.push_back(code(i));
    }
    for (auto t : syntax::table_blocks(views, in_code)) tables.push_back({t.first + a, t.end + a});
  }
  const std::size_t scanned = tables.size();
  for (const auto& t : an_.tables) {
    if (t.first < old_hi) continue;
    syntax::TableBlock m{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t.first) + delta),
                         static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t.end) + delta)};
    if (m.first >= b) tables.push_back(m);
  }
  const bool same_tables = tables == an_.tables && delta == 0 && an_.table_of.size() == n;
  const std::ptrdiff_t index_shift =
      static_cast<std::ptrdiff_t>(tables.size()) - static_cast<std::ptrdiff_t>(an_.tables.size());
  an_.tables = std::move(tables);
  if (!same_tables && an_.table_of.size() == old.size() && !old.empty()) {
    // No block crosses a or b (the lines there are not table lines), so the lines before a keep
    // their blocks, the lines from b on keep theirs under indices moved by the change in count,
    // and only [a, b) is filled again.
    splice(an_.table_of, lo, old_hi, new_hi, kNoTable);
    std::fill(an_.table_of.begin() + static_cast<std::ptrdiff_t>(a),
              an_.table_of.begin() + static_cast<std::ptrdiff_t>(b), kNoTable);
    for (std::size_t k = kept; k < scanned; ++k)
      for (std::size_t i = an_.tables[k].first; i < an_.tables[k].end; ++i) an_.table_of[i] = static_cast<uint32_t>(k);
    if (index_shift != 0)
      for (std::size_t i = b; i < n; ++i)
        if (an_.table_of[i] != kNoTable)
          an_.table_of[i] = static_cast<uint32_t>(static_cast<std::ptrdiff_t>(an_.table_of[i]) + index_shift);
  } else if (!same_tables) {
    an_.table_of.assign(n, kNoTable);
    for (std::size_t k = 0; k < an_.tables.size(); ++k)
      for (std::size_t i = an_.tables[k].first; i < an_.tables[k].end; ++i) an_.table_of[i] = static_cast<uint32_t>(k);
  }
  if (b > a) ch.dirty.emplace_back(a, b);

  // Citation numbering: only a change that involves a reference can change it.
  if (cites) {
    std::vector<std::string_view> views;
    views.reserve(n);
    for (std::size_t i = 0; i < n; ++i) views.push_back(line(i));
    auto nums = syntax::citation_numbers(views);
    if (nums != an_.citations) {
      an_.citations = std::move(nums);
      for (std::size_t i = 0; i < n; ++i)
        if (line(i).find("[^") != std::string_view::npos) ch.dirty.emplace_back(i, i + 1);
    }
  }

  // Sections and heading keys.
  if (headings || an_.section_end.size() != old.size()) {
    an_.section_end.assign(n, 0);
    an_.heading_of.assign(n, Analysis::kNoKey);
    an_.keys.clear();
    st.heading_lines.clear();
    std::vector<std::pair<std::size_t, uint8_t>> stack;
    std::map<std::string_view, std::size_t> count;
    for (std::size_t i = 0; i < n; ++i) {
      const Kind& k = an_.kinds[i];
      if (!is_heading(k)) continue;
      while (!stack.empty() && stack.back().second >= k.level) {
        an_.section_end[stack.back().first] = i;
        stack.pop_back();
      }
      stack.emplace_back(i, k.level);
      st.heading_lines.push_back(i);
      std::size_t& c = count[line(i)];
      an_.heading_of[i] = static_cast<uint32_t>(an_.keys.size());
      an_.keys.emplace_back(std::string(line(i)), c++);
    }
    for (auto& e : stack) an_.section_end[e.first] = n;
  } else if (delta != 0) {
    splice(an_.section_end, lo, old_hi, new_hi, std::size_t{0});
    splice(an_.heading_of, lo, old_hi, new_hi, Analysis::kNoKey);
    std::fill(an_.section_end.begin() + static_cast<std::ptrdiff_t>(lo),
              an_.section_end.begin() + static_cast<std::ptrdiff_t>(new_hi), 0);
    std::fill(an_.heading_of.begin() + static_cast<std::ptrdiff_t>(lo),
              an_.heading_of.begin() + static_cast<std::ptrdiff_t>(new_hi), Analysis::kNoKey);
    // No heading was added or removed: the headings past the change move with it, and so does
    // every section end past it (only headings have one).
    const std::size_t d = static_cast<std::size_t>(delta);  // added modulo 2^64: a shift either way
    for (std::size_t& h : st.heading_lines) {
      if (h >= old_hi) h += d;
      std::size_t& e = an_.section_end[h];
      if (e >= old_hi) e += d;
    }
  }
  return ch;
}

std::shared_ptr<const TableGeom> PageLayout::table_geom(const MdEditor& ed, std::size_t block) {
  const auto& tb = an_.tables[block];
  const float W = layout_w_;
  KeyBuf d(st_->keybuf);
  d.u64(tb.end - tb.first);
  for (std::size_t i = tb.first; i < tb.end; ++i) d.text(st_->lines[i]);
  d.f32(W).u64(st_->theme).u64(tb.end - tb.first);
  std::string sigs;
  for (std::size_t i = tb.first; i < tb.end; ++i) {
    uint64_t s = cite_sig(st_->lines[i], an_.citations);
    for (int k = 0; k < 8; ++k) sigs.push_back(static_cast<char>(s >> (8 * k)));
  }
  d.text(sigs);
  const uint64_t key = d.finish();
  st_->table_key = key;
  if (auto it = table_cache_.find(key); it != table_cache_.end()) return it->second;

  auto g = std::make_shared<TableGeom>();
  g->aligns = syntax::table_aligns(st_->lines[tb.first + 1 < tb.end ? tb.first + 1 : tb.first]);
  InlineCtx ctx{ed.palette, an_.citations, fonts_, boxes_.math};
  std::size_t cols = 0;
  for (std::size_t i = tb.first; i < tb.end; ++i) {
    std::vector<Cell> row;
    const std::size_t idx = i - tb.first;
    std::string_view text = st_->lines[i];
    if (idx != 1) {
      for (const auto& cs : syntax::table_cells(text).value_or(std::vector<syntax::CellSpan>{})) {
        std::string_view raw = text.substr(cs.start, cs.end - cs.start);
        std::string_view lead_trim = text::trim_start(raw);
        std::string_view trimmed = text::trim_end(lead_trim);
        const std::size_t s = cs.start + (raw.size() - lead_trim.size());
        const std::size_t e = s + trimmed.size();
        Cell c;
        c.text_start = s;
        c.runs = inline_runs(text, s, e, idx == 0, 15, true, ctx);
        if (c.runs.empty()) {
          Run r;
          r.font = font_string(false, idx == 0, 15, "sans-serif");
          r.color = ed.palette[1];
          r.start = r.end = s;
          c.runs.push_back(std::move(r));
        }
        c.stops = measure(text, c.runs, e, fonts_);
        c.width = c.stops.back().x;
        row.push_back(std::move(c));
      }
    }
    cols = std::max(cols, row.size());
    g->cells.push_back(std::move(row));
  }
  std::vector<float> w(cols, 0);
  for (const auto& row : g->cells)
    for (std::size_t j = 0; j < row.size(); ++j) w[j] = std::max(w[j], row[j].width + 20);
  float sum = 0;
  for (auto& x : w) {
    x = std::ceil(std::max(x, 48.0f));
    sum += x;
  }
  if (sum > W)
    for (auto& x : w) x = std::floor(std::max(x * W / sum, 40.0f));
  g->col_x.push_back(0);
  for (float x : w) g->col_x.push_back(g->col_x.back() + x);
  std::shared_ptr<const TableGeom> out = std::move(g);
  table_cache_.emplace(key, out);
  return out;
}

std::shared_ptr<const LineCore> PageLayout::build_core(std::string_view line, std::size_t i, bool active,
                                                       const TableRow* table, const MdEditor& ed) {
  ++built_;
  auto core = std::make_shared<LineCore>();
  core->laid = line.size();
  const Kind kind = an_.kinds[i];
  const KindMetrics km = kind_metrics(kind);
  const float size = km.size;
  float line_h = km.line_h;
  core->kind = kind;
  core->size = size;
  core->gap = (is_heading(kind) && i > 0) ? km.gap : 0;
  const std::string& tc = ed.palette[1];
  const std::string& mc = ed.palette[2];
  const bool heading = is_heading(kind);
  const std::string family = (kind.tag == Tag::Fence || kind.tag == Tag::Code) ? "monospace" : "sans-serif";
  const std::string plain = font_string(false, heading, size, family);
  InlineCtx ctx{ed.palette, an_.citations, fonts_, boxes_.math};
  const bool render = !active;
  auto& runs = core->runs;
  auto run = [&](std::size_t a, std::size_t b, std::string font, const std::string& color) {
    Run r;
    r.font = std::move(font);
    r.color = color;
    r.start = a;
    r.end = b;
    runs.push_back(std::move(r));
  };
  auto append = [&](std::vector<Run> more) {
    for (auto& r : more) runs.push_back(std::move(r));
  };
  auto block = [&](Block b, float height) {
    core->block = std::move(b);
    core->runs.clear();
    core->stops = {{0, 0, false}, {line.size(), 0, false}};
    core->rows = {{0, line.size(), 0, 0, height}};
    core->gap = 0;
    core->height = height;
    core->baseline = height * 0.5f;
    return std::shared_ptr<const LineCore>(std::move(core));
  };

  if (table && !active) return block(Block{*table}, table->row == 1 ? 0.0f : table->geom->row_h);

  switch (kind.tag) {
    case Tag::Fence:
    case Tag::Code:
      run(0, line.size(), font_string(false, false, 14, "monospace"), kind.tag == Tag::Fence ? mc : tc);
      break;
    case Tag::Rule: run(0, line.size(), font_string(false, false, 16, "sans-serif"), mc); break;
    case Tag::Heading:
    case Tag::Quote: {
      const LineHead h = line_head(line, kind, size);
      run(0, h.end, h.font, mc);
      append(inline_runs(line, h.end, line.size(), h.bold, size, render, ctx));
      break;
    }
    case Tag::List: {
      auto cb = syntax::checkbox(line);
      std::size_t m = kind.marker;
      if (!active && cb) {
        std::size_t lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        float indent = lead ? fonts_.shape(plain, line.substr(0, lead)).width : 0.0f;
        Run r;
        r.font = plain;
        r.color = mc;
        r.start = 0;
        r.end = cb->content;
        r.w = indent + 1.6f * size;
        r.atom = Atom{Atom::Tag::Check, cb->checked, 0, nullptr};
        runs.push_back(std::move(r));
        core->check_x = indent + 0.25f * size;
        m = cb->content;
      } else {
        run(0, m, line_head(line, kind, size).font, mc);
      }
      append(inline_runs(line, m, line.size(), false, size, render, ctx));
      if (cb && cb->checked)
        for (std::size_t k = 1; k < runs.size(); ++k)
          if (!runs[k].atom) {
            runs[k].color = mc;
            runs[k].strike = true;
          }
      break;
    }
    case Tag::Paragraph: {
      if (!active) {
        if (auto f = display_formula(line)) {
          auto box = boxes_.math(*f, true, 18);
          float h = box ? box->ascent + box->depth + 20 : 25;
          return block(Block{std::move(box)}, round_half(std::max(h, 25.0f)));
        }
        if (auto e = boxes_.parse_embed(line)) return block(Block{std::move(*e)}, 64);
        if (auto im = boxes_.parse_image(line)) {
          const float W = layout_w_;
          std::optional<ImageSize> nat;
          if (boxes_.readable(im->src)) nat = boxes_.image_size(im->src);
          ImageBox ib;
          ib.line = *im;
          if (nat && nat->w > 0 && nat->h > 0) {
            const float w = static_cast<float>(nat->w), h = static_cast<float>(nat->h);
            float dw = std::max(std::min(im->width * W / 100, w), 8.0f);
            float dh = std::max(h * dw / w, 8.0f);
            ib.x = im->align == syntax::Align::Left ? 0 : im->align == syntax::Align::Center ? (W - dw) * 0.5f : W - dw;
            ib.w = dw;
            ib.h = dh;
            ib.loaded = true;
            float caption = text::trim(im->alt).empty() ? 0 : 24;
            return block(Block{std::move(ib)}, round_half(dh + 12 + caption));
          }
          ib.x = 0;
          ib.w = W;
          ib.h = 56;
          ib.loaded = false;
          return block(Block{std::move(ib)}, 64);
        }
      }
      std::size_t pe = 0;
      std::optional<uint32_t> num;
      if (i > 0) {
        if (auto ref = syntax::cite_ref_at(line, 0); ref && ref->first < line.size() && line[ref->first] == ':') {
          std::size_t after = ref->first + 1;
          if (after == line.size() || line[after] == ' ') {
            pe = after == line.size() ? after : after + 1;
            num = syntax::cite_number(an_.citations, ref->second);
          }
        }
      }
      if (num) {
        if (!active) {
          static const render::ImageMap no_images;
          FontMetrics fm(fonts_, no_images);
          Run r;
          r.font = cite_font(size);
          r.color = ed.palette[9];
          r.start = 0;
          r.end = pe;
          r.w = cite_w(*num, size, fm) + 0.25f * size;
          r.atom = Atom{Atom::Tag::Cite, false, *num, nullptr};
          runs.push_back(std::move(r));
        } else {
          run(0, pe, font_string(false, false, 0.9f * size, "sans-serif"), mc);
        }
        append(inline_runs(line, pe, line.size(), false, size, render, ctx));
      } else {
        runs = inline_runs(line, 0, line.size(), false, size, render, ctx);
      }
      break;
    }
  }
  if (runs.empty()) run(0, 0, plain, tc);

  core->stops = measure(line, runs, line.size(), fonts_);
  float ascent = 0.9f * size, descent = 0.18f * size;
  bool raised = false;
  for (const Run& r : runs)
    if (r.atom && r.atom->tag == Atom::Tag::Math && r.atom->math) {
      if (r.atom->math->ascent + 2 > ascent) ascent = r.atom->math->ascent + 2, raised = true;
      if (r.atom->math->depth + 2 > descent) descent = r.atom->math->depth + 2, raised = true;
    }
  if (raised) line_h = std::max(line_h, round_half(0.4f * size + ascent + descent));
  auto spans = wrap_stops(line, core->stops, layout_w_);
  for (std::size_t k = 0; k < spans.size(); ++k)
    core->rows.push_back({spans[k].start, spans[k].end, spans[k].x0, static_cast<float>(k) * line_h, line_h});
  core->height = static_cast<float>(spans.size()) * line_h;
  core->baseline = ascent + (line_h - ascent - descent) * 0.5f;
  return core;
}

std::shared_ptr<const LineCore> PageLayout::core_for(const MdEditor& ed, std::size_t i) {
  const bool active = active_ && i >= active_->first && i < active_->second;
  std::optional<TableRow> table;
  uint64_t tkey = 0;
  if (!active && an_.table_of[i] != kNoTable) {
    const std::size_t b = an_.table_of[i];
    if (st_->last_block != b || !st_->last_geom) {
      st_->last_block = b;
      st_->last_geom = table_geom(ed, b);
      st_->last_table_key = st_->table_key;
    }
    table = TableRow{st_->last_geom, i - an_.tables[b].first};
    tkey = st_->last_table_key;
  }
  if (!table && st_->lines[i].size() > kLongLine)
    if (auto style = long_style(ed, i, active)) return long_core(ed, i, *style);
  std::string_view text = st_->lines[i];
  const std::size_t seen = seen_bytes(ed, i);
  const bool cut = seen < text.size();
  if (cut) text = text.substr(0, seen);
  const Kind& k = an_.kinds[i];
  KeyBuf d(st_->keybuf);
  d.text(text).u64(static_cast<uint64_t>(k.tag));
  if (k.tag == Tag::Heading) d.u64(k.level);
  if (k.tag == Tag::List) d.u64(k.marker);
  d.flag(active).f32(layout_w_).u64(st_->theme).u64(cite_sig(text, an_.citations)).u64(table ? 1 : 0);
  if (table) d.u64(tkey).u64(table->row);
  d.flag(i == 0);
  if (cut) d.u64(seen).flag(true);
  const uint64_t key = d.finish();
  if (auto it = line_cache_.find(key); it != line_cache_.end()) return it->second;
  auto core = build_core(text, i, active, table ? &*table : nullptr, ed);
  line_cache_.emplace(key, core);
  return core;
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
    const float need = ed.scroll + 2 * ed.view_h - stack_.top(i);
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
  const std::size_t a = stack_.row(row_at(ed.scroll - ed.view_h)).line;
  const std::size_t b = stack_.row(row_at(ed.scroll + 2 * ed.view_h)).line;
  for (std::size_t l = a; l <= b && l < stack_.size(); ++l) check(l);
}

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
    if (!ed.folded.empty()) {
      if (const HeadingKey* hk = an_.heading_key(i); hk && ed.folded.count(*hk)) fold_end = an_.section_end[i];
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
  if (!complete() && waiting_current(ed)) lay_waiting(ed, page_y, 0);
}

bool PageLayout::layout_more(const MdEditor& ed, std::size_t lines) {
  if (complete()) return false;
  if (!waiting_current(ed)) return true;
  st_->last_block = static_cast<std::size_t>(-1);
  st_->last_geom.reset();
  const std::size_t end = std::min(stack_.size(), laid_end_ + lines);
  for (std::size_t i = laid_end_; i < end; ++i) stack_.set(i, core_for(ed, i));
  laid_end_ = end;
  stack_.place();
  return !complete();
}

void PageLayout::ensure_layout(MdEditor& ed) { pass(ed, false); }
void PageLayout::ensure_view(MdEditor& ed) { pass(ed, true); }

void PageLayout::pass(MdEditor& ed, bool lazy) {
  State& st = *st_;
  const float W = column_width(ed.view_w);
  const std::size_t n = ed.lines.size();
  const bool first = !st.laid_out;
  const bool text_changed = first || ed.reanalyse || st.lines.size() != n;
  const uint64_t theme = theme_digest(ed.palette);
  const bool full = first || std::fabs(W - layout_w_) >= 0.5f || theme != st.theme;
  Changes ch;
  std::size_t lo = 0, old_hi = 0, new_hi = 0;
  if (text_changed) {
    Lines old = std::move(st.lines);
    const std::size_t on = first ? 0 : old.size();
    auto same = [](const std::string& a, const std::string& b) { return &a == &b || a == b; };
    const Lines::Span span = ed.lines.take_span(this);
    if (!first && span.known && span.from <= span.to && span.to <= n && on + span.to >= n + span.from) {
      // The editor's lines report which of them were touched since the last pass: the
      // unchanged prefix and suffix follow from that span without a walk over the page, and
      // lines of the span that came back as they were are trimmed off its ends.
      lo = span.from;
      new_hi = span.to;
      old_hi = on + span.to - n;
      while (lo < new_hi && lo < old_hi && same(old[lo], ed.lines[lo])) ++lo;
      while (new_hi > lo && old_hi > lo && same(old[old_hi - 1], ed.lines[new_hi - 1])) {
        --old_hi;
        --new_hi;
      }
    } else {
      // One walk over the lines finds the unchanged prefix and suffix: past the prefix, line i
      // matches old line i − (n − on) when the counts differ.
      const std::size_t m = std::min(on, n);
      const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(on);
      std::size_t i = 0, suf = 0;
      bool in_prefix = true;
      for (const std::string& s : ed.lines) {
        if (in_prefix) {
          if (lo < m && same(old[lo], s)) ++lo;
          else in_prefix = false;
        }
        if (!in_prefix) {
          const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) - shift;
          if (j >= 0 && static_cast<std::size_t>(j) < on && same(old[static_cast<std::size_t>(j)], s)) ++suf;
          else suf = 0;
        }
        ++i;
      }
      suf = std::min(suf, m - lo);
      old_hi = on - suf;
      new_hi = n - suf;
    }
    // Shares the editor's storage, so the lines just analysed stay as they are while it writes.
    st.lines = ed.lines;
    if (first) {
      an_ = Analysis{};
      st.fence_before.clear();
      st.heading_lines.clear();
    }
    ch = analyse(old, lo, old_hi, new_hi);
    ed.words_cache.reset();
    // What the changed lines kept of their text at the start and at the end, for very long
    // lines that keep their rows there.
    // The range is kept even when neither end is a long line: lines replaced one for one keep
    // their old cores until re-keyed, and those must not pass for the new text's.
    st.edit.reset();
    if (!first && lo < new_hi) {
      State::LongEdit e{lo, new_hi, nullptr, nullptr, 0, 0, 0};
      const auto& head = lo < old_hi && old_hi <= stack_.size() ? stack_.core(lo) : nullptr;
      if (head && head->long_rows) {
        e.head = head;
        e.same_head = same_start(old[lo], ed.lines[lo]);
      }
      const auto& tail = lo < old_hi && old_hi <= stack_.size() ? stack_.core(old_hi - 1) : nullptr;
      if (tail && tail->long_rows) {
        const std::string &a = old[old_hi - 1], &b = ed.lines[new_hi - 1];
        const std::size_t limit =
            new_hi - lo == 1 && old_hi - lo == 1 ? std::min(a.size(), b.size()) - e.same_head : a.size();
        e.tail = tail;
        e.same_tail = same_end(a, b, limit);
        e.tail_len = a.size();
      }
      st.edit = std::move(e);
    }
  }
  unfold_caret(ed, an_);
  auto new_active = active_range(ed, an_);
  // Long lines laid out only as far as they were seen, that the caret or the view now passes.
  std::vector<std::size_t> unseen;
  if (!text_changed && stack_.size() == n) mark_unseen(ed, [&](std::size_t i) { unseen.push_back(i); });
  if (!text_changed && std::fabs(W - layout_w_) < 0.5f && new_active == active_ && ed.edit_gen == ed.layout_gen &&
      stack_.size() == n && theme == st.theme && unseen.empty()) {
    // Nothing to lay out, but a caret moved within its line may still need scrolling to, and a
    // view scrolled past the lines laid out needs them.
    if (!lazy) finish_waiting(ed);
    if (!complete()) {
      settle(ed);
    } else if (ed.reveal_caret) {
      finish_layout(*this, ed);
    }
    return;
  }

  const bool folds_changed = ed.edit_gen != ed.layout_gen;
  const auto old_active = active_;
  layout_w_ = W;
  ed.reanalyse = false;
  active_ = new_active;
  ed.layout_gen = ed.edit_gen;
  st.theme = theme;
  st.laid_out = true;
  st.last_block = static_cast<std::size_t>(-1);
  st.last_geom.reset();
  if (line_cache_.size() > 3 * n + 2000) line_cache_.clear();
  if (table_cache_.size() > 256) table_cache_.clear();

  if (text_changed && !first && old_hi != new_hi) {
    // Lines replaced one for one keep their old core until re-keyed below; others start empty.
    // Lines laid out so far stay so, up to the first one replaced when the edit reaches past them.
    stack_.splice(lo, old_hi, new_hi);
    if (lo < laid_end_) laid_end_ = old_hi <= laid_end_ ? laid_end_ + new_hi - old_hi : lo;
  }
  st.dirty.assign(n, full ? 1 : 0);
  if (first) stack_.reset(n);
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
  if (text_changed && lo == 0) mark(0, 2);
  if (active_) mark(active_->first, active_->second);
  if (old_active) {
    auto shift = [&](std::size_t v) {
      return v >= old_hi
                 ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v) + static_cast<std::ptrdiff_t>(new_hi) -
                                            static_cast<std::ptrdiff_t>(old_hi))
                 : std::min(v, lo);
    };
    if (!text_changed) mark(old_active->first, old_active->second);
    else mark(shift(old_active->first), std::max(shift(old_active->second), shift(old_active->first) + 1));
  }

  std::sort(st.marked.begin(), st.marked.end());
  if (lazy && full && ed.folded.empty()) {
    stack_view(ed);
  } else if (full || folds_changed || !ed.folded.empty()) {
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
  settle(ed);
}

void PageLayout::settle(MdEditor& ed) {
  State& st = *st_;
  // The caret's lines and everything above them, so that the caret's place is exact.
  std::size_t need = std::max(ed.caret.line, ed.anchor.line) + 1;
  if (active_) need = std::max(need, active_->second);
  if (!complete()) lay_waiting(ed, ed.scroll + 2 * ed.view_h, need);
  const bool reveal = ed.reveal_caret;
  finish_layout(*this, ed);
  reach(ed, ed.scroll + 2 * ed.view_h);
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
    ed.reveal_caret = reveal;
    finish_layout(*this, ed);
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
