// The document view on the frame path: sizing it to the size it has does nothing, its status (the
// window title's) comes from the document as it is now, and its idle steps lay out the rest of a
// long document until the page count is the whole layout's, then stop.
#include <filesystem>

#include "base/tr.h"
#include "doc-core/html_write.h"
#include "store/store.h"
#include "tests/views/chrome/chrome_fixture.h"
#include "views/doc_view.h"

namespace chrome_test {
namespace {

struct DocViewLayout : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("doc-view-layout-" + std::to_string(getpid()))).string();
  std::optional<Store> store;
  std::optional<views::DocView> view;

  void open(std::size_t paras) {
    std::string error;
    store.emplace(*Store::open_in(dir, error));
    model::Doc d;
    for (std::size_t i = 0; i < paras; ++i)
      d.blocks.emplace_back(para("Paragraph " + std::to_string(i) + " has a few words, and don't count twice."));
    view.emplace(html::to_source(d), fonts(), false);
    view->resize(1016, 860);
    paint();
  }
  void TearDown() override {
    view.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
  ViewCtx ctx() { return ViewCtx{fonts(), *store, ""}; }
  void paint() {
    view_test::RecordingCanvas c;
    ViewCtx x = ctx();
    view->paint(x, c, true);
  }
  std::size_t whole_words() const {
    std::size_t w = 0;
    for (const model::Block& b : view->editor().doc.blocks) w += b.stats().words;
    return w;
  }
  std::string status_of(std::uint32_t page, std::uint32_t pages) const {
    return " — " + std::string(tr("Trang", "Page")) + " " + std::to_string(page) + "/" + std::to_string(pages) + " · " +
           std::to_string(whole_words()) + " " + std::string(tr("từ", "words"));
  }
};

TEST_F(DocViewLayout, SizingToTheSameSizeDoesNothingAndTheStatusIsOfTheDocumentAsItIs) {
  open(40);
  ViewCtx x = ctx();
  view->type_text(x, "one more word ");
  ASSERT_TRUE(view->editor().relayout);
  view->resize(1016, 860);
  EXPECT_TRUE(view->editor().relayout) << "the same size leaves the layout to the frame";
  const render::ImageMap none;
  FontMetrics m(fonts(), none);
  EXPECT_EQ(view->status(), status_of(1, layout::relayout(view->editor().doc, m).first.pages));
  // A new size reaches the editor's view.
  view->resize(800, 600);
  EXPECT_FLOAT_EQ(view->editor().view_w, 800);
  EXPECT_FLOAT_EQ(view->editor().view_h, 600 - view->page_top() - 26);
}

TEST_F(DocViewLayout, IdleStepsLayOutTheRestUntilThePageCountIsTheWholeLayouts) {
  open(4000);
  EXPECT_FALSE(view->editor().layout_settled());
  EXPECT_LT(view->editor().layout_cache->blocks.size(), 400u) << "the first frame laid out the pages in view";
  int steps = 0;
  while (view->tick()) ++steps;
  EXPECT_GE(steps, 3);
  EXPECT_TRUE(view->editor().layout_settled());
  EXPECT_FALSE(view->tick());
  const render::ImageMap none;
  FontMetrics m(fonts(), none);
  const std::uint32_t pages = layout::relayout(view->editor().doc, m).first.pages;
  EXPECT_EQ(view->status(), status_of(1, pages));
  // An edit at the top moves every page break below it: the idle steps place them anew.
  ViewCtx x = ctx();
  view->key(x, "Enter", {});
  paint();
  EXPECT_FALSE(view->editor().layout_settled());
  while (view->tick()) {
  }
  EXPECT_EQ(view->status(), status_of(1, layout::relayout(view->editor().doc, m).first.pages));
}

}  // namespace
}  // namespace chrome_test
