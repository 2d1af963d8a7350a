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

// A window that shows only what each present says changed, over what it showed before.
struct FakeScreen final : shell::Presenter {
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> screen, last;  // what the window shows; the last frame handed over
  int presents = 0, wrong = 0;         // presents after which the screen differed from the frame
  uint64_t drawn = 0;                  // pixels of the last present
  bool present(const uint32_t* pixels, uint32_t fw, uint32_t fh, double,
               std::span<const platform::DeviceRect> changed) override {
    if (fw != w || fh != h) screen.assign(size_t(fw) * fh, 0xFFFF00FFu);  // nothing shown yet
    w = fw, h = fh;
    drawn = 0;
    for (const platform::DeviceRect& r : changed) {
      for (uint32_t y = 0; y < r.h; ++y)
        for (uint32_t x = 0; x < r.w; ++x) {
          const size_t i = size_t(uint32_t(r.y) + y) * w + uint32_t(r.x) + x;
          screen[i] = pixels[i];
        }
      drawn += uint64_t(r.w) * r.h;
    }
    ++presents;
    last.assign(pixels, pixels + size_t(w) * h);
    wrong += screen != last;
    return true;
  }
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

// Through typing, Enter, scrolling, the command overlay, hover, blinks, saves and a resize, the
// window that draws only the changed rectangles always shows the frame, with or without a caret
// layer; a typed character changes a small part of it.
TEST_F(FrameTest, PresentingWhatChangedAlwaysShowsTheWholeFrame) {
  std::string text = "# Notes\n";
  for (int i = 0; i < 80; ++i) text += "A line of ordinary words, number " + std::to_string(i) + "\n";
  add("note", text);
  for (const bool with_layer : {true, false}) {
    SCOPED_TRACE(with_layer);
    std::vector<std::string> log;
    FakeScreen* screen = nullptr;
    app.reset();
    loop = std::make_unique<platform::FakeLoop>(clock);
    shell::Services sv;
    sv.make_presenter = [&](platform::Window&) {
      auto p = std::make_unique<FakeScreen>();
      screen = p.get();
      return p;
    };
    if (with_layer) sv.make_layer = [&](platform::Window&) { return std::make_unique<FakeLayer>(&log); };
    app = std::make_unique<shell::App>(open_store(), clock, std::move(sv));
    loop->attach(*app);
    settle();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(page());
    const uint64_t whole = uint64_t(screen->w) * screen->h;
    page()->ed.caret = page()->ed.anchor = {5, 3};
    emit(ev::Key{"ArrowRight", "", {}, false});
    type("x");
    EXPECT_LT(screen->drawn, whole / 10) << "a typed character";
    // The caret moves to another line and nothing else changes: it leaves the frame as it was
    // under the old caret.
    ASSERT_TRUE(state().blink);
    const caret::Blink old = *state().blink;
    emit(ev::Key{"ArrowDown", "", {}, false});
    ASSERT_TRUE(state().blink);
    EXPECT_NE(state().blink->patch.y, old.patch.y);
    for (uint32_t y = 0; y < old.patch.h; ++y)
      for (uint32_t x = 0; x < old.patch.w; ++x)
        ASSERT_EQ(screen->last[size_t(uint32_t(old.patch.y) + y) * screen->w + uint32_t(old.patch.x) + x],
                  old.dark[size_t(y) * old.patch.w + x]);
    emit(ev::Key{"Enter", "\r", {}, false});
    type("new line");
    emit(ev::Key{"Backspace", "", {}, false});
    wait(530);  // a blink
    wait(800);  // the save
    emit(ev::Wheel{true, 0, -5});
    emit(ev::Wheel{true, 0, 2});
    emit(ev::PointerMoved{100, 60});  // over the sidebar
    emit(ev::PointerMoved{600, 300});
    platform::Modifiers ctrl;
    ctrl.control = ctrl.command = true;
    emit(ev::ModifiersChanged{ctrl});
    emit(ev::Key{"k", "k", ctrl, false});
    emit(ev::ModifiersChanged{});
    ASSERT_TRUE(state().overlay);
    type("line");
    emit(ev::Key{"Escape", "", {}, false});
    EXPECT_FALSE(state().overlay);
    loop->window()->size = {1000, 700};
    emit(ev::Resized{1000, 700});
    type("y");
    wait(530);
    EXPECT_GT(screen->presents, 15);
    EXPECT_EQ(screen->wrong, 0);
  }
}
