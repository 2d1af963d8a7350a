// The chrome inside the document's view: presses over it never reach the page, the page area
// starts below it, and the presses that need the shell come back as requests.
#include <filesystem>

#include "store/store.h"
#include "tests/support/fake_view_host.h"
#include "tests/views/chrome/chrome_fixture.h"
#include "views/doc_view.h"
#include "views/seeds.h"

namespace chrome_test {
namespace {

struct DocViewChrome : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("chrome-view-" + std::to_string(getpid()))).string();
  std::optional<Store> store;
  std::optional<views::DocView> view;
  platform::FakeClipboard clip;

  void SetUp() override {
    std::string error;
    store.emplace(*Store::open_in(dir, error));
    view.emplace(views::welcome_doc(), fonts(), false);
    view->resize(1016, 860);
    paint();
  }
  void TearDown() override {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  ViewCtx ctx() {
    ViewCtx c{fonts(), *store, "", false, &clip};
    c.host = &host;
    return c;
  }
  std::vector<doc_test::Op> paint() {
    view_test::RecordingCanvas c;
    ViewCtx x = ctx();
    view->paint(x, c, false);
    return c.ops;
  }
  docui::Rect rect_of(const ChromeAct& a) {
    for (auto it = view->chrome.hits.rbegin(); it != view->chrome.hits.rend(); ++it)
      if (it->second == a) return it->first;
    ADD_FAILURE() << "no region";
    return {};
  }
  void press(const ChromeAct& a) {
    const docui::Rect r = rect_of(a);
    ViewCtx x = ctx();
    view->pointer_down(x, r.x + 2, r.y + 2, false, 1);
    view->pointer_up(x, r.x + 2, r.y + 2);
    paint();
  }
  // The pointer moved without a button, as the shell reports it: the view is asked its shape.
  Cursor move(float x, float y) {
    ViewCtx c = ctx();
    return view->hover(c, x, y);
  }
  // Types as the shell does: the key first, its text when nobody took it.
  void type(std::string_view text) {
    ViewCtx x = ctx();
    for (char ch : text) {
      const std::string k(1, ch);
      if (!view->key(x, k, {})) view->type_text(x, k);
    }
  }
  // Where the page draws the caret for this position, in view coordinates.
  std::pair<float, float> point_at(editor::Pos p) {
    view->select(p, p);
    ViewCtx x = ctx();
    std::optional<CaretView> c = view->caret_view(x);
    EXPECT_TRUE(c);
    return c ? std::pair{c->x, c->y + c->h / 2} : std::pair{0.0f, 0.0f};
  }
  static bool drawn(const std::vector<doc_test::Op>& ops, std::string_view text) {
    return std::any_of(ops.begin(), ops.end(),
                       [&](const doc_test::Op& o) { return o.name == "text" && o.s[0] == text; });
  }
  view_test::FakeHost host;
};

TEST_F(DocViewChrome, PressesOverTheChromeStayThereAndThePageStartsBelow) {
  EXPECT_EQ(view->page_top(), 112);
  EXPECT_FLOAT_EQ(view->editor().view_h, 860 - 112 - 26);
  const editor::Sel before = view->editor().sel;
  press(Chrome::button("bold"));
  EXPECT_EQ(view->editor().sel, before);
  EXPECT_TRUE(view->editor().format().marks.bold);  // the typing format at the caret
  // Opening the find bar moves the page area down by the bar.
  ViewCtx x = ctx();
  EXPECT_TRUE(view->key(x, "f", Mods{false, false, true}));
  paint();
  EXPECT_EQ(view->page_top(), 152);
  EXPECT_FLOAT_EQ(view->editor().view_h, 860 - 152 - 26);
  // Typing reaches the field, not the document.
  EXPECT_FALSE(view->key(x, "D", {}));
  view->type_text(x, "Do");
  EXPECT_EQ(view->chrome.bar->fields[0], "Do");
  EXPECT_EQ(view->source(), views::welcome_doc());
  EXPECT_FALSE(view->caret_view(x)) << "the field draws its own caret";
}

TEST_F(DocViewChrome, ExportAndModeComeBackAsRequests) {
  press({ActKind::Tab, 0, {}});
  press(Chrome::button("export"));
  EXPECT_TRUE(view->take_export_request());
  EXPECT_FALSE(view->take_export_request());
  press({ActKind::ModeToggle, 0, {}});
  EXPECT_EQ(view->take_mode_request(), ModeRequest::View);
  EXPECT_TRUE(view->editor().read_only);
  EXPECT_EQ(view->page_top(), 32);
}

TEST_F(DocViewChrome, MotionWithoutAButtonHoversTheChromeShowsTooltipsAndLeavingClearsThem) {
  EXPECT_FALSE(view->hover_feedback()) << "motion asks for a frame only when the chrome changed";
  const docui::Rect bold = rect_of(Chrome::button("bold"));
  EXPECT_EQ(move(bold.x + 3, bold.y + 3), Cursor::Hand);
  EXPECT_EQ(view->chrome.hover, Chrome::button("bold"));
  EXPECT_EQ(host.redraws, 1);
  EXPECT_TRUE(drawn(paint(), "Bold (Ctrl+B)"));
  // Over the page nothing is hovered: one frame takes the tooltip away, further motion asks none.
  EXPECT_EQ(move(400, 500), Cursor::Text);
  EXPECT_EQ(view->chrome.hover.kind, ActKind::None);
  EXPECT_FALSE(drawn(paint(), "Bold (Ctrl+B)"));
  move(401, 500);
  EXPECT_EQ(host.redraws, 2);
  // Leaving the content area clears the hover too.
  move(bold.x + 3, bold.y + 3);
  ViewCtx x = ctx();
  view->pointer_left(x);
  EXPECT_EQ(view->chrome.hover.kind, ActKind::None);
  EXPECT_EQ(host.redraws, 4);
  // The table picker follows the pointer over its cells: row 2, column 3 reads 4 × 3.
  press({ActKind::Tab, 2, {}});
  press(Chrome::button("table"));
  ASSERT_EQ(view->chrome.picker, docui::kTablePicker);
  const docui::Rect cell = rect_of({ActKind::Item, 2 * 8 + 3, {}});
  move(cell.x + 2, cell.y + 2);
  EXPECT_TRUE(drawn(paint(), "4 × 3"));
}

TEST_F(DocViewChrome, TheLinkButtonLeavesTheAddressFieldWithTheKeyboard) {
  // "paged" in the second paragraph, bold in the welcome document.
  view->select({1, 9}, {1, 14});
  press({ActKind::Tab, 2, {}});
  press(Chrome::button("link"));
  ASSERT_TRUE(view->chrome.bar && view->chrome.bar->link);
  EXPECT_TRUE(view->chrome.field_focus);
  type("https://example.org/a");
  ViewCtx x = ctx();
  EXPECT_TRUE(view->key(x, "Enter", {}));
  EXPECT_FALSE(view->chrome.bar);
  const std::string src = view->source();
  EXPECT_NE(src.find("<a href=\"https://example.org/a\"><strong>paged</strong></a>"), std::string::npos) << src;
  EXPECT_EQ(view->editor().doc.blocks.size(), 3u) << "Enter did not split the paragraph";
  // Any other button takes the keyboard from a bar field.
  EXPECT_TRUE(view->key(x, "f", Mods{false, false, true}));
  paint();
  ASSERT_TRUE(view->chrome.field_focus);
  press({ActKind::Tab, 1, {}});
  press(Chrome::button("bold"));
  EXPECT_FALSE(view->chrome.field_focus);
}

TEST_F(DocViewChrome, TheFormatPainterAppliesOnTheDragThatFollowsArmingIt) {
  view->select({1, 9}, {1, 14});  // "paged", bold
  press(Chrome::button("painter"));
  ASSERT_TRUE(view->chrome.painter) << "the release of the arming press disarmed it";
  EXPECT_FALSE(view->editor().can_undo());
  // Presses the chrome takes neither apply nor disarm it.
  press({ActKind::ZoomIn, 0, {}});
  ASSERT_TRUE(view->chrome.painter);
  EXPECT_FALSE(view->editor().can_undo());
  // A drag over "document" applies it.
  const auto [x0, y0] = point_at({1, 15});
  const auto [x1, y1] = point_at({1, 23});
  ViewCtx x = ctx();
  view->pointer_down(x, x0, y0, false, 1);
  ASSERT_TRUE(view->dragging());
  view->pointer_move(x, x1, y1);
  view->pointer_up(x, x1, y1);
  EXPECT_FALSE(view->chrome.painter);
  EXPECT_NE(view->source().find("<strong>document</strong>"), std::string::npos) << view->source();
}

// Every tab of the row at a width: inside the window, left of the collapse button, apart, its
// name drawn inside it, and a press on it selecting it.
void expect_tabs_fit(views::DocView& v, Store& store, float w) {
  v.resize(w, 600);
  view_test::RecordingCanvas c;
  ViewCtx x{fonts(), store, "", false};
  v.paint(x, c, false);
  std::vector<docui::Rect> tabs;
  docui::Rect toggle, mode;
  for (auto& [r, a] : v.chrome.hits) {
    if (a.kind == ActKind::Tab) tabs.push_back(r);
    if (a.kind == ActKind::RibbonToggle) toggle = r;
    if (a.kind == ActKind::ModeToggle) mode = r;
  }
  ASSERT_EQ(tabs.size(), 6u);
  EXPECT_LE(mode.x + mode.w, w);
  EXPECT_LE(toggle.x + toggle.w, mode.x);
  float right = 0;
  for (const docui::Rect& r : tabs) {
    EXPECT_GE(r.x, right) << "width " << w;
    EXPECT_GT(r.w, 0);
    right = r.x + r.w;
  }
  EXPECT_LE(right, toggle.x) << "width " << w;
  for (const doc_test::Op& o : c.ops)
    if (o.name == "text" && o.f[1] == 20 && o.f[0] < toggle.x) {
      const float end = o.f[0] + fonts().shape(o.s[1], o.s[0]).width;
      EXPECT_TRUE(std::any_of(tabs.begin(), tabs.end(),
                              [&](const docui::Rect& r) { return o.f[0] >= r.x && end <= r.x + r.w; }))
          << o.s[0] << " at width " << w;
    }
  for (unsigned i = 0; i < 6; ++i) {
    v.pointer_down(x, tabs[i].x + tabs[i].w / 2, 15, false, 1);
    v.pointer_up(x, tabs[i].x + tabs[i].w / 2, 15);
    EXPECT_EQ(v.chrome.tab, i) << "width " << w;
  }
}

TEST_F(DocViewChrome, AtTheNarrowestWindowEveryTabStaysVisibleAndApart) {
  // The window's least width, with the sidebar (296 px of content) and without it.
  for (float w : {296.0f, 560.0f}) expect_tabs_fit(*view, *store, w);
  // Where the tabs fit they keep their names and their 10 px each side.
  expect_tabs_fit(*view, *store, 1016);
  for (auto& [r, a] : view->chrome.hits) {
    if (a.kind != ActKind::Tab) continue;
    const std::string_view font = a.index == view->chrome.tab ? "bold 12px sans-serif" : "12px sans-serif";
    EXPECT_FLOAT_EQ(r.w, fonts().shape(font, docui::tab_name(a.index)).width + 20);
  }
  // The same in Vietnamese, whose names are longer; the language is settled once per process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VORNIC_LANG", "vi", 1);
        views::DocView vi(views::welcome_doc(), fonts(), false);
        for (float w : {296.0f, 560.0f}) expect_tabs_fit(vi, *store, w);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace chrome_test
