#include <gtest/gtest.h>

#include "doc-core/font_css.h"
#include "doc-core/layout.h"
#include "tests/doc-core/layout/build.h"
#include "tests/support/doc_doubles.h"

namespace {

using namespace doclayout_test;
using namespace doc_test;
using layout::relayout;

constexpr float kBody = 16.866667f;  // one line of 11 pt body text

// A paragraph holding one image of the given height (and 100 px wide): a line of exactly h px.
model::Para image_para(float h, FixedMetrics& m) {
  std::string src = "img" + std::to_string(static_cast<int>(h * 100));
  m.images[src] = layout::Size{100, h};
  return para_runs({model::Run::image(model::Img{src, std::nullopt, ""})});
}

template <class T>
std::vector<T> decos_of(const layout::Layout& l) {
  std::vector<T> out;
  for (const auto& d : l.decos)
    if (auto* v = std::get_if<T>(&d)) out.push_back(*v);
  return out;
}

TEST(PageLayout, EmptyDocumentAndPageSizes) {
  FixedMetrics m;
  auto [lay, cache] = relayout(doc_of({}), m);
  EXPECT_TRUE(lay.lines.empty());
  EXPECT_TRUE(lay.decos.empty());
  EXPECT_EQ(lay.pages, 1u);
  EXPECT_EQ(lay.page_width, 794);
  EXPECT_EQ(lay.page_height, 1123);
  EXPECT_EQ(lay.margin, 96);
  EXPECT_EQ(cache.recs.size(), 1u);

  auto letter = relayout(doc_of({para("x")}, model::PageSize::Letter), m).first;
  EXPECT_EQ(letter.page_width, 816);
  EXPECT_EQ(letter.page_height, 1056);
  EXPECT_EQ(letter.lines[0].right, 96 + 624);
  EXPECT_EQ(letter.lines[0].left, 96);
  EXPECT_EQ(letter.lines[0].top, 96);
}

TEST(PageLayout, SeparatorsAndPageBreaks) {
  FixedMetrics m;
  // A page break first: its mark at y 96 on page 0, the text on page 1.
  auto a = relayout(doc_of({model::Separator{true}, para("x")}), m).first;
  EXPECT_EQ(decos_of<layout::PageBreak>(a), (std::vector<layout::PageBreak>{{0, 96}}));
  EXPECT_EQ(a.lines.at(0).page, 1u);
  EXPECT_EQ(a.lines.at(0).top, 96);
  EXPECT_EQ(a.pages, 2u);
  // Two page breaks leave an empty page.
  auto b = relayout(doc_of({model::Separator{true}, model::Separator{true}, para("x")}), m).first;
  EXPECT_EQ(b.lines.at(0).page, 2u);
  EXPECT_EQ(b.pages, 3u);
  EXPECT_EQ(b.lines.at(0).slot, 0u);  // separators take no slot
  // A rule at the top has no space above; after text it has 10.67 above and takes 11.67.
  auto c = relayout(doc_of({model::Separator{}, para("x"), model::Separator{}, para("y")}), m).first;
  auto rules = decos_of<layout::Rule>(c);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], (layout::Rule{0, 96, 96, 602}));
  EXPECT_NEAR(c.lines[0].top, 96 + 11.666667f, 1e-3);
  EXPECT_NEAR(rules[1].y, 96 + 11.666667f + kBody + 10.666667f, 1e-3);
  EXPECT_NEAR(c.lines[1].top, rules[1].y + 11.666667f, 1e-3);
  // A rule that would end below the content area moves to the next page.
  auto d = relayout(doc_of({image_para(925, m), model::Separator{}}), m).first;
  EXPECT_EQ(decos_of<layout::Rule>(d), (std::vector<layout::Rule>{{1, 96, 96, 602}}));
}

TEST(PageLayout, LinesFlowOntoPages) {
  FixedMetrics m;
  // The first line that does not fit moves with its paragraph; a later line moves alone.
  auto a = relayout(doc_of({image_para(900, m), para("x"), image_para(20, m)}), m).first;
  ASSERT_EQ(a.lines.size(), 3u);
  EXPECT_EQ(a.lines[1].page, 0u);
  EXPECT_NEAR(a.lines[1].top, 996, 1e-3);
  EXPECT_EQ(a.lines[2].page, 1u);
  EXPECT_EQ(a.lines[2].top, 96);
  EXPECT_EQ(a.pages, 2u);

  model::Para many = para("a\nb\nc\nd");
  auto b = relayout(doc_of({image_para(890, m), many}), m).first;
  std::vector<std::uint32_t> pages;
  for (const auto& l : b.lines) pages.push_back(l.page);
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(b.lines[3].top, 96);
  EXPECT_NEAR(b.lines[4].top, 96 + kBody, 1e-3);
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    EXPECT_NEAR(b.lines[i].baseline, b.lines[i].top + b.lines[i].ascent, 1e-4);
    EXPECT_EQ(b.lines[i].slot, i == 0 ? 0u : 1u);
  }

  // A line taller than the content area stays at the top of its page.
  auto c = relayout(doc_of({image_para(1000, m), para("x")}), m).first;
  EXPECT_EQ(c.lines[0].page, 0u);
  EXPECT_EQ(c.lines[0].top, 96);
  EXPECT_EQ(c.lines[1].page, 1u);
}

TEST(PageLayout, SpacingIndentAndTypes) {
  FixedMetrics m;
  model::Para h1 = para("Title", model::PType::H1);
  model::Para ind = para("x");
  ind.indent = 48;
  auto a = relayout(doc_of({para("x"), h1, ind}), m).first;
  // Space before a heading applies only below other content; space after follows it.
  EXPECT_NEAR(a.lines[1].top, 96 + kBody + 26.666668f, 1e-3);
  const float h1h = 20 * layout::kPtToPx * 1.15f;
  EXPECT_NEAR(a.lines[2].top, a.lines[1].top + h1h + 8, 1e-3);
  EXPECT_EQ(a.lines[1].items[0].font, "26.67px Arial, sans-serif");
  EXPECT_EQ(a.lines[2].left, 144);
  EXPECT_EQ(a.lines[2].x, 144);
  EXPECT_EQ(a.lines[2].items[0].x, 144);
  EXPECT_EQ(a.lines[2].right, 698);
  auto top = relayout(doc_of({h1}), m).first;
  EXPECT_EQ(top.lines[0].top, 96);
}

TEST(PageLayout, QuoteBarsAndCodeBoxesPerPage) {
  for (model::PType t : {model::PType::Quote, model::PType::Pre}) {
    FixedMetrics m;
    model::Para q = para("a\nb\nc\nd", t);
    auto lay = relayout(doc_of({image_para(880, m), q}), m).first;
    const auto& st = layout::type_style(t);
    std::vector<std::pair<float, float>> ranges;  // per page: top of first, bottom of last line
    std::uint32_t page = 99;
    for (std::size_t i = 1; i < lay.lines.size(); ++i) {
      const auto& l = lay.lines[i];
      if (l.page != page) ranges.push_back({l.top, l.top + l.height});
      else ranges.back().second = l.top + l.height;
      page = l.page;
      EXPECT_FLOAT_EQ(l.items.empty() ? l.x : l.items[0].x, 96 + st.inset_left);
    }
    ASSERT_EQ(ranges.size(), 2u);
    const float in = st.inset_vertical;
    if (t == model::PType::Quote) {
      auto bars = decos_of<layout::QuoteBar>(lay);
      ASSERT_EQ(bars.size(), 2u);
      EXPECT_EQ(bars[0].page, 0u);
      EXPECT_NEAR(bars[0].y, ranges[0].first - in, 1e-3);
      EXPECT_NEAR(bars[0].height, ranges[0].second - ranges[0].first + in, 1e-3);
      EXPECT_EQ(bars[1].page, 1u);
      EXPECT_NEAR(bars[1].y, 96, 1e-3);
      EXPECT_NEAR(bars[1].height, ranges[1].second - 96 + in, 1e-3);
    } else {
      auto boxes = decos_of<layout::Box>(lay);
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0].fill, std::optional<std::string>("#f8f9fa"));
      EXPECT_FALSE(boxes[0].border);
      EXPECT_EQ(boxes[0].width, 602);
      EXPECT_NEAR(boxes[1].height, ranges[1].second - 96 + in, 1e-3);
      EXPECT_EQ(lay.lines[1].items[0].font, "13.33px 'Courier New', monospace");
      EXPECT_EQ(lay.lines[1].right, 698);
    }
  }
}

TEST(PageLayout, ListMarkersAndCheckBoxes) {
  FixedMetrics m;
  using model::ListKind;
  model::Marks red;
  red.color = "#ff0000";
  model::Para colored = para_runs({model::Run::text_run("r", red)});
  colored.list = model::ListInfo{ListKind::ordered, 1, false};
  model::Marks link;
  link.link = "https://x.test";
  model::Para done = para_runs({model::Run::text_run("done "), model::Run::text_run("l", link)});
  done.list = model::ListInfo{ListKind::check, 0, true};
  auto lay =
      relayout(doc_of({list_para("a", ListKind::bullet, 0), colored, done, list_para("todo", ListKind::check, 0)}), m)
          .first;
  auto markers = decos_of<layout::Marker>(lay);
  ASSERT_EQ(markers.size(), 2u);
  const float adv = 14.67f * 0.5f;
  EXPECT_EQ(markers[0].text, "\u25CF");
  EXPECT_EQ(markers[0].font, "14.67px Arial, sans-serif");
  EXPECT_EQ(markers[0].color, "#1f1f1f");
  EXPECT_NEAR(markers[0].x, 96 + 48 - adv - 9.6f, 1e-3);
  EXPECT_FLOAT_EQ(markers[0].y, lay.lines[0].baseline);
  EXPECT_EQ(markers[1].text, "a.");
  EXPECT_EQ(markers[1].color, "#ff0000");
  EXPECT_NEAR(markers[1].x, 96 + 96 - 2 * adv - 9.6f, 1e-3);
  EXPECT_FLOAT_EQ(lay.lines[0].items[0].x, 144);

  auto checks = decos_of<layout::Check>(lay);
  ASSERT_EQ(checks.size(), 2u);
  const float s = 11 * layout::kPtToPx;
  EXPECT_EQ(checks[0].slot, 2u);
  EXPECT_TRUE(checks[0].checked);
  EXPECT_FALSE(checks[1].checked);
  EXPECT_NEAR(checks[0].x, 96 + 34.666668f - 25.333334f, 1e-3);
  EXPECT_NEAR(checks[0].y, lay.lines[2].top + std::max(0.0f, kBody - 1.15f * s) / 2 + 0.1f * s, 1e-3);
  EXPECT_NEAR(checks[0].size, 0.95f * s, 1e-4);
  // A checked item is struck through and greyed, except for links.
  const auto& items = lay.lines[2].items;
  EXPECT_TRUE(items[0].strike && items[1].strike);
  EXPECT_EQ(items[0].color, "#80868b");
  EXPECT_EQ(items[1].color, "#1155cc");
  EXPECT_FALSE(lay.lines[3].items[0].strike);
}

TEST(PageLayout, Tables) {
  FixedMetrics m;
  model::Table t = model::Table::make(2, 2);
  t.rows[0][0].para = para("a");
  t.rows[0][0].header = true;
  t.rows[0][1].background = "#00ff00";
  auto lay = relayout(doc_of({t, para("after")}), m).first;
  const float rh = kBody + 13.333334f;
  auto boxes = decos_of<layout::Box>(lay);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], (layout::Box{"#f8f9fa", "#c4c7c5", 0, 96, 96, 301, rh}));
  EXPECT_EQ(boxes[1].fill, std::optional<std::string>("#00ff00"));
  EXPECT_FALSE(boxes[2].fill);
  EXPECT_NEAR(boxes[3].x, 397, 1e-3);
  EXPECT_NEAR(boxes[3].y, 96 + rh, 1e-3);
  ASSERT_EQ(lay.lines.size(), 5u);
  EXPECT_EQ(lay.lines[0].items[0].font, "bold 14.67px Arial, sans-serif");
  EXPECT_NEAR(lay.lines[0].top, 96 + 6.666667f, 1e-3);
  EXPECT_EQ(lay.lines[0].items[0].x, 104);
  EXPECT_EQ(lay.lines[0].left, 96);
  EXPECT_EQ(lay.lines[0].right, 397);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(lay.lines[i].slot, i);
  EXPECT_NEAR(lay.lines[4].top, 96 + 2 * rh + 8, 1e-3);

  // Column spans, first columns and a row span cut to the rows that exist.
  model::Table s;
  s.rows.resize(2);
  s.rows[0].push_back(model::Cell{para("wide"), std::nullopt, false, 2, 3});
  s.rows[0].push_back(model::Cell{para("x"), std::nullopt, false, 1, 1});
  s.rows[1].push_back(model::Cell{para("y"), std::nullopt, false, 0, 1});
  auto sl = relayout(doc_of({s}), m).first;
  auto sb = decos_of<layout::Box>(sl);
  ASSERT_EQ(sb.size(), 3u);
  EXPECT_NEAR(sb[0].width, 602.0f / 3 * 2, 1e-3);
  EXPECT_NEAR(sb[0].height, 2 * rh, 1e-3);
  EXPECT_NEAR(sb[1].x, 96 + 602.0f / 3 * 2, 1e-3);
  EXPECT_NEAR(sb[2].x, 96 + 602.0f / 3 * 2, 1e-3);  // row 1 starts past the spanning cell
  EXPECT_NEAR(sb[2].y, 96 + rh, 1e-3);

  // A table without rows adds only its space above and below.
  auto e = relayout(doc_of({para("x"), model::Table{}, para("y")}), m).first;
  EXPECT_NEAR(e.lines[1].top, 96 + kBody + 16, 1e-3);
}

TEST(PageLayout, TableRowsMoveWholeAndSpanningCellsStopAtThePage) {
  FixedMetrics m;
  // A row taller than the page starts on the next page; it is never cut.
  model::Table t = model::Table::make(1, 1);
  t.rows[0][0].para = image_para(1000, m);
  auto a = relayout(doc_of({para("x"), t}), m).first;
  EXPECT_EQ(a.lines[1].page, 1u);
  auto boxes = decos_of<layout::Box>(a);
  EXPECT_EQ(boxes[0].page, 1u);
  EXPECT_EQ(boxes[0].y, 96);
  EXPECT_NEAR(boxes[0].height, 1000 + 13.333334f, 1e-3);

  // Row 0 fills page 0; row 1 moves on; the spanning cell covers only row 0's height.
  model::Table s;
  s.rows.resize(2);
  s.rows[0].push_back(model::Cell{para("span"), std::nullopt, false, 1, 2});
  s.rows[0].push_back(model::Cell{image_para(900, m), std::nullopt, false, 1, 1});
  s.rows[1].push_back(model::Cell{para("c"), std::nullopt, false, 1, 1});
  auto b = relayout(doc_of({s}), m).first;
  auto sb = decos_of<layout::Box>(b);
  ASSERT_EQ(sb.size(), 3u);
  EXPECT_NEAR(sb[0].height, 900 + 13.333334f, 1e-3);
  EXPECT_EQ(sb[2].page, 1u);
  EXPECT_EQ(sb[2].y, 96);
  EXPECT_NEAR(sb[2].x, 96 + 301, 1e-3);
  EXPECT_EQ(b.pages, 2u);

  // A spanning cell taller than its rows grows the last of them.
  model::Table g;
  g.rows.resize(2);
  g.rows[0].push_back(model::Cell{image_para(100, m), std::nullopt, false, 1, 2});
  g.rows[0].push_back(model::Cell{para("a"), std::nullopt, false, 1, 1});
  g.rows[1].push_back(model::Cell{para("b"), std::nullopt, false, 1, 1});
  auto c = relayout(doc_of({g}), m).first;
  auto gb = decos_of<layout::Box>(c);
  const float rh = kBody + 13.333334f;
  EXPECT_NEAR(gb[1].height, rh, 1e-3);
  EXPECT_NEAR(gb[2].height, 100 + 13.333334f - rh, 1e-3);
  EXPECT_NEAR(gb[0].height, 100 + 13.333334f, 1e-3);
}

}  // namespace
