/*
 * Draws the visible part of a page from its layout onto a canvas. paint brings the layout up to
 * date, then walks the lines from the scroll position down to the view's lower edge and draws each
 * as an image, embed card, formula, table row or ordinary text. Text rows and table cells share
 * paint_runs, which gets a function from byte to x and so needs no knowledge of wrapping or
 * alignment. Layout positions are page offsets, so the scroll is subtracted from each y. The
 * selection colour goes under the glyphs on text rows but over the content of the other kinds.
 */
#include "md/md_paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/tr.h"
#include "md/md_fold.h"
#include "md/md_layout.h"
#include "md/md_text.h"
#include "render/canvas.h"
#include "render/fit.h"
#include "render/fonts.h"
#include "render/seg.h"

namespace md {

namespace {

// The first point becomes a move, the others lines, and the path is closed at the end, so callers
// do not repeat the first point.
std::vector<Seg> polygon(std::initializer_list<std::pair<float, float>> pts) {
  std::vector<Seg> s;
  bool first = true;
  for (auto [x, y] : pts) {
    s.push_back(first ? Seg::move(x, y) : Seg::line(x, y));
    first = false;
  }
  s.push_back(Seg::close());
  return s;
}

// The views point at string literals, so a style can be copied and kept freely.
struct EmbedStyle {
  std::string_view color, glyph, vi, en;
};

// "task" and "youtube" have an empty glyph because paint draws a check mark and a triangle for
// them instead.
EmbedStyle embed_style(std::string_view kind) {
  if (kind == "data") return {"#2f9e6e", "T", "Bảng dữ liệu", "Table"};
  if (kind == "html") return {"#d9822b", "</>", "Trang HTML", "HTML page"};
  if (kind == "file") return {"#6b7280", "F", "Tệp", "File"};
  if (kind == "task") return {"#1a6fd8", "", "Việc", "Task"};
  if (kind == "board") return {"#f2b705", "W", "Whiteboard", "Whiteboard"};
  if (kind == "design") return {"#e0457b", "D", "Design", "Design"};
  if (kind == "diagram") return {"#e0457b", "D", "Diagram", "Diagram"};
  if (kind == "mindmap") return {"#8b5cf6", "M", "Mindmap", "Mindmap"};
  if (kind == "youtube") return {"#e62117", "", "YouTube", "YouTube"};
  return {"#6b7280", "D", "Mục nhúng", "Embed"};
}

// Takes the text after the last slash and drops a query: "pics/cat.png?w=2" gives "cat.png".
std::string src_title(std::string_view src) {
  std::size_t s = src.rfind('/');
  std::string_view t = s == std::string_view::npos ? src : src.substr(s + 1);
  if (std::size_t q = t.find('?'); q != std::string_view::npos) t = t.substr(0, q);
  return std::string(t);
}

}  // namespace

// s is the font size, b the baseline, m the vertical middle, and [a, z) the bytes to draw. A
// wrapped line passes the same runs for each of its rows and relies on this range to pick out the
// row's share.
void paint_runs(render::Canvas& p, Fonts& fonts, const Palette& pal, std::string_view line, std::span<const Run> runs,
                float s, float b, float m, std::size_t a, std::size_t z, const std::function<float(std::size_t)>& X,
                const BoxServices& boxes) {
  for (const Run& r : runs) {
    if (!r.atom) {
      // A run over bytes 10 to 40 in a row over 25 to 60 is drawn from 25 to 40; the part before
      // was drawn with the previous row.
      std::size_t cs = std::max(r.start, a), ce = std::min(r.end, z);
      if (cs >= ce) continue;
      std::string t(line.substr(cs, ce - cs));
      // Each tab byte becomes one space byte, so the slice keeps its length.
      std::replace(t.begin(), t.end(), '\t', ' ');
      const float x = X(cs);
      p.text(t, r.font, r.color, x, b);
      if (r.strike) {
        // Rounding and then adding a half centres the one-unit line on a pixel row, which keeps it
        // sharp: size 20 and baseline 100 give 94.5.
        float y = std::round(b - 0.3f * s) + 0.5f;
        p.line(r.color, x, y, X(ce), y, 1);
      }
      continue;
    }
    // An atom is never split: it belongs to the range that holds its first byte and is drawn there
    // in full.
    if (r.start < a || r.start >= z) continue;
    const float x = X(r.start), w = r.w;
    switch (r.atom->tag) {
      case Atom::Tag::Check: {
        const float k = std::round(0.95f * s);
        // The box sits at the right of the atom's width with a gap of 0.4 of the font size before
        // the text. At size 15 the side is 14, so left is x + w - 20.
        const float left = x + w - k - 0.4f * s, top = m - k * 0.5f;
        if (r.atom->checked) {
          p.round_rect(pal[5], left, top, k, k, 4);
          // The tick is laid out on a 16-unit grid, and u scales that grid to the box.
          const float u = k / 16;
          std::vector<Seg> mark{Seg::move(left + 4 * u, top + 8.3f * u), Seg::line(left + 7 * u, top + 11.2f * u),
                                Seg::line(left + 12.2f * u, top + 5 * u)};
          p.stroke_path(mark, "#ffffff", 2);
        } else {
          // The stroke is inset by half its width, so its outer edge matches the filled box of the
          // checked state.
          p.stroke_round_rect(pal[2], left + 0.75f, top + 0.75f, k - 1.5f, k - 1.5f, 4, 1.5f);
        }
        break;
      }
      case Atom::Tag::Cite: {
        const float rr = std::round(s);
        // The pill leaves a small margin on both sides within the atom's width: at size 15 it
        // starts 2.7 after x and is 4.5 narrower than w.
        const float px = x + 0.18f * s, pw = w - 0.18f * s - 0.12f * s;
        p.round_rect(pal[8], px, m - rr * 0.5f, pw, rr, rr * 0.5f);
        // Number 0 is shown as a question mark instead of a digit.
        std::string label = r.atom->number == 0 ? "?" : std::to_string(r.atom->number);
        std::string font = cite_font(s);
        float lw = fonts.shape(font, label).width;
        p.text(label, font, r.color, px + (pw - lw) * 0.5f, m + 0.22f * s);
        break;
      }
      case Atom::Tag::Math:
        if (r.atom->math) boxes.paint_math(p, *r.atom->math, r.color, x + 0.06f * s, b);
        break;
    }
  }
}

void paint(MdEditor& ed, PageLayout& lay, render::Canvas& p, bool caret_flag) {
  // Has to come first: the line, row and analysis lookups below all read what it prepares.
  ensure_view(lay, ed);
  const Palette& pal = ed.palette;
  Fonts& fonts = lay.fonts();
  const BoxServices& boxes = lay.boxes();
  const Analysis& an = lay.analysis();
  p.transform(1, 0, 0);
  p.clip(paint::Rect{0, 0, ed.view_w, ed.view_h});
  p.rect(pal[0], 0, 0, ed.view_w, ed.view_h);

  const float L = column_left(ed.view_w), W = column_width(ed.view_w);
  const float sc = ed.scroll;
  auto [ss, se] = ed.sel_range();
  const bool sel = ed.has_selection();
  for (std::size_t l = lay.line_from(sc); l < lay.line_count(); ++l) {
    const LineLayout ll = lay.line(l);
    // Lines come in order of their top, so the first one starting below the view ends the walk.
    if (ll.top > sc + ed.view_h) break;
    if (ll.hidden || !ll.core) continue;
    const std::string& text = ed.lines[l];
    const LineCore& c = *ll.core;
    const float top = ll.top - sc;
    // True when the selection covers the line from column 0 to its end. Images, cards, formulas
    // and tables are tinted as a whole or not at all, so a partial selection leaves them plain.
    const bool whole = sel && ss <= Pos{l, 0} && se >= Pos{l, text.size()};

    if (const ImageBox* ib = c.block.image()) {
      // A null or empty pixmap falls through to the placeholder card, even when the box was marked
      // as loaded.
      Pixmap px = ib->loaded ? boxes.pixmap(ib->line.src) : nullptr;
      if (px && !px->empty()) {
        const float t = top + 6;
        p.pixmap(*px, L + ib->x, t, ib->w, ib->h);
        std::string_view alt = text::trim(ib->line.alt);
        if (!alt.empty()) {
          // The caption is fitted to the column, not to the picture, so it may be wider than the
          // picture. A 160-wide caption centred under a 100-wide picture at the left edge gets cx
          // = -30, and the max in the text call brings it back to the column's edge.
          std::string cap = render::fit(fonts, "13px sans-serif", alt, W);
          float cw = fonts.shape("13px sans-serif", cap).width;
          float cx = ib->x;
          if (ib->line.align == syntax::Align::Center) cx = ib->x + (ib->w - cw) * 0.5f;
          else if (ib->line.align == syntax::Align::Right) cx = ib->x + ib->w - cw;
          p.text(cap, "13px sans-serif", pal[2], std::max(L + cx, L), t + ib->h + 17);
        }
        // Drawn after the pixmap, which would otherwise cover it.
        if (whole) p.rect(pal[6], L + ib->x, t, ib->w, ib->h);
      } else {
        const float t = top + 4;
        p.round_rect(pal[10], L, t, W, 56, 10);
        p.stroke_round_rect(pal[11], L + 0.5f, t + 0.5f, W - 1, 55, 10, 1);
        const float ix = L + 14, iy = t + 17;
        p.stroke_round_rect(pal[2], ix, iy, 26, 22, 4, 1.5f);
        p.fill_path(
            polygon(
                {{ix + 4, iy + 18}, {ix + 11, iy + 10}, {ix + 16, iy + 15}, {ix + 19, iy + 12}, {ix + 23, iy + 18}}),
            pal[2]);
        std::string_view alt = text::trim(ib->line.alt);
        // The caption comes first; an inline "data:" source has no useful file name, so it gets a
        // general word instead of its last path segment.
        std::string title = !alt.empty()                        ? std::string(alt)
                            : ib->line.src.starts_with("data:") ? std::string(tr("Ảnh", "Image"))
                                                                : src_title(ib->line.src);
        // The text starts 54 into the card, so a limit of W - 70 leaves 16 free at the right.
        p.text(render::fit(fonts, "bold 14px sans-serif", title, W - 70), "bold 14px sans-serif", pal[1], L + 54,
               t + 24);
        std::string_view msg = boxes.readable(ib->line.src)
                                   ? tr("Không đọc được ảnh", "Can't read image")
                                   : tr("Ảnh trên mạng — chưa tải", "Online image — not loaded");
        p.text(msg, "12px sans-serif", pal[2], L + 54, t + 42);
        if (whole) p.rect(pal[6], L, t, W, 56);
      }
      continue;
    }
    if (const Embed* e = c.block.embed()) {
      const float t = top + 6;
      p.round_rect(pal[10], L, t, W, 52, 10);
      p.stroke_round_rect(pal[11], L + 0.5f, t + 0.5f, W - 1, 51, 10, 1);
      const EmbedStyle es = embed_style(e->kind);
      const float ix = L + 10, iy = t + 10;
      p.round_rect(es.color, ix, iy, 32, 32, 8);
      if (e->kind == "youtube") {
        p.fill_path(polygon({{ix + 12, iy + 9}, {ix + 23, iy + 16}, {ix + 12, iy + 23}}), "#ffffff");
      } else if (e->kind == "task") {
        std::vector<Seg> mark{Seg::move(ix + 9, iy + 16.5f), Seg::line(ix + 14, iy + 21.5f),
                              Seg::line(ix + 23, iy + 11)};
        p.stroke_path(mark, "#ffffff", 2.4f);
      } else {
        std::string_view font = e->kind == "html" ? "bold 11px sans-serif" : "bold 15px sans-serif";
        float gw = fonts.shape(font, es.glyph).width;
        p.text(es.glyph, font, "#ffffff", ix + (32 - gw) * 0.5f, iy + 21);
      }
      std::string_view name = tr(es.vi, es.en);
      std::string_view label = text::trim(e->label);
      // Blankness is tested on the trimmed label, but the label itself is drawn with its spaces.
      std::string title = label.empty() ? std::string(name) : e->label;
      // The limit ends the title 36 before the card's right edge, clear of the arrow that starts
      // at 26.
      p.text(render::fit(fonts, "bold 15px sans-serif", title, W - 90), "bold 15px sans-serif", pal[1], L + 54, t + 23);
      p.text(name, "12px sans-serif", pal[2], L + 54, t + 41);
      p.text("\u2197", "15px sans-serif", pal[2], L + W - 26, t + 31);
      if (whole) p.rect(pal[6], L, t, W, 52);
      continue;
    }
    if (const TexBox* mb = c.block.math()) {
      // A formula wider than the column starts at its left edge and runs over on the right.
      const float x = L + std::max((W - mb->width) * 0.5f, 0.0f);
      // Centres the box of ascent plus depth in the line, then goes down by the ascent to the
      // baseline: height 60, ascent 20 and depth 10 give top + 35.
      const float base = top + (c.height - (mb->ascent + mb->depth)) * 0.5f + mb->ascent;
      boxes.paint_math(p, *mb, pal[1], x, base);
      if (whole) p.rect(pal[6], L, top, W, c.height);
      continue;
    }
    if (const TableRow* tr_ = c.block.table()) {
      // The second line of a Markdown table is the delimiter row, which shows nothing of its own.
      if (tr_->row == 1) continue;
      const TableGeom& g = *tr_->geom;
      // col_x holds the column edges, one more than there are columns, so its last entry is the
      // table's width.
      const float tw = g.col_x.back(), y = top, h = c.height;
      if (tr_->row == 0) {
        p.rect(pal[3], L, y, tw, h);
        p.rect(pal[11], L, y, tw, 1);
      }
      // Each drawn row adds its bottom rule and the first also the top one, so neighbouring rows
      // do not double their border.
      p.rect(pal[11], L, y + h - 1, tw, 1);
      for (std::size_t j = 0; j < g.col_x.size(); ++j) {
        // The last edge moves left by its own thickness to stay within the table's width.
        float ex = L + g.col_x[j] - (j + 1 == g.col_x.size() ? 1 : 0);
        p.rect(pal[11], ex, y, 1, h);
      }
      const auto& cells = g.cells[tr_->row];
      // Cells beyond the last column edge are not drawn.
      for (std::size_t j = 0; j < cells.size() && j + 1 < g.col_x.size(); ++j) {
        const Cell& cell = cells[j];
        // The 20 is the padding of 10 on either side of the text.
        const float room = g.col_x[j + 1] - g.col_x[j] - 20;
        std::size_t cut = cell.stops.empty() ? cell.text_start : cell.stops.back().byte;
        bool cutoff = false;
        float cut_x = 0;
        // Text too wide for its cell is cut at the last stop that leaves 12 for the ellipsis: with
        // a room of 80, the last stop at x 68 or less. The ellipsis is then drawn at that stop's
        // x.
        if (cell.width > room) {
          cutoff = true;
          cut = cell.text_start;
          for (const Stop& s : cell.stops)
            if (s.x <= room - 12) {
              cut = s.byte;
              cut_x = s.x;
            }
        }
        // Becomes zero for a cut cell, so its alignment has no effect and the text starts at the
        // padding.
        const float slack = room - std::min(cell.width, room);
        std::optional<syntax::Align> al = j < g.aligns.size() ? g.aligns[j] : std::nullopt;
        float off = al == syntax::Align::Center  ? std::max(slack * 0.5f, 0.0f)
                    : al == syntax::Align::Right ? std::max(slack, 0.0f)
                                                 : 0;
        const float left = L + g.col_x[j] + 10 + off;
        const float mid = y + h * 0.5f;
        auto X = [&](std::size_t byte) { return left + stop_x_in(cell.stops, byte); };
        paint_runs(p, fonts, pal, text, cell.runs, 15, mid + 0.36f * 15, mid, cell.text_start, cut, X, boxes);
        if (cutoff) p.text("\u2026", "15px sans-serif", pal[2], left + cut_x, mid + 0.36f * 15);
      }
      if (whole) p.rect(pal[6], L, y, tw, h);
      continue;
    }

    // Text lines.
    if (c.kind.tag == Tag::Fence || c.kind.tag == Tag::Code) p.rect(pal[3], L - 12, top, W + 24, c.height);
    else if (c.kind.tag == Tag::Quote) p.rect(pal[4], L - 14, top + 2, 3, c.height - 4);
    else if (c.kind.tag == Tag::Rule && !(lay.active() && l >= lay.active()->first && l < lay.active()->second))
      p.rect(pal[4], L, top + c.height * 0.5f, W, 1);
    std::size_t first_row = ll.first_row, end_row = ll.end_row;
    if (c.long_rows) {
      // A very long line: only its rows in the view, each with its own runs and stops.
      auto in = [&](float y) { return std::clamp(lay.row_at(y), ll.first_row, ll.end_row); };
      first_row = in(sc);
      // The last visible row is included, hence the + 1, and the min undoes it when the line ends
      // inside the view. If rows 340 to 365 are in view, the loop runs from 340 up to but not
      // including 366.
      end_row = std::min(std::max(first_row, in(sc + ed.view_h) + 1), ll.end_row);
    }
    for (std::size_t ri = first_row; ri < end_row; ++ri) {
      const Row r = lay.row(ri);
      const LongRow* lr = c.long_rows ? lay.long_row(ri) : nullptr;
      const float ry = r.y - sc;
      auto X = [&](std::size_t byte) {
        // Stops of a long row count bytes from the row's start, so the start is subtracted, and a
        // byte before it gives 0 instead of wrapping around. Other rows share the line's stops,
        // and r.x0 moves them back to the left edge.
        return lr ? L + stop_x_in(lr->stops, byte - std::min(byte, r.start)) : L + stop_x_in(c.stops, byte) - r.x0;
      };
      if (sel && ss <= Pos{l, r.end} && se >= Pos{l, r.start}) {
        // The selection's own columns matter on its first and last line; on lines between, the
        // full row is taken.
        std::size_t a = ss.line == l ? std::max(ss.column, r.start) : r.start;
        std::size_t z = se.line == l ? std::min(se.column, r.end) : r.end;
        float x0 = X(a), x1 = X(z);
        // A selected line break shows as 6 extra units after the last row, which also makes a
        // selected empty line visible.
        if (se.line > l && ri + 1 == ll.end_row) x1 += 6;
        p.rect(pal[6], x0, ry, std::max(x1 - x0, 0.0f), r.h);
      }
      // Inline math can raise the baseline of a single long row, so each carries its own.
      const float baseline = lr ? lr->baseline : c.baseline;
      if (lr) {
        // The runs of a long row count from its start, while X expects a byte of the line.
        auto XR = [&](std::size_t byte) { return X(r.start + byte); };
        paint_runs(p, fonts, pal, std::string_view(text).substr(r.start, lr->len), lr->runs, c.size, ry + baseline,
                   ry + r.h * 0.5f, 0, lr->len, XR, boxes);
      } else {
        paint_runs(p, fonts, pal, text, c.runs, c.size, ry + baseline, ry + r.h * 0.5f, r.start, r.end, X, boxes);
      }
      // The underline is drawn by the row that holds the whole composed text.
      if (ed.composing && ed.composing->line == l && ed.composing->start >= r.start &&
          ed.composing->start + ed.composing->len <= r.end) {
        float by = ry + baseline + 3;
        p.line(pal[1], X(ed.composing->start), by, X(ed.composing->start + ed.composing->len), by, 1);
      }
    }
    // The row check matters because the first and last row are looked up below.
    if (c.kind.tag == Tag::Heading && has_section(an, l) && ll.end_row > ll.first_row) {
      const Row r0 = lay.row(ll.first_row);
      // Puts the marker's middle a third of the font size above the baseline, level with the
      // letters of the first row. It points right when folded and down when open.
      const float px = L - 20, py = r0.y - sc + c.baseline - 0.33f * c.size;
      if (is_folded(ed, an, l)) {
        p.fill_path(polygon({{px + 1, py - 5}, {px + 8, py}, {px + 1, py + 5}}), pal[2]);
        const Row rl = lay.row(ll.end_row - 1);
        // The pill with the ellipsis follows the end of the heading's text on its last row.
        const float x = L + lay.row_x(ll.end_row - 1, text.size()) + 10;
        const float cy = rl.y - sc + c.baseline - 0.33f * c.size;
        p.round_rect(pal[8], x, cy - 8, 28, 16, 8);
        p.text("\u2026", "13px sans-serif", pal[9], x + 8, cy + 4);
      } else {
        p.fill_path(polygon({{px, py - 3}, {px + 9, py - 3}, {px + 4.5f, py + 3}}), pal[4]);
      }
    }
  }

  if (caret_flag && ed.focused && !sel && !ed.read_only) {
    // The caret is 3 shorter than its row at both ends: a row 25 high gets a caret of 19.
    if (auto box = caret_xy(lay, ed)) p.caret(pal[7], std::round(box->x), box->y - sc + 3, 1.5f, box->h - 6);
  }
  // Lifted after the caret, so that the caret is clipped to the view as well.
  p.clip(std::nullopt);
}

}  // namespace md
