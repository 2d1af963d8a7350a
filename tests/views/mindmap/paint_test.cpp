// What the mind map draws, recorded: background and grid, connectors, idea kinds, task boxes,
// badges, text, placeholders, caret, selection and fold marks, in light and dark.
#include <algorithm>
#include <cmath>

#include "rig.h"

using namespace mindmap_test;
using doc_test::Op;
using views::mindmap::mix;

namespace {

// The ops drawn with one of the strings (text, colour or font).
std::vector<Op> with(const std::vector<Op>& ops, std::string_view s) {
  std::vector<Op> out;
  for (const Op& o : ops)
    if (std::find(o.s.begin(), o.s.end(), s) != o.s.end()) out.push_back(o);
  return out;
}

std::vector<Op> texts(const Frame& c, std::string_view t) { return with(c.named("text"), t); }

}  // namespace

TEST(MindmapPaint, MixBlendsTowardsTheFirstColour) {
  EXPECT_EQ(mix("#2f6fec", "#ffffff", 0.13f), "#e4ecfd");
  EXPECT_EQ(mix("#ffffff", "#1f1f1f", 0.55f), "#9a9a9a");
  EXPECT_EQ(mix("#000000", "#ffffff", 0), "#ffffff");
  EXPECT_EQ(mix("nonsense", "#123456", 0.5f), "#123456");
  EXPECT_EQ(mix("#123456", "nonsense", 0.5f), "nonsense");
}

TEST(MindmapPaint, AFrameInLightAndDark) {
  struct Theme {
    bool dark;
    const char *bg, *grid, *text, *card, *branch;
  };
  for (Theme t : {Theme{false, "#ffffff", "#e2e2e6", "#1f1f1f", "#ffffff", "#2a78d6"},
                  Theme{true, "#1b1b1d", "#2e2e33", "#e8e8ea", "#26262a", "#3987e5"}}) {
    SCOPED_TRACE(t.dark);
    Rig r("# R\n- A");
    r.ctx->dark = t.dark;
    Frame c = r.paint();
    const auto& ops = c.ops;
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0].str(), "transform 1 0 0");
    EXPECT_EQ(ops[1].str(), "clip 0 0 1000 700");
    EXPECT_EQ(ops[2].str(), "rect '" + std::string(t.bg) + "' 0 0 1000 700");
    EXPECT_EQ(ops[ops.size() - 2].str(), "transform 1 0 0");
    EXPECT_EQ(ops.back().str(), "clip 'none'");
    // The dot grid at zoom 1: a dot every 22 px, starting at the pan modulo the step.
    auto dots = with(c.named("rect"), t.grid);
    ASSERT_FALSE(dots.empty());
    const float gx = std::fmod(r.v->pan_x, 22.0f) + (std::fmod(r.v->pan_x, 22.0f) < 0 ? 22 : 0);
    EXPECT_FLOAT_EQ(dots[0].f[0], gx - 0.8f);
    EXPECT_EQ(dots[0].f[2], 1.6f);
    EXPECT_FLOAT_EQ(dots[1].f[0] - dots[0].f[0], 22);
    // The map under its transform.
    auto tr = c.named("transform");
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(tr[1].f, (std::vector<float>{r.v->zoom, r.v->pan_x, r.v->pan_y}));
    const Geo& root = *r.v->geo(0);
    const Geo& a = *r.v->geo(r.find("A"));
    auto rr = c.named("round_rect");
    ASSERT_GE(rr.size(), 4u);
    EXPECT_EQ(rr[0].str(), Op({"round_rect", {"rgba(0,0,0,0.08)"}, {root.x, root.y + 3, root.w, root.h, 18}}).str());
    EXPECT_EQ(rr[1].str(), Op({"round_rect", {t.text}, {root.x, root.y, root.w, root.h, 18}}).str());
    EXPECT_EQ(rr[2].str(), Op({"round_rect", {"rgba(0,0,0,0.05)"}, {a.x, a.y + 1.5f, a.w, a.h, 12}}).str());
    EXPECT_EQ(rr[3].str(), Op({"round_rect", {t.card}, {a.x, a.y, a.w, a.h, 12}}).str());
    auto outline = c.named("stroke_round_rect");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(
        outline[0].str(),
        Op({"stroke_round_rect", {t.branch}, {a.x + 0.75f, a.y + 0.75f, a.w - 1.5f, a.h - 1.5f, 11.25f, 1.5f}}).str());
    // The connector: a curve from 6 inside the root to the card's left edge.
    auto conn = c.named("stroke_path");
    ASSERT_EQ(conn.size(), 1u);
    EXPECT_EQ(conn[0].s, (std::vector<std::string>{t.branch, "MC"}));
    const float sx = root.x + root.w - 6, ex = a.x, half = (ex - sx) / 2;
    EXPECT_EQ(conn[0].f, (std::vector<float>{2.6f, sx, 0, sx + half, 0, ex - half, a.y + a.h / 2, ex, a.y + a.h / 2}));
    // Texts: the root's centred, in the background colour; the card's in the text colour.
    auto rt = texts(c, "R");
    ASSERT_EQ(rt.size(), 1u);
    EXPECT_EQ(rt[0].s[1], "bold 21px sans-serif");
    EXPECT_EQ(rt[0].s[2], t.bg);
    EXPECT_FLOAT_EQ(rt[0].f[0], root.text_x0(0));
    EXPECT_FLOAT_EQ(rt[0].f[1], root.y + root.pad_top + root.line_h / 2 + 0.36f * 21);
    auto at = texts(c, "A");
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].s[1], "bold 15px sans-serif");
    EXPECT_EQ(at[0].s[2], t.text);
    EXPECT_FLOAT_EQ(at[0].f[0], a.x + a.pad_x);
  }
}

TEST(MindmapPaint, SelectionRingsTintsAndFoldMarks) {
  Rig r("# R\n- A\n  - U\n    - V\n- P %% shape=pill\n- Q %% shape=other");
  const size_t a = r.find("A"), u = r.find("U"), v = r.find("V"), p = r.find("P"), q = r.find("Q");
  struct Case {
    size_t idx;
    float ring;  // radius, or -1 for a tint
  };
  const Geo& pg = *r.v->geo(p);
  for (Case k : {Case{0, 21}, Case{a, 15}, Case{p, pg.h / 2 + 3}, Case{u, -1}, Case{q, -1}}) {
    r.v->selected = k.idx;
    Frame c = r.paint();
    const Geo& g = *r.v->geo(k.idx);
    auto rings = with(c.named("stroke_round_rect"), "#2f6fec");
    auto tints = with(c.named("round_rect"), mix("#2f6fec", "#ffffff", 0.13f));
    if (k.ring > 0) {
      ASSERT_EQ(rings.size(), 1u) << k.idx;
      EXPECT_EQ(rings[0].f, (std::vector<float>{g.x - 3, g.y - 3, g.w + 6, g.h + 6, k.ring, 2}));
      EXPECT_TRUE(tints.empty());
    } else {
      EXPECT_TRUE(rings.empty()) << k.idx;
      ASSERT_EQ(tints.size(), 1u) << k.idx;
      EXPECT_EQ(tints[0].f, (std::vector<float>{g.x, g.y, g.w, g.h, 6}));
    }
  }
  // The pill is filled with its branch colour mixed into the card fill.
  EXPECT_EQ(with(r.paint().named("round_rect"), mix(r.v->geo(p)->color, "#ffffff", 0.16f)).size(), 1u);
  // Underlines: 2 thick, 1.5 at the small default size of the third level.
  r.v->selected.reset();
  auto c = r.paint();
  for (size_t i : {u, v}) {
    const Geo& g = *r.v->geo(i);
    const float t = i == v ? 1.5f : 2;
    bool found = false;
    for (const Op& o : with(c.named("rect"), g.color)) found |= o.f == std::vector<float>{g.x, g.y + g.h - t, g.w, t};
    EXPECT_TRUE(found) << i;
  }
  // The selected idea with children shows its minus mark.
  r.v->selected = a;
  c = r.paint();
  const auto mark = *r.v->fold_rect(fonts(), a);
  auto minus = with(c.named("line"), r.v->geo(a)->color);
  ASSERT_EQ(minus.size(), 1u);
  const float mid = mark.x + mark.w / 2;
  EXPECT_EQ(minus[0].f, (std::vector<float>{mid - 4, mark.y + 9, mid + 4, mark.y + 9, 1.6f}));
}

TEST(MindmapPaint, TasksBadgesAndPlaceholders) {
  Rig r("# \n- [x] Done %% link=https://x.org\n  note\n  ![pic](a.png)\n- [ ] Open\n-  ");
  auto c = r.paint();
  const Geo& d = *r.v->geo(r.find("Done"));
  const Geo& o = *r.v->geo(r.find("Open"));
  // Done: a filled square with a white tick, muted struck text.
  const float bx = d.x + d.pad_x, by = d.y + d.pad_top + (d.line_h - 16) / 2;
  EXPECT_EQ(with(c.named("round_rect"), d.color)[0].f, (std::vector<float>{bx, by, 16, 16, 4.5f}));
  auto tick = with(c.named("stroke_path"), "#ffffff");
  ASSERT_EQ(tick.size(), 1u);
  EXPECT_EQ(tick[0].f, (std::vector<float>{1.8f, bx + 4, by + 8.2f, bx + 7, by + 11, bx + 12.2f, by + 5.2f}));
  auto done = texts(c, "Done");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].s[2], "#8b8b90");
  EXPECT_FLOAT_EQ(done[0].f[0], d.x + d.pad_x + 23);
  auto strike = with(c.named("line"), "#8b8b90");
  ASSERT_EQ(strike.size(), 1u);
  EXPECT_FLOAT_EQ(strike[0].f[1], done[0].f[1] - 0.3f * d.size);
  // Open: an outlined square.
  const float ox = o.x + o.pad_x, oy = o.y + o.pad_top + (o.line_h - 16) / 2;
  EXPECT_EQ(with(c.named("stroke_round_rect"), o.color)[1].f,
            (std::vector<float>{ox + 0.8f, oy + 0.8f, 14.4f, 14.4f, 3.8f, 1.6f}));
  // Badges in order: image, link, note, 20 apart after the text.
  std::vector<std::string> badges;
  for (const Op& b : with(c.named("text"), "13px sans-serif")) {
    badges.push_back(b.s[0]);
    EXPECT_FLOAT_EQ(b.f[1], d.y + d.pad_top + d.line_h / 2 + 4.68f);
  }
  EXPECT_EQ(badges, (std::vector<std::string>{"◫", "↗", "≡"}));
  EXPECT_FLOAT_EQ(with(c.named("text"), "↗")[0].f[0], d.x + d.pad_x + 23 + d.text_w + 6 + 20);
  // Empty ideas show their placeholders.
  auto main = texts(c, "Main idea");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].s[2], "#9a9a9a");
  auto fresh = texts(c, "New idea");
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].s[2], "#b8b8bd");
}

TEST(MindmapPaint, CaretSelectionAndComposition) {
  Rig r("# R\n- abcd");
  const size_t a = r.find("abcd");
  r.keys("<@abcd><F2><End>");
  auto c = r.paint();
  const Geo& g = *r.v->geo(a);
  auto carets = c.named("caret");
  ASSERT_EQ(carets.size(), 1u);
  const auto [cx, cy] = g.caret_at(4);
  EXPECT_EQ(carets[0].str(), Op({"caret", {"#1f1f1f"}, {std::round(cx), cy + 2, 1.5f, g.line_h - 4}}).str());
  EXPECT_TRUE(r.paint(false).named("caret").empty());
  r.v->set_focused(false);
  EXPECT_TRUE(r.paint().named("caret").empty());
  r.v->set_focused(true);
  // A selection is filled and hides the caret.
  r.keys("<S-ArrowLeft><S-ArrowLeft>");
  c = r.paint();
  EXPECT_TRUE(c.named("caret").empty());
  auto sel = with(c.named("rect"), "rgba(47,111,236,0.22)");
  ASSERT_EQ(sel.size(), 1u);
  const float x0 = g.text_x0(0);
  EXPECT_EQ(sel[0].f, (std::vector<float>{x0 + g.stops[2], g.y + g.pad_top, g.stops[4] - g.stops[2], g.line_h}));
  // The provisional text is underlined.
  r.keys("<End>");
  r.v->compose_update(*r.ctx, "xy");
  c = r.paint();
  const Geo& h = *r.v->geo(a);
  auto under = with(c.named("line"), "#1f1f1f");
  ASSERT_EQ(under.size(), 1u);
  const auto [ux, uy] = h.caret_at(4);
  EXPECT_FLOAT_EQ(under[0].f[0], ux);
  EXPECT_FLOAT_EQ(under[0].f[2], h.caret_at(6).first);
  EXPECT_FLOAT_EQ(under[0].f[1], uy + h.line_h / 2 + 0.36f * h.size + 3);
  // On the root the selection has its own colour.
  r.v->compose_end(*r.ctx, "");
  r.keys("<Enter><@R><F2>");
  EXPECT_EQ(with(r.paint().named("rect"), "rgba(120,170,255,0.45)").size(), 1u);
}

TEST(MindmapPaint, ConnectorStylesAndLayouts) {
  struct Case {
    const char* source;
    const char* tags;  // of the connector to the idea "B"
  };
  for (Case k : {Case{"# R %% line=elbow\n- A\n  - B", "MLLL"}, Case{"# R\n- A %% line=straight\n  - B", "ML"},
                 Case{"# R %% line=straight\n- A %% line=wavy\n  - B", "MC"},
                 Case{"%% layout=down\n# R %% line=elbow\n- A\n  - B", "MLLL"}}) {
    SCOPED_TRACE(k.source);
    Rig r(k.source);
    auto c = r.paint();
    const Geo& b = *r.v->geo(r.find("B"));
    bool found = false;
    for (const Op& o : with(c.named("stroke_path"), b.color))
      if (o.f[0] == 1.9f) {
        EXPECT_EQ(o.s[1], k.tags);
        found = true;
      }
    EXPECT_TRUE(found);
  }
  // Downward: from the parent's bottom centre to the child's top centre.
  Rig d("%% layout=down\n# R\n- A");
  auto c = d.paint();
  const Geo& root = *d.v->geo(0);
  const Geo& a = *d.v->geo(1);
  auto conn = c.named("stroke_path");
  ASSERT_EQ(conn.size(), 1u);
  const float sx = root.x + root.w / 2, sy = root.y + root.h, ex = a.x + a.w / 2, ey = a.y, mid = (sy + ey) / 2;
  EXPECT_EQ(conn[0].f, (std::vector<float>{2.6f, sx, sy, sx, mid, ex, mid, ex, ey}));
}

TEST(MindmapPaint, FarAwayIdeasAndASparseGridAreLeftOut) {
  Rig r("# R\n- A\n- B");
  const size_t full = r.paint().named("text").size();
  EXPECT_EQ(full, 3u);
  r.v->zoom = 0.5f;  // dots 11 px apart: no grid
  EXPECT_TRUE(with(r.paint().named("rect"), "#e2e2e6").empty());
  r.v->zoom = 1;
  r.v->pan_x = -5000;
  auto c = r.paint();
  EXPECT_TRUE(c.named("text").empty());
  EXPECT_TRUE(c.named("stroke_path").empty());
}

// A huge idea opens with its first lines drawn; an edit at its end still changes the whole text.
TEST(MindmapPaint, AHugeIdeaDrawsItsFirstLinesAndEditsTheWholeText) {
  std::string words = "start";
  while (words.size() < (2u << 20)) words += " Tiếng Việt words";
  Rig r("# " + words + "\n- Child");
  const Frame f = r.paint();
  const Geo& g = *r.v->geo(r.v->map.root);
  ASSERT_EQ(g.lines.size(), 500u);
  size_t drawn = 0, root_lines = 0;
  for (const Op& o : f.named("text"))
    if (words.starts_with(o.s[0]) || words.find(o.s[0]) != std::string::npos) {
      drawn += o.s[0].size();
      ++root_lines;
    }
  EXPECT_EQ(root_lines, 500u);
  EXPECT_EQ(drawn, g.starts.back());
  EXPECT_TRUE(r.v->source().starts_with("# " + words + "\n"));
  r.v->selected = r.v->map.root;
  r.keys("<F2><End>!<Enter>");
  EXPECT_EQ(r.text(), "# " + words + "!\n- Child");
  EXPECT_EQ(r.v->geo(r.v->map.root)->lines.size(), 500u);
}
