// The HTML page's preview state: generations, the rectangle under the header, mode requests from
// the chip, and "run in browser" writing the page to the private folder and opening it.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/files.h"
#include "shell/open_url.h"
#include "tests/support/recording_canvas.h"
#include "tests/views/code/fixture.h"

using namespace code_test;

namespace {

class CodePreview : public CodeFixture {
 protected:
  void SetUp() override {
    // Our own private folder, so the test sees exactly what it writes.
    const char* old = std::getenv("TMPDIR");
    old_tmp = old ? std::optional<std::string>(old) : std::nullopt;
    tmp = dir() / ("tmp-" + std::to_string(counter++));
    std::filesystem::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmp) setenv("TMPDIR", old_tmp->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::filesystem::path tmp;
  std::optional<std::string> old_tmp;
  static inline int counter = 0;
};

TEST_F(CodePreview, GenerationsFollowTheSwitchesIntoThePreview) {
  CodeView a = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>a</p>", true);
  CodeView b = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>b</p>", true);
  EXPECT_TRUE(a.has_preview());
  EXPECT_FALSE(a.web_rect());
  a.set_read_only(true);
  const uint64_t first = a.web_gen();
  EXPECT_GT(first, 0u);
  a.set_read_only(true);  // viewing twice keeps the generation
  EXPECT_EQ(a.web_gen(), first);
  a.set_read_only(false);
  EXPECT_FALSE(a.web_rect());
  a.set_read_only(true);
  EXPECT_GT(a.web_gen(), first);
  b.set_read_only(true);  // another view never shares a generation
  EXPECT_NE(b.web_gen(), a.web_gen());
  a.resize(700, 20);
  auto r = a.web_rect();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, 0);
  EXPECT_EQ(r->y, 36);
  EXPECT_EQ(r->w, 700);
  EXPECT_EQ(r->h, 1);  // never less than 1

  // Entering the preview drops a composition (its text stays) and a drag.
  CodeView c = marked_view(Kind::HtmlPage, Lang::Html, "a|b");
  ViewCtx x = ctx();
  c.compose_update(x, "z");
  c.drag = true;
  c.set_read_only(true);
  EXPECT_FALSE(c.composing());
  EXPECT_FALSE(c.dragging());
  EXPECT_EQ(c.source(), "azb");

  // A script has no preview: viewing makes it read-only.
  CodeView fn = CodeView::build(Kind::Script, Lang::Js, "x", true);
  EXPECT_FALSE(fn.has_preview());
  fn.set_read_only(true);
  EXPECT_TRUE(fn.read_only);
  EXPECT_FALSE(fn.web_rect());
}

TEST_F(CodePreview, TheModeChipAsksForTheOtherMode) {
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  ViewCtx x = ctx();
  view_test::RecordingCanvas canvas;
  v.paint(x, canvas, true);
  ASSERT_TRUE(v.mode_chip);
  EXPECT_EQ(v.take_mode_request(), ModeRequest::None);
  v.pointer_down(x, v.mode_chip->x + 2, 10, false, 1);
  EXPECT_EQ(v.take_mode_request(), ModeRequest::View);
  EXPECT_EQ(v.take_mode_request(), ModeRequest::None);  // taken once
  v.set_read_only(true);
  v.pointer_down(x, v.mode_chip->x + 2, 10, false, 1);
  EXPECT_EQ(v.take_mode_request(), ModeRequest::Edit);
  v.pointer_down(x, 300, 200, false, 1);  // below the header nothing happens while previewing
  EXPECT_FALSE(v.dragging());
}

TEST_F(CodePreview, RunWritesThePageAndOpensIt) {
  struct Case {
    std::string id, file;
  } cases[] = {{"a1b2c3d4e5f6", "a1b2c3d4e5f6.html"}, {"../ #%", "page.html"}, {"x/y z", "xyz.html"}};
  for (const Case& c : cases) {
    CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, "<h1>Hi</h1>\r\n<p>#1 50%</p>\r\n", true);
    v.set_read_only(true);  // also while the preview shows
    ViewCtx x = ctx();
    x.id = c.id;
    host.opened.clear();
    ASSERT_TRUE(v.command(x, "run"));
    auto path = shell::private_dir().value() / "vornic-preview" / c.file;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<h1>Hi</h1>\r\n<p>#1 50%</p>\r\n") << c.id;
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "file://" + path.string()) << "plain characters need no escapes";
    EXPECT_TRUE(shell::url_allowed(host.opened[0]));
    EXPECT_FALSE(v.notice);
  }
}

TEST_F(CodePreview, AFolderWithBlanksAndMarksIsEscapedOnce) {
  std::filesystem::path odd = tmp / "a b#c%d";
  std::filesystem::create_directories(odd);
  setenv("TMPDIR", odd.c_str(), 1);
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  ViewCtx x = ctx();
  v.command(x, "run");
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_NE(host.opened[0].find("/a%20b%23c%25d/"), std::string::npos) << host.opened[0];
  EXPECT_TRUE(shell::url_allowed(host.opened[0]));
}

TEST_F(CodePreview, AFailedWriteShowsANoticeAndOpensNothing) {
  setenv("TMPDIR", (tmp / "missing" / "deeper").c_str(), 1);
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  ViewCtx x = ctx();
  v.command(x, "run");
  EXPECT_TRUE(host.opened.empty());
  ASSERT_TRUE(v.notice);
  EXPECT_EQ(v.notice->rfind("Couldn't write the preview file: ", 0), 0u) << *v.notice;
  setenv("TMPDIR", tmp.c_str(), 1);
  v.command(x, "run");  // the next successful run clears it
  EXPECT_FALSE(v.notice);
  EXPECT_EQ(host.opened.size(), 1u);
}

}  // namespace
