/*
 * Checks the boxes, positions, colours and caret offsets that `lay_out` computes for small
 * outlines. A map is parsed from text and laid out with a measurer that gives every character a
 * width of 10, so the expected numbers can be worked out by hand. Results are looked up by node
 * index, which follows the order of the lines with the root at 0. Hidden ideas have no box, and
 * `order` lists the shown ones. The split between left and right is also tested on the placement
 * step alone, with sizes given directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "views/mindmap/layout.h"
#include "views/mindmap/text.h"

using namespace views::mindmap;
using doc::Map;

namespace {

// Every character advances by the same amount, whatever the font.
struct FixedMeasure : Measure {
  float adv = 10;
  // Every font asked for, in order, so a test can compare the font measured with the font
  // reported.
  std::vector<std::string> fonts;
  float width(std::string_view font, std::string_view t) override { return stops(font, t).back(); }
  // Returns one more entry than there are characters: the left edge at 0, then the right edge of
  // each character. "ăb" gives 0, 10, 20 although it is three bytes long.
  std::vector<float> stops(std::string_view font, std::string_view t) override {
    fonts.emplace_back(font);
    std::vector<float> s{0};
    for (size_t i = 0, len; i < t.size(); i += len) {
      // `decode` sets `len` to the bytes of the character at `i`, and the loop advances by it, so
      // a character of several bytes counts once.
      text::decode(t, i, len);
      s.push_back(s.back() + adv);
    }
    return s;
  }
};

// For tests that need only the result; the measurer and its list of fonts are gone on return. The
// last argument false selects the English placeholder for an empty root.
Layout lay(const Map& m, bool dark = false) {
  FixedMeasure fm;
  return lay_out(m, fm, dark, false);
}

// Only for ideas that are shown: one hidden by a fold has no box to refer to. `at` throws for an
// index beyond the map.
const Geo& geo(const Layout& l, size_t i) { return *l.geos.at(i); }

}  // namespace

TEST(MindmapLayout, EmptyRootShowsPlaceholder) {
  Map m = Map::parse("");
  FixedMeasure fm;
  Layout l = lay_out(m, fm, false, false);
  ASSERT_EQ(l.order, (std::vector<size_t>{0}));
  const Geo& g = geo(l, 0);
  EXPECT_EQ(g.font, "bold 21px sans-serif");
  EXPECT_EQ(fm.fonts.back(), "bold 21px sans-serif");
  EXPECT_EQ(g.w, 134);  // 2 × 22 + "Main idea" at 10 per character
  EXPECT_EQ(g.h, 51);   // 26 + 12 + 13
  // The root is centred on the origin: half of 134 is 67 and half of 51 is 25.5.
  EXPECT_EQ(g.x, -67);
  EXPECT_EQ(g.y, -25.5);
  EXPECT_EQ(g.kind, 0);
  EXPECT_EQ(g.color, "#1f1f1f");
  // The placeholder sets the width, but the offsets belong to the real text, which is empty. The
  // caret therefore has the single position 0.
  EXPECT_EQ(g.starts, (std::vector<size_t>{0}));
  // The bounds add a margin to the box, 30 on the left and right and 26 above and below: -67 - 30
  // = -97 and -25.5 - 26 = -51.5.
  EXPECT_EQ(l.bounds[0], -97);
  EXPECT_EQ(l.bounds[1], -51.5);
  EXPECT_EQ(l.bounds[2], 97);
  EXPECT_EQ(l.bounds[3], 51.5);
  FixedMeasure vi;
  Layout lv = lay_out(m, vi, true, true);
  EXPECT_EQ(geo(lv, 0).w, 44 + 70);  // "Ý chính": seven characters
  EXPECT_EQ(geo(lv, 0).color, "#e8e8ea");
}

TEST(MindmapLayout, RightLayoutPositions) {
  Layout l = lay(Map::parse("%% layout=right\n# R\n- a\n  - c\n- b"));
  const Geo &r = geo(l, 0), &a = geo(l, 1), &c = geo(l, 2), &b = geo(l, 3);
  // In this layout the left edge of the root is at 0, and only its height is centred.
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, -25.5);
  EXPECT_EQ(r.w, 55);  // text width 10 widened to half the font size, 11
  EXPECT_EQ(a.font, "bold 15px sans-serif");
  // Text width 10 plus 29 of padding. The height is a line of 21 plus 8.5 and 9.5 of padding.
  EXPECT_EQ(a.w, 39);
  EXPECT_EQ(a.h, 39);
  // The root ends at 55 and the gap to its children is 60.
  EXPECT_EQ(a.x, 115);
  // Two cards of 39 with a gap of 22 take 100, centred on 0: a starts at -50 and b at -50 + 39 +
  // 22 = 11. The lower box of c does not enlarge the extent of a.
  EXPECT_EQ(a.y, -50);
  EXPECT_EQ(b.x, 115);
  EXPECT_EQ(b.y, 11);
  EXPECT_EQ(c.kind, 2);
  EXPECT_EQ(c.font, "15px sans-serif");
  EXPECT_EQ(c.w, 18);
  EXPECT_EQ(c.h, 30);
  EXPECT_EQ(c.x, 115 + 39 + 34);
  // A single child is centred on the middle of its parent.
  EXPECT_EQ(c.y, -50 + 19.5 - 15);
  EXPECT_EQ(l.order, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(a.color, "#2a78d6");  // palette entry 1 for the first child of the root
  EXPECT_EQ(c.color, a.color);
  EXPECT_EQ(b.color, "#eb6834");
}

TEST(MindmapLayout, DownLayout) {
  Layout l = lay(Map::parse("%% layout=down\n# R\n- a\n  - c\n- b %% 40 -10"));
  const Geo &r = geo(l, 0), &a = geo(l, 1), &c = geo(l, 2), &b = geo(l, 3);
  EXPECT_EQ(r.x, -27.5);
  EXPECT_EQ(a.font, "15px sans-serif");  // cards are not bold in the downward layout
  EXPECT_EQ(a.kind, 1);
  EXPECT_EQ(c.kind, 1);
  // The bottom of the root is at 25.5, and the first row starts 48 below it. Deeper rows follow at
  // 34.
  EXPECT_EQ(a.y, -25.5 + 51 + 48);
  // Siblings now share the width: 39 + 22 + 39 = 100, centred on 0. Without its offset b would
  // start at 11.
  EXPECT_EQ(a.x, -50);
  EXPECT_EQ(b.x, 11 + 40);
  EXPECT_EQ(b.y, a.y - 10);
  EXPECT_EQ(c.y, a.y + a.h + 34);
  EXPECT_EQ(c.x + c.w / 2, a.x + a.w / 2);
  for (size_t i : l.order) EXPECT_EQ(geo(l, i).side, 0);
}

TEST(MindmapLayout, BothSidesSplitByExtent) {
  // Runs only the placement step, with heights chosen freely, and returns the side of each child
  // of the root: 1 for right, -1 for left.
  auto sides = [](std::vector<float> heights) {
    std::string text = "# R";
    for (size_t i = 0; i < heights.size(); ++i) text += "\n- c";
    Map m = Map::parse(text);
    // Sizes are indexed like the nodes, so the root comes first and child `i` follows at position
    // `i`.
    std::vector<place::Size> sizes{{100, 50}};
    for (float h : heights) sizes.push_back({40, h});
    place::Pl pl(m, sizes);
    place::place(pl);
    std::vector<int> out;
    for (size_t i = 1; i <= heights.size(); ++i) out.push_back(pl.side[i]);
    return out;
  };
  // Equal children are not dealt out in turn: the first three go right and the other two left. In
  // the last case the small third child returns to the right after the second went left, so the
  // split need not be one cut through the list.
  EXPECT_EQ(sides({10, 10, 10, 10, 10}), (std::vector<int>{1, 1, 1, -1, -1}));
  EXPECT_EQ(sides({100, 10, 10}), (std::vector<int>{1, -1, -1}));
  EXPECT_EQ(sides({50, 100, 5}), (std::vector<int>{1, -1, 1}));
}

TEST(MindmapLayout, BothSidesPlacesLeftChildrenAgainstTheEdge) {
  Layout l = lay(Map::parse("# R\n- a\n- b\n  - c"));
  const Geo &r = geo(l, 0), &b = geo(l, 2), &c = geo(l, 3);
  EXPECT_EQ(geo(l, 1).side, 1);
  EXPECT_EQ(b.side, -1);
  // On the left the right edges line up. The root is 55 wide, so b ends at -27.5 - 60 = -87.5, and
  // c ends 34 to the left of where b starts.
  EXPECT_EQ(b.x + b.w, -r.w / 2 - 60);
  EXPECT_EQ(c.x + c.w, b.x - 34);
  EXPECT_EQ(c.side, -1);
}

TEST(MindmapLayout, FoldingHidesTheBranchButKeepsColours) {
  Map m = Map::parse("%% layout=right\n# R\n- a\n  - a1\n  - a2\n- b");
  Layout open = lay(m);
  m.nodes[1].folded = true;
  Layout folded = lay(m);
  EXPECT_EQ(folded.order, (std::vector<size_t>{0, 1, 4}));
  EXPECT_FALSE(folded.geos[2]);
  EXPECT_FALSE(folded.geos[3]);
  // Colours follow the place among all children in the outline, so hiding ideas does not recolour
  // the ones still shown.
  EXPECT_EQ(geo(folded, 1).color, geo(open, 1).color);
  EXPECT_EQ(geo(folded, 4).color, geo(open, 4).color);
  // With its branch folded, a's extent is its own height: b moves up.
  EXPECT_LT(geo(folded, 4).y, geo(open, 4).y);
  EXPECT_EQ(geo(folded, 4).y - geo(folded, 1).y, geo(folded, 1).h + 22);
}

TEST(MindmapLayout, ColourSettings) {
  // A plus sign is accepted, and a1 inherits the colour of its parent. The setting on the root has
  // no effect: it keeps its own text colour.
  for (const char* v : {"3", "+3"}) {
    Layout l = lay(Map::parse(std::string("# R %% color=1\n- a %% color=") + v + "\n  - a1"));
    EXPECT_EQ(geo(l, 1).color, "#1baf7a") << v;
    EXPECT_EQ(geo(l, 2).color, "#1baf7a") << v;
    EXPECT_EQ(geo(l, 0).color, "#1f1f1f");
  }
  // Values outside the palette, not numeric or too large to hold count as no setting, so the first
  // child gets its usual entry 1.
  for (const char* v : {"9", "-1", "red", "99999999999999999999999"}) {
    Layout l = lay(Map::parse(std::string("# R\n- a %% color=") + v));
    EXPECT_EQ(geo(l, 1).color, "#2a78d6") << v;
  }
  // The dark palette has other colours for the same entries, and an idea's own setting takes
  // precedence over the inherited colour.
  Layout dark = lay(Map::parse("# R\n- a\n  - b %% color=8"), true);
  EXPECT_EQ(geo(dark, 1).color, "#3987e5");
  EXPECT_EQ(geo(dark, 2).color, "#e66767");
  // The ninth child of the root wraps around to palette entry 1.
  Layout nine = lay(Map::parse("# R\n- 1\n- 2\n- 3\n- 4\n- 5\n- 6\n- 7\n- 8\n- 9"));
  EXPECT_EQ(geo(nine, 9).color, geo(nine, 1).color);
}

TEST(MindmapLayout, KindsAndSizes) {
  Layout l =
      lay(Map::parse("# R %% size=l\n- a %% size=s\n  - b\n    - c\n      - d %% size=l\n    - e %% shape=pill\n    - "
                     "f %% shape=odd b\n    - g %% shape=card"));
  EXPECT_EQ(geo(l, 0).font, "bold 27px sans-serif");
  EXPECT_EQ(geo(l, 1).font, "bold 13px sans-serif");
  EXPECT_EQ(geo(l, 2).font, "15px sans-serif");
  EXPECT_EQ(geo(l, 3).font, "14px sans-serif");  // underline at depth 3 without a size
  EXPECT_EQ(geo(l, 3).h, std::ceil(19 + 3 + 5.5));
  EXPECT_EQ(geo(l, 4).font, "18px sans-serif");
  EXPECT_EQ(geo(l, 5).kind, 3);
  EXPECT_EQ(geo(l, 5).font, "bold 15px sans-serif");
  // A shape name that is neither pill nor card still gets a kind of its own.
  EXPECT_EQ(geo(l, 6).kind, 4);
  EXPECT_EQ(geo(l, 6).font, "bold 15px sans-serif");
  EXPECT_EQ(geo(l, 7).kind, 1);
  EXPECT_EQ(geo(l, 7).font, "bold 15px sans-serif");
  // Line heights are rounded to the nearest whole number, not up: the 21px root font gives 26.25
  // and a line of 26 in the placeholder test.
  EXPECT_EQ(geo(l, 0).line_h, 34);  // 27 × 1.25 = 33.75
  EXPECT_EQ(geo(l, 1).line_h, 18);  // 13 × 1.38 = 17.94
}

TEST(MindmapLayout, Wrapping) {
  Map m = Map::parse("# R\n- " + std::string(30, 'x') + "\n- aaaa bbbb cccc dddd eeee ffff gggg");
  Layout l = lay(m);
  const Geo& g = geo(l, 1);  // card: wrap width 250 − 29 = 221, so 22 characters a line
  EXPECT_EQ(g.lines, (std::vector<std::pair<size_t, size_t>>{{0, 22}, {22, 30}}));
  EXPECT_EQ(g.text_w, 220);
  EXPECT_EQ(g.w, 249);
  EXPECT_EQ(g.h, std::ceil(2 * 21 + 8.5 + 9.5));
  const Geo& w = geo(l, 2);
  // The first line holds four words with their blanks, 20 characters; "eeee" would make 24, over
  // the limit of 22.
  EXPECT_EQ(w.lines, (std::vector<std::pair<size_t, size_t>>{{0, 20}, {20, 34}}));  // breaks after a blank
  EXPECT_EQ(m.nodes[2].text[w.lines[1].first], 'e');
}

// An idea too long to show whole shows its first 500 lines; only a piece of the text from its
// start is measured, and the layout is that of the same lines laid out from a text that ends there.
TEST(MindmapLayout, AHugeIdeaShowsOnlyItsFirstLines) {
  struct Counting : FixedMeasure {
    size_t measured = 0;
    std::vector<float> stops(std::string_view font, std::string_view t) override {
      // `width` goes through `stops` as well, so the count covers both ways of measuring.
      measured += t.size();
      return FixedMeasure::stops(font, t);
    }
  };
  std::string words;
  while (words.size() < (1u << 20)) words += "word café ";
  Map m = Map::parse("# R\n- " + words);
  Counting fm;
  Layout l = lay_out(m, fm, false, false);
  const Geo& g = geo(l, 1);
  ASSERT_EQ(g.lines.size(), 500u);
  EXPECT_LT(fm.measured, 256u * 1024);
  EXPECT_EQ(g.stops.size(), g.starts.size());
  // Lines are given in characters and `starts` maps each boundary to a byte. The last entry is the
  // end of the last shown line, so nothing is kept for the hidden rest.
  EXPECT_EQ(g.starts.size(), g.lines.back().second + 1);
  EXPECT_EQ(g.h, std::ceil(500 * 21 + 8.5 + 9.5));
  EXPECT_GE(m.nodes[1].text.size(), words.size() - 1);  // the idea keeps its whole text
  // The same first lines as a text that ends with them, whose box holds them all.
  Map shown = Map::parse("# R\n- " + m.nodes[1].text.substr(0, g.starts.back()));
  const Layout shown_l = lay(shown);
  const Geo& s = geo(shown_l, 1);
  EXPECT_EQ(s.lines, g.lines);
  EXPECT_EQ(s.w, g.w);
  EXPECT_EQ(s.h, g.h);
  // A text a line shorter than the limit is laid out whole.
  Map fewer = Map::parse("# R\n- " + m.nodes[1].text.substr(0, g.starts[g.lines[499].first] - 1));
  const Layout fewer_l = lay(fewer);
  EXPECT_EQ(geo(fewer_l, 1).lines.size(), 499u);
}

TEST(MindmapLayout, BoxAndBadgesWidenTheIdea) {
  Map m = Map::parse("# R\n- plain\n- [ ] plain %% link=x\n  ![i](i.png)\n  a note");
  Layout l = lay(m);
  const Geo &p = geo(l, 1), &q = geo(l, 2);
  // The box adds 23, and the three badges for image, link and note add 60 together.
  EXPECT_EQ(q.w - p.w, 23 + 60);
  EXPECT_TRUE(q.has_box);
  EXPECT_EQ(q.badges, (std::vector<std::string>{"◫", "↗", "≡"}));
  EXPECT_GE(q.h, 19 + 8.5 + 9.5);
  Map tiny = Map::parse("# R\n- [ ] a %% size=s");
  // The small font has a line height of 18, but the box needs 19, so the box decides the height.
  EXPECT_EQ(geo(lay(tiny), 1).h, std::ceil(19 + 8.5 + 9.5));
}

TEST(MindmapLayout, OffsetsMoveBranchesAndTheRootAlone) {
  Map m = Map::parse("%% layout=right\n# R %% 7 7\n- a %% 10 5\n  - c\n- b");
  Layout base = lay(Map::parse("%% layout=right\n# R\n- a\n  - c\n- b"));
  Layout l = lay(m);
  // An offset on the root moves the root alone, while the offset on a also carries its child c.
  // The sibling b stays where it was in both cases.
  EXPECT_EQ(geo(l, 0).x, geo(base, 0).x + 7);
  EXPECT_EQ(geo(l, 1).x, geo(base, 1).x + 10);
  EXPECT_EQ(geo(l, 2).x, geo(base, 2).x + 10);
  EXPECT_EQ(geo(l, 2).y, geo(base, 2).y + 5);
  EXPECT_EQ(geo(l, 3).x, geo(base, 3).x);
}

TEST(MindmapLayout, DraggedAcrossTheRootMirrorsTheBranch) {
  Map m = Map::parse("# R\n- a %% -600 0\n  - c\n  - d\n- b");
  Layout l = lay(m);
  const Geo &a = geo(l, 1), &c = geo(l, 2);
  // Sides are decided again after the offset: a belongs on the right at first, but 600 to the left
  // takes it past the root.
  EXPECT_EQ(a.side, -1);
  EXPECT_EQ(c.side, -1);
  EXPECT_LT(c.x + c.w, a.x);  // the children now grow leftwards
  EXPECT_EQ(c.x + c.w, a.x - 34);
  Layout down = lay(Map::parse("%% layout=down\n# R\n- a %% -600 0\n  - c"));
  // The downward layout has no sides, so even a large offset leaves 0.
  EXPECT_EQ(geo(down, 2).side, 0);
}

TEST(MindmapLayout, CaretPlacement) {
  Map m = Map::parse("%% layout=right\n# R\n- ăb cd\n- " + std::string(30, 'x') + "\n- [ ] t");
  Layout l = lay(m);
  const Geo& g = geo(l, 1);
  // Top left corner of the first line of text; the expected positions below are counted from it.
  const float x0 = g.x + g.pad_x, y0 = g.y + g.pad_top;
  EXPECT_EQ(g.byte_at(x0 + 12, y0 + 1), 2u);  // after "ă" (two bytes)
  EXPECT_EQ(g.byte_at(x0 + 15, y0 + 1), 2u);  // a tie goes to the earlier boundary
  EXPECT_EQ(g.byte_at(x0 - 50, y0 - 50), 0u);
  // Points outside the box are brought to the nearest end of the text. The text has five
  // characters in six bytes, so the last offset is 6.
  EXPECT_EQ(g.byte_at(x0 + 500, y0 + 500), 6u);
  EXPECT_EQ(g.caret_at(1), std::make_pair(x0 + 10, y0));  // inside "ă": the next boundary
  EXPECT_EQ(g.caret_at(6), std::make_pair(x0 + 50, y0));

  const Geo& w = geo(l, 2);
  const float wx = w.x + w.pad_x, wy = w.y + w.pad_top;
  EXPECT_EQ(w.caret_at(22), std::make_pair(wx, wy + w.line_h));  // end of a wrapped line: next line
  EXPECT_EQ(w.caret_at(30), std::make_pair(wx + 80, wy + w.line_h));
  // 31 is nearest to the third boundary of the second line, and that line starts at byte 22.
  EXPECT_EQ(w.byte_at(wx + 31, wy + w.line_h + 2), 25u);

  const Geo& t = geo(l, 3);
  // The text starts behind the task box, which takes 23.
  EXPECT_EQ(t.caret_at(0).first, t.x + t.pad_x + 23);

  const Geo& r = geo(l, 0);
  // The text is 10 wide in a space of 11, which leaves 0.5 on each side.
  EXPECT_EQ(r.caret_at(0).first, r.x + 22 + 0.5f);  // root lines are centred
}

TEST(MindmapLayout, DeepChainLaysOutWithoutRecursion) {
  Map m = Map::parse("# root");
  const size_t depth = 100000;
  // Each new node gets the next index, so node `i` is the parent of node `i + 1` and the index
  // equals the depth. One call per level would need 100000 nested calls.
  for (size_t i = 0; i < depth; ++i) m.add_child(i, "n");
  // A level takes 18 + 34 = 52, so the middle lies about 2.6 million to the right, and ten million
  // to the left takes it well past the root.
  m.nodes[depth / 2].offset = {-1e7, 0};  // flips half the chain across the root
  Layout l = lay(m);
  ASSERT_EQ(l.order.size(), depth + 1);
  EXPECT_EQ(geo(l, depth).depth, depth);
  EXPECT_EQ(geo(l, depth).side, -1);
  EXPECT_EQ(geo(l, 1).side, 1);
}
