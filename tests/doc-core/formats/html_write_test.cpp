/*
 * Builds small documents in memory and compares the HTML written for them with exact strings, so
 * attribute order, tag nesting and line breaks between blocks are all fixed here. Most cases go
 * through body(), which wraps a list of blocks in a document and writes it without the header
 * comment; the header, the per-block lines and the two escapers are called directly. The
 * expectations also record what the writer leaves out, such as formatting that a block kind does
 * not carry.
 */
#include <gtest/gtest.h>

#include "doc-core/html_write.h"
#include "doc_builders.h"

namespace {

using namespace fmt_test;
using model::ListKind;
using model::PType;

// Takes the blocks by value, so callers can pass brace lists or the entries of a case table and
// the originals stay unchanged.
std::string body(std::vector<model::Block> blocks) { return html::to_body(doc(std::move(blocks))); }

// A document without blocks and one with a single empty paragraph write the same body, so the text
// does not tell them apart.
TEST(HtmlWrite, SourceHeaderAndEmptyDocument) {
  model::Doc d;
  EXPECT_EQ(html::to_source(d), "<!--vorn:doc {\"title\":\"\",\"size\":\"a4\"}-->\n<p><br></p>");
  d = doc({para("")}, "Plan");
  EXPECT_EQ(html::to_source(d), "<!--vorn:doc {\"title\":\"Plan\",\"size\":\"a4\"}-->\n<p><br></p>");
  d.title = "say \"hi\" & <b>-->";
  d.page = model::PageSize::Letter;
  EXPECT_EQ(html::head_line(d),
            "<!--vorn:doc {\"title\":\"say \\\"hi\\\" & \\u003cb\\u003e--\\u003e\",\"size\":\"letter\"}-->");
}

TEST(HtmlWrite, Paragraphs) {
  model::Marks bold;
  bold.bold = true;
  model::Para styled = para("x");
  styled.line_height = 1.5f;
  // Indents are written as whole pixels, so 47.6 becomes margin-left:48px.
  styled.indent = 47.6f;
  styled.align = model::Align::Center;
  model::Para near = para("y");
  near.line_height = 1.1505f;
  model::Para pre = para("a  b\tc", PType::Pre);
  // Alignment and indent are set here only to show that a preformatted block outside a list writes
  // neither.
  pre.align = model::Align::Right;
  pre.indent = 10;
  // A paragraph of plain blanks or line breaks collapses to a lone <br>, but a marked blank or a
  // no-break space counts as content. A trailing line break is written as two <br>, because a
  // browser does not show a final one as an empty line; an empty run after it changes nothing.
  const std::pair<model::Para, const char*> cases[] = {
      {para("   "), "<p><br></p>"},
      {para("\n\n"), "<p><br></p>"},
      {para({txt(" ", bold)}), "<p><strong> </strong></p>"},
      {para("\xC2\xA0"), "<p>&nbsp;</p>"},
      {para("a\nb"), "<p>a<br>b</p>"},
      {para("a\n"), "<p>a<br><br></p>"},
      {para({txt("a\n"), txt("")}), "<p>a<br><br></p>"},
      {para("<&>\"'\x01"), "<p>&lt;&amp;&gt;\"'\x01</p>"},
      {para("T", PType::H1), "<h1>T</h1>"},
      {para("T", PType::H4), "<h4>T</h4>"},
      {para("T", PType::Quote), "<blockquote>T</blockquote>"},
      {pre, "<pre>a  b\tc</pre>"},
      {styled, "<p style=\"text-align:center;line-height:1.5;margin-left:48px\">x</p>"},
      {near, "<p>y</p>"},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(body({p}), want);
}

// The link is the outermost element and the colour span the innermost. Runs with the same link
// share one <a> even when their other marks differ, so "y" closes the bold and italic but not the
// anchor.
TEST(HtmlWrite, RunMarksAndLinks) {
  model::Marks m;
  m.bold = m.italic = true;
  m.color = "red";
  m.link = "u";
  model::Marks plain_link;
  plain_link.link = "u";
  EXPECT_EQ(body({para({txt("x", m)})}),
            "<p><a href=\"u\"><strong><em><span style=\"color:red\">x</span></em></strong></a></p>");
  EXPECT_EQ(body({para({txt("x", m), txt("y", plain_link)})}),
            "<p><a href=\"u\"><strong><em><span style=\"color:red\">x</span></em></strong>y</a></p>");

  model::Marks all;
  all.bold = all.italic = all.underline = all.strike = all.sup = all.sub = all.code = true;
  all.color = "#123";
  all.background = "rgb(1, 2, 3)";
  all.size = 10.5f;
  // The style attribute is delimited by double quotes, so double quotes in a font name turn into
  // single ones, while "&" is escaped as in other attribute values.
  all.font = "My \"Font\" & Co";
  all.link = "https://e.com/?a=1&b=\"2\"";
  EXPECT_EQ(body({para({txt("z", all)})}),
            "<p><a href=\"https://e.com/?a=1&amp;b=&quot;2&quot;\"><strong><em><u><s><sup><sub><code>"
            "<span style=\"color:#123;background-color:rgb(1, 2, 3);font-size:10.5pt;font-family:My 'Font' &amp; Co\">"
            "z</span></code></sub></sup></s></u></em></strong></a></p>");

  // Two different links with an unlinked run between them give two separate anchors.
  model::Marks other = plain_link;
  other.link = "v";
  EXPECT_EQ(body({para({txt("a", plain_link), txt("b"), txt("c", other)})}),
            "<p><a href=\"u\">a</a>b<a href=\"v\">c</a></p>");
}

TEST(HtmlWrite, Images) {
  model::Marks bold_link;
  bold_link.bold = true;
  bold_link.link = "/l";
  // An empty alt text or an absent width leaves its attribute out altogether. Of the marks on an
  // image run only the link is written; the bold set above does not show.
  auto img = [](std::string src, std::string alt, std::optional<std::uint32_t> w) {
    model::Img i;
    i.src = std::move(src);
    i.alt = std::move(alt);
    i.width = w;
    return i;
  };
  EXPECT_EQ(body({para({model::Run::image(img("x.png", "", std::nullopt))})}), "<p><img src=\"x.png\"></p>");
  EXPECT_EQ(body({para({model::Run::image(img("a\"b.png", "A & \"B\"", 320), bold_link)})}),
            "<p><a href=\"/l\"><img src=\"a&quot;b.png\" alt=\"A &amp; &quot;B&quot;\" width=\"320\"></a></p>");
}

TEST(HtmlWrite, Lists) {
  const ListKind B = ListKind::bullet, O = ListKind::ordered, C = ListKind::check;
  // A deeper list goes inside the item still open above it, so a jump from level 0 to 2 opens just
  // one list. With no item to hold it, each missing level becomes a list directly inside a list:
  // starting at level 2 opens three. A change of kind at level 0 starts a new block on its own
  // line, under an item it stays within that item, and the checked flag is written for check lists
  // only.
  const std::pair<std::vector<model::Block>, const char*> cases[] = {
      {{item("done", C, 0, true), item("open", C, 0)}, "<ul data-check><li data-checked>done</li><li>open</li></ul>"},
      {{item("a", B, 0, true)}, "<ul><li>a</li></ul>"},
      {{item("a", B, 0), item("b", B, 1), item("c", B, 0)}, "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"},
      {{item("a", B, 0), item("b", O, 0)}, "<ul><li>a</li></ul>\n<ol><li>b</li></ol>"},
      {{item("a", B, 1), item("b", B, 1)}, "<ul><ul><li>a</li><li>b</li></ul></ul>"},
      {{item("a", B, 0), item("b", B, 2)}, "<ul><li>a<ul><li>b</li></ul></li></ul>"},
      {{item("a", B, 2), item("b", B, 1)}, "<ul><ul><ul><li>a</li></ul><li>b</li></ul></ul>"},
      {{item("a", O, 2)}, "<ol><ol><ol><li>a</li></ol></ol></ol>"},
      {{item("a", C, 1, true)}, "<ul data-check><ul data-check><li data-checked>a</li></ul></ul>"},
      {{item("a", B, 0), item("b", O, 1), item("c", B, 1)},
       "<ul><li>a<ol><li>b</li></ol><ul><li>c</li></ul></li></ul>"},
      {{item("a", O, 0), item("b", C, 1, true), item("c", B, 0)},
       "<ol><li>a<ul data-check><li data-checked>b</li></ul></li></ol>\n<ul><li>c</li></ul>"},
      {{item("a", B, 0), para("x"), item("b", B, 0)}, "<ul><li>a</li></ul>\n<p>x</p>\n<ul><li>b</li></ul>"},
      // A change of kind at the lowest level of a list that starts indented keeps both kinds.
      {{item("a", B, 1), item("b", O, 1)}, "<ul><ul><li>a</li></ul><ol><li>b</li></ol></ul>"},
  };
  for (const auto& [blocks, want] : cases) EXPECT_EQ(body(blocks), want);

  // Alignment and indent of an item go on its <li>, not on the list around it.
  model::Para styled = item("s", B, 0);
  styled.align = model::Align::Right;
  styled.indent = 24;
  EXPECT_EQ(body({styled}), "<ul><li style=\"text-align:right;margin-left:24px\">s</li></ul>");
}

// A list item of another kind than body text writes that kind as the one element inside the item;
// the item's own attributes and its nested lists stay where they are for body text.
TEST(HtmlWrite, ListItemsKeepTheirKind) {
  const ListKind B = ListKind::bullet, O = ListKind::ordered, C = ListKind::check;
  // Works on a copy of the item, so only the paragraph kind differs from what the builder made.
  auto kind = [](model::Para p, PType t) {
    p.ptype = t;
    return p;
  };
  model::Para styled = kind(item("s", C, 0, true), PType::H2);
  styled.align = model::Align::Center;
  // The nested list follows the heading inside the same item, after </h1>. An empty heading still
  // gets its <br>, and a preformatted item writes its line break as <br>.
  const std::pair<std::vector<model::Block>, const char*> cases[] = {
      {{kind(item("Intro", O, 0), PType::H1), item("body", O, 1)},
       "<ol><li><h1>Intro</h1><ol><li>body</li></ol></li></ol>"},
      {{kind(item("", B, 0), PType::H3)}, "<ul><li><h3><br></h3></li></ul>"},
      {{kind(item("q", B, 0), PType::Quote), kind(item("a\nb", B, 0), PType::Pre), kind(item("d", B, 0), PType::H4)},
       "<ul><li><blockquote>q</blockquote></li><li><pre>a<br>b</pre></li><li><h4>d</h4></li></ul>"},
      {{styled}, "<ul data-check><li data-checked style=\"text-align:center\"><h2>s</h2></li></ul>"},
  };
  for (const auto& [blocks, want] : cases) EXPECT_EQ(body(blocks), want);
}

TEST(HtmlWrite, TablesAndSeparators) {
  model::Table t;
  model::Cell a;
  a.para = para("a");
  // A span of 1 is the HTML default and is not written.
  a.colspan = 1;
  model::Cell h;
  // Inside a cell the heading kind and the line height are dropped; alignment and background stay
  // and share one style attribute on the <th>.
  h.para = para("h", PType::H1);
  h.para.align = model::Align::Right;
  h.para.line_height = 2.f;
  h.header = true;
  h.background = "#eee";
  model::Cell span;
  span.para = para("");
  span.colspan = 2;
  span.rowspan = 3;
  span.background = "a\"b";
  t.rows = {{a, h}, {span}};
  // Blocks are joined by a line break, but a table is a single block and is written without breaks
  // between its rows.
  EXPECT_EQ(
      body({model::Separator{false}, model::Separator{true}, t}),
      "<hr>\n<hr data-page>\n<table><tbody><tr><td>a</td><th style=\"text-align:right;background-color:#eee\">h</th>"
      "</tr><tr><td colspan=\"2\" rowspan=\"3\" style=\"background-color:a&quot;b\"><br></td></tr></tbody></table>");
  // Gives one string per block, without the header and without trailing line breaks.
  EXPECT_EQ(html::to_lines(doc({para("a"), model::Separator{}, para("b")})),
            (std::vector<std::string>{"<p>a</p>", "<hr>", "<p>b</p>"}));
}

// Text keeps quotes and names the no-break space; attribute values escape the double quote and
// keep the no-break space as raw bytes. Neither touches the single quote, so esc_attr fits only
// values delimited by double quotes.
TEST(HtmlWrite, Escapers) {
  EXPECT_EQ(html::esc_text("<a href=\"x\">&'\xC2\xA0</a>"), "&lt;a href=\"x\"&gt;&amp;'&nbsp;&lt;/a&gt;");
  EXPECT_EQ(html::esc_attr("<\"&'\xC2\xA0>"), "&lt;&quot;&amp;'\xC2\xA0&gt;");
}

}  // namespace
