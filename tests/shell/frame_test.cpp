#include "fixture.h"
#include "render/image.h"

using namespace shell_test;
namespace ev = platform::ev;

namespace {

struct FakeLayer final : shell::CaretLayer {
  std::vector<std::string>* log;
  explicit FakeLayer(std::vector<std::string>* l) : log(l) {}
  void set(std::span<const uint32_t>, caret::Patch, double, bool visible) override {
    log->push_back(visible ? "set on" : "set off");
  }
  void hide() override { log->push_back("hide"); }
  void show(bool visible) override { log->push_back(visible ? "show" : "hide patch"); }
};

uint32_t at(const platform::FakeWindow::Frame& f, uint32_t x, uint32_t y) {
  return f.pixels[static_cast<size_t>(y) * f.width + x] & 0xffffff;
}

}  // namespace

class FrameTest : public AppTest {
 protected:
  std::string add(const std::string& kind, const std::string& source) {
    Store s = open_store();
    auto sp = s.current_space();
    return *s.create_item(sp->id, std::nullopt, kind, source);
  }
};

TEST_F(FrameTest, TheEmptyAreaAndAnUnsupportedKindShowTheirNotice) {
  add("ds", "{\"name\":\"Sheet\"}");
  start();
  auto w = loop->window();
  EXPECT_NE(state().content.unsupported(), nullptr);
  EXPECT_EQ(w->title, "Sheet");
  ASSERT_FALSE(w->frames.empty());
  const auto& f = w->frames.back();
  EXPECT_EQ(at(f, 700, 100), 0xffffffu);  // the notice's background
  EXPECT_EQ(at(f, 100, 800), 0xf7f7f5u);  // the sidebar's background
  // The heading draws dark text somewhere on its line at 42 % of the height.
  bool ink = false;
  for (uint32_t x = 264; x < f.width; ++x)
    for (uint32_t y = 340; y < 362; ++y) ink |= at(f, x, y) < 0x808080;
  EXPECT_TRUE(ink);
}

TEST_F(FrameTest, TheTitleNamesTheItemItsWordsAndViewingMode) {
  add("note", "# Title here\none two");
  start();
  EXPECT_EQ(loop->window()->title, "Title here — 4 words");
  app->act(overlay::Act::ToggleMode, "");
  settle();
  EXPECT_EQ(loop->window()->title, "Title here — 4 words · Viewing");
}

TEST_F(FrameTest, OnThePlainPathTheCaretBlinksByPresentingTheFrameAgain) {
  add("note", "text");
  start();
  auto w = loop->window();
  ASSERT_TRUE(state().blink);
  const caret::Patch p = state().blink->patch;
  size_t frames = w->frames.size();
  uint32_t lit = at(w->frames.back(), static_cast<uint32_t>(p.x) + p.w / 2, static_cast<uint32_t>(p.y) + p.h / 2);
  wait(530);
  ASSERT_EQ(w->frames.size(), frames + 1);
  uint32_t dark = at(w->frames.back(), static_cast<uint32_t>(p.x) + p.w / 2, static_cast<uint32_t>(p.y) + p.h / 2);
  EXPECT_NE(lit, dark);
  EXPECT_FALSE(state().caret_on);
  // Unfocused, the caret stops and the loop sleeps without a deadline.
  emit(ev::Focus{false});
  frames = w->frames.size();
  wait(2000);
  EXPECT_EQ(w->frames.size(), frames);
  EXPECT_FALSE(loop->core().deadline());
}

TEST_F(FrameTest, WithACaretLayerBlinkingShowsAndHidesTheLayerWithoutAFrame) {
  add("note", "text");
  std::vector<std::string> log;
  app.reset();
  loop = std::make_unique<platform::FakeLoop>(clock);
  shell::Services sv;
  sv.make_layer = [&](platform::Window&) { return std::make_unique<FakeLayer>(&log); };
  app = std::make_unique<shell::App>(open_store(), clock, std::move(sv));
  loop->attach(*app);
  settle();
  ASSERT_EQ(log.back(), "set on");
  size_t frames = loop->window()->frames.size();
  wait(530);
  EXPECT_EQ(log.back(), "hide patch");
  EXPECT_EQ(loop->window()->frames.size(), frames);
  // The next blink is the next thing due, unless copying the store's log after the start's
  // writes comes first.
  const platform::Instant next =
      state().log_copy_at ? std::min(state().blink_at, *state().log_copy_at) : state().blink_at;
  EXPECT_EQ(loop->core().deadline(), next);
}

TEST_F(FrameTest, TheSidebarIsReusedOnlyAtWholePixelScales) {
  start();
  ASSERT_TRUE(state().side_cache);
  EXPECT_EQ(state().side_cache->w, 264u);
  auto w = loop->window();
  w->scale = 1.1;
  emit(ev::ScaleChanged{1.1});
  EXPECT_FALSE(state().side_cache);
  w->scale = 1.25;
  emit(ev::ScaleChanged{1.25});
  ASSERT_TRUE(state().side_cache);
  EXPECT_EQ(state().side_cache->w, 330u);
  // A frame from the cache looks the same as a painted one.
  auto before = w->frames.back().pixels;
  emit(ev::Resized{1280, 860});
  EXPECT_EQ(w->frames.back().pixels, before);
}

TEST_F(FrameTest, ATinyWindowStillPaints) {
  add("note", "text");
  start();
  auto w = loop->window();
  w->size = {100, 50};
  emit(ev::Resized{100, 50});
  EXPECT_EQ(w->frames.back().width, 100u);
  w->size = {1, 1};
  emit(ev::Resized{1, 1});
  EXPECT_EQ(w->frames.back().width, 1u);
}

TEST_F(FrameTest, TimingLinesWriteTheFirstFrameOnce) {
  // Timing lines are asked for at the start; the start's own frame is the first.
  setenv("VORNIC_PROF", "", 1);
  testing::internal::CaptureStderr();
  start();
  unsetenv("VORNIC_PROF");
  emit(ev::Resized{1280, 860});
  std::string err = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t i = err.find(s); i != std::string::npos; i = err.find(s, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("[prof] present "), 2u);
  EXPECT_EQ(count("[prof] first frame "), 1u);
  EXPECT_EQ(count("[prof] paint "), 2u);
  EXPECT_EQ(count("[prof] content "), 2u);
}
