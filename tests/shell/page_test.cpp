// A Markdown page in the shell: painted, pressed and dragged through the page's own layout.
#include "fixture.h"
#include "md/md_fold.h"
#include "platform/fake_launcher.h"
#include "shell/open_url.h"
#include "tests/support/recording_canvas.h"

using namespace shell_test;
namespace ev = platform::ev;
using platform::Modifiers;

namespace {

uint32_t at(const platform::FakeWindow::Frame& f, uint32_t x, uint32_t y) {
  return f.pixels[static_cast<size_t>(y) * f.width + x] & 0xffffff;
}

}  // namespace

class PageTest : public AppTest {
 protected:
  // Starts on a page with this source, the caret at its start.
  void open_page(const std::string& source, bool dark = false) {
    {
      Store s = open_store();
      auto sp = s.current_space();
      if (dark) s.set_meta("dark", "1");
      id = *s.create_item(sp->id, std::nullopt, "note", source);
    }
    start();
    ASSERT_NE(page(), nullptr);
  }
  // Window position of the middle of a line's first row, `dx` right of the column's left edge.
  std::pair<float, float> on_line(std::size_t line, float dx) {
    md::PageLayout& lay = page()->layout;
    md::ensure_layout(lay, page()->ed);
    const md::Row& r = lay.row(lay.line(line).first_row);
    return {264 + md::column_left(page()->ed.view_w) + dx, r.y + r.h / 2 - page()->ed.scroll};
  }
  void press_at(std::pair<float, float> p) { press(p.first, p.second); }
  std::string id;
};

TEST_F(PageTest, EmbedCardsOpenTheirItemOrElseItsPageOnTheServiceAndVideosTheirWatchPage) {
  std::string other;
  {
    Store s = open_store();
    other = *s.create_item(s.current_space()->id, std::nullopt, "board", "{}");
  }
  open_page("intro\n![Board](vorn://board/" + other + ")\n![Away](vorn://data/0123456789ab)\n" +
            "![Clip](https://www.youtube.com/watch?v=abcdefghijk)\nend");
  platform::FakeLauncher launcher;
  shell::set_url_launcher(&launcher);
  const md::Pos caret = page()->ed.caret;
  press_at(on_line(2, 40));
  press_at(on_line(3, 40));
  ASSERT_EQ(launcher.launched.size(), 2u);
  EXPECT_EQ(launcher.launched[0].back(), "https://vornic.app/n/0123456789ab");
  EXPECT_EQ(launcher.launched[1].back(), "https://www.youtube.com/watch?v=abcdefghijk");
  EXPECT_EQ(state().current, id);  // neither press left the page nor moved its caret
  EXPECT_EQ(page()->ed.caret, caret);
  // Left of the column the card is not under the point: the press places the caret.
  press(264 + 2, on_line(1, 0).second);
  EXPECT_EQ(page()->ed.caret.line, 1u);
  press_at(on_line(4, 2));  // leave the card's line so that it shows as a card again
  press_at(on_line(1, 40));
  shell::set_url_launcher(nullptr);
  EXPECT_EQ(state().current, other);
  EXPECT_EQ(launcher.launched.size(), 2u);
}

TEST_F(PageTest, PressesTickTaskBoxesAndFoldSectionsOnlyWhileEditing) {
  open_page("intro\n- [ ] milk\n# Part\nbody\n# Next");
  auto& ed = page()->ed;
  const float box = *page()->layout.line(1).core->check_x + 4;
  press_at(on_line(1, box));
  EXPECT_EQ(ed.lines[1], "- [x] milk");
  EXPECT_EQ(ed.caret, (md::Pos{0, 0}));
  wait(700);
  EXPECT_EQ(source_of(id), "intro\n- [x] milk\n# Part\nbody\n# Next");
  // The fold marker left of the heading hides its section; a second press shows it again.
  press_at(on_line(2, -10));
  EXPECT_TRUE(md::is_folded(ed, page()->layout.analysis(), 2));
  md::ensure_layout(page()->layout, ed);
  EXPECT_TRUE(page()->layout.line(3).hidden);
  press_at(on_line(2, -10));
  EXPECT_FALSE(md::is_folded(ed, page()->layout.analysis(), 2));
  // Viewing: the same press on the box places the caret and the line stays as it is.
  app->act(overlay::Act::ToggleMode, "");
  settle();
  press_at(on_line(1, box));
  EXPECT_EQ(ed.lines[1], "- [x] milk");
  EXPECT_EQ(ed.caret.line, 1u);
}

TEST_F(PageTest, ADragSelectsAndKeepsTheLoopAwakeUntilTheRelease) {
  open_page("first line\nsecond line");
  auto& ed = page()->ed;
  auto [x0, y0] = on_line(0, 1);
  auto [x1, y1] = on_line(1, 600);
  emit(ev::PointerButton{ev::Button::Primary, true, x0, y0});
  EXPECT_TRUE(app->content_dragging());
  emit(ev::PointerMoved{x1, y1});
  EXPECT_EQ(ed.anchor, (md::Pos{0, 0}));
  EXPECT_EQ(ed.caret, (md::Pos{1, ed.lines[1].size()}));
  EXPECT_EQ(loop->window()->cursor, platform::CursorShape::Text);
  emit(ev::PointerButton{ev::Button::Primary, false, x1, y1});
  EXPECT_FALSE(app->content_dragging());
  emit(ev::PointerMoved{x0, y0});
  EXPECT_EQ(ed.caret, (md::Pos{1, ed.lines[1].size()}));
  // A double press selects the word, a triple press the line.
  press_at(on_line(1, 3));
  press_at(on_line(1, 3));
  EXPECT_EQ(ed.selected_text(), "second");
  press_at(on_line(1, 3));
  EXPECT_EQ(ed.selected_text(), "second line");
}

TEST_F(PageTest, ThePagePaintsInTheThemesPaletteAndPlacesTheInputMethodAtItsCaret) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TearDown();
    SetUp();
    open_page("# Heading\nsome text", dark);
    auto w = loop->window();
    ASSERT_FALSE(w->frames.empty());
    const auto& f = w->frames.back();
    EXPECT_EQ(at(f, 1270, 400), dark ? 0x1b1b1du : 0xffffffu);
    // Ink of the page's text colour on the second line, which is not the caret's line.
    auto [x, y] = on_line(1, 0);
    bool ink = false;
    for (uint32_t px = static_cast<uint32_t>(x); px < static_cast<uint32_t>(x) + 60; ++px)
      for (uint32_t py = static_cast<uint32_t>(y) - 8; py < static_cast<uint32_t>(y) + 8; ++py)
        ink |= dark ? at(f, px, py) > 0xc0c0c0 : at(f, px, py) < 0x404040;
    EXPECT_TRUE(ink);
    // The input method's area is the caret's, moved by the sidebar's width.
    ASSERT_FALSE(w->ime_areas.empty());
    auto box = page()->ed.caret_view(page()->layout);
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(w->ime_areas.back().x, 264 + box->x);
    EXPECT_FLOAT_EQ(w->ime_areas.back().y, box->y);
    EXPECT_FLOAT_EQ(w->ime_areas.back().h, box->h);
  }
}

// "~~" marks text struck through: its markers are dimmed like those of "**", the text between
// them is drawn with a line through it, on the caret's line as elsewhere; the text stays as typed.
TEST_F(PageTest, StrikethroughIsDrawnStruckWithItsMarkersDimmed) {
  const std::string src = "first\nsay ~~gone **bold**~~ kept ~single~ `~~code~~`";
  open_page(src);
  const md::Palette& pal = page()->ed.palette;
  for (std::size_t caret_line : {0u, 1u}) {
    SCOPED_TRACE(caret_line == 0 ? "another line" : "the caret's line");
    page()->ed.caret = page()->ed.anchor = md::Pos{caret_line, 0};
    ViewCtx c = app->ctx();
    view_test::RecordingCanvas canvas;
    page()->paint(c, canvas, true);
    md::PageLayout& lay = page()->layout;
    const md::LineCore& core = *lay.line(1).core;
    const float base = lay.row(lay.line(1).first_row).y - page()->ed.scroll + core.baseline;
    const float strike_y = std::round(base - 0.3f * 16) + 0.5f;
    // The text ops of line 1, and those a line at the strike's height follows: from the text's
    // start to where the next text starts, in the text's own colour.
    std::vector<std::pair<std::string, std::string>> texts;  // text, colour
    std::vector<std::string> struck;
    const doc_test::Op* last_struck = nullptr;
    for (std::size_t k = 0; k < canvas.ops.size(); ++k) {
      const doc_test::Op& o = canvas.ops[k];
      if (o.name != "text" || std::abs(o.f[1] - base) > 0.01f) continue;
      if (last_struck) {
        EXPECT_FLOAT_EQ(last_struck->f[2], o.f[0]) << struck.back();
      }
      last_struck = nullptr;
      texts.emplace_back(o.s[0], o.s[2]);
      if (k + 1 < canvas.ops.size() && canvas.ops[k + 1].name == "line" && canvas.ops[k + 1].f[1] == strike_y) {
        last_struck = &canvas.ops[k + 1];
        EXPECT_EQ(last_struck->s[0], o.s[2]) << o.s[0];
        EXPECT_EQ(last_struck->f[0], o.f[0]) << o.s[0];
        struck.push_back(o.s[0]);
      }
    }
    EXPECT_EQ(struck, (std::vector<std::string>{"gone ", "bold"}));
    const std::string& mc = pal[2];
    std::vector<std::pair<std::string, std::string>> want{
        {"say ", pal[1]}, {"~~", mc},           {"gone ", pal[1]}, {"**", mc},
        {"bold", pal[1]}, {"**", mc},           {"~~", mc},        {" kept ~single~ ", pal[1]},
        {"`", mc},        {"~~code~~", pal[1]}, {"`", mc}};
    EXPECT_EQ(texts, want);
  }
  EXPECT_EQ(page()->source(), src);
}
