/*
 * Checks the lexer, which colours one line at a time: lex_line takes a line and the state it
 * starts in, and returns the spans and the state for the next line. The table tests turn spans
 * into readable text and compare that, first for lone lines, then for runs where the state is
 * handed on. The last test does the same through the state cache of a CodeView, which has to agree
 * with lexing from the top after every edit.
 */
#include <gtest/gtest.h>

#include <random>

#include "views/code/code_view.h"
#include "views/code/columns.h"
#include "views/code/lexer.h"

using namespace views::code;

namespace {

const char* name(uint8_t c) {
  // Indexed by the span's class number, so the order must follow the class values; a number beyond
  // the table prints as "?".
  static const char* names[] = {"plain", "punct", "tag", "attr", "str",  "comment",
                                "kw",    "lit",   "num", "func", "prop", "ent"};
  return c < 12 ? names[c] : "?";
}

// Spans as "class:text" pieces joined by blanks, for readable expectations.
std::string show(std::string_view line, const std::vector<Span>& spans) {
  std::string out;
  // Only text covered by a span appears. Plain names and blanks have none, which is why the x in
  // "if (x)" is missing from the expectation.
  for (auto& s : spans) {
    if (!out.empty()) out += ' ';
    out += name(s.cls);
    out += ':';
    out += line.substr(s.start, s.end - s.start);
  }
  return out;
}

St mode(Lang lang) { return start_state(lang); }

}  // namespace

// Each row starts in its language's initial state. A keyword after a dot loses its colour, and a
// name counts as a function when a parenthesis follows, even after a blank. An unclosed quote runs
// to the line end. Script and style tags switch language and back within one line, in any letter
// case, but a self-closed script tag does not switch.
TEST(Lexer, SingleLines) {
  struct Case {
    Lang lang;
    std::string line;
    std::string spans;
  } cases[] = {
      {Lang::Js, "if (x) foo(1);", "kw:if punct:( punct:) func:foo punct:( num:1 punct:) punct:;"},
      {Lang::Js, "obj.default", "punct:."},
      {Lang::Js, "obj.then (", "punct:. func:then punct:("},
      {Lang::Js, "let s = 'a\\'b' + \"c", "kw:let punct:= str:'a\\'b' punct:+ str:\"c"},
      {Lang::Js, "0x1F 1e10 1_000 3.14 .5", "num:0x1F num:1e10 num:1_000 num:3.14 num:.5"},
      {Lang::Js, "return this // done", "kw:return lit:this comment:// done"},
      {Lang::Js, "$x = café()", "punct:= func:café punct:( punct:)"},
      {Lang::Html, "<script>let a = 1;</script>",
       "punct:< tag:script punct:> kw:let punct:= num:1 punct:; punct:</ tag:script punct:>"},
      {Lang::Html, "<SCRIPT>x()</Script>",
       "punct:< tag:SCRIPT punct:> func:x punct:( punct:) punct:</ tag:Script punct:>"},
      {Lang::Html, "<script/>x()", "punct:< tag:script punct:/>"},
      {Lang::Html, "<a href=\"x\" b=c>", "punct:< tag:a attr:href punct:= str:\" str:x\" attr:b punct:= str:c punct:>"},
      {Lang::Html, "&amp; &#160; & b; &averyveryverylong;", "ent:&amp; ent:&#160;"},
      {Lang::Html, "<!DOCTYPE html>", "comment:<!DOCTYPE html>"},
      {Lang::Html, "<!-->x", "comment:<!-- comment:>x"},
      {Lang::Html, "<style>a{color:red}</style>",
       "punct:< tag:style punct:> tag:a punct:{ prop:color punct:: lit:red punct:} punct:</ tag:style punct:>"},
      {Lang::Css, "a:hover {", "tag:a punct:: tag:hover punct:{"},
      {Lang::Css, "@media .box #main", "kw:@media attr:.box attr:#main"},
      {Lang::Css, "} }", "punct:} punct:}"},
      {Lang::Plain, "if (x) { }", ""},
  };
  for (auto& c : cases) {
    Lexed l = lex_line(c.line, mode(c.lang));
    EXPECT_EQ(show(c.line, l.spans), c.spans) << c.line;
  }
}

TEST(Lexer, CssDeclarations) {
  St st = mode(Lang::Css);
  // Depth 1 means inside a rule. At depth 0 the same "color:" would be read as a selector, as
  // "a:hover" is above.
  st.depth = 1;
  std::string line = "color: rgb(0,0,0) !important; margin: -2px .5s 50% #fff;";
  EXPECT_EQ(show(line, lex_line(line, st).spans),
            "prop:color punct:: func:rgb num:0 num:0 num:0 kw:!important punct:; prop:margin punct:: num:-2px "
            "num:.5s num:50% num:#fff punct:;");
  // A stray closing brace at depth 0 keeps the depth at 0.
  EXPECT_EQ(lex_line("}", mode(Lang::Css)).end.depth, 0);
}

TEST(Lexer, StateCrossesLines) {
  struct Case {
    Lang lang;
    std::vector<std::string> lines;
    std::string last_spans;
    uint8_t end_mode;
  } cases[] = {
      {Lang::Js, {"x = `a", "b` + 1"}, "str:b` punct:+ num:1", Js},
      {Lang::Js, {"/* a", "b */ c"}, "comment:b */", Js},
      {Lang::Js, {"/* a"}, "comment:/* comment: a", JsComment},
      {Lang::Html, {"<a href=\"x", "y\">"}, "str:y\" punct:>", HtmlText},
      {Lang::Html, {"<script>", "if (a) {", "</script>"}, "punct:</ tag:script punct:>", HtmlText},
      {Lang::Html, {"<style>", "p { margin: 0 }"}, "tag:p punct:{ prop:margin punct:: num:0 punct:}", Css},
  };
  for (auto& c : cases) {
    St st = mode(c.lang);
    Lexed l;
    for (auto& line : c.lines) {
      l = lex_line(line, st);
      st = l.end;
    }
    // Only the last line's spans are compared; the earlier lines matter through the state they
    // pass on.
    EXPECT_EQ(show(c.lines.back(), l.spans), c.last_spans) << c.lines.back();
    EXPECT_EQ(st.mode, c.end_mode) << c.lines.back();
  }
  St html = mode(Lang::Html);
  Lexed l = lex_line("<a href=\"x", html);
  EXPECT_EQ(l.end.quote, '"');
  // An empty line has to hand on the whole state, including the open quote, or an attribute value
  // could not continue past it.
  EXPECT_EQ(lex_line("", l.end).end, l.end);
  EXPECT_TRUE(lex_line("", l.end).spans.empty());
}

// Colouring through the cache after random edits gives the same states as lexing from the top.
TEST(Lexer, CacheMatchesFreshLexing) {
  std::mt19937 rng(3);
  std::string text = "<html>\n<style>\np { color: red }\n/* x\n*/\n</style>\n<script>\nlet a = `t\n";
  text += "u`;\n/* c\nd */ f(1)\n</script>\n<!-- n\n-->\n<p a=\"q\nr\">&amp;</p>\n";
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, text, true);
  static const char* edits[] = {"/*", "*/", "`", "<script>", "</script>", "\"", "<!--", "-->", "{", "}", "\n", "x"};
  for (int step = 0; step < 400; ++step) {
    // Asking for a random line first fills the cache to a varying depth, so the edit can land
    // before, at or beyond the end of the cached part.
    v.state_at(rng() % (v.lines.size() + 1));
    size_t line = rng() % v.lines.size();
    v.caret = v.anchor = {line, floor_boundary(v.lines[line], rng() % (v.lines[line].size() + 1))};
    // Most pieces open or close something, so one insertion can change the state of many lines
    // below it; a line break also shifts their numbers.
    v.insert_raw(edits[rng() % 12]);
    size_t n = v.lines.size();
    St st = start_state(Lang::Html);
    // state_at(i) is the state before line i, so n lines have n + 1 states, the last one being the
    // state after the text.
    for (size_t i = 0; i <= n; ++i) {
      ASSERT_EQ(v.state_at(i), st) << "step " << step << " line " << i;
      if (i < n) st = lex_line(v.lines[i], st).end;
    }
  }
}
