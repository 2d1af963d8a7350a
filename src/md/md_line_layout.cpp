// Laying out one line: its runs by kind, its caret stops, its rows at the column's width, the boxes
// of image, embed, math and table lines, and the cache of laid-out lines and table geometries
// keyed by a digest of everything that shapes them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "md/md_hash.h"
#include "md/md_layout.h"
#include "md/md_layout_state.h"
#include "md/md_syntax.h"
#include "md/md_text.h"
#include "render/font_metrics.h"
#include "render/fonts.h"

namespace md {

namespace {

// The field encoding of Digest into a buffer the caller keeps, so that keying a line costs no
// allocation once the buffer has grown.
struct KeyBuf {
  std::string& b;
  // Clears the shared buffer, so two keys must not be built in it at once: core_for calls
  // table_geom, which uses the same keybuf, before starting its own key.
  explicit KeyBuf(std::string& buf) : b(buf) { b.clear(); }
  // The 0xFF byte cannot occur in UTF-8 text, so "ab" then "c" and "a" then "bc" give different
  // bytes.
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

}  // namespace

namespace layout_parts {

uint64_t theme_digest(const Palette& p) {
  Digest d;
  for (int i : {1, 0, 2, 5, 8, 11}) d.text(p[static_cast<std::size_t>(i)]);
  return d.finish();
}

std::optional<std::string_view> display_formula(std::string_view line) {
  std::string_view t = text::trim_end(line);
  // The length test keeps the two markers from sharing bytes, as they would in "$$$". In
  // "$$a+b$$", 7 bytes long, the formula is the 3 bytes from offset 2.
  if (t.size() > 4 && t.starts_with("$$") && t.ends_with("$$")) return text::trim(t.substr(2, t.size() - 4));
  return std::nullopt;
}

}  // namespace layout_parts

using layout_parts::display_formula;
using layout_parts::is_heading;
using layout_parts::round_half;

LineHead line_head(std::string_view line, const Kind& kind, float size) {
  switch (kind.tag) {
    case Tag::Heading:
      // Indent, one byte per level and one space: "## Plan" gives 0 + 2 + 1 = 3. The cap covers a
      // line that ends before that space.
      return {std::min(text::leading_space_len(line) + kind.level + 1, line.size()),
              font_string(false, true, size, "sans-serif"), true};
    case Tag::Quote: return {quote_marker_end(line), font_string(false, false, 16, "sans-serif"), false};
    case Tag::List: return {kind.marker, font_string(false, false, size, "sans-serif"), false};
    default: return {};
  }
}

// Font size, line height and gap above, in that order. build_core repeats the 14 for code and
// line_head the 16 for quotes, so those must change together.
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

// Gives one stop per character start plus a last one at end. The runs must come in text order,
// since x adds up across them and stop_x_in searches the stops by byte.
std::vector<Stop> measure(std::string_view text, std::span<const Run> runs, std::size_t end, Fonts& fonts) {
  std::vector<Stop> out;
  out.reserve(end + 1 - (runs.empty() ? 0 : std::min(end, runs.front().start)));
  float x = 0;
  std::string buf;
  for (const Run& r : runs) {
    std::string_view t = text.substr(r.start, r.end - r.start);
    if (!r.atom) {
      std::string_view shaped = t;
      // Tabs are shaped as spaces; both are one byte long, so offsets taken from t still fit the
      // shaped copy.
      if (t.find('\t') != std::string_view::npos) {
        buf.assign(t);
        std::replace(buf.begin(), buf.end(), '\t', ' ');
        shaped = buf;
      }
      std::vector<float> st = fonts.stops(r.font, shaped);
      // Counts characters to pair them with the font's stops. If there are fewer stops than
      // characters, the rest sit at the last x, which is also the run's width.
      std::size_t k = 0;
      for (std::size_t b = 0; b < t.size(); b = text::next_boundary(t, b), ++k)
        out.push_back({r.start + b, x + (k < st.size() ? st[k] : st.empty() ? 0.0f : st.back()), false});
      x += st.empty() ? 0.0f : st.back();
    } else {
      // An atom's width is shared evenly among its characters: 4 of them in a width of 24 stand 6
      // apart. The flag marks the stops after the first.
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

// Falls back to the nearest stop before byte: with stops at 0 and 3, byte 1 gets the x of 0. A
// byte before the first stop gets the first x.
float stop_x_in(std::span<const Stop> st, std::size_t byte) {
  if (st.empty()) return 0;
  auto it = std::lower_bound(st.begin(), st.end(), byte, [](const Stop& s, std::size_t c) { return s.byte < c; });
  if (it != st.end() && it->byte == byte) return it->x;
  if (it == st.begin()) return st.front().x;
  return std::prev(it)->x;
}

// Looks the block up under a digest of its rows, the width, the theme and the citation signatures,
// and measures it on a miss. Either way the key is left in st_->table_key for core_for to read.
std::shared_ptr<const TableGeom> PageLayout::table_geom(const MdEditor& ed, std::size_t block) {
  const auto& tb = an_.tables[block];
  const float W = layout_w_;
  KeyBuf d(st_->keybuf);
  d.u64(tb.end - tb.first);
  for (std::size_t i = tb.first; i < tb.end; ++i) d.text(st_->lines[i]);
  d.f32(W).u64(st_->theme).u64(tb.end - tb.first);
  // Citation numbers can change while the text stays the same, so each row adds 8 bytes of
  // signature; the row count in the key fixes their total length.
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
    // Row 1 gets no cells but is still pushed, so that an index into cells is the row's number in
    // the block.
    if (idx != 1) {
      for (const auto& cs : syntax::table_cells(text).value_or(std::vector<syntax::CellSpan>{})) {
        std::string_view raw = text.substr(cs.start, cs.end - cs.start);
        std::string_view lead_trim = text::trim_start(raw);
        std::string_view trimmed = text::trim_end(lead_trim);
        // Offsets count from the start of the line, not the cell: a cell "  ab " starting at 4
        // gives s = 6 and e = 8.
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
  // Too wide a table shrinks in proportion: 400 and 200 in a width of 300 become 200 and 100. The
  // minimum of 40 per column comes before fitting the width.
  if (sum > W)
    for (auto& x : w) x = std::floor(std::max(x * W / sum, 40.0f));
  g->col_x.push_back(0);
  for (float x : w) g->col_x.push_back(g->col_x.back() + x);
  std::shared_ptr<const TableGeom> out = std::move(g);
  table_cache_.emplace(key, out);
  return out;
}

// Lays out line, which core_for may have cut short; laid records its length. An active line shows
// its source, so it gets no block box and no checkbox or citation atom. Equal lines share the
// result through the cache, so its row positions count from the line's own top.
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
  // Makes the line one box: a single row over all its bytes, with a stop at each end. It moves
  // core away, so callers return its result at once.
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
      // Indent, list marker and checkbox become one atom. At size 16 it is 25.6 wider than the
      // indent, and the check starts 4 past the indent.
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
      // A checked item is struck through and recoloured from run 1 on, active or not; run 0 is the
      // marker, and atoms stay as they are.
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
        // Formula, embed and image are tried in this order. A formula with ascent 22 and depth 9.5
        // needs 22 + 9.5 + 20 = 51.5, rounded to 52; one without a box gets 25.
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
            // The line's width is a percentage of the column, capped at the image's own width: 50
            // in a column of 600 shows a 1200 by 800 image at 300 by 200. The line is then 212
            // high, or 236 with a caption.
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
      // In the definition "[^a]: Text" the reference ends at 4, so after is 5 and pe is 6. On the
      // first line, or when the key has no number, num stays empty and the line is laid out as an
      // ordinary paragraph.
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
      // Tall math raises the ascent or descent, with 2 to spare, and so the height of every row of
      // the line. At size 16, math with ascent 20 needs 6.4 + 22 + 2.88, rounded to 31, instead of
      // the paragraph's 25.
      if (r.atom->math->ascent + 2 > ascent) ascent = r.atom->math->ascent + 2, raised = true;
      if (r.atom->math->depth + 2 > descent) descent = r.atom->math->depth + 2, raised = true;
    }
  if (raised) line_h = std::max(line_h, round_half(0.4f * size + ascent + descent));
  auto spans = wrap_stops(line, core->stops, layout_w_);
  for (std::size_t k = 0; k < spans.size(); ++k)
    core->rows.push_back({spans[k].start, spans[k].end, spans[k].x0, static_cast<float>(k) * line_h, line_h});
  core->height = static_cast<float>(spans.size()) * line_h;
  // Centres the text in the row: at size 16 and height 25 this is 14.4 + (25 − 17.28) / 2 = 18.26.
  core->baseline = ascent + (line_h - ascent - descent) * 0.5f;
  return core;
}

// Finds the layout of line i in the cache or builds it. Lines with equal keys share one LineCore,
// so a new input to build_core needs a field in the key.
std::shared_ptr<const LineCore> PageLayout::core_for(const MdEditor& ed, std::size_t i) {
  const bool active = active_ && i >= active_->first && i < active_->second;
  std::optional<TableRow> table;
  uint64_t tkey = 0;
  if (!active && an_.table_of[i] != kNoTable) {
    const std::size_t b = an_.table_of[i];
    // Geometry and key are kept from the previous table line, so successive rows of one block look
    // the table up once.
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
  // Column widths depend on all rows, so the table's key gives every row a new key when one
  // changes.
  if (table) d.u64(tkey).u64(table->row);
  // The first line has no heading gap and is not read as a citation definition, even with equal
  // text.
  d.flag(i == 0);
  // Keeps a cut line apart from a whole line whose text equals the part that was kept.
  if (cut) d.u64(seen).flag(true);
  const uint64_t key = d.finish();
  if (auto it = line_cache_.find(key); it != line_cache_.end()) return it->second;
  auto core = build_core(text, i, active, table ? &*table : nullptr, ed);
  line_cache_.emplace(key, core);
  return core;
}

}  // namespace md
