// Pages and documents open as views like every other kind, and are driven headless through the
// view interface.
#include "fixture.h"
#include "platform/pixbuf_decode.h"
#include "store/store.h"
#include "tests/support/recording_canvas.h"
#include "views/open.h"
#include "views/seeds.h"

using namespace shell_test;
namespace ev = platform::ev;
using platform::Modifiers;

class ContentViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Store s = open_store();
    auto sp = s.current_space();
    std::string lines;
    for (int i = 0; i < 120; ++i) lines += "line " + std::to_string(i) + "\n";
    id = *s.create_item(sp->id, std::nullopt, "note", lines);
    start();
  }
  void mods(Modifiers m) { emit(ev::ModifiersChanged{m}); }
  std::string id;
};

TEST_F(ContentViewTest, OpenBuildsPagesAndDocumentsInTheThemeAndNothingForOtherKinds) {
  ViewCtx c = app->ctx_for("x");
  for (bool dark : {false, true}) {
    c.dark = dark;
    std::unique_ptr<View> page = views::open("note", "# Hi", c);
    auto* pv = dynamic_cast<views::PageView*>(page.get());
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->ed.palette, dark ? md::dark_palette() : md::light_palette());
    EXPECT_EQ(pv->source(), "# Hi");
    std::unique_ptr<View> doc = views::open("doc", "<p>Hi</p>", c);
    auto* dv = dynamic_cast<views::DocView*>(doc.get());
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->editor().theme.page, (dark ? paint::Theme::dark() : paint::Theme::light()).page);
  }
  for (const char* kind : {"", "Note", "diagram", "notes"}) EXPECT_EQ(views::open(kind, "x", c), nullptr) << kind;
}

// A long page paints its first frame from the lines in view and lays out the rest in idle steps;
// scrolling to the end first lays out the lines down there, so the page ends where it really ends.
TEST_F(ContentViewTest, ALongPageLaysOutTheViewFirstAndTheRestInIdleSteps) {
  ViewCtx c = app->ctx_for("x");
  std::string src;
  for (int i = 0; i < 5000; ++i) src += (i % 50 == 0 ? "# Part " : "words on line ") + std::to_string(i) + "\n";
  for (bool idle : {true, false}) {
    std::unique_ptr<View> v = views::open("note", src, c);
    auto* pv = dynamic_cast<views::PageView*>(v.get());
    ASSERT_NE(pv, nullptr);
    v->resize(800, 600);
    view_test::RecordingCanvas canvas;
    v->paint(c, canvas, true);
    EXPECT_FALSE(pv->layout.complete()) << idle;
    ASSERT_TRUE(v->caret_view(c));
    EXPECT_FALSE(pv->layout.complete()) << "the caret's line is laid out already";
    if (idle) {
      int steps = 0;
      while (v->tick()) ++steps;
      EXPECT_GE(steps, 3);
      EXPECT_TRUE(pv->layout.complete());
      EXPECT_FALSE(v->tick());
    }
    v->scroll_by(0, 1e7);
    const float at_end = pv->ed.scroll;
    md::ensure_layout(pv->layout, pv->ed);
    EXPECT_TRUE(pv->layout.complete());
    EXPECT_EQ(at_end, md::scroll_bottom(pv->layout) - 300) << idle;
  }
}

// A view with work to do in idle steps is ticked again at once, without a frame for each step
// and without the clock moving, until its work is done; then the loop waits again.
TEST_F(ContentViewTest, AViewWithIdleWorkIsTickedAgainAtOnceUntilItIsDone) {
  FakeView& v = open_fake(id);
  settle();
  const int paints = v.paints, ticks = v.ticks;
  v.idle_steps = 20;
  app->about_to_wait(*loop);
  settle();
  EXPECT_EQ(v.idle_steps, 0);
  EXPECT_GE(v.ticks - ticks, 20);
  EXPECT_EQ(v.paints, paints);
  const int done = v.ticks;
  settle();
  EXPECT_EQ(v.ticks, done);  // nothing more is due
}

TEST_F(ContentViewTest, ADocumentPaintsItsOwnImagesThroughAnyCanvas) {
  ViewCtx c = app->ctx_for("x");
  std::unique_ptr<View> v = views::open("doc", "<p><img src=\"/a.png\" width=\"40\" alt=\"\"></p>", c);
  auto* dv = dynamic_cast<views::DocView*>(v.get());
  ASSERT_NE(dv, nullptr);
  // An 8 × 4 picture adopted under the source the image run names.
  std::optional<std::vector<uint8_t>> png =
      platform::pixbuf_encode("png", platform::RawImage{8, 4, std::vector<uint32_t>(32, 0xff000000u)});
  ASSERT_TRUE(png);
  ViewCtx unsaved = app->ctx_for("");
  ASSERT_TRUE(v->adopt_media(unsaved, "/a.png", std::move(*png)));
  dv->resize(800, 600);
  view_test::RecordingCanvas canvas;
  dv->paint(c, canvas, true);
  std::vector<doc_test::Op> pix = canvas.named("pixmap");
  ASSERT_EQ(pix.size(), 1u);
  EXPECT_EQ(pix[0].f[0], 8);
  EXPECT_EQ(pix[0].f[1], 4);
  EXPECT_FLOAT_EQ(pix[0].f[4], 40);  // drawn at its width in the document
}

TEST_F(ContentViewTest, TogglingTheModeHandsTheFlagToTheOpenView) {
  ASSERT_NE(page(), nullptr);
  app->act(overlay::Act::ToggleMode, "");
  EXPECT_FALSE(state().edit);
  EXPECT_TRUE(page()->ed.read_only);
  app->act(overlay::Act::ToggleMode, "");
  EXPECT_FALSE(page()->ed.read_only);
  FakeView& v = open_fake(id);
  app->act(overlay::Act::ToggleMode, "");
  EXPECT_TRUE(v.read_only);
  app->act(overlay::Act::ToggleMode, "");
  EXPECT_FALSE(v.read_only);
}

TEST_F(ContentViewTest, TheWheelOnlyScrollsAPageAndMotionOverItKeepsTheCaretPhase) {
  ASSERT_NE(page(), nullptr);
  emit(ev::PointerMoved{700, 300});
  const std::vector<Modifiers> held = {{}, {false, true, false, true}, {true, false, false, false}};
  float last = page()->ed.scroll;
  for (const Modifiers& m : held) {
    mods(m);
    emit(ev::Wheel{true, 0, -1});
    EXPECT_GT(page()->ed.scroll, last) << m.control << m.shift;
    last = page()->ed.scroll;
  }
  mods({});
  emit(ev::Wheel{true, 0, 1000});  // back up to the caret, so that it blinks
  wait(530);                       // and its blink turns it off
  emit(ev::PointerMoved{710, 310});
  EXPECT_FALSE(state().caret_on);  // no poke: nothing the page shows follows the pointer
}

TEST_F(ContentViewTest, MotionOverADocumentsRibbonHoversItsChromeUntilThePointerLeavesTheContent) {
  app->open_item(*state().store.create_item(state().sidebar.space->id, std::nullopt, "doc", views::welcome_doc()));
  settle();
  ASSERT_NE(doc_view(), nullptr);
  docui::Rect bold;
  for (auto& [r, a] : doc_view()->chrome.hits)
    if (a == docui::ChromeAct{docui::ActKind::Button, 0, "bold"}) bold = r;
  ASSERT_GT(bold.w, 0);
  const float x = shell::kSidebarWidth + bold.x + 3, y = bold.y + 3;
  auto hovered = [&] { return doc_view()->chrome.hover.kind != docui::ActKind::None; };
  emit(ev::PointerMoved{x, y});
  EXPECT_EQ(doc_view()->chrome.hover.id, "bold");
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Hand);
  emit(ev::PointerMoved{20, 300});  // onto the sidebar
  EXPECT_FALSE(hovered());
  emit(ev::PointerMoved{x, y});
  emit(ev::PointerLeft{});
  EXPECT_FALSE(hovered());
  // Motion over the page shows nothing that follows the pointer: once the caret's blink has
  // turned it off, motion does not turn it back on.
  for (int i = 0; i < 2 && state().caret_on; ++i) wait(530);
  ASSERT_FALSE(state().caret_on);
  emit(ev::PointerMoved{700, 400});
  emit(ev::PointerMoved{710, 410});
  EXPECT_FALSE(state().caret_on);
}
