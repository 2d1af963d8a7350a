// The document's chrome in the real window: a ribbon button and the style picker format the
// welcome document, a resting pointer shows a button's tooltip, the Link button's bar takes an
// address, the find bar steps and replaces, and the status line counts its words.

#include "doc-core/editor.h"
#include "harness.h"
#include "render/font_metrics.h"
#include "screen_pixels.h"
#include "shell/sidebar.h"
#include "tests/support/recording_canvas.h"
#include "views/chrome/chrome.h"
#include "views/seeds.h"

using namespace e2e;

namespace {

using shell::kSidebarWidth;

// How many pixels of the display have exactly this colour.
int pixels_of(const std::string& display, int r, int g, int b) {
  return count_screen_pixels(display, [&](int pr, int pg, int pb) { return pr == r && pg == g && pb == b; });
}
constexpr float kViewW = 1280 - kSidebarWidth, kViewH = 860;

class DocChromeTest : public E2eTest {
 protected:
  // The chrome as the program lays it out for the welcome document in a content area this size.
  struct Model {
    Fonts fonts;
    render::ImageMap images;
    editor::Editor ed = editor::Editor::from_source(views::welcome_doc());
    docui::DocChrome c;
    void paint() {
      FontMetrics m(fonts, images);
      view_test::RecordingCanvas canvas;
      ed.set_viewport(kViewW, kViewH - c.page_top() - 26);
      c.paint(fonts, canvas, ed, m, kViewW, kViewH);
    }
    docui::Rect rect(const docui::ChromeAct& a) {
      for (auto it = c.hits.rbegin(); it != c.hits.rend(); ++it)
        if (it->second == a) return it->first;
      ADD_FAILURE() << "no region";
      return {};
    }
  };

  std::string win;
  int top = 0;

  void open_welcome_doc() {
    launch();
    auto w = window_named("^Welcome to Vornic");
    ASSERT_TRUE(w);
    win = *w;
    xdo("windowfocus --sync " + win);
    top = content_top(win);
    bool opened = false;
    for (int row = 1; row <= 2 && !opened; ++row) {
      xdo("mousemove --window " + win + " 60 " + std::to_string(top + 94 + 28 * row + 14) + " click 1");
      opened = wait_for([&] { return !windows("^Welcome to Doc").empty(); }, 2s);
    }
    ASSERT_TRUE(opened) << "the welcome document did not open";
  }
  void point(docui::Rect r) {
    xdo("mousemove --window " + win + " " + std::to_string(int(kSidebarWidth + r.x + r.w / 2)) + " " +
        std::to_string(int(top + r.y + r.h / 2)));
  }
  void click(docui::Rect r) {
    point(r);
    xdo("click 1");
    std::this_thread::sleep_for(200ms);
  }
  // Pixels of the light tooltip's fill on the display.
  int tooltip() { return pixels_of(display, 0x3c, 0x40, 0x43); }
  void key(const std::string& name) {
    xdo("windowfocus --sync " + win);
    xdo("key --delay 40 " + name);
    std::this_thread::sleep_for(150ms);
  }
  std::string source() { return query("SELECT source FROM item WHERE kind = 'doc'"); }
  static size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
    return n;
  }
};

TEST_F(DocChromeTest, BoldButtonAndStylePickerFormatTheSelection) {
  open_welcome_doc();
  Model m;
  m.paint();
  // The word "Doc" at the start of the second paragraph.
  key("ctrl+Home");
  key("Down");
  key("Home");
  key("shift+ctrl+Right");
  click(m.rect({docui::ActKind::Button, 0, "bold"}));
  const docui::Rect style = m.rect({docui::ActKind::Dropdown, docui::kStylePicker, {}});
  click(style);
  m.c.pointer_down(1, m.ed, style.x + 1, style.y + 1);
  m.paint();
  click(m.rect({docui::ActKind::Item, 1, {}}));  // Heading 1
  ASSERT_TRUE(wait_for([&] { return count(source(), "<h1") == 2; }, 3s)) << source();
  EXPECT_NE(source().find("<strong>Doc</strong>"), std::string::npos) << source();
}

TEST_F(DocChromeTest, APointerRestingOnARibbonButtonShowsItsTooltip) {
  open_welcome_doc();
  Model m;
  m.paint();
  const int before = tooltip();
  point(m.rect({docui::ActKind::Button, 0, "italic"}));
  EXPECT_TRUE(wait_for([&] { return tooltip() > before + 300; }, 3s)) << "no tooltip: " << tooltip();
  // Over the page it goes away.
  xdo("mousemove --window " + win + " 700 600");
  EXPECT_TRUE(wait_for([&] { return tooltip() <= before; }, 3s)) << tooltip();
}

TEST_F(DocChromeTest, TheLinkButtonsBarTakesTheTypedAddressForTheSelection) {
  open_welcome_doc();
  Model m;
  m.paint();
  key("ctrl+Home");
  key("Down");
  key("Home");
  key("shift+ctrl+Right");  // "Doc"
  click(m.rect({docui::ActKind::Tab, 2, {}}));
  m.c.tab = 2;
  m.paint();
  click(m.rect({docui::ActKind::Button, 0, "link"}));
  type(win, "https://example.org/");
  key("Return");
  ASSERT_TRUE(
      wait_for([&] { return source().find("<a href=\"https://example.org/\">Doc</a>") != std::string::npos; }, 3s))
      << source();
  EXPECT_EQ(count(source(), "<p"), 2u) << "Enter split the paragraph: " << source();
  EXPECT_EQ(source().find("Doc is a"), std::string::npos) << source();
}

TEST_F(DocChromeTest, FindStepsAndReplaceAllIsUndoneAtOnce) {
  open_welcome_doc();
  // "page" appears three times in the welcome document: "paged", "page by page".
  key("ctrl+f");
  type(win, "page");
  // The first Enter selects the current match, the next two step to the third.
  key("Return");
  key("Return");
  key("Return");
  key("ctrl+shift+h");
  key("Tab");
  type(win, "leaf");
  key("Return");  // replaces the selected third match
  ASSERT_TRUE(wait_for([&] { return source().find("page by leaf") != std::string::npos; }, 3s)) << source();
  EXPECT_EQ(count(source(), "page"), 2u);
  key("Escape");
  key("ctrl+z");
  ASSERT_TRUE(wait_for([&] { return count(source(), "page") == 3; }, 3s)) << source();

  Model m;
  m.c.open_find(true, m.ed);
  m.paint();
  // A new bar takes its query from the selection the undo restored, the match; the replacement is
  // typed again.
  key("ctrl+shift+h");
  key("Tab");
  type(win, "leaf");
  click(m.rect({docui::ActKind::BarButton, 0, "replaceAll"}));
  ASSERT_TRUE(wait_for([&] { return count(source(), "leaf") == 3; }, 3s)) << source();
  EXPECT_EQ(count(source(), "page"), 0u);
  key("Escape");
  key("ctrl+z");
  ASSERT_TRUE(wait_for([&] { return count(source(), "page") == 3; }, 3s)) << source();
  EXPECT_EQ(count(source(), "leaf"), 0u);
}

TEST_F(DocChromeTest, StatusLineShowsTheWordCount) {
  open_welcome_doc();
  Model m;
  const std::string words = std::to_string(m.ed.stats().words) + " words";
  EXPECT_EQ(words, "16 words");
  // The shell's title line carries the count the status line draws (checked headless).
  EXPECT_TRUE(wait_for([&] { return !windows(words).empty(); }, 3s)) << xdo("getwindowname " + win);
}

}  // namespace
