// Named commands with their arguments and clamps, the ribbon's format query, the clipboard and
// image insertion.
#include <gtest/gtest.h>

#include "doc-core/edit_table.h"
#include "tests/doc-core/editor/fixture.h"

namespace {

using namespace doceditor_test;
using editor::Format;
using editor::Sel;

// The whole text is selected so that a mark command writes to the runs at once. With a bare caret
// the marks would just wait for the next typed text, and marks0 would still show the old ones.
Editor selected(std::string t) {
  Editor e = editor_of({para(std::move(t))});
  e.command("selectAll", "");
  return e;
}

// The result is a reference into the document, so the tests call this again after a command
// instead of keeping it. Slot 0 must exist and hold a run, since neither is checked here.
const model::Marks& marks0(const Editor& e) { return e.doc.para(0)->runs[0].marks; }

// The range starts mixed, "ab" bold and "cd" plain. A mixed range counts as not bold, so the first
// toggle sets bold throughout, and the two runs, now equal, merge into one. The second toggle
// finds bold everywhere and clears it.
TEST(EditorCommands, BoldTogglesByWhatTheRangeHolds) {
  model::Para p;
  p.runs = {model::Run::text_run("ab",
                                 [] {
                                   model::Marks m;
                                   m.bold = true;
                                   return m;
                                 }()),
            model::Run::text_run("cd")};
  Editor e = editor_of({p});
  e.command("selectAll", "");
  EXPECT_TRUE(e.command("bold", ""));
  ASSERT_EQ(e.doc.para(0)->runs.size(), 1u);
  EXPECT_TRUE(marks0(e).bold);
  e.command("bold", "");
  EXPECT_FALSE(marks0(e).bold);
  // One step for each toggle; selecting the text added none.
  EXPECT_EQ(e.undo_stack.size(), 2u);
}

TEST(EditorCommands, MarkArguments) {
  struct Case {
    const char* name;
    const char* arg;
    std::optional<float> size;
    std::optional<std::string> color, background, font;
  } cases[] = {
      {"size", "399.5", 399.5f, {}, {}, {}},  {"size", "+12", 12.0f, {}, {}, {}},
      {"size", "400", {}, {}, {}, {}},        {"size", "0", {}, {}, {}, {}},
      {"size", "nan", {}, {}, {}, {}},        {"size", "inf", {}, {}, {}, {}},
      {"size", "12pt", {}, {}, {}, {}},       {"color", "#ff0000", {}, "#ff0000", {}, {}},
      {"color", "url(x)", {}, {}, {}, {}},    {"color", "", {}, {}, {}, {}},
      {"bg", "yellow", {}, {}, "yellow", {}}, {"font", "Georgia", {}, {}, {}, "Georgia"},
      {"font", "", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // All four marks start with a value, so a cleared mark can be told from one that was left
    // alone.
    model::Marks start;
    start.size = 20;
    start.color = "blue";
    start.background = "red";
    start.font = "Arial";
    Editor e = editor_of({para("text", start)});
    e.command("selectAll", "");
    EXPECT_TRUE(e.command(c.name, c.arg));
    const model::Marks& m = marks0(e);
    const std::string what = std::string(c.name) + " " + c.arg;
    std::string n = c.name;
    // The mark that the case names must hold the expected value, and the other three must keep
    // their start values. For "size" with "400" the size is gone while the color stays blue, the
    // background red and the font Arial.
    EXPECT_EQ(m.size, n == "size" ? c.size : std::optional<float>(20)) << what;
    EXPECT_EQ(m.color, n == "color" ? c.color : std::optional<std::string>("blue")) << what;
    EXPECT_EQ(m.background, n == "bg" ? c.background : std::optional<std::string>("red")) << what;
    EXPECT_EQ(m.font, n == "font" ? c.font : std::optional<std::string>("Arial")) << what;
  }
  Editor e = selected("x");
  e.command("font", std::string(130, 'f'));
  // A font name that is too long is cut, not refused: 130 characters become 120.
  EXPECT_EQ(marks0(e).font, std::string(120, 'f'));
}

TEST(EditorCommands, ClearKeepsLinks) {
  model::Marks m;
  m.bold = m.italic = m.sub = m.code = true;
  m.color = "red";
  m.size = 14;
  m.link = "https://x.test";
  Editor e = editor_of({para("linked", m)});
  e.command("selectAll", "");
  e.command("clear", "");
  // The whole set of marks is compared, so a flag, color or size left behind fails the test as
  // surely as a lost link.
  model::Marks want;
  want.link = "https://x.test";
  EXPECT_EQ(marks0(e), want);
}

TEST(EditorCommands, LinkOnARangeAndAtTheCaret) {
  Editor e = selected("site");
  e.command("link", "https://a.test");
  EXPECT_EQ(marks0(e).link, std::optional<std::string>("https://a.test"));
  // A refused address on a range takes the old link away, so the text does not go on pointing at
  // a.test.
  e.command("link", "javascript:alert(1)");
  EXPECT_FALSE(marks0(e).link);

  Editor c = editor_of({para("see ")});
  c.move_to({0, 4}, false, false, false);
  // With nothing selected there is no text to carry the link, so the address itself is inserted as
  // linked text. The caret was at 4 and the address has 14 characters, which puts it at 18.
  EXPECT_TRUE(c.command("link", "https://b.test"));
  EXPECT_EQ(text(c), "see https://b.test");
  EXPECT_EQ(c.sel.focus, (Pos{0, 18}));
  EXPECT_EQ(c.doc.para(0)->runs.back().marks.link, std::optional<std::string>("https://b.test"));
  // Typing after it does not extend the link.
  c.type_text("!");
  EXPECT_FALSE(c.doc.para(0)->runs.back().marks.link);
  const std::size_t steps = c.undo_stack.size();
  // At a caret a refused address has nothing to unlink. The command is handled, but it adds
  // neither text nor an undo step.
  EXPECT_TRUE(c.command("link", "javascript:x"));
  EXPECT_EQ(c.undo_stack.size(), steps);
  EXPECT_EQ(text(c), "see https://b.test!");
}

// Marks set at a caret are held by the editor and not written to the document, so there is nothing
// to undo and the document does not count as changed. format() reports them all the same, so the
// ribbon can show what the next typed text will get.
TEST(EditorCommands, CollapsedFormattingTakesNoStep) {
  Editor e = editor_of({para("ab")});
  e.move_to({0, 1}, false, false, false);
  e.command("size", "30");
  e.command("bold", "");
  EXPECT_FALSE(e.can_undo());
  EXPECT_FALSE(e.changed);
  EXPECT_EQ(e.format().marks.size, std::optional<float>(30));
  EXPECT_TRUE(e.format().marks.bold);
  e.type_text("X");
  // Typing at offset 1 splits "ab" into "a", "X" and "b", so run 1 is the typed letter.
  EXPECT_TRUE(e.doc.para(0)->runs[1].marks.bold);
}

TEST(EditorCommands, ParagraphCommands) {
  Editor e = editor_of({para("a"), para("b")});
  // The selection reaches into both paragraphs, so one command must change both; the checks below
  // look now at one, now at the other.
  e.sel = {{0, 0}, {1, 1}};
  e.command("type", "h2");
  EXPECT_EQ(e.doc.para(1)->ptype, model::PType::H2);
  const std::size_t steps = e.undo_stack.size();
  // Type names are matched by case. "H1" is not a known name, so the command is handled but leaves
  // the undo stack as it was.
  EXPECT_TRUE(e.command("type", "H1"));
  EXPECT_EQ(e.undo_stack.size(), steps);
  e.command("type", "quote");
  EXPECT_EQ(e.doc.para(0)->ptype, model::PType::Quote);
  e.command("align", "end");
  EXPECT_EQ(e.doc.para(0)->align, model::Align::Right);
  // An unknown alignment falls back to left, and the unknown list kind below falls back to a
  // bullet list. This differs from an unknown paragraph type, which changes nothing.
  e.command("align", "middle");
  EXPECT_EQ(e.doc.para(0)->align, model::Align::Left);
  e.command("list", "zz");
  EXPECT_EQ(e.doc.para(1)->list->kind, model::ListKind::bullet);
  e.command("lineHeight", "2");
  EXPECT_EQ(e.doc.para(0)->line_height, std::optional<float>(2));
  // A line height that is not a finite number removes the setting, as a refused size does for
  // marks.
  e.command("lineHeight", "nan");
  EXPECT_FALSE(e.doc.para(0)->line_height);
  // The paragraphs are list items by now, so indenting raises the list level: from 0 to 1 to 2,
  // then back to 1 with one outdent.
  e.command("indent", "");
  e.command("indent", "");
  EXPECT_EQ(e.doc.para(0)->list->level, 2);
  e.command("outdent", "");
  EXPECT_EQ(e.doc.para(0)->list->level, 1);
  Format f = e.format();
  EXPECT_EQ(f.align, model::Align::Left);
  EXPECT_EQ(f.line_height, std::nullopt);
  EXPECT_EQ(f.list->level, 1);
  EXPECT_FALSE(f.in_table);
}

// The result depends on the caret's paragraph: false and no undo step on plain text, true on a
// check item, where the tick can be undone.
TEST(EditorCommands, CheckReportsWhetherItChangedSomething) {
  Editor e = editor_of({para("a"), item("t", model::ListKind::check)});
  e.move_to({0, 0}, false, false, false);
  EXPECT_FALSE(e.command("check", ""));
  EXPECT_FALSE(e.can_undo());
  e.move_to({1, 0}, false, false, false);
  EXPECT_TRUE(e.command("check", ""));
  EXPECT_TRUE(e.doc.para(1)->list->checked);
  e.undo();
  EXPECT_FALSE(e.doc.para(1)->list->checked);
}

// Text that does not parse as two numbers around an "x" gives a 3 by 3 table: a missing number, a
// minus sign, the multiplication sign or a number too large to hold. Numbers that parse are
// clamped, so 0x0 becomes 1 by 1 and 9999x99 becomes 500 by 50. In one case the string is split
// before the 2 because a hex escape would take that digit in as well.
TEST(EditorCommands, TableSizes) {
  struct Case {
    const char* arg;
    std::size_t rows, cols;
  } cases[] = {
      {"4x2", 4, 2},
      {"+2x+3", 2, 3},
      {"4\xC3\x97"
       "2",
       3, 3},
      {"big", 3, 3},
      {"0x0", 1, 1},
      {"x", 3, 3},
      {"2x", 3, 3},
      {"-1x2", 3, 3},
      {"9999x99", 500, 50},
      {"99999999999999999999999x2", 3, 3},
  };
  for (const Case& c : cases) {
    Editor e = editor_of({para("")});
    EXPECT_TRUE(e.command("table", c.arg));
    const model::Table* t = nullptr;
    // The table is found by its type, so the test does not depend on which paragraphs stand around
    // it.
    for (const model::Block& b : e.doc.blocks)
      if (b.as_table()) t = b.as_table();
    ASSERT_TRUE(t) << c.arg;
    EXPECT_EQ(t->rows.size(), c.rows) << c.arg;
    EXPECT_EQ(t->rows[0].size(), c.cols) << c.arg;
  }
}

TEST(EditorCommands, TableOperationsAndCellBackground) {
  Editor e = editor_of({para("x")});
  e.move_to({0, 1}, false, false, false);
  const std::size_t steps = e.undo_stack.size();
  // Outside a table both commands are handled but do nothing, so the undo stack must not grow.
  EXPECT_TRUE(e.command("tableOp", "deleteRow"));
  EXPECT_TRUE(e.command("cellBg", "red"));
  EXPECT_EQ(e.undo_stack.size(), steps);
  e.command("table", "2x2");
  // Inserting a table leaves the caret inside it, and the row, column and cell commands below
  // depend on that.
  ASSERT_TRUE(edit::table_at(e.doc, e.sel.focus.slot));
  EXPECT_TRUE(e.format().in_table);
  const std::size_t b = edit::table_at(e.doc, e.sel.focus.slot)->block;
  // The table is looked up afresh at each use, because a pointer kept across a command could refer
  // to storage that the command has replaced.
  auto tab = [&] { return e.doc.blocks[b].as_table(); };
  e.command("tableOp", "rowBelow");
  EXPECT_EQ(tab()->rows.size(), 3u);
  e.command("tableOp", "colRight");
  EXPECT_EQ(tab()->rows[0].size(), 3u);
  // The cell is located after the row and column were added, so the indexes fit the table as it is
  // now.
  auto at = *edit::table_at(e.doc, e.sel.focus.slot);
  e.command("cellBg", "#abc");
  EXPECT_EQ(tab()->rows[at.row][at.cell].background, std::optional<std::string>("#abc"));
  // A refused color clears the cell's background instead of keeping #abc.
  e.command("cellBg", "bad color!");
  EXPECT_FALSE(tab()->rows[at.row][at.cell].background);
  const std::size_t before = e.undo_stack.size();
  EXPECT_TRUE(e.command("tableOp", "spin"));
  EXPECT_EQ(e.undo_stack.size(), before);
  e.command("tableOp", "deleteTable");
  for (const model::Block& bl : e.doc.blocks) EXPECT_FALSE(bl.is_table());
}

// Offsets 1 to 3 cover "bc". The selected text goes, the paragraph splits into "a" and "d", and
// the rule stands between them as block 1. It has no slot, so texts() lists just the two
// paragraphs. Removal and insertion are one undo step.
TEST(EditorCommands, RuleAndPageBreakReplaceTheSelection) {
  Editor e = editor_of({para("abcd")});
  e.sel = {{0, 1}, {0, 3}};
  e.command("rule", "");
  ASSERT_GE(e.doc.blocks.size(), 3u);
  EXPECT_EQ(texts(e), (std::vector<std::string>{"a", "d"}));
  EXPECT_FALSE(e.doc.blocks[1].as_sep()->page_break);
  EXPECT_TRUE(e.sel.collapsed());
  e.undo();
  EXPECT_EQ(texts(e), std::vector<std::string>{"abcd"});
}

TEST(EditorCommands, DocumentSettingsAndZoom) {
  Editor e = editor_of({para("x")});
  // Cleared by hand to show that setting the title does not ask for the caret to be scrolled into
  // view.
  e.reveal = false;
  e.command("title", std::string(250, 't'));
  EXPECT_EQ(e.doc.title, std::string(200, 't'));
  EXPECT_FALSE(e.reveal);
  e.command("pageSize", "letter");
  EXPECT_EQ(e.doc.page, model::PageSize::Letter);
  // Page names are matched by case as well: "Letter" is not known and gives A4. That is a real
  // change with its own undo step, as the undo below shows.
  e.command("pageSize", "Letter");
  EXPECT_EQ(e.doc.page, model::PageSize::A4);
  e.undo();
  EXPECT_EQ(e.doc.page, model::PageSize::Letter);
  // These run in order on one editor, so each result builds on the last. 10 is lowered to 4 and
  // 0.1 is raised to 0.25; after 1.5, the arguments that are not finite numbers leave the zoom at
  // 1.5.
  struct Z {
    const char* arg;
    float zoom;
  } zooms[] = {{"10", 4}, {"0.1", 0.25f}, {"1.5", 1.5f}, {"abc", 1.5f}, {"nan", 1.5f}, {"-inf", 1.5f}, {"", 1.5f}};
  const std::size_t steps = e.undo_stack.size();
  for (const Z& z : zooms) {
    EXPECT_TRUE(e.command("zoom", z.arg));
    EXPECT_EQ(e.zoom, z.zoom) << z.arg;
  }
  // Zoom belongs to the view and not to the document, so it adds nothing to undo.
  EXPECT_EQ(e.undo_stack.size(), steps);
  // An unknown command name returns false, unlike a known name with a bad argument. Names are
  // matched by case, so "Bold" is unknown.
  EXPECT_FALSE(e.command("Bold", ""));
  EXPECT_FALSE(e.command("nothing", ""));
}

// Read-only refuses what would change the document, undo included, and reports it as not handled.
// Selecting, zooming and copying still work. Paste gives no result to check, so its refusal shows
// in the unchanged text.
TEST(EditorCommands, ReadOnlyRunsOnlyZoomAndSelectAll) {
  Editor e = editor_of({para("abc")});
  e.read_only = true;
  EXPECT_TRUE(e.command("selectAll", ""));
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {0, 3}, false}));
  EXPECT_TRUE(e.command("zoom", "2"));
  for (const char* n : {"bold", "undo", "table", "title", "rule", "tableOp"}) EXPECT_FALSE(e.command(n, "")) << n;
  EXPECT_FALSE(e.cut());
  EXPECT_TRUE(e.copy());
  e.paste("<p>x</p>", "x");
  EXPECT_FALSE(e.insert_image("https://a.test/i.png", "", std::nullopt));
  EXPECT_EQ(texts(e), std::vector<std::string>{"abc"});
  EXPECT_FALSE(e.changed);
}

// A mark is reported when the whole range agrees on it. Both runs are bold and red, but one has a
// size of 12 and the other none, so no size is reported. Narrowing the selection to the first run
// brings the 12 back.
TEST(EditorCommands, FormatReportsCommonMarks) {
  model::Marks a, b;
  a.bold = true;
  a.size = 12;
  a.color = "red";
  b.bold = true;
  b.color = "red";
  model::Para p;
  p.runs = {model::Run::text_run("ab", a), model::Run::text_run("cd", b)};
  p.align = model::Align::Justify;
  Editor e = editor_of({p});
  e.command("selectAll", "");
  Format f = e.format();
  EXPECT_TRUE(f.marks.bold);
  EXPECT_EQ(f.marks.color, std::optional<std::string>("red"));
  EXPECT_FALSE(f.marks.size);
  EXPECT_EQ(f.align, model::Align::Justify);
  e.sel = {{0, 0}, {0, 1}};
  EXPECT_EQ(e.format().marks.size, std::optional<float>(12));
}

TEST(EditorClipboard, CopyCutAndPaste) {
  model::Marks link;
  link.link = "https://l.test";
  model::Para p;
  p.runs = {model::Run::text_run("hello "), model::Run::text_run("world", link)};
  Editor e = editor_of({p, para("next")});
  EXPECT_FALSE(e.copy());
  // Offsets 2 to 8 run across the border between the plain and the linked run, so the copied HTML
  // has to hold both.
  e.sel = {{0, 2}, {0, 8}};
  auto c = e.copy();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "llo wo");
  EXPECT_NE(c->html.find("llo "), std::string::npos);
  EXPECT_NE(c->html.find("https://l.test"), std::string::npos);
  EXPECT_EQ(c->html.find("vorn:doc"), std::string::npos);

  auto cut = e.cut();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text, "llo wo");
  // Cutting offsets 2 to 8 joins "he" and "rld", and the caret stays at 2, where the paste then
  // puts the text back.
  EXPECT_EQ(text(e), "herld");
  EXPECT_EQ(e.sel.focus, (Pos{0, 2}));
  // Non-blank HTML wins over the text.
  e.paste(cut->html, "IGNORED");
  EXPECT_EQ(text(e), "hello world");
  EXPECT_EQ(e.doc.para(0)->runs.back().marks.link, std::optional<std::string>("https://l.test"));
  // Paste and cut are separate steps, so it takes two undos to get back to the first text.
  e.undo();
  EXPECT_EQ(text(e), "herld");
  e.undo();
  EXPECT_EQ(text(e), "hello world");

  // Blank HTML: the plain text, without the link of the text before the caret.
  Editor f = editor_of({p});
  f.move_to({0, 11}, false, false, false);
  f.paste("  \n", "!\nnew");
  // The first pasted line joins the caret's paragraph, and the line feed starts a new one, where
  // the caret ends after "new".
  EXPECT_EQ(texts(f), (std::vector<std::string>{"hello world!", "new"}));
  EXPECT_FALSE(f.doc.para(0)->runs.back().marks.link);
  EXPECT_EQ(f.sel.focus, (Pos{1, 3}));
}

// Blocks and table rows end in a line feed, and cells of a row are parted by a tab.
TEST(EditorClipboard, CopyAcrossBlocksGivesPlainLines) {
  Editor e = editor_of({para("one"), table_of({{"a", "b"}}), para("two")});
  e.command("selectAll", "");
  auto c = e.copy();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "one\na\tb\ntwo");
  EXPECT_NE(c->html.find("<table"), std::string::npos);
}

// Pasted styles do not pass the limits that editing keeps: a margin of 9000px ends as an indent of
// 480 at most. Each slot is checked because the paste may spread over several.
TEST(EditorClipboard, PastedHtmlIsHeldToTheEditingRanges) {
  Editor e = editor_of({para("")});
  e.paste("<p style=\"margin-left:9000px\">x</p><p>y</p>", "");
  for (std::size_t i = 0; i < e.doc.slot_count(); ++i) EXPECT_LE(e.doc.para(i)->indent, 480);
}

TEST(EditorImages, InsertImage) {
  model::Marks link;
  link.link = "https://l.test";
  Editor e = editor_of({para("ab", link)});
  e.move_to({0, 2}, false, false, false);
  // Plain http is refused as well as javascript, and a refused source must not leave an empty undo
  // step behind.
  EXPECT_FALSE(e.insert_image("http://plain.test/a.png", "", std::nullopt));
  EXPECT_FALSE(e.insert_image("javascript:1", "", std::nullopt));
  EXPECT_FALSE(e.can_undo());
  // The alternative text is cut from 400 to 300 characters, while the given width is kept as it
  // is.
  EXPECT_TRUE(e.insert_image("https://a.test/a.png", std::string(400, 'a'), 120u));
  const auto& runs = e.doc.para(0)->runs;
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_TRUE(runs[1].img);
  EXPECT_EQ(runs[1].img->src, "https://a.test/a.png");
  EXPECT_EQ(runs[1].img->width, std::optional<std::uint32_t>(120));
  EXPECT_EQ(runs[1].img->alt.size(), 300u);
  // The image goes in right after linked text but does not take over its link.
  EXPECT_FALSE(runs[1].marks.link);
  // An image takes up one character position, so the caret moves from 2 to 3.
  EXPECT_EQ(e.sel.focus, (Pos{0, 3}));
  e.undo();
  EXPECT_EQ(e.doc.para(0)->runs.size(), 1u);
}

}  // namespace
