// Painting: layout measures, what each line draws, selection, caret, header chips, and that only
// the visible part of the text is drawn.
#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "tests/support/recording_canvas.h"

using namespace code_test;

namespace {

class CodePaint : public CodeFixture {
 protected:
  std::vector<doc_test::Op> paint(CodeView& v, bool caret = true) {
    view_test::RecordingCanvas c;
    ViewCtx x = ctx();
    v.paint(x, c, caret);
    return c.ops;
  }
  // Texts drawn in the monospace font right of the gutter (no line numbers), as "text@x".
  std::vector<std::string> texts(CodeView& v) {
    std::vector<std::string> out;
    for (auto& op : paint(v))
      if (op.name == "text" && op.s[1] == v.font() && op.f[0] >= v.text_x() - 0.5f)
        out.push_back(op.s[0] + "@" + std::to_string(std::lround(op.f[0])));
    return out;
  }
};

std::string many_lines(size_t n, std::string_view line) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += '\n';
    s += line;
  }
  return s;
}

TEST_F(CodePaint, LayoutMeasures) {
  CodeView v = CodeView::build(Kind::Script, Lang::Js, many_lines(99, "x"), true);
  ViewCtx c = ctx();
  v.measure(c.fonts);
  EXPECT_EQ(v.font(), "13px monospace");
  EXPECT_GT(v.char_w, 5);
  EXPECT_EQ(v.line_h(), 20);
  const float g99 = v.gutter();
  EXPECT_EQ(g99, std::round(2 * v.char_w + 28));
  CodeView w = CodeView::build(Kind::Script, Lang::Js, many_lines(100, "x"), true);
  w.measure(c.fonts);
  EXPECT_EQ(w.gutter(), std::round(3 * w.char_w + 28));  // the third digit moves the text right
  EXPECT_EQ(v.area_h(), 564);

  auto cv = v.caret_view(c);
  ASSERT_TRUE(cv);
  EXPECT_EQ(cv->x, v.text_x());
  EXPECT_EQ(cv->y, 44);
  EXPECT_EQ(cv->h, 20);

  // The last line can scroll to the middle of the text area.
  EXPECT_EQ(v.max_scroll().second, 99 * 20 + 8 + 20 - 564 / 2.0f);
  v.scroll_by(0, 1e6f);
  EXPECT_EQ(v.scroll_y, v.max_scroll().second);
  v.scroll_by(-1e6f, -1e6f);
  EXPECT_EQ(v.scroll_x, 0);
  EXPECT_EQ(v.scroll_y, 0);

  v.font_size = 13.5f;
  EXPECT_EQ(v.font(), "13.5px monospace");
}

TEST_F(CodePaint, LinePieces) {
  CodeView v = CodeView::build(Kind::Script, Lang::Plain, "a\tb\n    \nx\xC3\xA9y", false);
  ViewCtx c = ctx();
  v.measure(c.fonts);
  auto at = [&](float col) { return std::to_string(std::lround(v.text_x() + col * v.char_w)); };
  // Tabs end a piece, blanks draw nothing, a non-ASCII character is drawn on its own.
  std::vector<std::string> want = {"a@" + at(0), "b@" + at(4), "x@" + at(0), "\xC3\xA9@" + at(1), "y@" + at(2)};
  EXPECT_EQ(texts(v), want);
}

TEST_F(CodePaint, ColoursByToken) {
  CodeView v = CodeView::build(Kind::Script, Lang::Js, "const x = 1;", true);
  std::vector<std::pair<std::string, std::string>> got;
  for (auto& op : paint(v))
    if (op.name == "text" && op.s[1] == v.font() && op.f[0] >= v.text_x()) got.emplace_back(op.s[0], op.s[2]);
  std::vector<std::pair<std::string, std::string>> want = {{"const", "#cf222e"}, {" x ", "#1f1f1f"}, {"=", "#6e7781"},
                                                           {" ", "#1f1f1f"},     {"1", "#0550ae"},   {";", "#6e7781"}};
  want.erase(want.begin() + 3);  // a blank piece is not drawn
  EXPECT_EQ(got, want);
}

TEST_F(CodePaint, SelectionRows) {
  CodeView v = marked_view(Kind::Script, Lang::Js, "l1\nab^cd\nxyz\n|q", false);
  ViewCtx c = ctx();
  v.focused = true;
  auto ops = paint(v);
  std::vector<std::vector<float>> sel;
  for (auto& op : ops)
    if (op.name == "rect" && op.s[0] == "rgba(47,111,236,0.22)") sel.push_back(op.f);
  ASSERT_EQ(sel.size(), 3u);
  const float cw = v.char_w, tx = v.text_x();
  EXPECT_FLOAT_EQ(sel[0][0], tx + 2 * cw);
  EXPECT_FLOAT_EQ(sel[0][2], 2.6f * cw);  // to the end of the text plus the line break
  EXPECT_FLOAT_EQ(sel[1][0], tx);
  EXPECT_FLOAT_EQ(sel[1][2], 3.6f * cw);
  EXPECT_FLOAT_EQ(sel[2][2], 0);                     // nothing visible on the last line
  for (auto& op : ops) EXPECT_NE(op.name, "caret");  // no caret with a selection
}

TEST_F(CodePaint, CaretAndCurrentLine) {
  CodeView v = marked_view(Kind::Script, Lang::Js, "ab\nc|d", true);
  auto ops = paint(v);
  auto carets = std::count_if(ops.begin(), ops.end(), [](auto& o) { return o.name == "caret"; });
  ASSERT_EQ(carets, 1);
  auto caret = *std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.name == "caret"; });
  EXPECT_EQ(caret.s[0], "#2f6fec");
  EXPECT_FLOAT_EQ(caret.f[0], std::round(v.text_x() + v.char_w) - 0.5f);
  EXPECT_FLOAT_EQ(caret.f[1], 36 + 8 + 20 + 2);
  EXPECT_FLOAT_EQ(caret.f[3], 16);
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](auto& o) {
    return o.name == "rect" && o.s[0] == "#f1f1f3" && o.f[1] == 64 && o.f[3] == 20;
  }));
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](auto& o) { return o.name == "caret"; }), 1);
  auto hidden = paint(v, false);
  EXPECT_FALSE(std::any_of(hidden.begin(), hidden.end(), [](auto& o) { return o.name == "caret"; }));
}

TEST_F(CodePaint, HeaderTextsAndChips) {
  CodeView page = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  std::vector<std::string> labels;
  for (auto& op : paint(page))
    if (op.name == "text" && op.s[1] != page.font()) labels.push_back(op.s[0]);
  EXPECT_EQ(labels, (std::vector<std::string>{"HTML page", "▶  Run in browser", "◉  View page   Ctrl+Shift+E"}));
  ASSERT_TRUE(page.run_chip && page.mode_chip);
  EXPECT_FLOAT_EQ(page.run_chip->x + page.run_chip->w, 800 - 12);
  EXPECT_FLOAT_EQ(page.mode_chip->x + page.mode_chip->w, page.run_chip->x - 8);

  CodeView fn = CodeView::build(Kind::Script, Lang::Js, "", true);
  fn.set_read_only(true);
  labels.clear();
  for (auto& op : paint(fn))
    if (op.name == "text" && op.s[1] != fn.font()) labels.push_back(op.s[0]);
  EXPECT_EQ(labels, (std::vector<std::string>{"Function · JavaScript", "View only",
                                              "Functions run on vornic.app — there is no local runtime"}));
  EXPECT_FALSE(fn.run_chip || fn.mode_chip);
  EXPECT_FALSE(fn.web_rect());
}

// As the view narrows, the chips of an HTML page never start left of the kind label's end + 12:
// first the mode chip drops its shortcut, then the run chip keeps only its symbol; the chips
// that take the pointer are the ones drawn.
TEST_F(CodePaint, HeaderChipsKeepClearOfTheKindLabelInNarrowViews) {
  const float left = 16 + fonts().shape("bold 12px sans-serif", "HTML page").width + 12;
  const std::vector<std::string> stages[] = {{"▶  Run in browser", "◉  View page   Ctrl+Shift+E"},
                                             {"▶  Run in browser", "◉  View page"},
                                             {"▶", "◉  View page"}};
  size_t stage = 0;
  for (float w = 900; w >= 296; w -= 4) {
    SCOPED_TRACE(w);
    CodeView page = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
    page.resize(w, 600);
    std::vector<std::string> chips;
    for (auto& op : paint(page))
      if (op.name == "text" && op.s[1] == "12px sans-serif") chips.push_back(op.s[0]);
    // Each step down keeps or shortens the labels, never lengthens them again.
    while (stage < 3 && chips != stages[stage]) ++stage;
    ASSERT_LT(stage, 3u) << "labels " << chips.size();
    ASSERT_TRUE(page.run_chip && page.mode_chip);
    EXPECT_GE(page.mode_chip->x, left);
    EXPECT_FLOAT_EQ(page.run_chip->x + page.run_chip->w, w - 12);
    ViewCtx c = ctx();
    EXPECT_EQ(page.hover(c, page.mode_chip->x + 2, 18), Cursor::Hand);
    EXPECT_EQ(page.hover(c, page.run_chip->x + page.run_chip->w - 2, 18), Cursor::Hand);
    EXPECT_EQ(page.hover(c, page.mode_chip->x - 2, 18), Cursor::Arrow);
  }
  EXPECT_EQ(stage, 2u);  // the narrowest content area still shows both chips
  // Narrower still, a chip that cannot keep clear is left out rather than drawn over the label.
  CodeView tiny = CodeView::build(Kind::HtmlPage, Lang::Html, "<p>", true);
  tiny.resize(150, 600);
  paint(tiny);
  EXPECT_FALSE(tiny.mode_chip);
  ASSERT_TRUE(tiny.run_chip);
  EXPECT_GE(tiny.run_chip->x, left);
  tiny.resize(100, 600);
  paint(tiny);
  EXPECT_FALSE(tiny.run_chip || tiny.mode_chip);
}

TEST_F(CodePaint, OnlyVisibleLinesAreDrawnAndLexed) {
  CodeView v = CodeView::build(Kind::Script, Lang::Js, many_lines(20000, "let a = 1;"), true);
  v.scroll_y = 20 * 10000;
  size_t drawn = texts(v).size();
  EXPECT_LT(drawn, 40u * 6);  // about 28 rows of a few pieces and a number each
  EXPECT_LT(v.states.size(), 10100u);

  // A minified line: what is drawn stops at the right edge and colours match a whole-line lex.
  std::string big = "var s = \"";
  big += std::string(200000, 'x');
  big += "\"; var t = 2;";
  CodeView m = CodeView::build(Kind::Script, Lang::Js, big, false);
  auto pieces = texts(m);
  ASSERT_GE(pieces.size(), 3u);
  size_t chars = 0;
  for (auto& p : pieces) chars += p.size();
  EXPECT_LT(chars, 400u);
  EXPECT_EQ(m.max_cols(), big.size());
  m.scroll_x = m.max_scroll().first;
  auto tail = texts(m);
  EXPECT_EQ(tail.back().substr(0, 1), ";");
}

TEST_F(CodePaint, PreviewDrawsHeaderOnly) {
  CodeView page = CodeView::build(Kind::HtmlPage, Lang::Html, "<h1>Hi</h1>", true);
  page.set_read_only(true);
  for (auto& op : paint(page)) EXPECT_NE(op.s.empty() ? "" : op.s[op.s.size() > 1 ? 1 : 0], page.font());
  EXPECT_EQ(page.mode_chip.has_value(), true);
  ViewCtx c = ctx();
  EXPECT_FALSE(page.caret_view(c));
}

}  // namespace

namespace {

// Scrolled sideways, a line draws from the first character that ends inside the view, with
// clusters kept whole at the edge.
TEST_F(CodePaint, ScrolledLinesStartAtTheFirstVisibleCluster) {
  struct Case {
    std::string line;
    std::vector<std::string> pieces;  // text@column
  } cases[] = {
      {"abcdefgh", {"efgh@4"}},
      {"abcde\xCC\x81"
       "fgh",
       {"e\xCC\x81@4", "fgh@5"}},                           // the mark stays with its letter
      {"abc\xE6\x97\xA5xyz", {"\xE6\x97\xA5@3", "xyz@5"}},  // a wide character ends inside
      {"ab\tcdef", {"cdef@4"}},
  };
  for (const Case& c : cases) {
    CodeView v = CodeView::build(Kind::Script, Lang::Plain, c.line, false);
    ViewCtx x = ctx();
    v.measure(x.fonts);
    v.resize(v.text_x() + 4 * v.char_w, 200);  // narrow, so that the short line can scroll
    v.scroll_x = 5 * v.char_w;
    std::vector<std::string> got;
    for (auto& op : paint(v))
      if (op.name == "text" && op.s[1] == v.font() && op.f[0] > v.gutter() - 14)  // right of the line numbers
        got.push_back(op.s[0] + "@" + std::to_string(std::lround((op.f[0] - v.text_x() + v.scroll_x) / v.char_w)));
    EXPECT_EQ(got, c.pieces) << c.line;
  }
}

}  // namespace

namespace {

// A minified line is lexed only as far as the view reaches, yet every drawn piece has the class a
// lex of the whole line gives it, also after scrolling on and after an edit.
TEST_F(CodePaint, AMinifiedLineColoursAsAWholeLexDoes) {
  std::string line;
  for (int i = 0; line.size() < 100000; ++i)
    line += "function f" + std::to_string(i) + "(a){return a+\"s" + std::to_string(i) + "\"/* c */+12;}";
  CodeView v = CodeView::build(Kind::Script, Lang::Js, line, false);
  ViewCtx x = ctx();
  v.measure(x.fonts);
  const char* colours[] = {"#1f1f1f", "#6e7781", "#116329", "#0550ae", "#0a3069", "#8c959f",
                           "#cf222e", "#0550ae", "#0550ae", "#8250df", "#953800", "#0550ae"};
  auto check = [&](const char* what) {
    Lexed whole = lex_line(v.lines[0], start_state(Lang::Js));
    int drawn = 0;
    for (auto& op : paint(v)) {
      if (op.name != "text" || op.s[1] != v.font() || op.f[0] < v.gutter()) continue;
      auto b = static_cast<size_t>(std::lround((op.f[0] - v.text_x() + v.scroll_x) / v.char_w));
      uint8_t cls = Plain;
      for (const Span& sp : whole.spans)
        if (sp.start <= b && b < sp.end) cls = sp.cls;
      EXPECT_EQ(op.s[2], colours[cls]) << what << " at " << b << ": " << op.s[0];
      ++drawn;
    }
    EXPECT_GT(drawn, 3) << what;
  };
  v.scroll_x = 50000 * v.char_w;
  check("middle");
  v.scroll_x += 300 * v.char_w;
  check("scrolled on");
  v.caret = v.anchor = {0, 50010};
  v.type_text(x, "\"");  // opens a string that runs to the next quote
  v.scroll_x = 50000 * v.char_w;
  check("after an edit");
}

}  // namespace
