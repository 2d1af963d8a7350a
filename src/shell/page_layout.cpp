/*
 * Turns a page's lines into rows of one height, maps view points to text positions and paints the
 * rows in view. `ensure_layout` is the base: `pos_at` and `paint` call it first, and `link_at` and
 * the pointer functions reach it through `pos_at`, while `stop_x`, `pos_in_row` and `line_rows`
 * read what the last layout left. A row's `y` counts from the top of the page, so `ed.scroll` is
 * added to a view point and subtracted again for painting. Columns are byte offsets into a line.
 */
#include "shell/page_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "doc-core/painter.h"
#include "render/fonts.h"

namespace shell {
namespace {

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so a word never ends inside one.
bool word_byte(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }

}  // namespace

void PageLayout::ensure_layout(md::MdEditor& ed) {
  const float w = md::column_width(ed.view_w);
  // Must be worked out before `reanalyse` is cleared below, or a requested relayout would be lost.
  bool stale = ed.reanalyse || !gen_ || *gen_ != ed.edit_gen || w != width_ || line_rows_.size() != ed.lines.size();
  if (ed.reanalyse) {
    ed.reanalyse = false;
    ed.words_cache.reset();
  }
  if (stale) {
    rows_.clear();
    line_rows_.clear();
    stops_.clear();
    float y = kTop;
    std::size_t i = 0;
    // The cache may be emptied only here, before the loop: `stops_` points into it and has just
    // been cleared. With 100 lines the limit is 2,300 entries.
    if (stop_cache_.size() > 3 * ed.lines.size() + 2000) stop_cache_.clear();
    for (const std::string& line : ed.lines) {
      auto cached = stop_cache_.find(line);
      if (cached == stop_cache_.end()) {
        std::vector<float> xs = fonts_->stops(kFont, line);
        std::vector<md::Stop> st;
        st.reserve(xs.size());
        std::size_t k = 0;
        for (std::size_t b = 0; b <= line.size(); ++b) {
          // Continuation bytes get no stop: a line holding one two-byte character has stops at
          // bytes 0 and 2. The loop runs to `line.size()` to include the place after the last
          // character.
          if (b < line.size() && (static_cast<unsigned char>(line[b]) & 0xc0) == 0x80) continue;
          st.push_back({b, k < xs.size() ? xs[k] : (xs.empty() ? 0 : xs.back()), false});
          ++k;
        }
        cached = stop_cache_.emplace(line, std::move(st)).first;
      }
      const std::vector<md::Stop>& st = cached->second;
      const std::size_t first = rows_.size();
      for (const md::RowSpan& rs : md::wrap_stops(line, st, w)) {
        rows_.push_back({i, rs.start, rs.end, rs.x0, y, kRowH});
        y += kRowH;
      }
      // A line that wraps into no span still gets one row, so each line has a place for the caret.
      if (rows_.size() == first) {
        rows_.push_back({i, 0, line.size(), 0, y, kRowH});
        y += kRowH;
      }
      // A half-open range of row indices; `pos_in_row` finds a line's last row by its end.
      line_rows_.emplace_back(first, rows_.size());
      // This address stays good while later lines are added: an `unordered_map` that grows keeps
      // its elements in place.
      stops_.push_back(&st);
      ++i;
    }
    gen_ = ed.edit_gen;
    width_ = w;
  }
  ed.layout_gen = ed.edit_gen;
  md::finish_layout(*this, ed);
}

std::pair<std::size_t, std::size_t> PageLayout::line_rows(std::size_t line) const {
  return line < line_rows_.size() ? line_rows_[line] : std::pair<std::size_t, std::size_t>{0, 0};
}

float PageLayout::stop_x(std::size_t line, std::size_t column) const {
  if (line >= stops_.size() || stops_[line]->empty()) return 0;
  const auto& st = *stops_[line];
  auto it = std::lower_bound(st.begin(), st.end(), column,
                             [](const md::Stop& s, std::size_t c) { return s.byte < c; });
  // A column inside a character takes the stop before it, and one past the end takes the last
  // stop.
  if (it != st.end() && it->byte == column) return it->x;
  if (it == st.begin()) return st.front().x;
  return std::prev(it)->x;
}

md::Pos PageLayout::pos_in_row(std::size_t i, float x) const {
  if (i >= rows_.size()) return {};
  const md::Row& r = rows_[i];
  const bool last = line_rows_[r.line].second == i + 1;
  // Stops are measured from the start of the line, so a wrapped row's own start `x0` is added
  // first.
  const float target = x + r.x0;
  std::optional<md::Stop> best;
  for (const md::Stop& s : *stops_[r.line]) {
    // Only the last row of a line offers its end as a caret place; on earlier rows a point far to
    // the right gets the last stop before the end.
    if (s.byte < r.start || s.byte > r.end || (s.byte == r.end && !last)) continue;
    if (!best || std::fabs(s.x - target) < std::fabs(best->x - target)) best = s;
  }
  return {r.line, best ? best->byte : r.start};
}

md::Pos PageLayout::pos_at(md::MdEditor& ed, float x, float y) {
  ensure_layout(ed);
  if (rows_.empty()) return {};
  const float py = y + ed.scroll;
  // Finds the first row whose bottom lies below the point. Unscrolled, rows start at 56, 81 and
  // 106, so y = 100 gives row 1; a point above the text gives row 0 and one below it the last row.
  auto it = std::upper_bound(rows_.begin(), rows_.end(), py,
                             [](float v, const md::Row& r) { return v < r.y + r.h; });
  std::size_t row = it == rows_.end() ? rows_.size() - 1 : static_cast<std::size_t>(it - rows_.begin());
  return pos_in_row(row, x - md::column_left(ed.view_w));
}

std::optional<std::string> PageLayout::link_at(md::MdEditor& ed, float x, float y) {
  md::Pos p = pos_at(ed, x, y);
  const std::string& line = ed.lines[p.line];
  // Markdown links: "[text](target)", the whole of it under the point.
  for (std::size_t open = line.find('['); open != std::string::npos; open = line.find('[', open + 1)) {
    std::size_t mid = line.find("](", open);
    if (mid == std::string::npos) break;
    std::size_t close = line.find(')', mid + 2);
    if (close == std::string::npos) break;
    // The brackets and parentheses count as part of the link; one with an empty target is passed
    // over.
    if (p.column >= open && p.column <= close && mid + 2 < close) return line.substr(mid + 2, close - mid - 2);
  }
  // Bare addresses up to the next blank.
  for (const char* scheme : {"https://", "http://"}) {
    for (std::size_t at = line.find(scheme); at != std::string::npos; at = line.find(scheme, at + 1)) {
      std::size_t end = line.find_first_of(" \t<>", at);
      if (end == std::string::npos) end = line.size();
      if (p.column >= at && p.column < end) return line.substr(at, end - at);
    }
  }
  return std::nullopt;
}

void PageLayout::paint(md::MdEditor& ed, paint::Painter& p) {
  ensure_layout(ed);
  const auto& pal = ed.palette;
  p.clip(paint::Rect{0, 0, ed.view_w, ed.view_h});
  p.rect(pal[0], 0, 0, ed.view_w, ed.view_h);
  const float left = md::column_left(ed.view_w);
  auto [s, e] = ed.sel_range();
  auto first = std::upper_bound(rows_.begin(), rows_.end(), ed.scroll,
                                [](float v, const md::Row& r) { return v < r.y + r.h; });
  for (auto it = first; it != rows_.end(); ++it) {
    const md::Row& r = *it;
    const float y = r.y - ed.scroll;
    if (y > ed.view_h) break;
    const std::string& line = ed.lines[r.line];
    if (ed.has_selection() && r.line >= s.line && r.line <= e.line) {
      std::size_t a = r.line == s.line ? std::max(s.column, r.start) : r.start;
      std::size_t b = r.line == e.line ? std::min(e.column, r.end) : r.end;
      // A selection that runs on to the next line marks 6 extra pixels at the row's end, so a
      // selected empty line still shows.
      if (a < b || (r.line < e.line && b == r.end)) {
        float xa = stop_x(r.line, a) - r.x0, xb = stop_x(r.line, b) - r.x0;
        if (r.line < e.line && b == r.end) xb += 6;
        p.rect(pal[6], left + xa, y, xb - xa, r.h);
      }
    }
    p.text(std::string_view(line).substr(r.start, r.end - r.start), kFont, pal[1], left, y + 18);
  }
  if (ed.focused && !ed.has_selection() && !ed.read_only)
    if (auto box = md::caret_xy(*this, ed)) p.caret(pal[7], box->x, box->y - ed.scroll + 3, 2, box->h - 6);
  p.clip(std::nullopt);
}

void page_pointer_down(md::MdEditor& ed, PageLayout& layout, float x, float y, bool shift, uint32_t clicks) {
  ed.composing.reset();
  md::Pos p = layout.pos_at(ed, x, y);
  ed.typing = false;
  ed.goal_x.reset();
  const std::string& line = ed.lines[p.line];
  if (clicks >= 3) {
    ed.anchor = {p.line, 0};
    ed.caret = {p.line, line.size()};
  } else if (clicks == 2) {
    // Grows both ways from the point. With no word byte on either side, both ends stay put and the
    // selection is empty.
    std::size_t a = p.column, b = p.column;
    while (a > 0 && word_byte(static_cast<unsigned char>(line[a - 1]))) --a;
    while (b < line.size() && word_byte(static_cast<unsigned char>(line[b]))) ++b;
    ed.anchor = {p.line, a};
    ed.caret = {p.line, b};
  } else {
    ed.caret = p;
    // With shift the old anchor stays, so the selection stretches from there to the new caret.
    if (!shift) ed.anchor = p;
  }
  ed.dragging = true;
}

void page_pointer_move(md::MdEditor& ed, PageLayout& layout, float x, float y) {
  // Relies on `page_pointer_down` having set `dragging`; motion without a press changes nothing.
  if (!ed.dragging) return;
  ed.caret = layout.pos_at(ed, x, y);
  ed.reveal_caret = true;
}

}  // namespace shell
