// Random keys, commands and pointer drags on a mind map: after each, the view's layout (which
// re-measures only what changed) equals a fresh layout, the kept text (which rewrites only the
// line of the idea being edited) is the serialised map, a change of it marks the item changed, and
// the status counts the ideas afresh.
#include <random>

#include "rig.h"

using namespace mindmap_test;
using views::mindmap::lay_out;
using views::mindmap::Layout;

namespace {

// Measures with the same fonts() the other tests pass to fold_rect. The floats below are compared
// exactly, so a measure that rounded differently would fail even on a correct layout.
struct FontMeasure final : views::mindmap::Measure {
  float width(std::string_view font, std::string_view text) override { return fonts().shape(font, text).width; }
  std::vector<float> stops(std::string_view font, std::string_view text) override { return fonts().stops(font, text); }
};

}  // namespace

TEST(MindmapRandom, EditsKeepTheLayoutAndTheTextInStep) {
  Rig r("# Centre\n- one\n  - one a\n- [ ] two\n  - two a\n    - deep");
  // The seed is fixed, so a failing step number from SCOPED_TRACE comes up again on the next run.
  std::mt19937 rng(23);
  static const char* const kKeys[] = {"<Enter>",
                                      "<Tab>",
                                      "<S-Tab>",
                                      "<Escape>",
                                      "<F2>",
                                      "<Delete>",
                                      "<Backspace>",
                                      "<ArrowLeft>",
                                      "<ArrowRight>",
                                      "<ArrowUp>",
                                      "<ArrowDown>",
                                      "<C-z>",
                                      "<C-y>",
                                      "<C-ArrowUp>",
                                      "<C-ArrowDown>",
                                      " ",
                                      "/",
                                      "a",
                                      "b c",
                                      "<A-Backspace>",
                                      "<End>",
                                      "<Home>",
                                      "<S-ArrowLeft>",
                                      "<S-Enter>",
                                      "<C-a>",
                                      "ễ"};
  std::string before = r.v->source();
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    // Of the ten draws, 0 to 5 send a key, 6 a command, 7 composition, 8 a drag and 9 a click.
    const unsigned what = rng() % 10;
    auto ideas = r.v->map.all(r.v->map.root);
    // An idea inside a folded branch has no geometry, so the pointer case checks geo() before
    // aiming at it.
    const size_t some = ideas[rng() % ideas.size()];
    if (what < 6) {
      r.keys(kKeys[rng() % (sizeof kKeys / sizeof *kKeys)]);
    } else if (what == 6) {
      // The clip is replaced whichever command follows, so a paste may meet one line, several
      // indented lines or nothing.
      static const char* const kClips[] = {"one line", "x\n  y\n- z", ""};
      r.clip.text_ = kClips[rng() % 3];
      static const char* const kCommands[] = {"paste", "cut", "copy", "selectAll", "delete", "undo"};
      r.v->command(*r.ctx, kCommands[rng() % 6]);
    } else if (what == 7) {
      // Updates and ends are drawn independently: a composition can stay open across later keys
      // and drags, and an end can arrive with none begun.
      if (rng() % 2) r.v->compose_update(*r.ctx, rng() % 2 ? "ng" : "");
      else r.v->compose_end(*r.ctx, rng() % 2 ? "ư" : "");
    } else if (r.v->geo(some)) {
      const size_t other = ideas[rng() % ideas.size()];
      // A drag whose target is hidden becomes a click instead.
      if (what == 8 && r.v->geo(other)) r.drag(r.at(some), r.at(other));
      else r.click(r.at(some), 1 + static_cast<int>(rng() % 2));
    }
    r.paint();
    FontMeasure fm;
    const Layout want = lay_out(r.v->map, fm, false, false);
    ASSERT_EQ(r.v->lay.order, want.order);
    // Only the ideas in order are compared, since the others may have no geometry to dereference.
    for (size_t i : want.order) ASSERT_EQ(*r.v->lay.geos[i], *want.geos[i]) << "idea " << i;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(r.v->lay.bounds[k], want.bounds[k]);
    ASSERT_EQ(r.v->lay.spots, want.spots);
    ASSERT_EQ(r.v->source(), r.text());
    const bool dirty = r.v->take_dirty();
    // This holds one way only: changed text must report dirty, while dirty with equal text passes.
    ASSERT_TRUE(dirty || r.v->source() == before);
    before = r.v->source();
    // The root is not counted: the starting map has six ideas and reads " — 5 ideas".
    ASSERT_EQ(r.v->status(), " — " + std::to_string(r.v->map.all(r.v->map.root).size() - 1) + " ideas");
    if (r.v->selected) {
      // A selected idea may be hidden, but then it must still have a parent.
      ASSERT_TRUE(r.v->geo(*r.v->selected) || r.v->map.nodes[*r.v->selected].parent);
    }
  }
}
