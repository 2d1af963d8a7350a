/*
 * Drives the toolbar around a document through presses, key strokes, pointer moves and named
 * commands, then checks the chrome's state and the editor behind it. A press is aimed at a region
 * that painting recorded, so tests paint first and paint again whenever a state change should
 * bring new regions. Return codes tell the caller what is left to do, such as handling a press
 * outside the chrome or asking for an image. Keys and commands need no painted regions and are
 * sent directly.
 */
#include "tests/views/chrome/chrome_fixture.h"

namespace chrome_test {
namespace {

TEST(ChromeInput, PressOutsideClosesTransientsAndPassesOn) {
  Chrome t;
  t.paint();
  EXPECT_EQ(t.press({ActKind::Dropdown, docui::kStylePicker, {}}), docui::kConsumed);
  EXPECT_EQ(t.c.picker, docui::kStylePicker);
  const docui::Rect style = t.rect_of({ActKind::Dropdown, docui::kStylePicker, {}});
  EXPECT_EQ(t.c.picker_x, style.x);
  // The panel opens aligned with its opener's left edge and 2 px below its bottom.
  EXPECT_EQ(t.c.picker_y, style.y + style.h + 2);
  // Focus is set by hand so that the outside press has both a picker and a focused field to let go
  // of.
  t.c.field_focus = true;
  EXPECT_EQ(t.c.pointer_down(1, t.ed, 600, 500), docui::kOutside);
  EXPECT_EQ(t.c.picker, docui::kNoPicker);
  EXPECT_FALSE(t.c.field_focus);
  // An empty part of the ribbon has no region of its own.
  t.paint();
  EXPECT_EQ(t.c.pointer_down(1, t.ed, 1200, 60), docui::kOutside);
}

TEST(ChromeInput, PickerPanelWinsOverTheRibbonBeneathIt) {
  Chrome t;
  t.paint();
  t.press({ActKind::Dropdown, docui::kStylePicker, {}});
  // The rows of the open picker get their regions only now; without this second paint there is no
  // Item to press.
  t.paint();
  // "Heading 1" is row 1 of the style list; the press applies it and closes the picker.
  EXPECT_EQ(t.press({ActKind::Item, 1, {}}), docui::kConsumed);
  EXPECT_EQ(t.c.picker, docui::kNoPicker);
  EXPECT_EQ(t.ed.doc.para(0)->ptype.v, model::PType::H1);
}

// Tab 1 is already current at the start. While collapsed, pressing the current tab toggles the
// peek, and pressing another tab switches to it with the peek open.
TEST(ChromeInput, TabsPeekAndCollapse) {
  Chrome t;
  t.paint();
  t.press({ActKind::Tab, 1, {}}, 2);  // double press: collapse
  EXPECT_TRUE(t.c.collapsed);
  EXPECT_EQ(t.c.page_top(), 32);
  t.paint();
  t.press({ActKind::Tab, 1, {}});
  EXPECT_TRUE(t.c.peek);
  t.paint();
  t.press({ActKind::Tab, 1, {}});
  EXPECT_FALSE(t.c.peek);
  t.paint();
  t.press({ActKind::Tab, 2, {}});
  EXPECT_TRUE(t.c.peek);
  EXPECT_EQ(t.c.tab, 2u);
  t.paint();
  t.press({ActKind::Tab, 3, {}});
  EXPECT_TRUE(t.c.peek);
  // Peeking does not move the page: its top stays at 32, as it was when the ribbon collapsed.
  EXPECT_EQ(t.c.page_top(), 32);
}

TEST(ChromeInput, ZoomSteps) {
  const std::tuple<float, bool, float> cases[] = {{1.1f, true, 1.25f}, {1.1f, false, 1.0f}, {2.0f, true, 2.0f},
                                                  {0.5f, false, 0.5f}, {0.75f, true, 0.9f}, {3.0f, false, 2.0f}};
  for (auto [from, in, to] : cases) {
    Chrome t;
    t.ed.zoom = from;
    t.paint();
    t.press({in ? ActKind::ZoomIn : ActKind::ZoomOut, 0, {}});
    EXPECT_FLOAT_EQ(t.ed.zoom, to) << from << (in ? " in" : " out");
  }
}

TEST(ChromeInput, ModeToggleAndViewingKeys) {
  Chrome t;
  t.paint();
  EXPECT_EQ(t.press({ActKind::ModeToggle, 0, {}}), docui::kToViewing);
  EXPECT_TRUE(t.ed.read_only);
  EXPECT_FALSE(t.c.key("k", Mods{false, false, true}, t.ed));
  // While viewing, this chord is still taken, but the bar it opens has no replace part.
  EXPECT_TRUE(t.c.key("H", Mods{true, false, true}, t.ed));
  ASSERT_TRUE(t.c.bar);
  EXPECT_FALSE(t.c.bar->replace_open);
  t.paint();
  EXPECT_EQ(t.press({ActKind::ModeToggle, 0, {}}), docui::kToEditing);
  EXPECT_FALSE(t.ed.read_only);
  EXPECT_FALSE(t.c.key("h", Mods{false, false, true}, t.ed));
}

// One Escape closes one layer, so the bar survives the first key press.
TEST(ChromeInput, EscapeClosesPickerFirstThenBar) {
  Chrome t;
  t.c.open_find(false, t.ed);
  t.c.picker = docui::kSizePicker;
  EXPECT_TRUE(t.c.key("Escape", {}, t.ed));
  EXPECT_EQ(t.c.picker, docui::kNoPicker);
  EXPECT_TRUE(t.c.bar);
  EXPECT_TRUE(t.c.key("Escape", {}, t.ed));
  EXPECT_FALSE(t.c.bar);
}

TEST(ChromeInput, HoverAndCursor) {
  Chrome t;
  t.paint();
  const docui::Rect bold = t.rect_of(Chrome::button("bold"));
  EXPECT_TRUE(t.c.pointer_move(bold.x + 1, bold.y + 1));
  // Still inside the same button, yet the move reports a change because the tooltip moves along
  // with the pointer.
  EXPECT_TRUE(t.c.pointer_move(bold.x + 2, bold.y + 1));  // a tooltip follows
  EXPECT_EQ(t.c.cursor(bold.x + 1, bold.y + 1), docui::ChromeCursor::Hand);
  // Over the page the chrome has no opinion on the cursor and returns nothing; over the empty
  // status line below it answers Arrow.
  EXPECT_EQ(t.c.cursor(600, 500), std::nullopt);
  EXPECT_EQ(t.c.cursor(5, 850), docui::ChromeCursor::Arrow);
  EXPECT_TRUE(t.c.pointer_move(600, 500));
  // The previous move already left the button, so a move from one page point to another changes
  // nothing.
  EXPECT_FALSE(t.c.pointer_move(601, 500));
}

TEST(ChromeCommands, ButtonsReachTheEditor) {
  Chrome t;
  t.select({0, 0}, {0, 5});
  t.c.run("bold", t.ed);
  EXPECT_TRUE(t.ed.format().marks.bold);
  t.c.run("al:justify", t.ed);
  EXPECT_EQ(t.ed.format().align.v, model::Align::Justify);
  t.c.run("todo", t.ed);
  ASSERT_TRUE(t.ed.format().list);
  EXPECT_EQ(t.ed.format().list->kind, model::ListKind::check);
  t.c.run("letter", t.ed);
  EXPECT_EQ(t.ed.doc.page, model::PageSize::Letter);
  // Commands the chrome settles with a message return kSaid and leave the text in status; image
  // and export are handed back to the caller as requests.
  EXPECT_EQ(t.c.run("print", t.ed), docui::kSaid);
  EXPECT_EQ(t.c.status->first, "Printing is not available yet: export to .docx and print it");
  EXPECT_EQ(t.c.run("image", t.ed), docui::kAskImage);
  EXPECT_EQ(t.c.run("export", t.ed), docui::kAskExport);
  t.c.viewing = true;
  // The same command that returned kAskImage above yields no result once viewing is set.
  EXPECT_EQ(t.c.run("image", t.ed), std::nullopt);
}

TEST(ChromeCommands, CutWritesTheClipboardFirst) {
  Chrome t;
  t.select({0, 0}, {0, 5});
  // A failing clipboard must leave the document whole, because deleting first would lose text that
  // was never copied.
  t.clip.fail = true;
  t.c.run("cut", t.ed);
  EXPECT_EQ(t.ed.doc.para(0)->text(), "alpha beta alpha");
  t.clip.fail = false;
  t.c.run("cut", t.ed);
  EXPECT_EQ(t.ed.doc.para(0)->text(), " beta alpha");
  EXPECT_EQ(t.clip.text_, "alpha");
}

TEST(ChromeCommands, WordCountMessage) {
  Chrome t;
  t.c.run("wordcount", t.ed);
  EXPECT_EQ(t.c.status->first, "5 words · 27 characters");
}

TEST(ChromeCommands, FormatPainterPicksUpAndAppliesOnRelease) {
  Chrome t;
  model::Marks m;
  m.bold = true;
  m.color = "#ff0000";
  m.size = 14;
  t.ed.doc.blocks[1] = model::Block(para("gamma alpha", m));
  // The block was replaced directly in the document, not through an editor command, so touch() has
  // to follow.
  t.ed.doc.touch();
  t.select({1, 1}, {1, 1});
  t.c.run("painter", t.ed);
  ASSERT_TRUE(t.c.painter);
  t.select({0, 0}, {0, 0});
  t.c.doc_pointer_up(t.ed);
  EXPECT_TRUE(t.c.painter) << "an empty selection keeps it armed";
  t.select({0, 0}, {0, 5});
  t.c.doc_pointer_up(t.ed);
  EXPECT_FALSE(t.c.painter);
  const model::Marks got = t.ed.format().marks;
  EXPECT_TRUE(got.bold);
  EXPECT_EQ(got.color, "#ff0000");
  EXPECT_EQ(got.size, 14);
  // The painter was disarmed by the release above, so the first run arms it again and the second
  // cancels it.
  t.c.run("painter", t.ed);
  t.c.run("painter", t.ed);
  EXPECT_FALSE(t.c.painter);
}

}  // namespace
}  // namespace chrome_test
