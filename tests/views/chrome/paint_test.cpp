/*
 * Paints the toolbar and status line onto a canvas that records its drawing operations, then
 * compares those operations and the clickable regions with exact expectations. One paint yields
 * both: the canvas keeps the operations in drawing order, and the chrome keeps its hits in the
 * order they were laid down. Icons are compared with a golden file that can be rewritten on
 * demand. State set after a paint shows up only in the next one, so tests repaint after each
 * change. Later tests cover the tooltip, the viewing mode and the messages of the status line.
 */
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/views/chrome/chrome_fixture.h"
#include "views/seeds.h"

namespace chrome_test {
namespace {

// Turns each operation into one line of text, so that whole drawings can be compared and stored in
// the golden file.
std::vector<std::string> strs(const std::vector<doc_test::Op>& ops) {
  std::vector<std::string> out;
  for (const auto& o : ops) out.push_back(o.str());
  return out;
}

// The ops of a button's icon drawn at (100, 50) in one colour.
std::vector<std::string> icon_ops(std::string_view id) {
  view_test::RecordingCanvas c;
  docui::icon(c, id, "#123456", 100, 50);
  return strs(c.ops);
}

TEST(ChromePaint, UndoGroupOpsExactly) {
  Chrome t;
  const docui::Group undo = docui::groups(1)[0];
  const float gw = DocChrome::group_w(fonts(), undo);
  t.ed.undo_stack.emplace_back(t.ed.snapshot());  // undo enabled, redo not
  // The group is painted directly, without a full paint, so canvas, hits and tips hold the output
  // of this group alone and can be indexed from 0.
  t.c.paint_group(fonts(), t.canvas, undo, 12, 36, gw, t.ed, t.ed.format(), docui::palette(false));
  std::vector<std::string> ops = strs(t.canvas.ops);
  ASSERT_FALSE(ops.empty());
  // Undo in the text colour at (12 + 8 + 14, 36 + 4 + 13), redo greyed one row (30 px) lower.
  ASSERT_GE(ops.size(), 7u);
  EXPECT_EQ(ops[0], "stroke_path '#1f1f1f' 'MC' 1.4 39 58 41 50 33 48 29 51");
  EXPECT_EQ(ops[1], "stroke_path '#1f1f1f' 'ML' 1.4 29 51 29 46.5");
  EXPECT_EQ(ops[2], "stroke_path '#1f1f1f' 'ML' 1.4 29 51 33.5 51.5");
  // Redo is the mirror image of undo about x = 34. Undo starts at (39, 58), which is 5 right of
  // and 5 below its centre (34, 53); redo starts at (29, 88), 5 left of and 5 below its centre
  // (34, 83).
  EXPECT_EQ(ops[3], "stroke_path '#dcdce0' 'MC' 1.4 29 88 27 80 35 78 39 81");
  const doc_test::Op& title = t.canvas.ops.back();
  EXPECT_EQ(title.s, (std::vector<std::string>{"Undo", "11px sans-serif", "#6b6b70"}));
  // The title is centred: half of the width left over in the group goes before the text.
  EXPECT_FLOAT_EQ(title.f[0], 12 + (gw - fonts().shape("11px sans-serif", "Undo").width) / 2);
  EXPECT_FLOAT_EQ(title.f[1], 102);
  ASSERT_EQ(t.c.hits.size(), 2u);
  EXPECT_EQ(t.c.hits[0].second, Chrome::button("undo"));
  // The region starts at (12 + 8, 36 + 4), and its 28 by 26 box has its centre at (34, 53), where
  // the icon is drawn.
  EXPECT_EQ(t.c.hits[0].first, (docui::Rect{20, 40, 28, 26}));
  // A greyed button still leaves a region, but of kind Block, so the count above stays 2.
  EXPECT_EQ(t.c.hits[1].second.kind, ActKind::Block);  // no redo step
  EXPECT_EQ(t.c.tips[0].second, "Undo (Ctrl+Z)");
}

TEST(ChromePaint, IconsMatchTheirGoldenPaths) {
  const std::string path = std::string(VORNIC_SOURCE_DIR) + "/tests/views/chrome/icons.golden";
  // When this variable is set, the golden file is rewritten from the current drawing before it is
  // read, so the comparison below then checks the icons against themselves. Look over the changed
  // file after such a run. The output stream lives inside this block, so the file is closed and
  // complete before it is opened for reading.
  if (std::getenv("CHROME_WRITE_GOLDEN")) {
    std::ofstream out(path);
    for (const char* i :
         {"undo",     "redo",      "paste",     "cut",       "copy",     "painter",    "bold",    "italic", "underline",
          "strike",   "sup",       "sub",       "color",     "bg",       "clear",      "ul",      "ol",     "todo",
          "outdent",  "indent",    "al:left",   "al:center", "al:right", "al:justify", "spacing", "table",  "image",
          "rule",     "pageBreak", "link",      "a4",        "letter",   "export",     "print",   "spell",  "wordcount",
          "zoomPick", "zoom100",   "pageWidth", "ribbon",    "other"}) {
      out << "# " << i << "\n";
      for (const std::string& l : icon_ops(i)) out << l << "\n";
    }
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::map<std::string, std::vector<std::string>> golden;
  std::string line, id;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // An operation's text starts with its name, such as stroke_path, so a leading # marks the
    // header of the next icon. The id follows the # and one space.
    if (line[0] == '#') {
      id = line.substr(2);
    } else {
      golden[id].push_back(line);
    }
  }
  const char* ids[] = {"undo",      "redo",      "paste",      "cut",       "copy",    "painter", "bold",
                       "italic",    "underline", "strike",     "sup",       "sub",     "color",   "bg",
                       "clear",     "ul",        "ol",         "todo",      "outdent", "indent",  "al:left",
                       "al:center", "al:right",  "al:justify", "spacing",   "table",   "image",   "rule",
                       "pageBreak", "link",      "a4",         "letter",    "export",  "print",   "spell",
                       "wordcount", "zoomPick",  "zoom100",    "pageWidth", "ribbon",  "other"};
  // Looking up an id that the file lacks gives an empty list, so an icon added here but not to the
  // golden file fails as soon as it draws something. Keep this list and the one used for writing
  // the same.
  for (const char* i : ids) EXPECT_EQ(icon_ops(i), golden[i]) << i;
}

TEST(ChromePaint, RibbonAtThreeWidths) {
  // Wide: every Home group in full; just too narrow: Styles as a chip; narrow: all chips.
  float full = 24;
  for (const auto& g : docui::groups(1)) full += DocChrome::group_w(fonts(), g) + 1;
  const std::pair<float, std::vector<bool>> widths[] = {{full, {false, false, false, false, false}},
                                                        {full - 1, {false, false, false, false, true}},
                                                        {330, {true, true, true, true, true}}};
  for (auto [w, flags] : widths) {
    Chrome t;
    t.paint(w, 860);
    EXPECT_EQ(DocChrome::compact(fonts(), docui::groups(1), w), flags) << w;
    std::vector<uint32_t> chips;
    // The regions must agree with the flags from compact: one chip for each collapsed group, in
    // group order.
    for (auto& [r, a] : t.c.hits)
      if (a.kind == ActKind::GroupChip) chips.push_back(a.index);
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < flags.size(); ++i)
      if (flags[i]) want.push_back(i);
    EXPECT_EQ(chips, want) << w;
    // A chip's label carries the group's title and a drop mark.
    if (!want.empty()) {
      // Styles is the first group to collapse, so its chip is present in both cases that have
      // chips.
      bool label = false;
      for (const auto& o : t.canvas.ops) label |= o.name == "text" && o.s[0] == "Styles ▾";
      EXPECT_TRUE(label) << w;
    }
  }
}

TEST(ChromePaint, RegionsOfTheFrameInOrder) {
  Chrome t;
  t.paint();
  // Tabs, collapse, mode, then the ribbon's buttons; the status line at the end.
  ASSERT_GE(t.c.hits.size(), 8u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(t.c.hits[i].second, (ChromeAct{ActKind::Tab, i, {}}));
  EXPECT_EQ(t.c.hits[6].second.kind, ActKind::RibbonToggle);
  EXPECT_EQ(t.c.hits[7].second.kind, ActKind::ModeToggle);
  // The toggle is 26 px wide and starts 34 px left of the mode button, which leaves a gap of 8.
  EXPECT_EQ(t.c.hits[6].first, (docui::Rect{t.c.hits[7].first.x - 34, 5, 26, 22}));
  // The Block covering the whole status line comes first, and the regions of the controls lying on
  // it follow.
  const std::vector<ActKind> tail = {ActKind::Block, ActKind::CountToggle, ActKind::ZoomIn, ActKind::Dropdown,
                                     ActKind::ZoomOut};
  std::vector<ActKind> got;
  for (size_t i = t.c.hits.size() - 5; i < t.c.hits.size(); ++i) got.push_back(t.c.hits[i].second.kind);
  EXPECT_EQ(got, tail);
  // 834 + 26 = 860, so the line ends at the bottom of the view.
  EXPECT_EQ(t.c.hits[t.c.hits.size() - 5].first, (docui::Rect{0, 834, 1280, 26}));
}

TEST(ChromePaint, EnabledAndActiveStates) {
  Chrome t;
  t.ed.doc.blocks[0] = model::Block(para("alpha", [] {
    model::Marks m;
    m.bold = true;
    return m;
  }()));
  t.ed.doc.touch();
  // Both ends are at the same place, so this is a caret inside the bold word: the bold state
  // shows, but there is nothing to cut or copy.
  t.select({0, 1}, {0, 1});
  t.paint();
  // An id without a region of its own also reads as Block, the kind that greyed buttons have, so
  // the two cases look alike here.
  auto kind_of = [&](std::string id) {
    for (auto& [r, a] : t.c.hits)
      if (a.id == id) return a.kind;
    return ActKind::Block;
  };
  // Cut and copy need a selection; undo and redo a step.
  const std::pair<std::string, ActKind> regions[] = {{"cut", ActKind::Block},   {"copy", ActKind::Block},
                                                     {"undo", ActKind::Block},  {"redo", ActKind::Block},
                                                     {"bold", ActKind::Button}, {"paste", ActKind::Button}};
  for (auto& [id, k] : regions) EXPECT_EQ(kind_of(id), k) << id;
  // The bold button is active: its background in active_fill under the icon in active_text.
  const docui::Rect bold = t.rect_of(Chrome::button("bold"));
  bool filled = false, glyph = false;
  for (const auto& o : t.canvas.ops) {
    // The path starts on the button's top edge, 4 px in from its left side; matching that point
    // ties the fill to this button and not to another active one.
    if (o.name == "fill_path" && o.s[0] == "#d3e3fd" && o.f[0] == bold.x + 4 && o.f[1] == bold.y) filled = true;
    if (o.name == "text" && o.s[0] == "B" && o.s[2] == "#0b57d0") glyph = true;
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(glyph);
  // With three characters selected, cut becomes a real button, but only once the regions are
  // painted again.
  t.select({0, 0}, {0, 3});
  t.paint();
  EXPECT_EQ(kind_of("cut"), ActKind::Button);
}

TEST(ChromePaint, ViewingShowsOnlyTheNoticeAndEditButton) {
  Chrome t;
  t.c.set_view_mode(true, t.ed);
  // The menu is set after the switch to viewing, so the switch cannot have closed it and the paint
  // has to cope with one being open.
  t.c.menu = DocChrome::Menu{0, 10, 10};
  std::vector<doc_test::Op>& ops = t.paint();
  EXPECT_EQ(t.c.page_top(), 32);
  bool notice = false, edit = false;
  for (const auto& o : ops) {
    notice |= o.name == "text" && o.s[0] == "Viewing · read-only";
    edit |= o.name == "text" && o.s[0] == "Edit" && o.s[2] == "#ffffff";
  }
  EXPECT_TRUE(notice && edit);
  for (auto& [r, a] : t.c.hits) EXPECT_NE(a.kind, ActKind::Tab);
  for (auto& [r, a] : t.c.hits) EXPECT_NE(a.kind, ActKind::Button);
}

TEST(ChromePaint, TooltipStaysInsideAndFlipsInTheLowerHalf) {
  Chrome t;
  t.paint();
  const docui::Rect mode = t.rect_of({ActKind::ModeToggle, 0, {}});
  t.c.pointer_move(mode.x + 2, mode.y + 2);
  // The first paint supplied the region to point at; this one draws the tooltip, as the last
  // operation. The result is a reference to the canvas's list, which the next paint refills, so
  // tip must be read before then.
  std::vector<doc_test::Op>& ops = t.paint();
  const doc_test::Op& tip = ops.back();
  EXPECT_EQ(tip.s[0], "Back to View mode (Ctrl+Shift+E)");
  // The box begins 7 px left of the text and is the text's width plus 14 wide. Its right edge must
  // stay 4 px inside the 1280 px view; the 0.01 allows for float rounding.
  EXPECT_LE(tip.f[0] - 7 + fonts().shape("11px sans-serif", tip.s[0]).width + 14, 1280 - 4 + 0.01f);
  // The box sits 4 px below the button and the text is placed 15 px below the top of the box.
  EXPECT_EQ(tip.f[1], mode.y + mode.h + 4 + 15);
  const docui::Rect zoom = t.rect_of({ActKind::ZoomIn, 0, {}});
  t.c.pointer_move(zoom.x + 2, zoom.y + 2);
  // Near the bottom of the view the box starts 26 px above the button instead, with the same 15 px
  // down to the text.
  EXPECT_EQ(t.paint().back().f[1], zoom.y - 26 + 15);
}

}  // namespace
}  // namespace chrome_test

namespace chrome_test {
namespace {

// Compares the whole string of a text operation, so a longer text that merely contains the wanted
// words does not count.
bool drew(const std::vector<doc_test::Op>& ops, std::string_view text) {
  for (const auto& o : ops)
    if (o.name == "text" && o.s[0] == text) return true;
  return false;
}

TEST(ChromeStatusLine, PageWordsAndMessagesWithTheirExpiry) {
  Chrome t;
  t.ed = editor::Editor::from_source(views::welcome_doc());
  EXPECT_TRUE(drew(t.paint(), "16 words"));
  EXPECT_TRUE(drew(t.canvas.ops, "Page 1 of 1"));
  EXPECT_TRUE(drew(t.canvas.ops, "100%"));
  // The press switches the count from words to characters, and the choice shows in the next paint.
  t.press({ActKind::CountToggle, 0, {}});
  EXPECT_EQ(t.ed.stats().chars, 87u);
  EXPECT_TRUE(drew(t.paint(), "87 characters"));
  // A message lasts five seconds: at 4900 ms it is still drawn, at 5000 ms it is gone. Time keeps
  // running between this line and the paint, so the first case has 100 ms to spare.
  t.c.status = {{"Saved", docui::Clock::now() - std::chrono::milliseconds(4900)}};
  EXPECT_TRUE(drew(t.paint(), "Saved"));
  t.c.status = {{"Saved", docui::Clock::now() - std::chrono::milliseconds(5000)}};
  EXPECT_FALSE(drew(t.paint(), "Saved"));
  // The armed painter's hint takes the message's place.
  t.c.status = {{"Saved", docui::Clock::now()}};
  // The message was set just now, so its age cannot be what hides it.
  t.c.painter = model::Marks{};
  EXPECT_FALSE(drew(t.paint(), "Saved"));
  EXPECT_TRUE(drew(t.canvas.ops, "Format Painter: select text to apply · Esc to cancel"));
}

TEST(ChromeStatusLine, FindCountAndNoResults) {
  Chrome t;
  t.c.open_find(false, t.ed);
  // An empty search is not reported as a failed one.
  EXPECT_FALSE(drew(t.paint(), "No results"));
  t.c.type_text("zzz", t.ed);
  EXPECT_TRUE(drew(t.paint(), "No results"));
  // This key press has to clear the whole of zzz, or the next word typed would be added to it and
  // match nothing.
  t.c.key("Backspace", Mods{false, false, true}, t.ed);
  t.c.type_text("alpha", t.ed);
  t.ed.sel.anchor = t.ed.sel.focus = model::Pos{1, 11};  // after the last match: the first is current
  // The selection was moved by hand, so the search is run again to work out the current match.
  // Nothing follows the caret, and the count wraps round to 1 of 3.
  t.c.refind(t.ed, true);
  EXPECT_TRUE(drew(t.paint(), "1/3"));
}

}  // namespace
}  // namespace chrome_test
