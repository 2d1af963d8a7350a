// The chrome inside the document's view: presses over it never reach the page, the page area
// starts below it, and the presses that need the shell come back as requests.
#include <filesystem>

#include "store/store.h"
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
  ViewCtx ctx() { return ViewCtx{fonts(), *store, "", false, &clip}; }
  void paint() {
    view_test::RecordingCanvas c;
    ViewCtx x = ctx();
    view->paint(x, c, false);
  }
  void press(const ChromeAct& a) {
    for (auto it = view->chrome.hits.rbegin(); it != view->chrome.hits.rend(); ++it)
      if (it->second == a) {
        ViewCtx x = ctx();
        view->pointer_down(x, it->first.x + 2, it->first.y + 2, false, 1);
        view->pointer_up(x, it->first.x + 2, it->first.y + 2);
        paint();
        return;
      }
    ADD_FAILURE() << "no region";
  }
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

}  // namespace
}  // namespace chrome_test
