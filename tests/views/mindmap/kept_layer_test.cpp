// Frames painted over the kept mind-map layer are the frames a whole repaint gives, pixel for
// pixel and caret for caret, through random typing, caret moves, compositions, hovering,
// selecting, folding, dragging, panning and zooming on a map with every kind of idea.
#include <random>

#include "render/caret.h"
#include "render/sk_painter.h"
#include "rig.h"
#include "tests/support/whole_canvas.h"

using namespace mindmap_test;

namespace {

constexpr int kW = 800, kH = 600;

const char* const kMap =
    "# Central idea with a longer title\n"
    "- [ ] A task on the right %% shape=card\n"
    "  - under it\n"
    "    - deeper still\n"
    "      - and deeper, long enough to wrap onto a second line of text\n"
    "  - a sibling with a note\n"
    "    the note\n"
    "- [x] done %% shape=pill color=3\n"
    "  - one\n"
    "  - two %% line=elbow\n"
    "    - two a\n"
    "    - two b\n"
    "- with a link %% link=https://example.org size=l\n"
    "  ![a picture](pic.png)\n"
    "  - small %% size=s\n"
    "  - moved aside %% 40 25\n"
    "- plain idea %% shape=plain\n"
    "  - straight %% line=straight\n"
    "  - folded one\n"
    "    - hidden\n"
    "- left side\n"
    "  - left a\n"
    "  - left b\n"
    "    - left b 1\n"
    "- another on the left\n"
    "  - more";

struct Shot {
  render::Image frame{kW, kH, 0xff000000};
  std::optional<caret::Blink> blink;
};

// A frame painted over the view's kept layer, or whole; `texts` counts the texts drawn.
Shot shoot(MindmapView& v, ViewCtx& c, bool whole, int* texts = nullptr) {
  static render::ImageMap images;
  Shot s;
  std::vector<caret::Mark> marks;
  {
    SkPainter p(s.frame, fonts(), images, 1);
    view_test::WholeCanvas w(p, !whole);
    v.paint(c, w, true);
    if (texts) *texts = w.texts;
    marks = p.take_marks();
  }
  fonts().end_frame();
  s.blink = caret::build(s.frame, marks);
  return s;
}

// Compares the frame over the kept layer with a whole one; true when it drew less than that.
bool check(Rig& r, const std::string& step) {
  MindmapView fresh = *r.v;
  int kept_texts = 0, whole_texts = 0;
  const Shot got = shoot(*r.v, *r.ctx, false, &kept_texts);
  const Shot want = shoot(fresh, *r.ctx, true, &whole_texts);
  int off = 0, l = kW, t = kH, rr = -1, b = -1;
  for (size_t i = 0; i < got.frame.px.size(); ++i) {
    if (got.frame.px[i] == want.frame.px[i]) continue;
    const int x = static_cast<int>(i % kW), y = static_cast<int>(i / kW);
    ++off, l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
  }
  EXPECT_EQ(off, 0) << step << ": pixels differ within (" << l << ", " << t << ") - (" << rr << ", " << b << ")";
  EXPECT_EQ(got.blink.has_value(), want.blink.has_value()) << step;
  if (got.blink && want.blink) {
    EXPECT_EQ(got.blink->patch, want.blink->patch) << step;
    EXPECT_EQ(got.blink->lit, want.blink->lit) << step << ": the lit caret";
    EXPECT_EQ(got.blink->dark, want.blink->dark) << step;
  }
  return kept_texts < whole_texts;
}

}  // namespace

TEST(MindmapKeptLayer, FramesOverTheKeptLayerAreWholeFrames) {
  for (const char* layout : {"", "%% layout=down\n"}) {
    Rig r(std::string(layout) + kMap, kW, kH);
    check(r, "first frame");
    // Moved by hand, the view no longer fits the map to itself after each change.
    r.v->scroll_by(3, 0);
    int patched = 0;
    std::mt19937 rng(17);
    static const char* const kKeys[] = {"a",           "b c",          "ễ",
                                        "<Backspace>", "<ArrowLeft>",  "<S-ArrowLeft>",
                                        "<End>",       "<F2>",         "<Enter>",
                                        "<Escape>",    "<Tab>",        " ",
                                        "<ArrowDown>", "<ArrowRight>", "xyz wrap words wide enough"};
    for (int step = 0; step < 300; ++step) {
      const std::vector<size_t> ideas = r.v->map.all(r.v->map.root);
      const size_t some = ideas[rng() % ideas.size()];
      std::string what;
      switch (rng() % 10) {
        case 0:
          if (r.v->geo(some)) r.click(r.at(some)), what = "click";
          break;
        case 1:
          if (r.v->geo(some)) {
            const auto p = r.at(some);
            r.v->hover(*r.ctx, p.first, p.second);
            what = "hover";
          }
          break;
        case 2:
          r.v->compose_update(*r.ctx, rng() % 2 ? "ng" : "nghi");
          what = "compose";
          break;
        case 3:
          r.v->compose_end(*r.ctx, rng() % 2 ? "ư" : "");
          what = "compose end";
          break;
        case 4:
          if (rng() % 4 == 0) {
            r.v->scroll_by(static_cast<float>(rng() % 7) - 3, 2);
            what = "scroll";
          } else if (r.v->geo(some)) {
            const size_t other = ideas[rng() % ideas.size()];
            if (r.v->geo(other)) {
              // A drag shown half way, with its drop ring, then let go.
              const auto a = r.at(some), b = r.at(other);
              r.v->pointer_down(*r.ctx, a.first, a.second, false, 1);
              r.v->pointer_move(*r.ctx, (a.first + b.first) / 2, (a.second + b.second) / 2);
              r.v->pointer_move(*r.ctx, b.first, b.second);
              patched += check(r, "dragging at step " + std::to_string(step));
              r.v->pointer_up(*r.ctx, b.first, b.second);
              what = "drop";
            }
          }
          break;
        default:
          r.v->selected = r.v->selected.value_or(some);
          what = kKeys[rng() % (sizeof kKeys / sizeof *kKeys)];
          r.keys(what);
      }
      patched += check(r, what + " at step " + std::to_string(step));
      if (HasFailure()) return;
    }
    EXPECT_GT(patched, 100);
  }
}

// Typing into an idea paints that idea again over the kept layer and leaves the rest: a frame
// draws the texts of that idea and of what stands near it, not those of the whole map.
TEST(MindmapKeptLayer, TypingPaintsTheIdeaAgain) {
  Rig r(kMap, kW, kH);
  // Moved by hand, the view no longer fits the map to itself after each change.
  r.v->scroll_by(5, 0);
  int whole = 0, patched = 0;
  shoot(*r.v, *r.ctx, false, &whole);
  r.keys("<@two a>x");
  shoot(*r.v, *r.ctx, false);
  for (const char* key : {"y", "z", "<Backspace>"}) {
    r.keys(key);
    MindmapView fresh = *r.v;
    const Shot got = shoot(*r.v, *r.ctx, false, &patched);
    EXPECT_EQ(got.frame.px, shoot(fresh, *r.ctx, true).frame.px) << key;
    EXPECT_LT(patched * 4, whole) << key;
  }
}
