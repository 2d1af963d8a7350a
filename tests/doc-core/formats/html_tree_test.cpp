/*
 * Parses broken and well-formed HTML snippets and compares the resulting trees, as compact
 * strings, with literal expectations. tree() passes the input to html::parse_tree, takes the
 * returned root element and prints its children through dump and dump_children, which call each
 * other down the tree. Other cases bound the depth of nesting, check character references both in
 * text and in attribute values, where the rules differ, and check that a copied element survives
 * the tree it came from.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc-core/html_entities.h"
#include "doc-core/html_tree.h"

namespace {

// Compact form of a tree: texts in quotes, elements as tag[name=value,...](children).
std::string dump(const html::Node& n);

// Prints siblings with nothing between them, so neighbouring text nodes stay visible as separate
// quoted strings: "a < b" expects three texts, "a""<"" b", and a parser that merged them would
// fail. The tag of the element passed in is not printed, which is why the root does not show in
// the expectations.
std::string dump_children(const html::El& e) {
  std::string out;
  for (const html::Node& c : e.children) out += dump(c);
  return out;
}

// A node without text is taken to be an element, and el() is dereferenced on that ground.
// Attributes print in stored order, an empty value as "b=". Nothing is escaped, so a quote inside
// a value appears bare, as in p[title="A].
std::string dump(const html::Node& n) {
  if (const html::Text* t = n.text()) return "\"" + t->text + "\"";
  const html::El& e = *n.el();
  std::string out = e.tag;
  if (!e.attrs.empty()) {
    out += '[';
    for (std::size_t i = 0; i < e.attrs.size(); ++i) {
      if (i) out += ',';
      out += e.attrs[i].first + "=" + e.attrs[i].second;
    }
    out += ']';
  }
  // Parentheses appear only around existing children, so an element that was closed at once
  // ("div") differs from one that took the following text ("div("y")").
  if (!e.children.empty()) out += "(" + dump_children(e) + ")";
  return out;
}

// The root is a temporary that lives until the full expression ends, long enough for the dump to
// be built as an independent string.
std::string tree(std::string_view html) { return dump_children(html::parse_tree(html)); }

TEST(HtmlTree, RepairsAndDrops) {
  // Some pairs differ by one character. In "<div x=1/>" the slash belongs to the unquoted value,
  // so the div stays open and takes "y"; with a space before it the slash closes the div. The
  // first of two equal attribute names wins after lowercasing: "b c=1 b=2 C=3" leaves b empty and
  // c=1. A start tag cut off by the end of input comes back as text, while an unfinished end tag,
  // comment or declaration vanishes.
  const std::pair<const char*, const char*> cases[] = {
      {"a < b", R"("a ""<"" b")"},
      {"<P CLASS=X>", "p[class=X]"},
      {"<p>a<p>b", R"(p("a")p("b"))"},
      {"<p>a<div>b</div>", R"(p("a")div("b"))"},
      {"<li>a<p>b<li>c", R"(li("a"p("b"))li("c"))"},
      {"<table><tr><td>a<td>b</table>", R"(table(tr(td("a")td("b"))))"},
      {"<table><tr><td>a<tr><td>b</table>", R"(table(tr(td("a"))tr(td("b"))))"},
      {"<tr><th>a<td>b<th>c", R"(tr(th("a")td("b")th("c")))"},
      {"<ul><li>a<ul><li>b</ul><li>c</ul>", R"(ul(li("a"ul(li("b")))li("c")))"},
      {"<br/>x", R"(br"x")"},
      {"<br>x", R"(br"x")"},
      {"<br></br>x", R"(br"x")"},
      {"<div/>x", R"(div"x")"},
      {"<div x=1/>y", R"(div[x=1/]("y"))"},
      {"<div x=1 />y", R"(div[x=1]"y")"},
      {"<script>if (a<b) {}</script>x", R"("x")"},
      {"<SCRIPT>a</sCrIpT >x", R"("x")"},
      {"<video/>a</video>b", R"("b")"},
      {"<style>p{}", ""},
      {"<!-- note -->x", R"("x")"},
      {"<!---->x", R"("x")"},
      {"<!-- a -- b -->x", R"("x")"},
      {"<!-- open", ""},
      {"<!DOCTYPE html>x", R"("x")"},
      {"<?xml version?>x", R"("x")"},
      {"<!x", ""},
      {"<a href='x>y'>t</a>", R"(a[href=x>y]("t"))"},
      {"<a href=\"a/b\">t</a>", R"(a[href=a/b]("t"))"},
      {"x<a href='x", R"("x""<a href='x")"},
      {"x<b", R"("x""<b")"},
      {"<a b c=1 b=2 C=3>", "a[b=,c=1]"},
      {"<a \"x\" =y>", "a[x=,y=]"},
      {"<i>a</b>b</i>", R"(i("a""b"))"},
      {"</ p>", R"("<""/ p>")"},
      {"</>", R"("<""/>")"},
      {"<3", R"("<""3")"},
      {"<", R"("<")"},
      {"</x", ""},
      {"<p>&lt;&amp;lt;</p>", R"(p("<&lt;"))"},
      {"<p title=\"&quot;&#65;\">", "p[title=\"A]"},
      {"<b><i>a</b>c", R"~(b(i("a"))"c")~"},
      {"<p>a<li>b", R"(p("a"li("b")))"},
      {"<div><p>a</div>b", R"~(div(p("a"))"b")~"},
      {"<o:p>x</o:p>", R"(o:p("x"))"},
      {"<h1>a<h2>b", R"(h1("a"h2("b")))"},
  };
  // One assertion line serves the whole table, so the streamed input is what identifies a failing
  // case.
  for (const auto& [in, want] : cases) EXPECT_EQ(tree(in), want) << "input: " << in;
}

TEST(HtmlTree, EmptyCommentsDoNotSwallowTheRest) {
  // "<!-->" and "<!--->" end where they stand, as browsers read them.
  EXPECT_EQ(tree("<!-->x"), R"("x")");
  // The element after the comment shows that markup, not just plain text, is parsed again from
  // there on.
  EXPECT_EQ(tree("<!--->x<b>y</b>"), R"("x"b("y"))");
}

// Elements opened below depth 400 are kept but cannot hold content: they become empty siblings
// inside the 400th div, and text that follows goes to that div as well.
TEST(HtmlTree, NestingIsBounded) {
  std::string in;
  for (int i = 0; i < 500; ++i) in += "<div>";
  in += "x";
  // One hundred more end tags than start tags: the surplus must be ignored, and "after" must land
  // beside the outermost div rather than inside it.
  for (int i = 0; i < 600; ++i) in += "</div>";
  in += "after";
  html::El root = html::parse_tree(in);
  const html::El* e = &root;
  int depth = 0;
  while (!e->children.empty() && e->children[0].el()) {
    e = e->children[0].el();
    ++depth;
    // The 400th div has an empty div as its own first child, so without this stop the walk would
    // step into it and count 401.
    if (depth == 400) break;
  }
  EXPECT_EQ(depth, 400);
  // The innermost open div holds the other 100 as empty children, then the text.
  ASSERT_EQ(e->children.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(e->children[i].el("div") && e->children[i].el()->children.empty());
  EXPECT_EQ(e->children[100].text()->text, "x");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].text()->text, "after");

  // A million open tags keep the stack and the tree bounded.
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<b>";
  html::El big = html::parse_tree(deep);
  // The input holds no text, so the result is empty; what matters is that parsing, walking and
  // destroying the tree all finish.
  EXPECT_EQ(html::text_of(html::Node{std::move(big)}), "");
}

TEST(HtmlDecode, References) {
  // Numeric references accept a plus sign and leading zeros, but zero, a surrogate, a negative
  // number or a value above 0x10FFFF leaves the source text untouched. Decoding is a single pass:
  // "&amp;lt;" gives "&lt;" and not "<".
  const std::pair<const char*, const char*> cases[] = {
      {"&LT;&#65;&#x42;&#+67;", "<ABC"},
      {"&#0;", "&#0;"},
      {"&#xD800;", "&#xD800;"},
      {"&#-65;", "&#-65;"},
      {"&#x;", "&#x;"},
      {"&#;", "&#;"},
      {"&#+;", "&#+;"},
      {"&bogus;", "&bogus;"},
      {"&amp", "&"},
      {"&#1234567890;", "&#1234567890;"},
      {"&#x110000;", "&#x110000;"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#X+41;", "A"},
      {"&amp;lt;", "&lt;"},
      {"&nbsp;&Quot;&apos;&gt;", "\xC2\xA0\"'>"},
      {"a & b; c", "a & b; c"},
      {"&&amp;", "&&"},
      {"&;", "&;"},
      {"&#00000065;", "A"},
      {"x&", "x&"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(html::decode(in), want) << "input: " << in;
}

// Every name of the standard's table, the legacy ones also without ";", and the attribute rule.
TEST(HtmlDecode, NamedReferencesOfTheStandard) {
  auto refs = html::named_refs();
  EXPECT_EQ(refs.size(), 2125u);
  std::size_t legacy = 0;
  for (const html::NamedRef& r : refs) {
    // The surrounding "<" and ">" show that the decoder consumes exactly the reference and none of
    // its neighbours.
    ASSERT_EQ(html::decode("<&" + std::string(r.name) + ";>"), "<" + std::string(r.chars) + ">") << r.name;
    if (r.legacy) {
      ++legacy;
      ASSERT_EQ(html::decode("&" + std::string(r.name) + " x"), std::string(r.chars) + " x") << r.name;
    } else {
      // Without ";" only a shorter legacy name could be read, and in an attribute a letter or
      // digit follows it.
      ASSERT_EQ(html::decode_attr("&" + std::string(r.name) + " x"), "&" + std::string(r.name) + " x") << r.name;
    }
  }
  EXPECT_EQ(legacy, 106u);
  // Ignoring case needs the semicolon: "&Nbsp;" decodes while "&Amp " stays. In text a legacy name
  // may be a mere prefix, so "&notit;" becomes the not sign followed by "it;".
  const std::pair<const char*, const char*> cases[] = {
      {"Copyright &copy; 2001 &para;", "Copyright \xC2\xA9 2001 \xC2\xB6"},
      {"&CounterClockwiseContourIntegral;", "\xE2\x88\xB3"},  // the longest name
      {"&Lt;&LT;&Nbsp;&APOS;", "\xE2\x89\xAA<\xC2\xA0'"},     // the table first, then the old six in any case
      {"&copy2021 &notit; &notin;",
       "\xC2\xA9"
       "2021 \xC2\xAC"
       "it; \xE2\x88\x89"},                                           // the longest legacy name
      {"&fjlig;&nGt;&eacute", "fj\xE2\x89\xAB\xE2\x83\x92\xC3\xA9"},  // several characters
      {"&Copy &Amp &ZZZ; &;", "&Copy &Amp &ZZZ; &;"},
      {"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(html::decode(in), want) << "input: " << in;
  // In an attribute value a legacy name without ";" before "=" or a letter or digit stays.
  EXPECT_EQ(html::decode_attr("?a=1&copy=2&not3&amp;x&lt &copy;"), "?a=1&copy=2&not3&x< \xC2\xA9");
  // The same "&para=" is kept in the href and decoded in the text. "&eacute" in the title decodes
  // without a semicolon because the value ends right after it.
  html::El root = html::parse_tree("<a href=\"/p?x=1&para=2&amp;y\" title=\"&eacute\">&para=</a>");
  const html::El& a = *root.children.at(0).el();
  EXPECT_EQ(*a.attr("href"), "/p?x=1&para=2&y");
  EXPECT_EQ(*a.attr("title"), "\xC3\xA9");
  EXPECT_EQ(html::text_of(root.children.at(0)), "\xC2\xB6=");
}

// The lists of a parsed tree live in its root; a copied element owns its own and outlives it.
TEST(HtmlTree, CopiedElementOutlivesItsTree) {
  // Declared outside the block so that the root is destroyed before the dump; a copy still
  // pointing at the root's lists would then read freed memory.
  html::El copy;
  {
    html::El root = html::parse_tree("<div class=\"a long class name here\"><b>bold text that is long</b> tail</div>");
    copy = *root.children.at(0).el();
  }
  EXPECT_EQ(dump(html::Node{copy}), R"x(div[class=a long class name here](b("bold text that is long")" tail"))x");
}

// Text is gathered depth first in document order with no separator, so c inside i inside b comes
// between b and d.
TEST(HtmlTree, TextOfConcatenates) {
  html::El root = html::parse_tree("<p>a<b>b<i>c</i></b>d</p>");
  EXPECT_EQ(html::text_of(root.children[0]), "abcd");
}

}  // namespace
