/*
 * Splits a line into styled runs in one pass from left to right. inline_runs_from() holds back
 * plain bytes between pending and i; at a marker it flushes them in the current style, emits the
 * marker, and only then changes the state. Code spans, formulas, citations and links are taken
 * whole, so markers inside them change nothing. Formula spans come from inline_math(), run
 * beforehand over the whole text so that offsets agree. A caller can stop and resume through
 * InlineState and InlineScan.
 */
#include "md/md_inline.h"

#include <algorithm>
#include <charconv>

#include "doc-core/metrics.h"
#include "md/md_layout_boxes.h"
#include "md/md_text.h"
#include "render/font_metrics.h"
#include "render/fonts.h"

namespace md {

namespace {

bool ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

float measure_cite(uint32_t n, float size, Fonts& fonts) {
  static const render::ImageMap no_images;
  FontMetrics m(fonts, no_images);
  return cite_w(n, size, m);
}

}  // namespace

std::string size_str(float size) {
  char buf[32];
  // to_chars ignores the locale, so the decimal sign stays a point, and it writes no terminating
  // NUL, hence the length from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, size);
  return std::string(buf, r.ptr);
}

// Both flags at 13.5 with "sans-serif" give "italic bold 13.5px sans-serif".
std::string font_string(bool italic, bool bold, float size, std::string_view family) {
  std::string s;
  s.reserve(32);
  if (italic) s += "italic ";
  if (bold) s += "bold ";
  s += size_str(size);
  s += "px ";
  s += family;
  return s;
}

std::vector<std::pair<std::size_t, std::size_t>> inline_math(std::string_view t) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (t.find('$') == std::string_view::npos) return out;
  const std::size_t n = t.size();
  std::size_t p = 0;
  while (p < n) {
    if (t[p] == '`') {
      std::size_t c = t.find('`', p + 1);
      // A closed code span is jumped over, so dollars inside it open nothing; an unclosed backtick
      // counts as plain text.
      p = c == std::string_view::npos ? p + 1 : c + 1;
      continue;
    }
    if (t[p] != '$') {
      ++p;
      continue;
    }
    // An opening dollar must touch its formula and not follow a backslash or another dollar, so
    // "$$" never opens inline math.
    bool can_open = !(p > 0 && (t[p - 1] == '$' || t[p - 1] == '\\')) && p + 1 < n && !ws(t[p + 1]) && t[p + 1] != '$';
    if (!can_open) {
      ++p;
      continue;
    }
    std::size_t q = p + 1;
    std::optional<std::size_t> cand;
    while (q < n) {
      if (t[q] == '\\') {
        q += (q + 1 < n && t[q + 1] == '$') ? 2 : 1;
        continue;
      }
      if (t[q] == '\n') break;
      if (t[q] == '$') {
        cand = q;
        break;
      }
      ++q;
    }
    if (cand) {
      std::size_t c = *cand;
      // Only the first unescaped dollar is tried as the closer. These tests keep prices as text:
      // in "$5 and $6" a space stands before the second dollar, and in "$5-$6" a digit follows it.
      bool ok = !ws(t[c - 1]) && !(c + 1 < n && ((t[c + 1] >= '0' && t[c + 1] <= '9') || t[c + 1] == '$'));
      if (ok) {
        out.emplace_back(p, c + 1);
        p = c + 1;
        continue;
      }
    }
    ++p;
  }
  return out;
}

std::vector<Run> inline_runs(std::string_view text, std::size_t start, std::size_t end, bool bold, float size,
                             bool render, const InlineCtx& ctx) {
  // The line starts without italic or strikethrough, and the state at the end is discarded.
  InlineState st{false, bold};
  return inline_runs_from(text, start, end, st, size, render, ctx);
}

// The stop is tested only between pieces, so a span begun before it is finished and resume can lie
// beyond it. The returned runs cover start up to resume without gaps.
std::vector<Run> inline_runs_from(std::string_view text, std::size_t start, std::size_t end, InlineState& st,
                                  float size, bool render, const InlineCtx& ctx, InlineScan* scan) {
  std::vector<Run> runs;
  if (scan) scan->resume = start;
  if (start >= end) return runs;
  end = std::min(end, text.size());
  const std::size_t stop = scan ? scan->stop : end;
  std::vector<std::pair<std::size_t, std::size_t>> own_math;
  if (!scan || !scan->math) own_math = inline_math(text);
  const auto& math = scan && scan->math ? *scan->math : own_math;
  // A search that fails depends on everything up to the end, so it counts as end + 1: a closing
  // marker added anywhere later could change the result.
  std::size_t reach = 0;  // one past the last byte looked at ahead
  auto read = [&](std::size_t found, std::size_t at) {
    reach = std::max(reach, found == std::string_view::npos ? end + 1 : found + at);
  };
  const std::string& tc = ctx.palette[1];
  const std::string& mc = ctx.palette[2];
  std::size_t pending = start, i = start;
  bool& italic = st.italic;
  bool& bold = st.bold;
  bool& strike = st.strike;
  std::string cur = font_string(italic, bold, size, "sans-serif");
  auto restyle = [&] { cur = font_string(italic, bold, size, "sans-serif"); };
  auto emit = [&](std::size_t a, std::size_t b, std::string font, const std::string& color, bool struck = false) {
    Run r;
    r.font = std::move(font);
    r.color = color;
    r.start = a;
    r.end = b;
    r.strike = struck;
    runs.push_back(std::move(r));
  };
  // Must run before a marker flips the state, or the text before the marker would take the style
  // that follows it.
  auto flush = [&] {
    if (pending < i) emit(pending, i, cur, tc, strike);
  };
  while (i < end && i < stop) {
    const char c = text[i];
    if (c == '`') {
      std::size_t close = text.substr(0, end).find('`', i + 1);
      read(close, 1);
      if (close != std::string_view::npos) {
        flush();
        std::string mono = font_string(false, false, size, "monospace");
        emit(i, i + 1, mono, mc);
        if (close > i + 1) emit(i + 1, close, font_string(false, false, 0.9f * size, "monospace"), tc);
        emit(close, close + 1, mono, mc);
        i = pending = close + 1;
        continue;
      }
      ++i;
      continue;
    }
    if (c == '$') {
      // The second member 0 sorts before any real span end, so the search lands on the span that
      // opens at i, if there is one. A span reaching past end is left as text.
      auto it = std::lower_bound(math.begin(), math.end(), std::pair{i, std::size_t{0}});
      if (it != math.end() && it->first == i && it->second <= end) {
        const std::size_t e = it->second;
        flush();
        std::string plain = font_string(false, false, size, "sans-serif");
        if (render) {
          auto box = ctx.math(text.substr(i + 1, e - i - 2), false, 1.05f * size);
          Run r;
          r.font = plain;
          r.color = tc;
          r.start = i;
          r.end = e;
          // The padding is kept even when the layout gives no box: at size 16 the atom is then
          // 1.92 wide.
          r.w = (box ? box->width : 0.0f) + 0.12f * size;
          r.atom = Atom{Atom::Tag::Math, false, 0, std::move(box)};
          runs.push_back(std::move(r));
        } else {
          emit(i, i + 1, plain, mc);
          emit(i + 1, e - 1, plain, tc);
          emit(e - 1, e, plain, mc);
        }
        i = pending = e;
        continue;
      }
      ++i;
      continue;
    }
    if (c == '*' || c == '_') {
      if (i + 1 < text.size() && text[i + 1] == c) {
        flush();
        // The pair test looks at the whole text, so a pair can straddle end. The run is cut at end
        // here, and i, which may then be one past it, is pulled back after the loop.
        emit(i, std::min(i + 2, end), cur, mc);
        bold = !bold;
        restyle();
        i = pending = i + 2;
        continue;
      }
      bool literal = false;
      // A lone marker before a space cannot open emphasis, so "2 * 3" stays as typed; once italic
      // is on, the same marker closes it.
      if (!italic && (i + 1 >= text.size() || ws(text[i + 1]))) literal = true;
      // An underscore between letters or digits is part of a word, as in "snake_case".
      if (c == '_' && i > 0 && i + 1 < text.size() && alnum(text[i - 1]) && alnum(text[i + 1])) literal = true;
      if (literal) {
        ++i;
        continue;
      }
      flush();
      emit(i, i + 1, cur, mc);
      italic = !italic;
      restyle();
      i = pending = i + 1;
      continue;
    }
    if (c == '~' && i + 1 < text.size() && text[i + 1] == '~') {
      // Strikethrough: a pair flips it like a strong marker; the text between is drawn struck.
      flush();
      emit(i, std::min(i + 2, end), cur, mc);
      // No restyle is needed, since the font string does not carry strikethrough; flush passes the
      // flag to the run.
      strike = !strike;
      i = pending = i + 2;
      continue;
    }
    if (c == '[') {
      if (i + 1 < text.size() && text[i + 1] == '^') {
        read(text.find(']', i + 2), 1);
        auto ref = syntax::cite_ref_at(text, i);
        if (ref && ref->first <= end) {
          const std::size_t e = ref->first;
          flush();
          if (render) {
            uint32_t n = syntax::cite_number(ctx.citations, ref->second);
            Run r;
            r.font = cite_font(size);
            r.color = ctx.palette[9];
            r.start = i;
            r.end = e;
            r.w = measure_cite(n, size, ctx.fonts);
            r.atom = Atom{Atom::Tag::Cite, false, n, nullptr};
            runs.push_back(std::move(r));
          } else {
            emit(i, e, font_string(false, false, 0.9f * size, "sans-serif"), mc);
          }
          i = pending = e;
          continue;
        }
      }
      std::string_view head = text.substr(0, end);
      // Past links_end the search would fail anyway; skipping it spares a line with many brackets
      // a scan to its end for each one. For "[a](b)", p is 2 and q is 5, giving runs [0, 1), [1,
      // 2) and [2, 6).
      std::size_t p = scan && i >= scan->links_end ? std::string_view::npos : head.find("](", i);
      std::size_t q = p == std::string_view::npos ? p : head.find(')', p);
      read(p, 2);
      if (p != std::string_view::npos) read(q, 1);
      if (p != std::string_view::npos && q != std::string_view::npos) {
        flush();
        emit(i, i + 1, cur, mc);
        if (p > i + 1) emit(i + 1, p, cur, ctx.palette[5], strike);
        emit(p, q + 1, font_string(false, false, 0.85f * size, "sans-serif"), mc);
        i = pending = q + 1;
        continue;
      }
      ++i;
      continue;
    }
    i = text::next_boundary(text, i);
  }
  reach = std::max(reach, i + 1);  // each byte looked at the next
  i = std::min(i, end);
  flush();
  if (scan) {
    scan->resume = i;
    // reach grows over successive calls with the same scan, while resume describes only the latest
    // one.
    scan->reach = std::max(scan->reach, reach);
  }
  return runs;
}

}  // namespace md
