// Layout queries: positions to page geometry and back.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-core/edit_segment.h"
#include "doc-core/layout.h"

namespace layout {

namespace {

// A line-feed piece has neither text nor image, so it fails this test and never supplies a right
// edge in `x_at`.
bool has_content(const Item& it) { return !it.text.empty() || it.image.has_value(); }

// The last item is the piece that stands for a line feed.
bool ends_with_feed(const Line& l) {
  if (l.items.empty()) return false;
  const Item& it = l.items.back();
  // The range test tells a feed, which covers a character, from an empty piece that covers none.
  return it.text.empty() && !it.image && it.start < it.end;
}

// The last offset where a caret still belongs to this line. A hard line over 0 to 6 ending in a
// feed gives 5, because 6 lies after the feed.
std::size_t caret_end(const Line& l) { return l.hard && ends_with_feed(l) ? l.end - 1 : l.end; }

}  // namespace

// Half-open index range, empty when the slot has no lines. The binary search needs `lines` ordered
// by slot.
std::pair<std::size_t, std::size_t> Layout::slot_lines(std::size_t slot) const {
  auto lo = std::partition_point(lines.begin(), lines.end(), [&](const Line& l) { return l.slot < slot; });
  auto hi = std::partition_point(lo, lines.end(), [&](const Line& l) { return l.slot <= slot; });
  return {static_cast<std::size_t>(lo - lines.begin()), static_cast<std::size_t>(hi - lines.begin())};
}

// Needs page numbers that never decrease along `lines`.
std::pair<std::size_t, std::size_t> Layout::page_lines(std::uint32_t page) const {
  auto lo = std::partition_point(lines.begin(), lines.end(), [&](const Line& l) { return l.page < page; });
  auto hi = std::partition_point(lo, lines.end(), [&](const Line& l) { return l.page <= page; });
  return {static_cast<std::size_t>(lo - lines.begin()), static_cast<std::size_t>(hi - lines.begin())};
}

float Layout::x_at(const Line& line, std::size_t o) const {
  for (const Item& it : line.items) {
    if (it.start <= o && o <= it.end) {
      // The offset after a feed has no place of its own, so it falls through to the right edge of
      // the last drawn piece, or to the alignment offset on a blank line.
      if (o == it.end && !has_content(it)) continue;
      if (it.offsets.empty()) return it.x;
      std::size_t k = std::min<std::size_t>(o - it.start, it.offsets.size() - 1);
      return it.x + it.offsets[k];
    }
  }
  for (auto it = line.items.rbegin(); it != line.items.rend(); ++it)
    if (has_content(*it)) return it->x + it->width;
  return line.x;
}

std::optional<std::size_t> Layout::line_of(std::size_t slot, std::size_t offset, bool affinity) const {
  auto [lo, hi] = slot_lines(slot);
  for (std::size_t i = lo; i < hi; ++i) {
    const Line& L = lines[i];
    const bool last = i + 1 == hi;
    const std::size_t ce = caret_end(L);
    if (affinity) {
      if (last || ce >= offset || offset < L.start) return i;
    } else {
      // `last` is tested before `lines[i + 1]` is read, which keeps the access inside the slot.
      if (offset < L.start || last || offset < ce || (offset == ce && (L.hard || offset < lines[i + 1].start)))
        return i;
    }
  }
  return std::nullopt;
}

std::optional<Caret> Layout::caret(std::size_t slot, std::size_t offset, bool affinity) const {
  auto li = line_of(slot, offset, affinity);
  if (!li) return std::nullopt;
  const Line& L = lines[*li];
  return Caret{L.page, x_at(L, offset), L.top, L.height};
}

model::Pos Layout::line_start(std::size_t slot, std::size_t offset, bool affinity) const {
  auto li = line_of(slot, offset, affinity);
  if (!li) return {slot, offset};
  return {slot, lines[*li].start};
}

PosAff Layout::line_end(std::size_t slot, std::size_t offset, bool affinity) const {
  auto li = line_of(slot, offset, affinity);
  if (!li) return {{slot, offset}, affinity};
  const Line& L = lines[*li];
  if (L.hard) return {{slot, ends_with_feed(L) ? L.end - 1 : L.end}, false};
  // Spaces hanging at a soft wrap are left out: a line over 0 to 10 ending in two spaces gives 8.
  // Affinity is true because without such spaces the end is also the next line's start.
  std::size_t spaces = 0;
  if (!L.items.empty()) {
    const std::string& t = L.items.back().text;
    for (auto it = t.rbegin(); it != t.rend() && *it == ' '; ++it) ++spaces;
  }
  // The comparison keeps the unsigned subtraction from wrapping below the line's start.
  std::size_t end = L.end >= L.start + spaces ? L.end - spaces : L.start;
  return {{slot, end}, true};
}

PosAff Layout::pos_in_line(std::size_t line, float x) const {
  const Line& L = lines[line];
  float best = std::numeric_limits<float>::infinity();
  std::size_t off = L.start;
  for (const Item& it : L.items) {
    auto try_stop = [&](std::size_t g) {
      float xg = it.x + (g < it.offsets.size() ? it.offsets[g] : it.width);
      float d = std::fabs(xg - x);
      // Strict, so of two equally near stops the earlier one wins.
      if (d < best) {
        best = d;
        off = it.start + g;
      }
    };
    if (!it.text.empty() && !it.image) {
      for (std::size_t g : edit::grapheme_stops(it.text)) try_stop(g);
    } else {
      // An image or feed has only two stops, before and after its one character.
      try_stop(0);
      try_stop(1);
    }
  }
  const std::size_t ce = caret_end(L);
  // Pulls a stop after the feed back in front of it; the inner maximum keeps the bounds in order,
  // which `std::clamp` requires.
  off = std::clamp<std::size_t>(off, L.start, std::max<std::size_t>(L.start, ce));
  return {{L.slot, off}, off == ce && !L.hard};
}

std::optional<PosAff> Layout::hit(std::uint32_t page, float x, float y) const {
  auto [lo, hi] = page_lines(page);
  if (lo < hi) {
    float best = std::numeric_limits<float>::infinity();
    std::size_t bi = lo;
    for (std::size_t i = lo; i < hi; ++i) {
      const Line& L = lines[i];
      float dy = y < L.top ? L.top - y : y > L.top + L.height ? y - (L.top + L.height) : 0;
      // The large penalty makes a line whose box spans x win over one beside it: 300 px too low
      // costs 300, the wrong column over 10000.
      float dx = (L.left <= x && x <= L.right) ? 0 : 10000 + std::fabs(x - (L.left + L.right) / 2) + 1;
      if (dy + dx < best) {
        best = dy + dx;
        bi = i;
      }
    }
    return pos_in_line(bi, x);
  }
  // A page without lines answers with the end of the lowest line on the nearest earlier page that
  // has one.
  const Line* best = nullptr;
  for (const Line& L : lines) {
    if (L.page >= page) continue;
    if (!best || L.page > best->page || (L.page == best->page && L.top >= best->top)) best = &L;
  }
  if (!best) return std::nullopt;
  return PosAff{{best->slot, best->end}, true};
}

std::optional<PosAff> Layout::vertical(std::size_t slot, std::size_t offset, bool affinity, int direction,
                                       float goal_x) const {
  auto li = line_of(slot, offset, affinity);
  if (!li) return std::nullopt;
  // Orders by page first, then height: page 2 at top 50 gives 200050. This holds while tops stay
  // below 100000.
  auto key = [](const Line& L) { return static_cast<double>(L.page) * 100000.0 + L.top; };
  const double k0 = key(lines[*li]);
  const bool up = direction < 1;
  std::optional<std::size_t> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& L = lines[i];
    const double k = key(L);
    // The half-pixel margin skips the current line and others level with it, such as those in
    // neighbouring boxes.
    if (up ? !(k < k0 - 0.5) : !(k > k0 + 0.5)) continue;
    if (!(L.left - 1 <= goal_x && goal_x <= L.right + 1)) continue;
    double d = std::fabs(k - k0);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (!best) return std::nullopt;
  return pos_in_line(*best, goal_x);
}

std::vector<PageRect> Layout::selection_rects(model::Pos a, model::Pos b) const {
  std::vector<PageRect> out;
  if (b < a) std::swap(a, b);
  auto lo = std::partition_point(lines.begin(), lines.end(), [&](const Line& l) { return l.slot < a.slot; });
  auto hi = std::partition_point(lo, lines.end(), [&](const Line& l) { return l.slot <= b.slot; });
  for (auto it = lo; it != hi; ++it) {
    const Line& L = *it;
    const bool in_start = L.slot == a.slot, in_end = L.slot == b.slot;
    if (in_start && a.offset > L.end) continue;
    if (in_end && b.offset < L.start) continue;
    std::size_t from = in_start ? std::max<std::size_t>(L.start, a.offset) : L.start;
    std::size_t to = in_end ? std::min<std::size_t>(L.end, b.offset) : L.end;
    float x1 = x_at(L, from);
    // A line in a slot before the last selected one extends 6 px past its end, showing that the
    // selection runs on.
    float x2 = in_end ? x_at(L, to) : x_at(L, L.end) + 6;
    // Gives selected characters without width, such as a lone feed, a visible 6 px; an empty range
    // in the last slot gets no rectangle.
    if (x1 >= x2 && (from < to || !in_end)) x2 = x1 + 6;
    if (x2 > x1) out.push_back({L.page, x1, L.top, x2 - x1, L.height});
  }
  return out;
}

}  // namespace layout
