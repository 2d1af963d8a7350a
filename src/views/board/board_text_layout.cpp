/*
 * Turns a node's text and box into a Lay ready for drawing and caret placement. lay_node sorts the
 * node into a row kind, which fixes the font and wrap width, then gets line ranges from the cache
 * or from wrap, and last places the block by kind. Lines are byte ranges into the caller's text,
 * so a Lay is of use only with that same string. Ranges keep their trailing blanks, while the
 * widths used for alignment leave them out. The cache is the only state kept between calls, and it
 * matches on the inputs that shape the lines.
 */
#include "views/board/board_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-core/utf8.h"
#include "render/fonts.h"
#include "views/board/board_util.h"
#include "views/board/palette.h"

namespace views::board {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The only characters wrap_para breaks between words at; line feeds have already been cut out by
// wrap.
bool blank(char c) { return c == ' ' || c == '\t'; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

float measure(Fonts& fonts, std::string_view font, std::string_view text) {
  return text.empty() ? 0.0f : fonts.shape(font, text).width;
}

// Ranges from wrap_para may end in blanks, which would push centred and right-aligned lines to the
// left if they were measured.
float trimmed_width(Fonts& fonts, std::string_view font, std::string_view line) {
  while (!line.empty() && space(line.back())) line.remove_suffix(1);
  return measure(fonts, font, line);
}

// A word's grapheme clusters are found this many bytes at a time, so that a huge word costs only
// as much as the lines taken from it.
constexpr size_t kClusterWindow = 4096;

// Wraps one paragraph into `out`; stops once `out` holds `limit` lines.
void wrap_para(Fonts& fonts, std::string_view font, std::string_view text, size_t ps, size_t pe, float width,
               size_t limit, std::vector<std::pair<size_t, size_t>>& out) {
  auto fits = [&](size_t a, size_t b) { return measure(fonts, font, text.substr(a, b - a)) <= width; };
  // Adds a line and tells whether the limit is reached; the caller must then return at once.
  auto push = [&](size_t a, size_t b) {
    out.emplace_back(a, b);
    return out.size() >= limit;
  };
  // ls is where the open line starts and i scans ahead. The line grows word by word for as long as
  // everything from ls to the word's end fits.
  size_t ls = ps, i = ps;
  while (i < pe) {
    while (i < pe && blank(text[i])) ++i;
    if (i >= pe) break;
    size_t ws = i;
    while (i < pe && !blank(text[i])) ++i;
    size_t we = i;
    if (fits(ls, we)) continue;
    bool content = false;
    // Tells whether a word already stands on the open line. With only blanks before this word,
    // breaking here would give a line with nothing to show.
    for (size_t k = ls; k < ws; ++k) content = content || !blank(text[k]);
    if (content) {
      // The line ends where the next word starts, so the blanks between stay with it and the
      // ranges adjoin: "foo bar" broken after "foo" gives 0-4 and 4-7.
      if (push(ls, ws)) return;
      ls = ws;
    }
    if (fits(ws, we)) continue;
    // The word alone is too wide: split it between user-perceived characters (grapheme clusters,
    // so that a base letter keeps its marks and an emoji sequence stays whole), at least one to a
    // line. The clusters come a window at a time; a window's last one may have been cut by the
    // window's end and is taken again at the start of the next.
    ls = ws;
    for (size_t from = ws; from < we;) {
      size_t to = we;
      if (we - from > kClusterWindow) {
        to = from + kClusterWindow;
        while (to > from && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) --to;
        if (to == from) to = we;
      }
      const std::vector<size_t> stops = utf8::grapheme_bounds(text.substr(from, to - from));
      // Index of the last stop used. Stops 0, 3, 7, 4096 give 2: two clusters are placed, and the
      // third is taken again from offset 7. With a single cluster in the window it is used as it
      // is, or from would not advance.
      const size_t last = to == we || stops.size() < 3 ? stops.size() - 1 : stops.size() - 2;
      for (size_t k = 0; k < last; ++k) {
        const size_t c = from + stops[k], ce = from + stops[k + 1];
        // The test c != ls lets a cluster wider than the width stand on a line of its own instead
        // of breaking forever.
        if (c != ls && !fits(ls, ce)) {
          if (push(ls, c)) return;
          ls = c;
        }
      }
      from += stops[last];
    }
  }
  // The last line stays open until here and takes any trailing blanks. There is still room for it,
  // because push returns early once the limit is met.
  out.emplace_back(ls, pe);
}

// The sticky-note room kept for the author line.
float author_room(const doc::Node& node, const doc::Json* meeting) {
  // A meeting whose "anon" is true gives up the room even when the note has an author.
  if (meeting && meeting->is_object()) {
    auto anon = meeting->find("anon");
    if (anon != meeting->end() && anon->is_boolean() && anon->get<bool>()) return 0;
  }
  return node.text("author").empty() ? 0.0f : 18.85f;
}

bool is_true(const doc::Node& node, std::string_view key) {
  const doc::Json* v = node.get(key);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

float Lay::line_x(size_t i) const {
  float lw = i < widths.size() ? widths[i] : 0;
  if (align == 1) return x + (w - lw) / 2;
  if (align == 2) return x + w - lw;
  return x;
}

std::string font(bool bold, float size) {
  // Rounded as a double, so that 18.9f comes out as 18.9 and not with the tail of its float value.
  double r = std::round(static_cast<double>(size) * 100) / 100;
  std::string out = bold ? "bold " : "";
  out += doc::plain_number(r);
  out += "px sans-serif";
  return out;
}

std::vector<std::pair<size_t, size_t>> wrap(Fonts& fonts, std::string_view font, std::string_view text, float width,
                                            size_t limit) {
  std::vector<std::pair<size_t, size_t>> out;
  limit = std::max<size_t>(limit, 1);
  size_t ps = 0;
  while (out.size() < limit) {
    size_t lf = text.find('\n', ps);
    size_t pe = lf == std::string_view::npos ? text.size() : lf;
    // An infinite width or an empty paragraph gives exactly one line. "a\n" yields 0-1 and 2-2, so
    // a trailing line feed leaves an empty line for the caret, and empty text still yields one
    // line.
    if (!std::isfinite(width) || pe == ps) out.emplace_back(ps, pe);
    else wrap_para(fonts, font, text, ps, pe, width, limit, out);
    if (lf == std::string_view::npos) break;
    ps = lf + 1;
  }
  return out;
}

const LineCache::Entry* LineCache::find(const std::string& id, std::string_view font, float width, bool wraps,
                                        std::string_view text, size_t limit) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  const Entry& e = it->second;
  // Widths that are not finite count as equal, since wrap treats them alike and breaks at line
  // feeds only.
  bool same_width = e.width == width || (!std::isfinite(e.width) && !std::isfinite(width));
  // Lines wrapped up to a limit are the first lines of the whole text, so they serve any smaller limit.
  bool enough = e.lines.size() < e.limit || limit <= e.limit;
  return e.font == font && e.wraps == wraps && (!wraps || same_width) && enough && e.text == text ? &e : nullptr;
}

void LineCache::put(const std::string& id, Entry e, size_t live_nodes) {
  // Entries of removed nodes go when the cache has grown well past the board.
  if (entries_.size() > 2 * live_nodes + 64) entries_.clear();
  entries_[id] = std::move(e);
}

std::optional<Lay> lay_node(Fonts& fonts, const doc::Node& node, std::string_view text, const doc::Json* meeting,
                            LineCache* cache, size_t live_nodes) {
  const float x = node.x(), y = node.y(), w = node.w(), h = node.h();
  const std::string ty = node.ty();
  Lay l;
  bool wraps = true;
  float wrap_w = 0;
  enum class Row { Text, Sticky, Shape, Section, Diagram, Container, ClassTitle, Symbol, Element } row;
  std::string el = node.text("el");
  if (ty == "text") row = Row::Text;
  else if (ty == "sticky") row = Row::Sticky;
  else if (ty == "shape") row = Row::Shape;
  else if (ty == "section") row = Row::Section;
  else if (ty == "diagram") row = Row::Diagram;
  else if (ty == "el") {
    // Containers are tested first, so an element that is a container gets the container's title
    // row whatever its "el" says.
    if (doc::is_container(node)) row = Row::Container;
    else if (el.starts_with("class.") && el != "class.note") row = Row::ClassTitle;
    else if (el == "bpmn.start" || el == "bpmn.end" || el == "bpmn.intermediate" || el == "seq.actor" ||
             el == "state.initial" || el == "state.final")
      row = Row::Symbol;
    else row = Row::Element;
  } else {
    return std::nullopt;
  }

  bool bold = false;
  float size = 0;
  switch (row) {
    case Row::Text: {
      bold = is_true(node, "bold");
      const doc::Json* s = node.get("size");
      size = s && s->is_number() ? s->get<float>() : 20.0f;
      if (!std::isfinite(size) || size <= 0) return std::nullopt;
      // An "auto" node breaks at line feeds only; its block width is worked out from the measured
      // lines further down.
      wrap_w = is_true(node, "auto") ? kInf : w;
      break;
    }
    case Row::Sticky:
      size = doc::sticky_font(w, text);
      wrap_w = w - 28;
      break;
    case Row::Shape:
      size = 18;
      wrap_w = w - 16;
      break;
    case Row::Section:
    case Row::Diagram:
      bold = true;
      size = 15;
      wraps = false;
      break;
    case Row::Container:
      bold = true;
      size = 13;
      wraps = false;
      break;
    case Row::ClassTitle:
      bold = true;
      size = 15;
      wrap_w = w - 16;
      break;
    case Row::Symbol:
      size = 13;
      // The caption stands below the symbol and may be wider than it: a symbol 40 wide gets 120,
      // and the block then starts 40 left of the node.
      wrap_w = std::max(w, 120.0f);
      break;
    case Row::Element:
      size = 15;
      wrap_w = w - 16;
      break;
  }
  l.font = font(bold, size);
  l.size = size;
  l.line_height = 1.35f * size;
  // A sticky note clips its text at its free area: lines are wrapped only while they start in it,
  // and one more, so that a text taller than the area is still seen as taller.
  size_t limit = kAllLines;
  if (row == Row::Sticky) {
    const float room = (h - 24 - author_room(node, meeting)) / l.line_height;
    if (room <= 0) limit = 1;
    else if (room < 1e6f) limit = static_cast<size_t>(std::ceil(room)) + 1;
  }
  const std::string id = cache ? node.id() : std::string();
  if (const LineCache::Entry* e = cache ? cache->find(id, l.font, wrap_w, wraps, text, limit) : nullptr) {
    // A cached entry may hold more lines than this limit asks for; taking the first ones gives the
    // same result as wrapping afresh.
    const size_t n = std::min(e->lines.size(), limit);
    l.lines.assign(e->lines.begin(), e->lines.begin() + static_cast<std::ptrdiff_t>(n));
    l.widths.assign(e->widths.begin(), e->widths.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    if (wraps) l.lines = wrap(fonts, l.font, text, wrap_w, limit);
    else l.lines.emplace_back(0, text.size());
    l.widths.reserve(l.lines.size());
    for (auto [a, b] : l.lines) l.widths.push_back(trimmed_width(fonts, l.font, text.substr(a, b - a)));
    if (cache) cache->put(id, {l.font, wrap_w, wraps, std::string(text), l.lines, l.widths, limit}, live_nodes);
  }
  const float n = static_cast<float>(l.lines.size());

  switch (row) {
    case Row::Text: {
      l.x = x;
      l.y = y;
      l.w = w;
      if (is_true(node, "auto")) {
        float widest = 0;
        for (float lw : l.widths) widest = std::max(widest, lw);
        // The font size is the least width, so an empty node still has a box. A widest line of
        // 57.3 gives 58 + 2 = 60.
        l.w = std::max(size, std::ceil(widest) + 2);
      }
      std::string a = node.text("align");
      l.align = a == "right" ? 2 : a == "center" ? 1 : 0;
      break;
    }
    case Row::Sticky: {
      float a = h - 24 - author_room(node, meeting);
      float t = n * l.line_height;
      l.x = x + 14;
      l.w = w - 28;
      // Centred in the free area while the text fits, but held at the top once it is taller, so
      // the clip cuts the end and not the beginning.
      l.y = a < t ? y + 14 : y + 14 + (a - t) / 2;
      l.align = 1;
      l.clip = Bx{x + 14, y + 14, w - 28, a};
      break;
    }
    case Row::Shape:
      l.x = x + 8;
      l.w = w - 16;
      l.y = y + (h - n * 24.3f) / 2;
      l.align = 1;
      break;
    case Row::Section:
      l.x = x + 9;
      // A section's title has no right bound and sits above the box. This works only with left
      // alignment, since line_x would otherwise compute with infinity.
      l.w = kInf;
      l.y = y - 26;
      break;
    case Row::Diagram:
      l.x = x + 14;
      l.w = w - 140;
      // Half of the 20.25 line height added to this offset gives 20, the middle of the 40-high
      // clip.
      l.y = y + 9.875f;
      l.clip = Bx{x + 10, y, std::max(w - 130, 20.0f), 40};
      break;
    case Row::Container:
      l.x = x + 10;
      l.w = w - 20;
      l.y = y + 6;
      break;
    case Row::ClassTitle:
      l.x = x + 8;
      l.w = w - 16;
      l.y = y + 6;
      l.align = 1;
      break;
    case Row::Symbol:
      l.x = x + w / 2 - wrap_w / 2;
      l.w = wrap_w;
      l.y = y + h + 4;
      l.align = 1;
      break;
    case Row::Element:
      l.x = x + 8;
      l.w = w - 16;
      // 20.25 is 15 * 1.35, this row's line height, just as 24.3 is 18 * 1.35 for shapes. Each
      // must change along with its size above.
      l.y = y + (h - n * 20.25f) / 2;
      l.align = el.ends_with(".note") || el == "bpmn.annotation" ? 0 : 1;
      break;
  }
  return l;
}

}  // namespace views::board
