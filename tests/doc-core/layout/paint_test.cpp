#include <gtest/gtest.h>

#include "doc-core/paint.h"
#include "tests/doc-core/layout/build.h"
#include "tests/support/doc_doubles.h"

namespace {

using namespace doclayout_test;
using namespace doc_test;
using paint::Theme;
using paint::Viewport;

std::vector<std::string> strs(const std::vector<Op>& ops) {
  std::vector<std::string> out;
  for (const Op& o : ops) out.push_back(o.str());
  return out;
}

TEST(Paint, ThemesHoldTheirTenColours) {
  const Theme l = Theme::light(), d = Theme::dark();
  EXPECT_EQ(l.canvas, "#f9fbfd");
  EXPECT_EQ(d.canvas, "#1b1c1d");
  EXPECT_EQ(l.shadow, "rgba(60,64,67,0.15)");
  EXPECT_EQ(d.shadow, "rgba(0,0,0,0.5)");
  EXPECT_EQ(l.selection, "rgba(26,115,232,0.28)");
  EXPECT_EQ(d.selection, "rgba(138,180,248,0.35)");
  EXPECT_EQ(l.selection_blur, "rgba(0,0,0,0.12)");
  EXPECT_EQ(d.selection_blur, "rgba(0,0,0,0.15)");
  // The dark theme darkens only the canvas, the shadow and the selection.
  Theme same = d;
  same.canvas = l.canvas;
  same.shadow = l.shadow;
  same.selection = l.selection;
  same.selection_blur = l.selection_blur;
  EXPECT_EQ(same, l);
  EXPECT_EQ(l.page, "#ffffff");
  EXPECT_EQ(l.caret, "#1f1f1f");
  EXPECT_EQ(l.placeholder, "#f1f3f4");
  EXPECT_EQ(l.rule, "#c4c7c5");
  EXPECT_EQ(l.hit, "rgba(251,188,4,0.35)");
  EXPECT_EQ(l.current, "rgba(255,138,0,0.65)");
}

// One page of each kind of content, painted in both themes.
class PaintPage : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Marks link;
    link.link = "https://x.test";
    model::Marks bg;
    bg.background = "#ffff00";
    model::Para text = para_runs({model::Run::text_run("ab  ", bg), model::Run::text_run("li nk ", link),
                                  model::Run::image(model::Img{"pic", 40u, ""}, link)});
    model::Table t = model::Table::make(1, 1);
    doc = doc_of({text, model::Separator{}, para("q", model::PType::Quote), list_para("i", model::ListKind::bullet, 0),
                  list_para("c", model::ListKind::check, 0, true), t});
    lay = layout::relayout(doc, m).first;
    state.caret = lay.caret(0, 1, false);
    state.selection = lay.selection_rects({0, 0}, {0, 2});
    state.hits = {{0, 1, 2, 3, 4}, {1, 9, 9, 9, 9}};
    state.current = {{0, 5, 6, 7, 8}};
    state.focused = true;
  }
  FixedMetrics m;
  model::Doc doc;
  layout::Layout lay;
  paint::PaintState state;
  Viewport view{1000, 700, 0, 1};
};

TEST_F(PaintPage, DrawsInOrder) {
  for (const Theme& th : {Theme::light(), Theme::dark()}) {
    RecordingPainter p;
    EXPECT_EQ(paint::paint(lay, view, p, state, th), 1u);
    const auto& ops = p.ops;
    std::vector<std::string> head = strs({ops.begin(), ops.begin() + 8});
    const std::string sh = std::string(th.shadow), cv = std::string(th.canvas);
    EXPECT_EQ(head, (std::vector<std::string>{"transform 1 0 0", "clip 'none'", "rect '" + cv + "' 0 0 1000 700",
                                              "transform 1 103 20", "shadow '" + sh + "' 6 1",
                                              "rect '#ffffff' 0 0 794 1123", "shadow '' 0 0", "clip 0 0 794 1123"}));
    // Box fills (none here: the table cell has no fill), find hits of this page, the current
    // match, then the selection in the focused colour.
    EXPECT_EQ(ops[8].str(), "rect '" + std::string(th.hit) + "' 1 2 3 4");
    EXPECT_EQ(ops[9].str(), "rect '" + std::string(th.current) + "' 5 6 7 8");
    EXPECT_EQ(ops[10].s[0], th.selection);
    // The item background, then the text; blanks are not drawn and underlines stop before them.
    EXPECT_EQ(ops[11].s[0], "#ffff00");
    EXPECT_EQ(ops[12].name, "text");
    EXPECT_EQ(ops[12].s[0], "ab  ");
    const auto lines = p.named("line");
    EXPECT_EQ(lines[0].s[0], "#1155cc");
    EXPECT_FLOAT_EQ(lines[0].f[2] - lines[0].f[0], 2 * 7.335f);  // "li" without its blank
    // The image that the painter does not know shows as a placeholder of its laid-out size,
    // bottom on the baseline, and is never underlined.
    auto img = p.named("image");
    ASSERT_EQ(img.size(), 1u);
    EXPECT_EQ(img[0].f[2], 40);
    const float base = lay.lines[0].baseline;
    EXPECT_FLOAT_EQ(img[0].f[1] + img[0].f[3], base);
    auto it = std::find_if(ops.begin(), ops.end(), [](const Op& o) { return o.name == "image"; });
    EXPECT_EQ((it + 1)->name, "rect");
    EXPECT_EQ((it + 1)->s[0], "#f1f3f4");
    EXPECT_EQ((it + 1)->f, img[0].f);
    // Decorations after the text: the rule, quote bar, marker, check box and cell border.
    std::vector<std::string> tail;
    for (auto k = it + 2; k != ops.end(); ++k) tail.push_back(k->name + " " + (k->s.empty() ? "" : k->s[0]));
    const std::vector<std::string> want_tail = {"text q",
                                                "text i",
                                                "text c",
                                                "line #80868b",  // the other lines; "c" is checked
                                                "line #c4c7c5",
                                                "rect #dadce0",
                                                "text \u25CF",
                                                "rect #1a73e8",
                                                "line #ffffff",
                                                "line #ffffff",
                                                "stroke_rect #c4c7c5",
                                                "caret " + std::string(th.caret),
                                                "clip none",
                                                "transform "};
    EXPECT_EQ(tail, want_tail);
    EXPECT_EQ(ops.back().str(), "transform 1 0 0");
    const auto c = p.named("caret").at(0);
    EXPECT_FLOAT_EQ(c.f[0], state.caret->x - 0.75f);
    EXPECT_EQ(c.f[2], 1.5f);
  }
}

TEST_F(PaintPage, UnfocusedSelectionAndKnownImages) {
  RecordingPainter p;
  p.known_images["pic"] = true;
  state.focused = false;
  paint::paint(lay, view, p, state, Theme::dark());
  EXPECT_EQ(p.ops[10].s[0], Theme::dark().selection_blur);
  for (const Op& o : p.named("rect")) EXPECT_NE(o.s[0], "#f1f3f4");
}

TEST(Paint, TextDetails) {
  FixedMetrics m;
  model::Marks sup;
  sup.sup = true;
  sup.underline = true;
  model::Marks strike;
  strike.strike = true;
  auto lay = layout::relayout(doc_of({para_runs({model::Run::text_run("up ", sup), model::Run::text_run("   "),
                                                 model::Run::text_run("gone", strike)})}),
                              m)
                 .first;
  RecordingPainter p;
  paint::paint(lay, {900, 800, 0, 1}, p, {}, Theme::light());
  auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 2u);  // the blank-only piece is skipped
  const float base = lay.lines[0].baseline;
  const float s = 11 * 1.3333334f * 0.75f;
  EXPECT_NEAR(texts[0].f[1], base - 0.4f * s, 1e-3);
  auto lines = p.named("line");
  ASSERT_EQ(lines.size(), 2u);
  const float t = std::max(1.0f, s / 15);
  EXPECT_NEAR(lines[0].f[1], base - 0.4f * s + 0.12f * s + t / 2, 1e-3);  // moves with the shift
  EXPECT_NEAR(lines[0].f[2] - lines[0].f[0], 2 * 5.5f, 1e-3);
  const float s2 = 11 * 1.3333334f;
  EXPECT_NEAR(lines[1].f[1], base - 0.28f * s2, 1e-3);
  EXPECT_NEAR(lines[1].f[4], std::max(1.0f, s2 / 15), 1e-4);
}

TEST(Paint, VisiblePagesAndPlacement) {
  FixedMetrics m;
  auto lay =
      layout::relayout(doc_of({para("a"), model::Separator{true}, para("b"), model::Separator{true}, para("c")}), m)
          .first;
  ASSERT_EQ(lay.pages, 3u);
  // Scrolled so that only the second page shows.
  RecordingPainter p;
  Viewport v{1000, 600, 1143 + 100, 1};
  EXPECT_EQ(paint::paint(lay, v, p, {}, Theme::light()), 1u);
  auto tx = p.named("text");
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].s[0], "b");
  EXPECT_EQ(p.named("transform")[1].str(), "transform 1 103 -80");
  // Zoomed wider than the view: the left edge stays at 20.
  RecordingPainter z;
  EXPECT_EQ(paint::paint(lay, {500, 2000, 0, 2}, z, {}, Theme::light()), 1u);
  EXPECT_EQ(z.named("transform")[1].str(), "transform 2 20 20");
  EXPECT_EQ(paint::page_left(lay, {500, 2000, 0, 2}), 20);
}

TEST(Paint, ToPage) {
  FixedMetrics m;
  auto lay = layout::relayout(doc_of({para("a"), model::Separator{true}, para("b")}), m).first;
  const Viewport v{1000, 800, 0, 1};  // pages at 20..1143 and 1163..2286, left edge 103
  struct Case {
    float x, y;
    paint::PagePoint want;
  };
  const Case cases[] = {
      {103, 20, {0, 0, 0}},       {203, 1150, {0, 100, 1130}},  // gap, up to 10 px below the page: upper page
      {203, 1156, {1, 100, -7}},                                // lower half of the gap: lower page
      {50, 5000, {1, -53, 3837}},                               // below the last page: the last page
      {103, 0, {0, 0, -20}},
  };
  for (const Case& c : cases) {
    auto got = paint::to_page(lay, v, c.x, c.y);
    EXPECT_EQ(got.page, c.want.page) << c.y;
    EXPECT_NEAR(got.x, c.want.x, 1e-3) << c.y;
    EXPECT_NEAR(got.y, c.want.y, 1e-3) << c.y;
  }
  auto z = paint::to_page(lay, {1000, 800, 100, 0.5f}, 500, 400);
  EXPECT_EQ(z.page, 0u);
  EXPECT_NEAR(z.x, (500 - 301.5f) / 0.5f, 1e-3);
  EXPECT_NEAR(z.y, (400 - (20 - 100)) / 0.5f, 1e-3);
}

}  // namespace
