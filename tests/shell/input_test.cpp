/*
 * Sends raw platform events into a running shell and checks what reaches the sidebar, the note's
 * editor, a fake view or a document editor. SetUp() stores one note before the app starts, and
 * tests either type into that note's page or call use_view() and read what the fake view recorded.
 * Held modifiers, the last pointer position and the fake clock carry over from one event to the
 * next, so the order of calls within a test matters.
 */
#include "fixture.h"
#include "platform/fake_launcher.h"
#include "shell/open_url.h"

using namespace shell_test;
namespace ev = platform::ev;
using platform::Modifiers;

class InputTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Store s = open_store();
    auto sp = s.current_space();
    // The note must exist before start(): several tests use page() at once and expect its text to
    // be "abc".
    id = *s.create_item(sp->id, std::nullopt, "note", "abc");
    start();
  }
  FakeView& use_view() { return open_fake(id); }
  // By their use below, the first flag is shift, the second control and the fourth command. The
  // event carries the whole set, so mods({}) releases what an earlier call held.
  void mods(Modifiers m) { emit(ev::ModifiersChanged{m}); }
  std::string id;
};

TEST_F(InputTest, PressesLeftOfTheContentEdgeGoToTheSidebar) {
  FakeView& v = use_view();
  press(263, 300);  // a blank part of the sidebar: the selection clears
  EXPECT_TRUE(v.downs.empty());
  EXPECT_FALSE(state().sidebar.sel);
  press(264, 300);
  ASSERT_EQ(v.downs.size(), 1u);
  // The view gets x relative to the content edge, 264 - 264 = 0, while y stays 300.
  EXPECT_EQ(v.downs[0], (std::pair<float, float>{0, 300}));
  // A secondary press over the content does nothing; over a sidebar row it selects it.
  press(400, 300, ev::Button::Secondary);
  EXPECT_EQ(v.downs.size(), 1u);
  // Rows start at y 94 and are 28 high, so 94 + 28 + 5 = 127 lies five pixels into the second row,
  // rows[1].
  press(50, 94 + 28 * 1 + 5, ev::Button::Secondary);
  EXPECT_EQ(state().sidebar.sel, state().sidebar.rows[1].id);
}

// Time and distance are measured from the previous press, not the first: the third press comes 898
// ms after the first and still counts 3. Both limits are exclusive, so 450 ms starts again at 1,
// and so does the move from 504 to 509, exactly five pixels.
TEST_F(InputTest, ClickCountsNeedLessThan450MillisecondsAndFivePixels) {
  FakeView& v = use_view();
  struct Step {
    int after_ms;
    float x;
    int count;
  };
  // The first press after start counts 1.
  for (const Step& s : std::vector<Step>{{0, 500, 1}, {449, 504, 2}, {449, 504, 3}, {450, 504, 1}, {100, 509, 1}}) {
    clock.advance(std::chrono::milliseconds(s.after_ms));
    emit(ev::PointerButton{ev::Button::Primary, true, s.x, 300});
    EXPECT_EQ(v.clicks, s.count) << s.after_ms << " ms, x " << s.x;
  }
}

TEST_F(InputTest, TheEKeySwitchesAViewingItemToEditing) {
  // The note starts in edit mode, so one toggle makes it read-only.
  app->act(overlay::Act::ToggleMode, "");
  EXPECT_TRUE(page()->ed.read_only);
  mods(Modifiers{false, false, false, true});
  emit(ev::Key{"e", "e", {}, false});
  EXPECT_FALSE(state().edit);
  mods(Modifiers{false, false, true, false});
  emit(ev::Key{"E", "E", {}, false});
  EXPECT_FALSE(state().edit);
  // Shift is the one modifier tried here that lets the key through, which is why the key arrives
  // as a capital "E".
  mods(Modifiers{true, false, false, false});
  emit(ev::Key{"E", "E", {}, false});
  EXPECT_TRUE(state().edit);
  EXPECT_FALSE(page()->ed.read_only);
  EXPECT_EQ(page()->ed.text(), "abc");  // the switching key types nothing
  mods({});
  emit(ev::Key{"e", "e", {}, false});
  // In edit mode the same key is ordinary text again and goes in at the caret, which is still at
  // the start.
  EXPECT_EQ(page()->ed.text(), "eabc");
}

TEST_F(InputTest, TheSpaceBarReachesAPageAsTextAndAViewAsAKey) {
  emit(ev::Key{" ", " ", {}, false});
  EXPECT_EQ(page()->ed.text(), " abc");
  FakeView& v = use_view();
  emit(ev::Key{" ", " ", {}, false});
  EXPECT_EQ(v.keys, (std::vector<std::string>{" "}));
  EXPECT_EQ(v.typed, (std::vector<std::string>{" "}));
  // A consumed key types nothing; control characters never go on as text.
  emit(ev::Key{"Enter", "\r", {}, false});
  emit(ev::Key{"Tab", "\t", {}, false});
  // The count is still the one left by the space, so neither Enter nor Tab added text.
  EXPECT_EQ(v.typed.size(), 1u);
  // With the command modifier held, the text stays back.
  mods(Modifiers{false, false, false, true});
  emit(ev::Key{"x", "x", {}, false});
  EXPECT_EQ(v.typed.size(), 1u);
}

// A commit carries the final text and the text of the key that ended the composition. Space and
// Enter still take effect after the commit, but a letter does not, nor does a key the committed
// text already includes.
TEST_F(InputTest, EndingACompositionDeliversTheKeyThatEndedIt) {
  auto& ed = page()->ed;
  emit(ev::Preedit{"vie"});
  EXPECT_TRUE(ed.composing);
  emit(ev::Key{"a", "a", {}, false});  // withheld while composing
  EXPECT_EQ(ed.text(), "vieabc");
  emit(ev::Commit{"việt", " "});
  EXPECT_EQ(ed.text(), "việt abc");
  emit(ev::Preedit{"x"});
  emit(ev::Commit{"xa", "a"});  // the committed text already ends with the key
  EXPECT_EQ(ed.text(), "việt xaabc");
  emit(ev::Preedit{"y"});
  emit(ev::Commit{"y", "\r"});
  // Enter splits the line at the caret after "y", leaving "abc" as the second line, where the next
  // composition starts.
  EXPECT_EQ(ed.lines.size(), 2u);
  emit(ev::Preedit{"z"});
  emit(ev::Commit{"z", "b"});  // a letter is not typed after the commit
  EXPECT_EQ(ed.lines[1], "zabc");
}

TEST_F(InputTest, TheWheelScrollsZoomsAndGoesSidewaysWithShift) {
  FakeView& v = use_view();
  // A wheel event has no position of its own; the last pointer move decides whether the view or
  // the sidebar gets it.
  emit(ev::PointerMoved{600, 300});
  emit(ev::Wheel{true, 0, -1});  // one line towards the user: the content moves up
  ASSERT_EQ(v.scrolls.size(), 1u);
  // The sign flips and one line counts as 48 pixels, so -1 becomes 48.
  EXPECT_EQ(v.scrolls[0], (std::pair<float, float>{0, 48}));
  mods(Modifiers{true, false, false, false});
  emit(ev::Wheel{true, 0, -1});
  EXPECT_EQ(v.scrolls[1], (std::pair<float, float>{48, 0}));
  // Shift is still held, yet the axes are not swapped because the event already has a horizontal
  // part. Only the signs flip, as above.
  emit(ev::Wheel{false, -3, -4});  // a horizontal part: passed unchanged
  EXPECT_EQ(v.scrolls[2], (std::pair<float, float>{3, 4}));
  mods(Modifiers{false, true, false, false});
  emit(ev::Wheel{false, 0, 200});
  ASSERT_EQ(v.zooms.size(), 1u);
  EXPECT_FLOAT_EQ(v.zooms[0], 1.5f);
  mods(Modifiers{false, false, false, true});
  emit(ev::Wheel{false, 0, -4000});
  // The factor is bounded: -4000 pixels gives 0.5, no less than -200 gives in the document test at
  // the end. Command zooms this view, whereas it scrolls a document.
  EXPECT_FLOAT_EQ(v.zooms[1], 0.5f);
  // Over the sidebar the wheel scrolls the tree.
  mods({});
  emit(ev::PointerMoved{100, 300});
  emit(ev::Wheel{true, 0, -1});
  EXPECT_EQ(v.scrolls.size(), 3u);
}

TEST_F(InputTest, MotionOverTheSidebarSetsItsHoverAndOverAViewAsksTheShape) {
  FakeView& v = use_view();
  (void)v;
  emit(ev::PointerMoved{20, 60});
  EXPECT_EQ(state().sidebar.hover, (shell::Hit{shell::Hit::PageButton, {}}));
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Arrow);
  emit(ev::PointerMoved{600, 60});
  EXPECT_FALSE(state().sidebar.hover);
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Hand);
}

TEST_F(InputTest, AViewsModeRequestAfterAPressChangesTheMode) {
  FakeView& v = use_view();
  // Set before the press, because the shell acts on the request once the view has handled the
  // press.
  v.mode = ModeRequest::View;
  press(600, 300);
  EXPECT_FALSE(state().edit);
  EXPECT_TRUE(v.read_only);
}

TEST_F(InputTest, SidebarButtonsAndRowsCreateAndOpen) {
  press(20, 60);  // new page
  ASSERT_NE(page(), nullptr);
  // A copy is needed, as the current id changes when the other row is opened.
  std::string fresh = *state().current;
  EXPECT_NE(fresh, id);
  auto found = state().store.item(fresh);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first.folder_id, state().store.drafts_folder(state().sidebar.space->id));
  // Opening the other row leaves the empty page, which is removed.
  for (size_t r = 0; r < state().sidebar.rows.size(); ++r)
    if (state().sidebar.rows[r].id == id) press(50, 94 + 28 * static_cast<float>(r) + 5);
  EXPECT_EQ(state().current, id);
  EXPECT_FALSE(state().store.item(fresh));
}

TEST_F(InputTest, ACommandPressOnALinkOpensItInsteadOfPlacingTheCaret) {
  platform::FakeLauncher launcher;
  shell::set_url_launcher(&launcher);
  page()->ed = md::MdEditor("[x](https://example.org/)");
  // The caret starts away from {0, 0}, where a plain press at this spot puts it, so the test can
  // tell whether the press moved it.
  page()->ed.caret = page()->ed.anchor = {0, 3};
  settle();
  // The editor was just replaced, so its width is read only after settle(). The point lies three
  // pixels into the text column and five below the page top, on the link.
  const float x = 264 + md::column_left(page()->ed.view_w) + 3, y = md::kPageTop + 5;
  mods(Modifiers{false, false, false, true});
  emit(ev::PointerMoved{x, y});
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Hand);
  press(x, y);
  // Reset before the ASSERT, which can leave the test early and would otherwise keep the global
  // pointer on a destroyed local.
  shell::set_url_launcher(nullptr);
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0].back(), "https://example.org/");
  EXPECT_EQ(page()->ed.caret, (md::Pos{0, 3}));
  mods({});
  clock.advance(std::chrono::milliseconds(450));  // a single press, not the second of a double
  press(x, y);
  EXPECT_EQ(page()->ed.caret, (md::Pos{0, 0}));
}

TEST_F(InputTest, ControlWithTheWheelZoomsADocumentAndCommandScrollsIt) {
  std::string body;
  // Eighty paragraphs make the document taller than the window; without room to scroll, the check
  // on ed.scroll could not hold.
  for (int i = 0; i < 80; ++i) body += "<p>Line " + std::to_string(i) + "</p>\n";
  std::string doc = *state().store.create_item(state().sidebar.space->id, std::nullopt, "doc",
                                               "<!--vorn:doc {\"title\":\"Long\",\"size\":\"a4\"}-->\n" + body);
  app->open_item(doc);
  settle();
  ASSERT_NE(doc_view(), nullptr);
  auto& ed = doc_view()->editor();
  emit(ev::PointerMoved{700, 300});
  mods(Modifiers{false, false, false, true});
  emit(ev::Wheel{true, 0, -2});
  EXPECT_FLOAT_EQ(ed.zoom, 1);
  EXPECT_GT(ed.scroll, 0);
  mods(Modifiers{false, true, false, false});
  emit(ev::Wheel{false, 0, -200});
  EXPECT_FLOAT_EQ(ed.zoom, 0.5f);
}
