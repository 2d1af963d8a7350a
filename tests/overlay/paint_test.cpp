/*
 * Checks what the overlay paints by recording the drawing calls instead of making pixels. The list
 * case compares the full sequence, since later calls cover earlier ones, while the prompt and menu
 * cases pick out calls by name. Positions that depend on text are computed from the same Fonts
 * object that paint uses, and the rest follow from the panel's fixed measures.
 */
#include <gtest/gtest.h>

#include "overlay/overlay.h"
#include "render/fonts.h"
#include "tests/support/doc_doubles.h"

using doc_test::Op;
using doc_test::RecordingPainter;
using overlay::Act;
using overlay::Cmd;
using overlay::Overlay;

namespace {

std::vector<std::string> strs(const std::vector<Op>& ops) {
  std::vector<std::string> out;
  for (const Op& o : ops) out.push_back(o.str());
  return out;
}

float width(Fonts& f, const char* font, std::string_view s) { return static_cast<float>(f.shape(font, s).width); }

}  // namespace

TEST(Paint, ACentredListDrawsScrimPanelPlaceholderCaretAndRows) {
  Fonts fonts;
  Overlay o = Overlay::list("Search", {{"Alpha", "Work", Cmd(Act::Open, "a")}, {"Beta", "", Cmd(Act::Open, "b")}}, true,
                            std::nullopt);
  // Selecting the second row shows that its shade is drawn after the first row and before its own
  // label.
  o.sel = 1;
  RecordingPainter p;
  o.paint(fonts, p, false, true, 800, 600);
  // Panel 600 × (46 + 68 + 8) at (100, 72).
  const std::vector<std::string> head = {
      "transform 1 0 0",
      "clip 'none'",
      "rect 'rgba(0,0,0,0.18)' 0 0 800 600",
      "shadow 'rgba(0,0,0,0.22)' 18 6",
      "rect '#ffffff' 100 72 600 122",
      "shadow 'transparent' 0 0",
      "stroke_rect '#e6e6e8' 100 72 600 122 1",
      "text 'Search' '14px sans-serif' '#8b8b90' 118 100",
      "caret '#1f1f1f' 118 85 1.5 20",
      "rect '#e6e6e8' 100 117 600 1",
      "text 'Alpha' '14px sans-serif' '#1f1f1f' 118 140",
  };
  std::vector<std::string> got = strs(p.ops);
  // Three calls follow the fixed part: the hint, the shade and the second label. The size must be
  // asserted first, because the code below indexes into the list.
  ASSERT_EQ(got.size(), head.size() + 3);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(head.size())), head);
  // The hint ends 18 px inside the panel's right edge; the selected row is shaded.
  Op hint = p.ops[head.size()];
  EXPECT_EQ(hint.s, (std::vector<std::string>{"Work", "12px sans-serif", "#8b8b90"}));
  EXPECT_FLOAT_EQ(hint.f[0] + width(fonts, "12px sans-serif", "Work"), 100 + 600 - 18);
  EXPECT_FLOAT_EQ(hint.f[1], 72 + 46 + 21);
  // The second row starts at 72 + 46 + 34 = 152. The shade is inset 2 px above and below and 6 px
  // at the sides, giving 154, 30 high and 588 wide.
  EXPECT_EQ(got[head.size() + 1], "rect '#ececf0' 106 154 588 30");
  EXPECT_EQ(got[head.size() + 2], "text 'Beta' '14px sans-serif' '#1f1f1f' 118 174");
}

TEST(Paint, APromptWithAComposition) {
  Fonts fonts;
  Overlay o = Overlay::input("Folder name", "ab", Act::CreateFolder);
  // Text still being composed is kept apart from the query, but is painted together with it as
  // "abcd".
  o.preedit = "cd";
  RecordingPainter p;
  o.paint(fonts, p, true, true, 800, 600);
  // Centred at (100, 72), 600 × 72, in the dark palette; the heading moves the field down 26 px.
  const float x = 100 + 18, qw = width(fonts, "14px sans-serif", "ab"), sw = width(fonts, "14px sans-serif", "abcd");
  std::vector<Op> texts = p.named("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].str(), "text 'Folder name' 'bold 12px sans-serif' '#8a8a92' 118 92");
  EXPECT_EQ(texts[1].str(), "text 'abcd' '14px sans-serif' '#ececef' 118 126");
  std::vector<Op> lines = p.named("line");
  ASSERT_EQ(lines.size(), 1u);
  // The underline covers only the composed part, from the end of "ab" to the end of "abcd".
  EXPECT_EQ(lines[0].f, (std::vector<float>{x + qw, 72 + 26 + 32, x + sw, 72 + 26 + 32, 1}));
  std::vector<Op> carets = p.named("caret");
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_FLOAT_EQ(carets[0].f[0], x + sw);
  EXPECT_FLOAT_EQ(carets[0].f[1], 72 + 26 + 13);
  EXPECT_EQ(p.named("rect")[0].str(), "rect 'rgba(0,0,0,0.35)' 0 0 800 600");
  // The input method's area sits after the committed text, under the heading.
  std::optional<overlay::CaretArea> a = o.caret_view(fonts, 800, 600);
  ASSERT_TRUE(a);
  // The painted caret stands at x + sw, after the composition; this area starts at x + qw, before
  // it.
  EXPECT_FLOAT_EQ(a->x, x + qw);
  EXPECT_FLOAT_EQ(a->y, 72 + 12 + 26);
  EXPECT_FLOAT_EQ(a->h, 22);
}

TEST(Paint, AnAnchoredMenuHasNoScrimNoFieldAndNoCaret) {
  Fonts fonts;
  Overlay o = Overlay::list("", {{"Open", "", Cmd(Act::Open, "a")}}, false, overlay::Point{40, 50});
  RecordingPainter p;
  o.paint(fonts, p, false, true, 800, 600);
  // The first rectangle is already the panel, so no scrim was drawn. One row makes it 6 + 34 + 8 =
  // 48 high.
  EXPECT_EQ(p.named("rect")[0].str(), "rect '#ffffff' 40 50 230 48");
  EXPECT_TRUE(p.named("caret").empty());
  EXPECT_EQ(p.named("text").size(), 1u);
  EXPECT_EQ(o.caret_view(fonts, 800, 600), std::nullopt);
}
