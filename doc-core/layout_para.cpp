/*
 * Turns one paragraph into lines, and supplies the paragraph styles, list numbers and marker texts
 * that go with them. Runs are cut into atoms, each atom is measured, pieces wider than the line
 * are split, lines are filled greedily, and the lines are then aligned and stacked. Results are
 * relative to the paragraph's own box, and the caller moves them to their place. Positions count
 * characters over the whole paragraph while strings are indexed by byte, so several helpers build
 * a table from one to the other.
 */
#include "doc-core/layout_para.h"

#include <algorithm>
#include <array>

#include "doc-core/edit_segment.h"
#include "doc-core/font_css.h"

namespace layout {

namespace {

constexpr std::string_view kLinkColor = "#1155cc";
// Pieces with more characters than this are measured cluster by cluster and summed, so that a
// long unbroken token costs time linear in its length; shorter pieces are measured prefix by
// prefix, which keeps kerning inside ordinary words exact.
constexpr std::size_t kPrefixLimit = 64;
constexpr float kDefaultImageW = 200, kDefaultImageH = 150;

// Indexed by the numeric value of the paragraph type, so the order must follow that type. Entry 0
// also serves values outside the table.
const std::array<TypeStyle, 7> kStyles = {{
    {11, "#1f1f1f", 0, 0, 0, 0, 0},                             // P
    {20, "#1f1f1f", 26.666668f, 8, 0, 0, 0},                    // H1
    {16, "#1f1f1f", 24, 8, 0, 0, 0},                            // H2
    {14, "#434343", 21.333334f, 5.3333335f, 0, 0, 0},           // H3
    {12, "#666666", 18.666668f, 5.3333335f, 0, 0, 0},           // H4
    {11, "#444444", 8, 8, 21.666668f, 0, 2.6666667f},           // Quote
    {10, "#1f1f1f", 8, 8, 13.333334f, 13.333334f, 10.666667f},  // Pre
}};

// A measured piece: an item plus what line filling needs.
struct Placed {
  Item item;
  // Width of the blanks at the end of the piece. They may hang past the line's edge, so fitting
  // and alignment leave them out.
  float trailing = 0;
  float ascent = 0, descent = 0;
  bool line_break = false;
  std::vector<std::size_t> stops;  // grapheme stops of a text piece
};

// Each character in these ranges becomes an atom of its own, which lets a line break on either
// side of it.
bool is_wide(char32_t c) {
  return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Decodes the character at byte i; returns its length in bytes (1 for a malformed byte).
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the string is treated as a single malformed byte, so nothing
  // is read past the end.
  if (i + n > s.size()) n = 1;
  if (n == 1) {
    out = c < 0x80 ? c : 0xFFFD;
    return 1;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, n is 2, the mask is 1F, and 3
  // shifted by 6 plus 29 gives E9.
  char32_t v = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      out = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (cc & 0x3F);
  }
  out = v;
  return n;
}

// Atoms are the units that lines are filled with, and none crosses a run. Blanks stay with the
// word before them: "ab  cd" gives "ab  " and "cd". Blanks at the start of a run form their own
// atom.
std::vector<Atom> make_atoms(const model::Para& para) {
  std::vector<Atom> atoms;
  std::uint32_t pos = 0;
  for (std::size_t r = 0; r < para.runs.size(); ++r) {
    const model::Run& run = para.runs[r];
    // An image run is one unbreakable atom, but it still advances the position by the length of
    // its text, so later offsets stay right.
    if (run.img) {
      atoms.push_back({run.text, r, pos, false});
      pos += static_cast<std::uint32_t>(model::char_len(run.text));
      continue;
    }
    std::string cur;
    std::uint32_t cur_start = pos;
    bool ws = false;
    auto end_piece = [&] {
      if (!cur.empty()) atoms.push_back({std::move(cur), r, cur_start, false});
      // The string may have been moved from, which leaves its content unspecified, so it is
      // cleared before reuse.
      cur.clear();
      cur_start = pos;
      ws = false;
    };
    std::string_view t = run.text;
    for (std::size_t i = 0; i < t.size();) {
      char32_t c;
      std::size_t n = decode(t, i, c);
      std::string_view bytes = t.substr(i, n);
      i += n;
      if (c == '\n') {
        end_piece();
        atoms.push_back({"\n", r, pos, true});
        ++pos;
        cur_start = pos;
        continue;
      }
      if (c == ' ' || c == '\t') {
        if (cur.empty()) cur_start = pos;
        cur += bytes;
        ws = true;
        ++pos;
        continue;
      }
      // The first character after blanks starts a new atom, which puts the break opportunity
      // behind the blanks.
      if (ws) end_piece();
      if (is_wide(c)) {
        end_piece();
        atoms.push_back({std::string(bytes), r, pos, false});
        ++pos;
        cur_start = pos;
        continue;
      }
      if (cur.empty()) cur_start = pos;
      cur += bytes;
      ++pos;
      // A hyphen or slash stays with the text before it and allows a break after it: "a/b" gives
      // "a/" and "b".
      if (c == '-' || c == '/') end_piece();
    }
    end_piece();
  }
  return atoms;
}

// Splits the difference between line height and glyph height evenly above and below. For s = 16
// and lh = 1.15, half is 0.264, so ascent is 14.744 and descent 3.656, together 18.4. A line
// height under 1.117 makes half negative and draws the lines closer.
void set_extent(Placed& p, float s, float lh) {
  float half = (s * lh - s * 1.117f) / 2;
  p.ascent = 0.905f * s + half;
  p.descent = 0.212f * s + half;
}

// The grapheme stops of a piece, taken from the stops of its whole run (segmenting each run once
// instead of each word): the run's stops inside the piece, with the piece's own ends.
std::vector<std::size_t> piece_stops(const std::vector<std::size_t>& run_stops, std::size_t from, std::size_t n) {
  // Run stops {0, 1, 3, 4, 6} with from = 1 and n = 3 give {0, 2, 3}: stop 3 becomes 2, and stop 4
  // is the piece's own end.
  std::vector<std::size_t> out{0};
  auto it = std::upper_bound(run_stops.begin(), run_stops.end(), from);
  for (; it != run_stops.end() && *it < from + n; ++it) out.push_back(*it - from);
  if (n > 0) out.push_back(n);
  return out;
}

// Measures a text piece's offsets at its grapheme boundaries (`p.stops` already set).
void measure_text(Placed& p, Metrics& metrics) {
  const std::string& t = p.item.text;
  // Byte position of every character boundary.
  std::vector<std::size_t> bpos;
  bpos.reserve(t.size() + 1);
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) bpos.push_back(i);
  bpos.push_back(t.size());
  std::size_t n = bpos.size() - 1;
  std::vector<float>& off = p.item.offsets;
  off.assign(n + 1, 0.0f);
  std::string_view sv = t;
  if (n <= kPrefixLimit) {
    std::size_t k = 1;  // next stop to reach
    for (std::size_t i = 1; i <= n; ++i) {
      while (k < p.stops.size() && p.stops[k] < i) ++k;
      if (k < p.stops.size() && p.stops[k] == i) {
        off[i] = metrics.width(p.item.font, sv.substr(0, bpos[i]));
      } else {
        // An offset inside a grapheme cluster repeats the cluster's start, so no position falls in
        // the middle of a visible character.
        off[i] = off[i - 1];
      }
    }
  } else {
    float sum = 0;
    for (std::size_t k = 1; k < p.stops.size(); ++k) {
      std::size_t a = p.stops[k - 1], b = p.stops[k];
      sum += metrics.width(p.item.font, sv.substr(bpos[a], bpos[b] - bpos[a]));
      for (std::size_t i = a + 1; i < b; ++i) off[i] = off[a];
      off[b] = sum;
    }
  }
  p.item.width = off[n];
  // Walks back over spaces and tabs. A piece made only of blanks ends at m = 0, and its whole
  // width is trailing.
  std::size_t m = n;
  while (m > 0 && (t[bpos[m - 1]] == ' ' || t[bpos[m - 1]] == '\t')) --m;
  p.trailing = off[n] - off[m];
}

// Cuts a piece wider than the line between grapheme clusters.
void split_wide(Placed&& p, float W, std::vector<Placed>& out) {
  const std::string& t = p.item.text;
  std::vector<std::size_t> bpos;
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) bpos.push_back(i);
  bpos.push_back(t.size());
  const std::vector<float>& off = p.item.offsets;
  const std::vector<std::size_t>& st = p.stops;
  std::size_t k = 0;  // index of stop a
  // Each round takes as many clusters as fit, reusing the offsets already measured. With W = 10
  // and offsets 0, 4, 8, 12, 16 the cuts fall at 8 and 16. A single cluster wider than W still
  // gets a piece, so the loop always advances.
  while (k + 1 < st.size()) {
    std::size_t a = st[k];
    std::size_t j = k + 1;  // always at least one grapheme
    while (j + 1 < st.size() && off[st[j + 1]] - off[a] <= W) ++j;
    std::size_t b = st[j];
    Placed q;
    q.item.text = t.substr(bpos[a], bpos[b] - bpos[a]);
    q.item.font = p.item.font;
    q.item.color = p.item.color;
    q.item.offsets.resize(b - a + 1);
    for (std::size_t i = a; i <= b; ++i) q.item.offsets[i - a] = off[i] - off[a];
    q.item.background = p.item.background;
    q.item.link = p.item.link;
    q.item.start = p.item.start + static_cast<std::uint32_t>(a);
    q.item.end = p.item.start + static_cast<std::uint32_t>(b);
    q.item.width = off[b] - off[a];
    q.item.size = p.item.size;
    q.item.shift = p.item.shift;
    q.item.underline = p.item.underline;
    q.item.strike = p.item.strike;
    // With no trailing width, blanks in a cut piece count when fitting, and the piece offers no
    // gap for justification.
    q.trailing = 0;
    q.ascent = p.ascent;
    q.descent = p.descent;
    out.push_back(std::move(q));
    k = j;
  }
}

}  // namespace

const TypeStyle& type_style(model::PType t) {
  auto i = static_cast<std::size_t>(t.v);
  return kStyles[i < kStyles.size() ? i : 0];
}

float list_indent(const std::optional<model::ListInfo>& list) {
  if (!list) return 0;
  float step = list->kind == model::ListKind::check ? 34.666668f : 48.0f;
  // Level 0 is already indented by one step, so an ordered item at level 1 is moved in by 96.
  return static_cast<float>(list->level + 1) * step;
}

ParaBox layout_para(const model::Para& para, Metrics& metrics, bool bold, std::string_view color, float width,
                    float size_pt) {
  const float lh = para.line_height.value_or(1.15f);
  // Deep indents can leave a tiny or negative width; the floor keeps the fitting and scaling below
  // working with a positive one.
  const float W = std::max(width, 8.0f);
  const float base = size_pt * kPtToPx;
  const bool mono = para.ptype == model::PType::Pre;

  // 1. Atoms.
  std::vector<Atom> atoms = make_atoms(para);

  // 2. Measure.
  std::vector<std::optional<FontCss>> fonts(para.runs.size());
  // Per text run: its first character's paragraph offset and its grapheme stops, made lazily.
  std::vector<std::uint32_t> run_start(para.runs.size(), 0);
  // Needed to turn an atom's paragraph offset into one within its run, which is what the grapheme
  // stops use. The lengths must count characters the same way as make_atoms does.
  for (std::size_t r = 1; r < para.runs.size(); ++r)
    run_start[r] = run_start[r - 1] + static_cast<std::uint32_t>(para.runs[r - 1].len());
  std::vector<std::optional<std::vector<std::size_t>>> run_stops(para.runs.size());
  std::vector<Placed> pieces;
  pieces.reserve(atoms.size());
  for (Atom& a : atoms) {
    const model::Run& run = para.runs[a.run];
    // All atoms of a run share its marks, so the font is worked out once per run.
    if (!fonts[a.run]) fonts[a.run] = font_css(run.marks, mono, bold, base);
    const FontCss& f = *fonts[a.run];
    const float s = f.size;
    Placed p;
    p.item.font = f.css;
    p.item.size = s;
    set_extent(p, s, lh);
    const model::Marks& mk = run.marks;
    // An explicit colour wins over the link colour, which wins over the paragraph's.
    p.item.color = mk.color ? *mk.color : mk.link ? std::string(kLinkColor) : std::string(color);
    // y grows downward, so a negative shift raises superscript text.
    p.item.shift = mk.sup ? -0.4f * s : mk.sub ? 0.25f * s : 0.0f;
    p.item.underline = mk.link.has_value() || mk.underline;
    p.item.strike = mk.strike;
    p.item.background = mk.background;
    p.item.link = mk.link;
    std::uint32_t n = static_cast<std::uint32_t>(model::char_len(a.text));
    p.item.start = a.start;
    p.item.end = a.start + n;
    if (run.img) {
      std::optional<Size> nat = metrics.image(run.img->src);
      float nw = nat ? nat->w : kDefaultImageW, nh = nat ? nat->h : kDefaultImageH;
      float w = run.img->width ? static_cast<float>(*run.img->width) : nw;
      // Height follows the natural proportions, then shrinks with the width if the image is too
      // wide. A 400 by 300 image set to width 200 is 150 high; on a line of 100 it becomes 100 by
      // 75. The second scaling needs the width from before it is limited.
      float h = nw > 0 ? nh * w / nw : nh;
      if (W < w) h = h * W / w;
      float dw = std::min(w, W);
      p.item.text = std::move(a.text);
      p.item.image = run.img->src;
      p.item.image_width = dw;
      p.item.image_height = h;
      p.item.width = dw;
      p.item.offsets = {0.0f, dw};
      p.ascent = h;
      p.descent = 0;
      p.trailing = 0;
      pieces.push_back(std::move(p));
      continue;
    }
    // A line feed keeps its one-character range but has neither text nor width; it only ends the
    // line.
    if (a.line_feed) {
      p.item.offsets = {0.0f, 0.0f};
      p.item.width = 0;
      p.line_break = true;
      pieces.push_back(std::move(p));
      continue;
    }
    p.item.text = std::move(a.text);
    if (!run_stops[a.run]) run_stops[a.run] = edit::grapheme_stops(run.text);
    p.stops = piece_stops(*run_stops[a.run], a.start - run_start[a.run], n);
    measure_text(p, metrics);
    pieces.push_back(std::move(p));
  }

  // 3. Split words wider than the line.
  std::vector<Placed> split;
  split.reserve(pieces.size());
  for (Placed& p : pieces) {
    // A word whose blanks alone stick out is not split.
    if (!p.item.image && !p.line_break && p.item.width - p.trailing > W) {
      split_wide(std::move(p), W, split);
    } else {
      split.push_back(std::move(p));
    }
  }

  // 4. Fill lines greedily.
  struct Raw {
    std::vector<Placed> pieces;
    // True when the line ends at a line feed or at the paragraph's end rather than at a wrap; such
    // lines are not justified.
    bool hard;
  };
  std::vector<Raw> raws;
  std::vector<Placed> cur;
  float x = 0;
  for (Placed& p : split) {
    if (p.line_break) {
      cur.push_back(std::move(p));
      raws.push_back({std::move(cur), true});
      cur.clear();
      x = 0;
      continue;
    }
    // With W = 100 and x = 60, a piece of width 45 with 5 trailing still fits, as 60 + 45 - 5 is
    // 100. x then becomes 105, so the next word wraps. The first piece of a line is always
    // accepted, which avoids empty lines.
    if (!cur.empty() && x + p.item.width - p.trailing > W) {
      raws.push_back({std::move(cur), false});
      cur.clear();
      x = 0;
    }
    x += p.item.width;
    cur.push_back(std::move(p));
  }
  // An empty paragraph still gets one line, and text ending in a line feed gets an empty line
  // after it, so the position there has a line to be shown on.
  if (!cur.empty() || raws.empty() || raws.back().hard) raws.push_back({std::move(cur), true});

  // 5. Place the lines.
  static const model::Marks kNoMarks;
  const model::Marks& first = para.runs.empty() ? kNoMarks : para.runs.front().marks;
  Placed def;
  set_extent(def, font_css(first, mono, bold, base).size, lh);

  ParaBox box;
  box.lines.reserve(raws.size());
  float y = 0;
  std::uint32_t prev_end = 0;
  for (std::size_t li = 0; li < raws.size(); ++li) {
    Raw& raw = raws[li];
    bool has_text = std::any_of(raw.pieces.begin(), raw.pieces.end(), [](const Placed& p) { return !p.line_break; });
    // A line with nothing but a line feed, or with no pieces at all, takes at least the height of
    // the first run's font.
    float asc = has_text ? 0 : def.ascent, desc = has_text ? 0 : def.descent;
    float sum = 0;
    const Placed* last_text = nullptr;
    for (const Placed& p : raw.pieces) {
      asc = std::max(asc, p.ascent);
      desc = std::max(desc, p.descent);
      sum += p.item.width;
      if (!p.line_break) last_text = &p;
    }
    // Leaving out the last blanks aligns by the visible text: with W = 200, a sum of 110 and 10
    // trailing, the slack is 100 and a centred line starts at 50.
    float line_w = sum - (last_text ? last_text->trailing : 0);
    float slack = std::max(0.0f, W - line_w);
    float offset = 0;
    switch (para.align) {
      case model::Align::Center: offset = slack / 2; break;
      case model::Align::Right: offset = slack; break;
      case model::Align::Justify: {
        bool last_line = li + 1 == raws.size();
        std::size_t gaps = 0;
        for (std::size_t k = 0; k + 1 < raw.pieces.size(); ++k)
          if (raw.pieces[k].trailing > 0) ++gaps;
        // The slack is shared among pieces that end in blanks, not counting the line's last piece:
        // 12 over 3 gaps adds 4 to each.
        if (!raw.hard && !last_line && gaps > 0) {
          float add = slack / static_cast<float>(gaps);
          for (std::size_t k = 0; k + 1 < raw.pieces.size(); ++k) {
            Item& it = raw.pieces[k].item;
            if (raw.pieces[k].trailing > 0) {
              float old = it.width;
              it.width += add;
              // Only the final offset moves, so the added space lies in the last blank and the
              // letters before it keep their places.
              it.offsets.back() = old + add;
            }
          }
        }
        break;
      }
      default: break;
    }
    Line line;
    line.items.reserve(raw.pieces.size());
    float ix = offset;
    for (Placed& p : raw.pieces) {
      p.item.x = ix;
      ix += p.item.width;
      line.items.push_back(std::move(p.item));
    }
    if (line.items.empty()) {
      // For "a\n" the first line covers 0 to 2 and the empty line after it starts and ends at 2.
      line.start = line.end = prev_end;
    } else {
      line.start = line.items.front().start;
      line.end = line.items.back().end;
    }
    prev_end = line.end;
    line.top = y;
    line.height = asc + desc;
    line.baseline = y + asc;
    // Stored apart from the baseline because page placement computes the baseline again from the
    // new top.
    line.ascent = asc;
    line.x = offset;
    line.left = 0;
    line.right = W;
    line.hard = raw.hard;
    y += line.height;
    box.lines.push_back(std::move(line));
  }
  box.height = y;
  return box;
}

// Must see every block in document order, since the number depends on the blocks before it.
// Ordered items at levels 0, 1, 1, 0, 1 get 1, 1, 2, 2, 1.
std::uint64_t ListCounter::next(const model::Block& b) {
  const model::Para* p = b.as_para();
  // Anything that is not a list paragraph ends all running lists, so the next list starts at 1
  // again.
  if (!p || !p->list) {
    counters.fill(0);
    kinds.fill(std::nullopt);
    return 0;
  }
  // There are nine counters, so deeper levels share the last one.
  std::size_t L = std::min<std::size_t>(p->list->level, 8);
  for (std::size_t d = L + 1; d < 9; ++d) {
    counters[d] = 0;
    kinds[d].reset();
  }
  std::uint64_t num;
  // A change of list kind at the same level also restarts the count.
  if (!kinds[L] || *kinds[L] != p->list->kind.v) {
    kinds[L] = p->list->kind.v;
    num = 1;
  } else {
    num = counters[L] + 1;
  }
  counters[L] = num;
  return num;
}

std::vector<std::uint64_t> list_numbers(const model::Doc& doc) {
  std::vector<std::uint64_t> out;
  out.reserve(doc.blocks.size());
  ListCounter c;
  for (const model::Block& b : doc.blocks) out.push_back(c.next(b));
  return out;
}

namespace {

// Counts a to z, then aa, with no digit for zero, hence the decrement before each division: 27
// becomes 26, giving "a", then 1 becomes 0, giving another "a". Zero yields an empty string.
std::string letters(std::uint64_t n) {
  std::string s;
  while (n > 0) {
    --n;
    s.insert(s.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  }
  return s;
}

std::string roman(std::uint64_t n) {
  static const std::pair<std::uint64_t, const char*> kTable[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string s;
  // Subtractive pairs stand in the table in descending order, so taking the largest value that
  // fits is enough: 14 gives "x" then "iv".
  for (const auto& [v, t] : kTable) {
    while (n >= v) {
      s += t;
      n -= v;
    }
  }
  return s;
}

}  // namespace

std::string marker(model::ListKind kind, std::uint8_t level, std::uint64_t number) {
  // Marker styles repeat every three levels: number 3 is "3." at level 0, "c." at level 1 and
  // "iii." at level 2.
  int m = level % 3;
  switch (kind.v) {
    case model::ListKind::bullet: return m == 0 ? "\u25CF" : m == 1 ? "\u25CB" : "\u25A0";
    case model::ListKind::ordered:
      return (m == 0 ? std::to_string(number) : m == 1 ? letters(number) : roman(number)) + ".";
    // Check items have no marker text; page placement makes a Check decoration for them instead.
    case model::ListKind::check: return "";
  }
  return "";
}

}  // namespace layout
