// A mind map in the real program: ideas typed with Enter and Tab, one dragged onto the root, and
// the outline in the database before and after a restart.
#include <cstdio>

#include "harness.h"
#include "render/fonts.h"
#include "shell/sidebar.h"
#include "store/store.h"
#include "tests/support/recording_canvas.h"
#include "views/mindmap/mindmap_view.h"

using namespace e2e;

namespace {

constexpr float kInnerW = 1280, kInnerH = 860;

}  // namespace

class MindmapE2e : public E2eTest {
 protected:
  void seed(const std::string& source) {
    std::string err;
    std::optional<Store> s = Store::open_in(data, err);
    ASSERT_TRUE(s) << err;
    std::optional<Space> space = s->current_space();
    ASSERT_TRUE(space);
    ASSERT_TRUE(s->create_item(space->id, std::nullopt, "mindmap", source));
  }
  void key(const std::string& win, const std::string& name) {
    xdo("windowfocus --sync " + win);
    xdo("key --delay 40 " + name);
    std::this_thread::sleep_for(150ms);
  }
  // Where an idea of the outline sits in the window, as the program lays it out in a content area
  // of the same size: the view fits a map it has not been asked to move.
  std::pair<int, int> idea_on_screen(const std::string& source, const std::string& text, std::pair<int, int> offset) {
    Fonts fonts;
    std::string err;
    std::optional<Store> scratch = Store::open_in(root + "/scratch", err);
    EXPECT_TRUE(scratch) << err;
    if (!scratch) return {0, 0};
    views::mindmap::MindmapView v(source, false);
    v.resize(kInnerW - shell::kSidebarWidth, kInnerH);
    ViewCtx ctx{fonts, *scratch};
    view_test::RecordingCanvas c;
    v.paint(ctx, c, false);
    for (size_t i : v.map.all(v.map.root))
      if (v.map.nodes[i].text == text) {
        const views::mindmap::Geo& g = *v.geo(i);
        const float x = (g.x + g.w / 2) * v.zoom + v.pan_x + shell::kSidebarWidth;
        const float y = (g.y + g.h / 2) * v.zoom + v.pan_y;
        return {static_cast<int>(x) + offset.first, static_cast<int>(y) + offset.second};
      }
    ADD_FAILURE() << "no idea " << text;
    return {0, 0};
  }
  std::string outline() { return query("SELECT source FROM item WHERE kind = 'mindmap'"); }
  // The offset of the content area in the window: the menu bar sits above it.
  std::pair<int, int> content_offset(const std::string& win) { return {0, content_top(win)}; }
};

TEST_F(MindmapE2e, IdeasTypedAndDraggedOntoTheRootSurviveARestart) {
  seed("# Plan");
  launch();
  auto win = window_named("^Plan — 0 ideas");
  ASSERT_TRUE(win) << "the mind map did not open in its view";
  key(*win, "Return");  // selects the central idea
  key(*win, "Tab");
  type(*win, "First");
  key(*win, "Tab");
  type(*win, "Child");
  key(*win, "Return");
  key(*win, "Return");
  type(*win, "Sibling");
  key(*win, "Return");
  const std::string typed = "# Plan\n- First\n  - Child\n  - Sibling";
  ASSERT_TRUE(wait_for([&] { return outline() == typed; }, 4s)) << outline();
  EXPECT_TRUE(window_named("^Plan — 3 ideas", 2s));

  // Drag the sibling onto the central idea.
  const auto offset = content_offset(*win);
  const auto from = idea_on_screen(typed, "Sibling", offset);
  const auto to = idea_on_screen(typed, "Plan", offset);
  xdo("mousemove --window " + *win + " " + std::to_string(from.first) + " " + std::to_string(from.second));
  std::this_thread::sleep_for(100ms);
  xdo("mousedown 1");
  for (int k = 1; k <= 8; ++k) {
    const int x = from.first + (to.first - from.first) * k / 8, y = from.second + (to.second - from.second) * k / 8;
    xdo("mousemove --window " + *win + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(40ms);
  }
  xdo("mouseup 1");
  const std::string moved = "# Plan\n- First\n  - Child\n- Sibling";
  ASSERT_TRUE(wait_for([&] { return outline() == moved; }, 4s)) << outline();

  key(*win, "ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  launch();
  auto again = window_named("^Plan — 3 ideas");
  ASSERT_TRUE(again);
  EXPECT_EQ(outline(), moved);
  EXPECT_EQ(query("SELECT title FROM item WHERE kind = 'mindmap'"), "Plan");
}

// A new map has nothing selected: the first words typed go to the central idea and name the map.
TEST_F(MindmapE2e, TheFirstWordsTypedOnANewMapNameItsCentralIdea) {
  seed("# ");
  launch();
  auto win = window_named("— 0 ideas");
  ASSERT_TRUE(win) << "the new mind map did not open in its view";
  type(*win, "Roadmap 2025");
  key(*win, "Return");
  ASSERT_TRUE(wait_for([&] { return outline() == "# Roadmap 2025"; }, 4s)) << outline();
  EXPECT_TRUE(window_named("^Roadmap 2025 — 0 ideas", 2s));
  // Enter again (the idea is selected now) adds a child as before.
  key(*win, "Return");
  type(*win, "First step");
  key(*win, "Return");
  ASSERT_TRUE(wait_for([&] { return outline() == "# Roadmap 2025\n- First step"; }, 4s)) << outline();
  EXPECT_EQ(query("SELECT title FROM item WHERE kind = 'mindmap'"), "Roadmap 2025");
}

// Typing into one idea of a 10,000-idea map: the idea is clicked where the program shows it, its
// text is typed anew, and the database gets the outline with that one line changed.
TEST_F(MindmapE2e, TypingIntoAnIdeaOfATenThousandIdeaMapSavesIt) {
  views::mindmap::doc::Map m = views::mindmap::doc::Map::parse("# Central idea");
  for (size_t i = 1; i < 10000; ++i) m.add_child((i * 7919) % i / 3, "Idea number " + std::to_string(i));
  const std::string source = m.serialize();
  seed(source);
  launch();
  auto win = window_named("^Central idea — 9999 ideas", 15s);
  ASSERT_TRUE(win);
  // An idea in the middle of the window that has no ideas of its own.
  Fonts fonts;
  std::string err;
  std::optional<Store> scratch = Store::open_in(root + "/scratch", err);
  ASSERT_TRUE(scratch) << err;
  views::mindmap::MindmapView v(source, false);
  v.resize(kInnerW - shell::kSidebarWidth, kInnerH);
  ViewCtx ctx{fonts, *scratch, {}};
  view_test::RecordingCanvas c;
  v.paint(ctx, c, false);
  std::string leaf;
  for (size_t i : v.lay.order) {
    const views::mindmap::Geo& g = *v.geo(i);
    const float x = (g.x + g.w / 2) * v.zoom + v.pan_x, y = (g.y + g.h / 2) * v.zoom + v.pan_y;
    if (i != v.map.root && v.map.nodes[i].children.empty() && x > 300 && x < 700 && y > 200 && y < 660) {
      leaf = v.map.nodes[i].text;
      break;
    }
  }
  ASSERT_FALSE(leaf.empty());
  const auto at = idea_on_screen(source, leaf, content_offset(*win));
  xdo("mousemove --window " + *win + " " + std::to_string(at.first) + " " + std::to_string(at.second));
  std::this_thread::sleep_for(100ms);
  xdo("click 1");
  std::this_thread::sleep_for(200ms);
  type(*win, "Typed over it");
  key(*win, "BackSpace");
  key(*win, "Return");
  std::string want = source;
  const std::string line = "- " + leaf + "\n", line_end = "- " + leaf;
  const size_t pos = want.find(line) != std::string::npos ? want.find(line) : want.rfind(line_end);
  ASSERT_NE(pos, std::string::npos);
  want.replace(pos + 2, leaf.size(), "Typed over i");
  ASSERT_TRUE(wait_for([&] { return outline() == want; }, 6s)) << "the outline was not saved with the typed idea";
  EXPECT_TRUE(window_named("^Central idea — 9999 ideas", 2s));
  key(*win, "ctrl+q");
  ASSERT_EQ(app.wait_exit(10s), 0);
  EXPECT_EQ(outline(), want);
}
