// The open overlay takes every key, composition and press; the sidebar and Ctrl+K open it.
#include "fixture.h"

using namespace shell_test;
namespace ev = platform::ev;
using overlay::Act;
using overlay::Cmd;

namespace {

class OverlayInputTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Store s = open_store();
    auto sp = s.current_space();
    folder_id = *s.create_folder(sp->id, std::nullopt, "Work");
    plan = *s.create_item(sp->id, folder_id, "note", "# Plan\nthe quarterly budget");
    other = *s.create_item(sp->id, std::nullopt, "note", "# Other\nnothing here");
    start();
  }
  void key(const std::string& name, platform::Modifiers m = {}, std::string text = "") {
    emit(ev::ModifiersChanged{m});
    emit(ev::Key{name, text, m, false});
    emit(ev::ModifiersChanged{});
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (size_t i : state().overlay->shown) out.push_back(state().overlay->entries[i].label);
    return out;
  }
  std::string folder_id, plan, other;
};

constexpr platform::Modifiers kCtrl{.control = true, .command = true};

}  // namespace

TEST_F(OverlayInputTest, CtrlKFindsAnItemByABodyWordAndEnterOpensIt) {
  ASSERT_EQ(state().current, other);
  key("k", kCtrl, "\x0b");
  ASSERT_TRUE(state().overlay);
  EXPECT_EQ(state().overlay->title, "Search pages, docs…");
  type("quarter");
  EXPECT_EQ(shown(), std::vector<std::string>{"Plan"});
  // The page underneath got none of it.
  EXPECT_EQ(source_of(other), "# Other\nnothing here");
  key("Enter");
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(state().current, plan);
  // Ctrl+K again, then Escape: closed, nothing opened.
  key("k", kCtrl);
  key("Escape");
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(state().current, plan);
}

TEST_F(OverlayInputTest, CtrlBackspaceRemovesTheLastWordOfTheField) {
  app->quick_open();
  type("budget plan");
  key("Backspace", kCtrl);
  EXPECT_EQ(state().overlay->query, "budget ");
  key("Backspace");
  EXPECT_EQ(state().overlay->query, "budget");
}

TEST_F(OverlayInputTest, CompositionShowsInTheFieldAndCommitsIntoTheQuery) {
  app->quick_open();
  emit(ev::Preedit{"bu"});
  EXPECT_EQ(state().overlay->preedit, "bu");
  EXPECT_EQ(state().overlay->query, "");
  emit(ev::Commit{"budget", ""});
  EXPECT_EQ(state().overlay->preedit, "");
  EXPECT_EQ(state().overlay->query, "budget");
  EXPECT_EQ(shown(), std::vector<std::string>{"Plan"});
  // The input method's area is the field's.
  ASSERT_FALSE(loop->window()->ime_areas.empty());
  EXPECT_FLOAT_EQ(loop->window()->ime_areas.back().y, 0.12f * 860 + 12);
}

TEST_F(OverlayInputTest, PointerMovesSelectPressesRunOrCloseAndTheWheelIsIgnored) {
  emit(ev::PointerMoved{600, 30});  // over the open page: the text cursor
  ASSERT_EQ(loop->window()->cursor, platform::CursorShape::Text);
  app->quick_open();
  const overlay::Placement p = state().overlay->place(1280, 860);
  emit(ev::PointerMoved{p.x + 20, p.rows_top + 34 + 5});
  EXPECT_EQ(state().overlay->sel, 1u);
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Arrow);
  const float scroll = state().sidebar.scroll;
  emit(ev::Wheel{true, 0, -3});
  EXPECT_EQ(state().sidebar.scroll, scroll);
  // A press outside the panel (over the sidebar) closes it and reaches nothing else.
  const auto sel = state().sidebar.sel;
  press(30, 300);
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(state().sidebar.sel, sel);
  // A press on the second row opens that item (both items are newest-first: Other, then Plan).
  app->quick_open();
  press(p.x + 20, p.rows_top + 34 + 5);
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(state().current, plan);
}

TEST_F(OverlayInputTest, SidebarPressesOpenTheirMenus) {
  struct Case {
    float x, y;
    ev::Button button;
    const char* first_label;
    bool anchored;
  };
  const Case cases[] = {
      {100, 30, ev::Button::Primary, "My space", false},   {100, 30, ev::Button::Secondary, "My space", false},
      {131, 70, ev::Button::Primary, "Page", true},        {230, 70, ev::Button::Primary, "Other", false},
      {100, 860 - 20, ev::Button::Primary, "Trash", true},
  };
  for (const Case& c : cases) {
    if (state().overlay) key("Escape");
    press(c.x, c.y, c.button);
    ASSERT_TRUE(state().overlay) << c.x << "," << c.y;
    EXPECT_EQ(state().overlay->entries[0].label, c.first_label);
    EXPECT_EQ(state().overlay->anchor.has_value(), c.anchored);
  }
  // The footer's import entry imports.
  EXPECT_EQ(state().overlay->entries[1].act, Cmd(Act::Import));
  // The space switcher marks the sidebar's space.
  app->space_menu();
  EXPECT_EQ(state().overlay->entries[0].hint, "✓");
  // A secondary press on a row selects it and opens its menu there.
  key("Escape");
  const shell::Row& work = state().sidebar.rows[1];
  ASSERT_EQ(work.title, "Work");
  press(60, 94 + 28 + 5, ev::Button::Secondary);
  EXPECT_EQ(state().sidebar.sel, work.id);
  ASSERT_TRUE(state().overlay);
  EXPECT_EQ(state().overlay->entries[0].label, "New page inside");
  EXPECT_FLOAT_EQ(state().overlay->anchor->x, 60);
  // Its "Subfolder…" prompt makes the folder inside.
  for (int i = 0; i < 9; ++i) key("ArrowDown");
  key("Enter");
  ASSERT_TRUE(state().overlay && state().overlay->prompt());
  type("Sub");
  key("Enter");
  ASSERT_EQ(state().sidebar.rows.size(), 5u);  // Drafts, Work, Plan, Sub, Other
  EXPECT_EQ(state().sidebar.rows[3].title, "Sub");
  EXPECT_EQ(state().sidebar.rows[3].depth, 1u);
  EXPECT_EQ(state().sidebar.sel, state().sidebar.rows[3].id);
}

TEST_F(OverlayInputTest, TheTrashListShowsEntriesAndTheirMenuRestores) {
  app->act(Cmd(Act::Trash, plan, false), "");
  app->show_trash();
  ASSERT_TRUE(state().overlay);
  EXPECT_EQ(state().overlay->title, "Search trash…");
  ASSERT_EQ(state().overlay->entries.size(), 2u);
  EXPECT_EQ(state().overlay->entries[0].label, "Plan");
  EXPECT_EQ(state().overlay->entries[0].hint.rfind("Page · ", 0), 0u);
  emit(ev::PointerMoved{700, 400});
  key("Enter");
  ASSERT_TRUE(state().overlay);
  EXPECT_TRUE(state().overlay->anchor);  // the entry's menu, at the pointer
  EXPECT_EQ(state().overlay->entries[0].label, "Restore");
  key("Enter");
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(state().current, plan);
  // An empty trash: no rows, the title as placeholder, Enter does nothing.
  app->show_trash();
  EXPECT_EQ(state().overlay->title, "Trash is empty");
  EXPECT_TRUE(state().overlay->entries.empty());
  key("Enter");
  EXPECT_TRUE(state().overlay);
}

TEST_F(OverlayInputTest, MenuCommandsNeverReachThePageBehindTheOverlayAndAPasteFillsItsField) {
  auto menu = [&](const char* id) {
    loop->proxy()->send({id});
    settle();
  };
  menu("newPage");
  ASSERT_NE(page(), nullptr);
  const std::string fresh = *state().current;
  type("alpha beta");
  menu("search");  // Ctrl+K
  ASSERT_TRUE(state().overlay);
  type("wel");
  for (const char* id : {"undo", "undo", "bold", "selectAll", "cut", "ul", "ty:h1", "rule"}) menu(id);
  EXPECT_EQ(page()->ed.text(), "alpha beta");
  // A paste types the clipboard's plain text into the field, control characters removed.
  clipboard.text_ = std::string("co\nme\t!");
  menu("paste");
  EXPECT_EQ(state().overlay->query, "welcome!");
  clipboard.text_ = std::string(" x");
  menu("pastePlain");
  key("Insert", {.shift = true});  // Shift+Insert pastes too
  EXPECT_EQ(state().overlay->query, "welcome! x x");
  // Workspace commands keep working, and the overlay stays open.
  menu("sidebar");
  EXPECT_FALSE(state().sidebar_shown);
  EXPECT_TRUE(state().overlay);
  key("Escape");
  EXPECT_FALSE(state().overlay);
  wait(1000);
  EXPECT_EQ(source_of(fresh), "alpha beta");
}

// A dialog shows over a fresh frame: the trash list that "Delete forever…" closed is not left
// painted behind the question, and neither is any panel behind the other dialogs.
TEST_F(OverlayInputTest, ADialogShowsOverAFrameWithoutThePanelThatWasClosed) {
  app->act(Cmd(Act::Trash, plan, false), "");
  settle();
  const std::vector<uint32_t> plain = loop->window()->frames.back().pixels;
  std::vector<std::vector<uint32_t>> behind;  // the last frame presented as each dialog showed
  dialogs.on_show = [&](const platform::FakeDialogs::Call&) { behind.push_back(loop->window()->frames.back().pixels); };
  app->show_trash();
  settle();
  ASSERT_NE(loop->window()->frames.back().pixels, plain);  // the trash list is drawn
  key("Enter");                                            // the entry's menu
  key("ArrowDown");
  key("Enter");  // "Delete forever…", answered No
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].title, "Delete forever?");
  ASSERT_EQ(behind.size(), 1u);
  EXPECT_EQ(behind[0], plain);
  // The trash list came back. The footer menu's "Import file…" closes its menu before its file
  // dialog shows.
  ASSERT_TRUE(state().overlay);
  key("Escape");
  settle();
  const std::vector<uint32_t> closed = loop->window()->frames.back().pixels;
  app->footer_menu(20, 700);
  settle();
  ASSERT_NE(loop->window()->frames.back().pixels, closed);
  key("ArrowDown");
  key("Enter");
  ASSERT_EQ(behind.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].kind, "open_file");
  EXPECT_EQ(behind[1], closed);
}
