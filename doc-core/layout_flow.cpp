/*
 * Places blocks one after another on pages by moving a shared cursor (page, y, slot) and
 * collecting lines and decorations. The cursor's y runs from the top of the content area, and
 * kMargin is added only when a coordinate is stored. Paragraphs and tables are either measured
 * here or re-placed from earlier lines, and both ways go through the same page-break arithmetic,
 * so they land in the same places. Blocks must come in document order, since each starts where the
 * one before left the cursor.
 */
#include "doc-core/layout_flow.h"

#include <algorithm>
#include <cmath>

#include "doc-core/font_css.h"

namespace layout {

namespace {

constexpr std::string_view kCheckedColor = "#80868b";
constexpr std::string_view kCodeFill = "#f8f9fa";
constexpr std::string_view kHeaderFill = "#f8f9fa";
constexpr std::string_view kCellBorder = "#c4c7c5";
constexpr std::string_view kCellColor = "#1f1f1f";
constexpr std::size_t kMarkerCacheMax = 4096;

}  // namespace

std::pair<float, float> content_size(model::PageSize page) {
  const auto [pw, ph] = model::page_px(page);
  return {pw - 2 * kMargin, ph - 2 * kMargin};
}

float Flow::marker_width(const std::string& font, const std::string& text) {
  auto key = std::make_pair(font, text);
  auto it = marker_widths.find(key);
  if (it != marker_widths.end()) return it->second;
  float w = metrics.width(font, text);
  // Emptying the map at the limit costs only repeated measuring, as a missing width is computed
  // again on demand.
  if (marker_widths.size() >= kMarkerCacheMax) marker_widths.clear();
  marker_widths.emplace(std::move(key), w);
  return w;
}

void Flow::para(const model::Para& p, std::uint64_t number, Line* reused, std::size_t count) {
  const TypeStyle& st = type_style(p.ptype);
  // Space above is dropped at the top of a page, where y is 0.
  if (y > 0) y += st.space_before;
  const float li = list_indent(p.list);
  const float text_left = kMargin + p.indent + li + st.inset_left;
  const float line_w = Wc - p.indent - li - st.inset_left - st.inset_right;

  std::vector<Line> fresh_lines;
  const bool fresh = reused == nullptr;
  if (fresh) {
    fresh_lines = layout_para(p, metrics, false, st.color, line_w, st.size_pt).lines;
    // Links keep their own colour. Reused lines skip this step because they carry the styling from
    // when they were first laid out.
    if (p.list && p.list->kind == model::ListKind::check && p.list->checked) {
      for (Line& l : fresh_lines) {
        for (Item& it : l.items) {
          it.strike = true;
          if (!it.link) it.color = kCheckedColor;
        }
      }
    }
  }
  Line* const ls = fresh ? fresh_lines.data() : reused;
  if (fresh) count = fresh_lines.size();

  const float inset = st.inset_vertical;
  // The inset is tested together with the first line, so the padding of a quote or code block is
  // not left alone at the foot of a page.
  if (y > 0 && count > 0 && y + inset + ls[0].height > Hc) {
    ++page;
    y = 0;
  }
  y += inset;

  struct Range {
    std::uint32_t page;
    float top, bottom;
  };
  // Pieces per page, for the bars and boxes of quotes and code.
  const bool boxed = p.ptype == model::PType::Quote || p.ptype == model::PType::Pre;
  std::vector<Range> ranges;
  const std::size_t first = lines.size();
  for (std::size_t j = 0; j < count; ++j) {
    Line& l = ls[j];
    // Half a pixel of tolerance absorbs rounding in the summed heights. A line at y 0 stays even
    // when it is taller than the page, since moving it would not help.
    if (y > 0 && y + l.height > Hc + 0.5f) {
      ++page;
      y = 0;
    }
    l.page = page;
    l.slot = slot;
    l.top = y + kMargin;
    l.baseline = l.top + l.ascent;
    l.left = kMargin + p.indent;
    l.right = kMargin + Wc;
    // Fresh lines have x relative to the text column and are shifted once. Reused lines already
    // hold page x, so shifting them again would move them sideways.
    if (fresh) {
      l.x += text_left;
      for (Item& it : l.items) it.x += text_left;
    }
    y += l.height;
    if (boxed) {
      if (ranges.empty() || ranges.back().page != page) {
        ranges.push_back({page, l.top, l.top + l.height});
      } else {
        ranges.back().bottom = l.top + l.height;
      }
    }
    if (fresh) lines.push_back(std::move(l));
  }

  if (boxed) {
    // Vertical padding belongs only to the outer ends: a block over two pages gets it above the
    // first piece and below the last, not at the break.
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      float top = ranges[r].top - (r == 0 ? inset : 0);
      float bottom = ranges[r].bottom + (r + 1 == ranges.size() ? inset : 0);
      if (p.ptype == model::PType::Quote) {
        decos.emplace_back(QuoteBar{ranges[r].page, kMargin + p.indent, top, bottom - top});
      } else {
        decos.emplace_back(Box{std::string(kCodeFill), std::nullopt, ranges[r].page, kMargin + p.indent, top,
                               Wc - p.indent, bottom - top});
      }
    }
  }

  if (p.list && count > 0) {
    // Fresh lines were moved out of `ls` in the loop above, so the first one must be read from
    // `lines`.
    const Line& fl = fresh ? lines[first] : ls[0];
    static const model::Marks kNoMarks;
    const model::Marks& fm = p.runs.empty() ? kNoMarks : p.runs.front().marks;
    const float s = (fm.size ? *fm.size : st.size_pt) * kPtToPx;
    if (p.list->kind == model::ListKind::check) {
      // The box is centred in the line's height beyond 1.15 times the font size. With s = 16 and a
      // height of 24.4, the spare 6 gives 3, plus 1.6, so it starts 4.6 below the line's top.
      decos.emplace_back(Check{fl.page, slot, text_left - 25.333334f,
                               fl.top + std::max(0.0f, fl.height - 1.15f * s) / 2 + 0.1f * s, 0.95f * s,
                               p.list->checked});
    } else {
      FontCss f = font_css(fm, false, false, st.size_pt * kPtToPx);
      std::string text = marker(p.list->kind, p.list->level, number);
      float w = marker_width(f.css, text);
      std::string color = fm.color ? *fm.color : std::string(st.color);
      decos.emplace_back(
          Marker{std::move(text), std::move(f.css), std::move(color), fl.page, text_left - w - 9.6f, fl.baseline});
    }
  }

  y += inset + st.space_after;
  ++slot;
}

void Flow::separator(const model::Separator& s) {
  if (s.page_break) {
    // A new page starts even when y is 0, so two page breaks in a row leave an empty page between
    // them.
    decos.emplace_back(PageBreak{page, y + kMargin});
    ++page;
    y = 0;
    return;
  }
  // From y = 100 the rule lands at 110.67 and the next block starts at 122.33: the same gap on
  // both sides plus one pixel for the rule.
  float y2 = y > 0 ? y + 10.666667f : y;
  if (y2 + 1 > Hc) {
    ++page;
    y2 = 0;
  }
  decos.emplace_back(Rule{page, kMargin, y2 + kMargin, Wc});
  y = y2 + 11.666667f;
}

void Flow::table(const model::Table& t, TableMeasure& m, Line* reused) {
  if (y > 0) y += 8;
  const std::size_t R = t.rows.size();
  std::vector<ParaBox> boxes;  // when measuring: one per cell
  if (!reused) {
    m = {};
    const model::Grid grid = t.grid();
    for (const auto& row : grid) m.cols = std::max(m.cols, row.size());
    const float colw = Wc / static_cast<float>(m.cols);
    for (std::size_t r = 0; r < R; ++r) {
      for (std::size_t i = 0; i < t.rows[r].size(); ++i) {
        const model::Cell& c = t.rows[r][i];
        std::size_t col = 0;
        // The column is looked up in the grid because a cell's index in its row differs from it
        // when a cell from above reaches into the row.
        if (r < grid.size()) {
          const auto& gr = grid[r];
          const model::CellIx me{r, i};
          for (std::size_t k = 0; k < gr.size(); ++k)
            if (gr[k] == me && (k == 0 || gr[k - 1] != me)) col = k;
        }
        std::size_t span = c.cols();
        // A span that runs past the table is cut at the last row: 3 rows from r = 1 with R = 3
        // gives 2.
        std::size_t last = std::min(r + c.rows(), R) - 1;
        ParaBox box = layout_para(c.para, metrics, c.header, kCellColor, static_cast<float>(span) * colw - 16, 11);
        m.cells.push_back({col, span, last, box.lines.size(), box.height});
        for (const Line& l : box.lines) m.tops.push_back(l.top);
        boxes.push_back(std::move(box));
      }
    }
  }
  const float colw = Wc / static_cast<float>(m.cols);

  // Cells of a single row set the heights first; each 13.33 is the padding of 6.67 above and below
  // the text.
  std::vector<float> heights(R, 0.0f);
  for (std::size_t r = 0, ci = 0; r < R; ++r)
    for (std::size_t i = 0; i < t.rows[r].size(); ++i, ++ci)
      if (t.rows[r][i].rowspan <= 1) heights[r] = std::max(heights[r], m.cells[ci].height + 13.333334f);
  for (std::size_t r = 0, ci = 0; r < R; ++r) {
    for (std::size_t i = 0; i < t.rows[r].size(); ++i, ++ci) {
      const TableMeasure::Cell& mc = m.cells[ci];
      if (mc.last_row <= r) continue;
      float sum = 0;
      for (std::size_t d = r; d <= mc.last_row; ++d) sum += heights[d];
      float need = mc.height + 13.333334f;
      // Only the last spanned row grows: rows of 30 and 30 under a cell needing 80 become 30 and
      // 50. Later spans see the new height.
      if (need > sum) heights[mc.last_row] += need - sum;
    }
  }

  std::vector<std::uint32_t> row_page(R);
  std::vector<float> row_y(R);
  for (std::size_t r = 0; r < R; ++r) {
    // Rows are never split, so a row that does not fit moves whole to the next page.
    if (y > 0 && y + heights[r] > Hc) {
      ++page;
      y = 0;
    }
    row_page[r] = page;
    row_y[r] = y + kMargin;
    y += heights[r];
  }

  std::size_t ci = 0, top_at = 0;
  for (std::size_t r = 0; r < R; ++r) {
    for (std::size_t i = 0; i < t.rows[r].size(); ++i, ++ci) {
      const model::Cell& c = t.rows[r][i];
      const TableMeasure::Cell& mc = m.cells[ci];
      const float cx = kMargin + static_cast<float>(mc.col) * colw;
      const float cw = static_cast<float>(mc.span) * colw;
      float ch = 0;
      // The box covers only the spanned rows that share the page of the cell's first row.
      for (std::size_t d = r; d <= mc.last_row; ++d)
        if (row_page[d] == row_page[r]) ch += heights[d];
      std::optional<std::string> fill = c.background ? c.background
                                        : c.header   ? std::optional<std::string>(std::string(kHeaderFill))
                                                     : std::nullopt;
      decos.emplace_back(Box{std::move(fill), std::string(kCellBorder), row_page[r], cx, row_y[r], cw, ch});
      if (reused) {
        // Only the vertical place of a moved table's lines changes.
        for (std::size_t j = 0; j < mc.lines; ++j) {
          Line& l = *reused++;
          l.page = row_page[r];
          l.slot = slot;
          // The stored top is relative to the cell, whereas `l.top` still holds the old page
          // position. The brackets make the sum round as it does in the fresh branch.
          l.top = m.tops[top_at++] + (row_y[r] + 6.666667f);
          l.baseline = l.top + l.ascent;
        }
      } else {
        for (Line& l : boxes[ci].lines) {
          l.page = row_page[r];
          l.slot = slot;
          l.top += row_y[r] + 6.666667f;
          l.baseline = l.top + l.ascent;
          l.x += cx + 8;
          for (Item& it : l.items) it.x += cx + 8;
          l.left = cx;
          l.right = cx + cw;
          lines.push_back(std::move(l));
        }
      }
      ++slot;
    }
  }
  y += 8;
}

}  // namespace layout
