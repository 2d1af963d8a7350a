/*
 * Checks how HTML text is read into document blocks, mostly by comparing the compact text that
 * show prints for the result. Fragments go through html::parse_body, and whole sources through
 * html::parse_source, which first takes title and page size from a leading marker comment and then
 * reads the rest as a body. The tables of cases move from blocks to inline marks, lists and
 * tables, and generated input then probes the limits on depth, rows and cells.
 */
#include <gtest/gtest.h>

#include "doc-core/html_read.h"
#include "doc_builders.h"

namespace {

using fmt_test::show;

// Parses a fragment and prints its blocks one to a line. Runs stand in square brackets with their
// marks after a bar, so a wrong split between runs shows up as well as wrong text.
std::string read(std::string_view html) { return show(html::parse_body(html)); }

TEST(HtmlRead, Fragments) {
  // Input without content still gives one empty paragraph. Outside pre, a run of line breaks and
  // tabs becomes one space while plain spaces are kept, so "\n  Hello" starts with three. One line
  // break at the end of a block is dropped: "a<br>" reads as "a", and "a<br><br>" keeps one. A
  // block inside a paragraph splits it, but inside a heading it only adds a line break. Alignment
  // on a div reaches its own text and not a paragraph within it.
  const std::pair<const char*, const char*> cases[] = {
      {"", "p:[]\n"},
      {"  \n ", "p:[]\n"},
      {"<!-- x -->", "p:[]\n"},
      {"Hello <b>world</b>", "p:[Hello ][world|b]\n"},
      {"<p>\n  Hello\n</p>", "p:[   Hello ]\n"},
      {"<p>a<div>b</div>c</p>", "p:[a]\np:[b]\np:[c]\n"},
      {"<h1>a<div>b</div></h1>", "h1:[a\nb]\n"},
      {"<span>a<p>b</p>c</span>", "p:[a]\np:[b]\np:[c]\n"},
      {"<div align=center style=\"margin-left:10px\">a</div>", "p align1 indent10.000000:[a]\n"},
      {"<div align=center><p>a</p></div>", "p:[a]\n"},
      {"<section align=center>a</section>", "p:[a]\n"},
      {"<h5>a</h5><h6>b</h6><blockquote>c</blockquote>", "h4:[a]\nh4:[b]\nquote:[c]\n"},
      {"<pre style=\"text-align:center\">a\r\n\tb\rc\n</pre>", "pre:[a\n\tb\nc]\n"},
      {"<p>a\r\n\t b</p>", "p:[a  b]\n"},
      {"<p></p><p><br></p>", "p:[]\np:[]\n"},
      {"<p>a<br></p>", "p:[a]\n"},
      {"<p>a<br><br></p>", "p:[a\n]\n"},
      {"<hr><hr data-page=\"no\">", "---\n---page\n"},
      {"x<hr>y", "p:[x]\n---\np:[y]\n"},
      {"<p>a</p> \n <p>b</p>", "p:[a]\np:[b]\n"},
      {"&nbsp;<p>a</p>", "p:[a]\n"},
      {"<html><head><title>T</title></head><body><p>a</p></body></html>", "p:[a]\n"},
      {"<p>a<table><tr><td>x</td></tr></table></p>", "p:[a]\ntable { <p:[x]> }\n"},
      {"<p style=\"line-height:2;color:red\">a</p>", "p lh2.000000:[a]\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read(in), want) << "input: " << in;
}

TEST(HtmlRead, InlineMarks) {
  // Neighbouring runs with equal marks are joined, as in "[yz]". A style can undo what the tag
  // sets, so bold with a normal weight is plain. Font sizes 1 to 7 are looked up and the plus sign
  // is skipped, so "+2" gives the size for 2, while 0, 8 and "-1" give none. An inner link
  // replaces the outer one, but a refused inner address leaves the outer link in force.
  const std::pair<const char*, const char*> cases[] = {
      {"<b style=\"font-weight: normal\">x</b>", "p:[x]\n"},
      {"<b style=\"font-weight:400\">x</b>", "p:[x]\n"},
      {"<b style=\"color:red\">x</b>", "p:[x|b|color=red]\n"},
      {"<strong>a</strong><i>b</i><em>c</em><u>d</u><ins>e</ins><s>f</s><del>g</del><strike>h</strike>",
       "p:[a|b][bc|i][de|u][fgh|s]\n"},
      {"<sup>a<sub>b</sub></sup><code>c</code><mark>d</mark>", "p:[a|sup][b|sub][c|code][d|bg=#ffff00]\n"},
      {"<span style=\"font-weight:bold\">x</span>", "p:[x|b]\n"},
      {"<span style=\"vertical-align:super\">x<sub>y</sub></span>", "p:[x|sup][y|sub]\n"},
      {"<font size=\"+2\" color=\"red\" face=\"Arial\">x</font>", "p:[x|color=red|size=10.000000|font=Arial]\n"},
      {"<font size=\"8\" style=\"font-style:italic\">x</font>", "p:[x|i]\n"},
      {"<font size=\"-1\">x</font><font size=\"7\">y</font>", "p:[x][y|size=36.000000]\n"},
      {"<font size=\"007\">x</font><font size=\"0\">y</font><font size=\"+\">z</font>", "p:[x|size=36.000000][yz]\n"},
      {"<a href=\"javascript:x\">t</a>", "p:[t]\n"},
      {"<a href=\"https://a\">t<a href=\"/b\">u</a><a href=\"data:x\">v</a></a>",
       "p:[t|link=https://a][u|link=/b][v|link=https://a]\n"},
      {"<img src=\"data:x\">", "p:[]\n"},
      {"<p><img src=\"/a.png\" width=\"640px\" alt=\"\"></p>", "p:[img /a.png]\n"},
      {"<p><img src=\"https://x/a.png\" width=\"0640\" alt=\"A\"></p>", "p:[img https://x/a.png w640 alt=A]\n"},
      {"<p><img src=\"/a.png\" width=\"12345\"></p>", "p:[img /a.png]\n"},
      {"<p><b><img src=\"/a.png\"></b>x</p>", "p:[img /a.png|b][x]\n"},
      {"<p>a<li>b</li>c</p>", "p:[a\nb\nc]\n"},
      {"<p><span>a</span><span>b</span></p>", "p:[ab]\n"},
      {"<p><b>a\n</b></p>", "p:[a |b]\n"},
      {"<p><b>a<br></b></p>", "p:[a|b]\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read(in), want) << "input: " << in;

  // 60 nested spans: the 49 outermost are read, the rest becomes plain text of their content.
  std::string in, want_marks;
  // Odd rounds open two elements, so the nesting is 90 deep and the "u" lies well past the limit.
  // Its text must survive while its underline is lost.
  for (int i = 0; i < 60; ++i) in += i % 2 ? "<b><i>" : "<span>";
  in += "t<u>x</u>";
  for (int i = 0; i < 60; ++i) in += i % 2 ? "</i></b>" : "</span>";
  std::vector<model::Block> b = html::parse_body(in);
  ASSERT_EQ(b.size(), 1u);
  // The text inside and outside the "u" ends up with equal marks and so forms a single run.
  ASSERT_EQ(b[0].as_para()->runs.size(), 1u);
  EXPECT_EQ(b[0].as_para()->runs[0].text, "tx");
  EXPECT_TRUE(b[0].as_para()->runs[0].marks.bold);
  EXPECT_FALSE(b[0].as_para()->runs[0].marks.underline);
}

TEST(HtmlRead, Lists) {
  // The number after the kind is the nesting level, and "x" marks a checked item. A plain ul
  // inside a check list is a check list too, but an ol is not, and data-checked has no effect in a
  // bullet list. Loose text in a list becomes an item of its own, while text after a nested list
  // joins the item it belongs to, giving "ac" before "b". Alignment on the list passes to its
  // items unless an item sets its own.
  const std::pair<const char*, const char*> cases[] = {
      {"<ul><li>a<ul><li>b</li></ul></li></ul>", "p bullet0:[a]\np bullet1:[b]\n"},
      {"<ol><li><p>x</p></li></ol>", "p ordered0:[x]\n"},
      {"<ul data-check><li data-checked>d</li><li>o</li></ul>", "p check0x:[d]\np check0:[o]\n"},
      {"<ul data-check><li><ol><li>n</li></ol></li></ul>", "p check0:[]\np ordered1:[n]\n"},
      {"<ul data-check><li>a<ul><li data-checked>b</li></ul></li></ul>", "p check0:[a]\np check1x:[b]\n"},
      {"<ul><li data-checked>a</li></ul>", "p bullet0:[a]\n"},
      {"<p>x</p><ul></ul>", "p:[x]\np bullet0:[]\n"},
      {"<ul><li>a</li></ul><ul></ul>", "p bullet0:[a]\n"},
      {"<ul><ul><li>a</li></ul></ul>", "p bullet1:[a]\n"},
      {"<ul>x<li>a</li> <b>y</b> </ul>", "p bullet0:[x]\np bullet0:[a]\np bullet0:[ ][y|b][ ]\n"},
      {"<ul style=\"text-align:center\"><li style=\"color:red;margin-left:8px\">a</li></ul>",
       "p bullet0 align1 indent8.000000:[a|color=red]\n"},
      {"<ul><li style=\"text-align:right\">a</li></ul>", "p bullet0 align2:[a]\n"},
      {"<ol><li>a<p>b</p></li></ol>", "p ordered0:[a\nb]\n"},
      {"<ul><li>a<ul><li>b</ul>c</li></ul>", "p bullet0:[ac]\np bullet1:[b]\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read(in), want) << "input: " << in;

  // The items are left open, so each list nests in the one before. Levels count from 0 and stop at
  // 8: item 7 has level 7, and items 8 to 11 all have level 8.
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += "<ul><li>" + std::to_string(i);
  std::vector<model::Block> b = html::parse_body(deep);
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(b[7].as_para()->list->level, 7);
  EXPECT_EQ(b[8].as_para()->list->level, 8);
  EXPECT_EQ(b[11].as_para()->list->level, 8);
}

TEST(HtmlRead, Tables) {
  // Spans print as columns x rows when one of them is above 1. A rowspan of 99 is taken, but 100,
  // "-1" and "2x" count as 1. Rows without cells are dropped, and a table left with no rows gives
  // no block. A cell takes alignment from its style and not from the align attribute. Blocks or a
  // table inside a cell are reduced to one paragraph.
  const std::pair<const char*, const char*> cases[] = {
      {"<table><tr><td colspan=\"3\">a</td><td colspan=\"0\">b</td></tr><tr></tr></table>",
       "table { <3x1 p:[a]> <p:[b]> }\n"},
      {"<table><tr><td align=\"center\">a</td><td style=\"text-align:center;background-color:#eee;color:red\">b</td>"
       "</tr></table>",
       "table { <p:[a]> <bg=#eee p align1:[b]> }\n"},
      {"<table><thead><tr><th rowspan=\"+2\">h</th></tr></thead><tbody><tr><td rowspan=\"99\">x</td>"
       "<td rowspan=\"100\" colspan=\"-1\">y</td><td colspan=\"2x\">z</td></tr></tbody></table>",
       "table { <th 1x2 p:[h]> } { <1x99 p:[x]> <p:[y]> <p:[z]> }\n"},
      {"<table><caption>c</caption>t<td>stray</td></table>", ""},
      {"<table></table>x", "p:[x]\n"},
      {"<table><tr><td><p>a</p><p>b</p></td></tr></table>", "table { <p:[a\nb]> }\n"},
      {"<table><tr><td><table><tr><td>in</td></tr></table></td></tr></table>", "table { <p:[in]> }\n"},
      {"<table><tbody><tbody><tr><td>a</td></tr></tbody></tbody></table>", "table { <p:[a]> }\n"},
  };
  for (const auto& [in, want] : cases) {
    std::string got = read(in);
    // An empty expected text stands for a table that vanished, which leaves the one empty
    // paragraph of an empty body.
    if (std::string(want).empty()) EXPECT_EQ(got, "p:[]\n") << "input: " << in;
    else EXPECT_EQ(got, want) << "input: " << in;
  }

  // Row 0 has no cells and the other 599 have 60 each, so both the row limit and the cell limit
  // are passed.
  std::string big = "<table>";
  for (int r = 0; r < 600; ++r) {
    big += "<tr>";
    for (int c = 0; c < (r == 0 ? 0 : 60); ++c) big += "<td>" + std::to_string(c) + "</td>";
    big += "</tr>";
  }
  big += "</table>";
  std::vector<model::Block> b = html::parse_body(big);
  ASSERT_TRUE(b[0].is_table());
  EXPECT_EQ(b[0].as_table()->rows.size(), 499u);  // the empty first row counts towards the 500
  // Only the first 50 of the 60 cells in a row are kept.
  EXPECT_EQ(b[0].as_table()->rows[0].size(), 50u);
}

TEST(HtmlRead, SourceText) {
  // White space before the marker is allowed.
  model::Doc d = html::parse_source("  <!--vorn:doc {\"title\":\"Plan\",\"size\":\"letter\"}-->\n<p>a</p>");
  EXPECT_EQ(d.title, "Plan");
  EXPECT_EQ(d.page, model::PageSize::Letter);
  EXPECT_EQ(show(d.blocks), "p:[a]\n");

  // The size is matched without regard to case, and the line may end in CR LF.
  d = html::parse_source("<!--vorn:doc {\"title\":\"T\",\"size\":\"A4\"}-->\r\n<p>a</p>");
  EXPECT_EQ(d.title, "T");
  EXPECT_EQ(d.page, model::PageSize::A4);
  EXPECT_EQ(show(d.blocks), "p:[a]\n");

  // A header that is not valid JSON, or is not an object as in the next case, is still removed
  // from the body. Title and size then keep their defaults.
  d = html::parse_source("<!--vorn:doc {title:1}-->\n<p>b</p>");
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(show(d.blocks), "p:[b]\n");

  d = html::parse_source("<!--vorn:doc [1]--><p>c</p>");
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(show(d.blocks), "p:[c]\n");

  // Fields are judged one by one: a title that is not a string is ignored, and "letter " with its
  // trailing space is no known size, so the page stays A4.
  d = html::parse_source("<!--vorn:doc {\"title\":7,\"size\":\"letter \"}-->\n<p>c</p>");
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(d.page, model::PageSize::A4);

  // The letter takes two bytes, so a limit counted in bytes would keep only half as many
  // characters.
  std::string long_title;
  for (int i = 0; i < 201; ++i) long_title += "ă";
  d = html::parse_source("<!--vorn:doc {\"title\":\"" + long_title + "\"}-->\n");
  EXPECT_EQ(model::char_len(d.title), 200u);
  EXPECT_EQ(show(d.blocks), "p:[]\n");

  // Without the marker the whole text is the body.
  d = html::parse_source("<p>x</p>");
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(show(d.blocks), "p:[x]\n");
  // The marker must match as a whole word. This one is an ordinary comment, so it is skipped and
  // the text after it is read.
  d = html::parse_source("<!--vorn:docs-->y");
  EXPECT_EQ(show(d.blocks), "p:[y]\n");
}

TEST(HtmlRead, HeaderWithoutItsEndKeepsTheBody) {
  // The header ends at the first line feed when its "-->" is missing.
  model::Doc d = html::parse_source("<!--vorn:doc {\"title\":\"T\",\"size\":\"letter\"}\n<p>a</p>\n<p>b</p>");
  EXPECT_EQ(d.title, "T");
  EXPECT_EQ(d.page, model::PageSize::Letter);
  EXPECT_EQ(show(d.blocks), "p:[a]\np:[b]\n");

  // Also when a later comment supplies a "-->" that cannot belong to the header.
  d = html::parse_source("<!--vorn:doc {\"title\":\"T\"\n<p>a</p><!-- c -->\n<p>b</p>");
  // The header is cut at the line feed, which leaves JSON without its closing brace, so no title
  // is read. Ending at the later "-->" would have swallowed the first paragraph.
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(show(d.blocks), "p:[a]\np:[b]\n");

  // A header with nothing after it is an empty document.
  d = html::parse_source("<!--vorn:doc {\"title\":\"T\"}");
  EXPECT_EQ(d.title, "T");
  EXPECT_EQ(show(d.blocks), "p:[]\n");
}

// A style text met again later in the same read gives the same marks, whatever element, block
// or table cell it sits in, and never those of another text.
TEST(HtmlRead, RepeatedStylesReadAlike) {
  // In the second case the same style text sits on three elements. The blue of the font element
  // and the bold of the "b" come from outside the style, so they must not carry over to the next
  // element. In the last case "COLOR:red" is a different text that gives the same mark.
  const std::pair<const char*, const char*> cases[] = {
      {"<span style=\"color:red\">a</span><span style=\"color:blue\">b</span><span style=\"color:red\">c</span>",
       "p:[a|color=red][b|color=blue][c|color=red]\n"},
      {"<span style=\"color:red\">a</span><font color=\"blue\" style=\"font-style:italic\">b</font>"
       "<b style=\"font-style:italic\">c</b><span style=\"font-style:italic\">d</span>",
       "p:[a|color=red][b|i|color=blue][c|b|i][d|i]\n"},
      {"<p><i style=\"color:red\">a</i></p><ul><li><u style=\"color:red\">b</u></li></ul>"
       "<table><tr><td><s style=\"color:red\">c</s></td></tr></table><p><span style=\"COLOR:red\">d</span></p>",
       "p:[a|i|color=red]\np bullet0:[b|u|color=red]\ntable { <p:[c|s|color=red]> }\np:[d|color=red]\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read(in), want) << "input: " << in;
}

TEST(HtmlRead, HasBlock) {
  // The root holds the top nodes in source order: a span with a paragraph two levels down, a span
  // with text only, and a bare text node.
  html::El root = html::parse_tree("<span><b><p>x</p></b></span><span>y</span>text");
  EXPECT_TRUE(html::has_block(root.children[0]));
  EXPECT_FALSE(html::has_block(root.children[1]));
  EXPECT_FALSE(html::has_block(root.children[2]));
}

TEST(HtmlRead, DeepBlockNestingTurnsInline) {
  // Containers past depth 47 are read as inline content, so their paragraphs join.
  std::string in;
  for (int i = 0; i < 60; ++i) in += "<section>";
  in += "<p>a</p><p>b</p>";
  std::vector<model::Block> b = html::parse_body(in);
  ASSERT_EQ(b.size(), 1u);
  // The line break between the two texts is all that remains of the paragraph boundary.
  EXPECT_EQ(b[0].as_para()->text(), "a\nb");
}

}  // namespace
