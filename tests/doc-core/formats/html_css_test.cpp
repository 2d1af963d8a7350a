/*
 * Checks how style text, colours and addresses from HTML are filtered and turned into document
 * fields. A style string goes through html::css, which keeps the accepted declarations for a list
 * of names, and the apply functions then write those pairs into a model::Para or model::Marks. The
 * later tests call the filters for colours, links and picture sources directly, then the UTF-8
 * text helpers that decide what counts as white space or a letter. The tests share no state beyond
 * the two small helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc-core/html_css.h"
#include "doc-core/html_text.h"

namespace {

// Joins the kept pairs in the order css returns them, so a comparison covers order as well as
// content. An empty result means that no declaration was accepted.
std::string decls(std::string_view style, html::Names names = html::kInlineNames) {
  std::string out;
  for (const auto& [n, v] : html::css(style, names)) out += n + "=" + v + ";";
  return out;
}

// Inline names come first, then block names, so that one table can test both kinds. The views do
// not own their text.
std::vector<std::string_view> all_names() {
  std::vector<std::string_view> n(html::kInlineNames.begin(), html::kInlineNames.end());
  n.insert(n.end(), html::kBlockNames.begin(), html::kBlockNames.end());
  return n;
}

TEST(HtmlCss, Declarations) {
  const auto all = all_names();
  // A repeated name keeps its last accepted value and takes that later place: color, font-size,
  // color gives font-size first. An empty or refused later value does not remove an earlier good
  // one, as "color:#abc;color:" shows. Values that mean the default, such as weight 400 or a
  // transparent background, give no pair. Numbers are matched by shape: 999.25pt passes but 1000px
  // and "10.px" do not, and line-height takes 1.15 but not 1.125.
  const std::pair<const char*, const char*> cases[] = {
      {"color: RED !important; color:blue", "color=blue;"},
      {"COLOR : Red", "color=Red;"},
      {"color:red;font-size:12pt;color:blue", "font-size=12pt;color=blue;"},
      {"color: red !IMPORTANT", "color=red;"},
      {"color: red ! important", ""},
      {"font-weight:400", ""},
      {"font-weight:normal", ""},
      {"font-weight:bold", "font-weight=bold;"},
      {"font-weight:300", ""},
      {"text-decoration:none", ""},
      {"background-color:transparent", ""},
      {"background-color: rgba(0, 0, 0, 0)", ""},
      {"background-color: rgb(1,  2,\t3)", "background-color=rgb(1, 2, 3);"},
      {"font-size:1.5em", ""},
      {"font-size: -2pt", ""},
      {"font-size:1000px", ""},
      {"font-size:999.25pt", "font-size=999.25pt;"},
      {"font-size:10.px", ""},
      {"font-size:12PT", ""},
      {"line-height:1.125", ""},
      {"line-height:normal", ""},
      {"line-height:150%", "line-height=150%;"},
      {"line-height:1.15", "line-height=1.15;"},
      {"line-height:10", ""},
      {"line-height:5%", ""},
      {"text-decoration: underline wavy red", "text-decoration=underline;"},
      {"text-decoration-line: line-through", "text-decoration=line-through;"},
      {"text-decoration: line-through  underline", "text-decoration=line-through underline;"},
      {"text-decoration: wavy", ""},
      {"text-align: Center", ""},
      {"text-align:start", "text-align=left;"},
      {"text-align:justify", "text-align=justify;"},
      {"background: url(x)", ""},
      {"background-color: url(x)", ""},
      {"color: expression(1)", ""},
      {"font-family: a/*b*/", ""},
      {"font-family: \"Times New Roman\", serif", "font-family='Times New Roman', serif;"},
      {"font-family: Arial\\", ""},
      {"font-family: Noto Sans CJK 日本", "font-family=Noto Sans CJK 日本;"},
      {"font-family: a.b", ""},
      {"font-style:italic", "font-style=italic;"},
      {"font-style:oblique", ""},
      {"vertical-align:super", "vertical-align=super;"},
      {"vertical-align:baseline", ""},
      {"margin-left:24pt", "margin-left=24pt;"},
      {"margin-left:-4px", ""},
      {"nonsense;;:;color", ""},
      {"color:#abc;color:", "color=#abc;"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(decls(in, all), want) << "style: " << in;
  // The list of names decides what is kept: color is a good declaration but not a cell name, and
  // an empty list keeps nothing.
  EXPECT_EQ(decls("color:red", html::kCellNames), "");
  EXPECT_EQ(decls("color:red", {}), "");
  EXPECT_TRUE(html::css(std::nullopt, all).empty());
}

TEST(HtmlCss, BlockDeclsAndApply) {
  using Attrs = std::vector<std::pair<std::string, std::string>>;
  // Starts from a default paragraph, so a field that no declaration sets shows its default.
  auto para = [](const Attrs& a) {
    model::Para p;
    html::apply_block_css(p, html::block_decls(a, {}));
    return p;
  };
  EXPECT_EQ(para({{"align", "CENTER"}}).align, model::Align::Center);
  EXPECT_EQ(para({{"align", "middle"}}).align, model::Align::Left);
  // The style wins over the align attribute when both are present.
  EXPECT_EQ(para({{"align", "right"}, {"style", "text-align:justify"}}).align, model::Align::Justify);
  // Indents are held in pixels: 24pt * 96 / 72 = 32. The next case, 900px, is held down to the
  // upper limit of 480.
  EXPECT_EQ(para({{"style", "margin-left:24pt"}}).indent, 32.f);
  EXPECT_EQ(para({{"style", "margin-left:900px"}}).indent, 480.f);
  EXPECT_EQ(para({{"style", "line-height:1.5"}}).line_height, 1.5f);
  EXPECT_EQ(para({{"style", "line-height:150%"}}).line_height, 1.5f);
  // A line height of 1.15 is stored as no value, whether written as a number or as a percentage.
  EXPECT_EQ(para({{"style", "line-height:115%"}}).line_height, std::nullopt);
  EXPECT_EQ(para({{"style", "line-height:1.15"}}).line_height, std::nullopt);
  EXPECT_EQ(para({{"style", "color:red"}}).align, model::Align::Left);  // not a block name

  // These pairs are written by hand and so skip the filter in css. The apply step must cope with
  // unreadable values itself: "x" clears the earlier line height of 2, "3em" leaves the indent at
  // 0, and "end" means right.
  model::Para p;
  p.line_height = 2.f;
  html::apply_block_css(p, {{"line-height", "x"}, {"margin-left", "3em"}, {"text-align", "end"}});
  EXPECT_EQ(p.line_height, std::nullopt);
  EXPECT_EQ(p.indent, 0.f);
  EXPECT_EQ(p.align, model::Align::Right);
}

TEST(HtmlCss, ApplyInline) {
  auto marks = [](std::string_view style) {
    model::Marks m;
    html::apply_inline_css(m, html::css(style, html::kInlineNames));
    return m;
  };
  // Sizes are held in points, rounded to two decimals: 16px * 0.75 = 12, 15px * 0.75 = 11.25, and
  // 10.333pt becomes 10.33.
  EXPECT_EQ(marks("font-size:12pt").size, 12.f);
  EXPECT_EQ(marks("font-size:16px").size, 12.f);
  EXPECT_EQ(marks("font-size:15px").size, 11.25f);
  EXPECT_EQ(marks("font-size:10.333pt").size, 10.33f);
  EXPECT_EQ(marks("font-size:1.5em").size, std::nullopt);
  model::Marks m = marks("color:red;background-color:#fff;font-family:Arial;font-weight:600;font-style:italic");
  EXPECT_EQ(m.color, "red");
  EXPECT_EQ(m.background, "#fff");
  EXPECT_EQ(m.font, "Arial");
  EXPECT_TRUE(m.bold && m.italic);
  EXPECT_TRUE(marks("vertical-align:super").sup);
  EXPECT_TRUE(marks("vertical-align:sub").sub);
  m = marks("text-decoration:underline line-through");
  EXPECT_TRUE(m.underline && m.strike);

  // Marks that are already set show which declarations replace and which only add. A
  // vertical-align that is neither super nor sub clears both marks, and an unreadable size removes
  // the 9.
  model::Marks s;
  s.sup = s.sub = s.underline = true;
  s.size = 9;
  html::apply_inline_css(s, {{"vertical-align", "middle"}, {"text-decoration", "line-through"}, {"font-size", "3em"}});
  EXPECT_FALSE(s.sup || s.sub);
  EXPECT_TRUE(s.underline && s.strike);  // text-decoration never clears
  EXPECT_EQ(s.size, std::nullopt);
}

TEST(HtmlFilters, IsColor) {
  // Spaces are allowed around the numbers, and both rgb and rgba take three or four parts. The
  // fourth part may be 0, 1 or a fraction such as ".5" or "00.7".
  for (const char* yes : {"#ABC", "#12345678", "rgb(255, 0, 0)", "rgba(0,0,0,.5)", "papayawhip", "rgb(1,2,3,1)",
                          "rgba(1,2,3)", "RGB(1,2,3,00.7)", "rgb( 1 ,2,3 , 0)", "red"})
    EXPECT_TRUE(html::is_color(yes)) << yes;
  // Refused are hex colours of 2 or 9 digits, a number of four digits, an empty part, and words of
  // 2 or 21 letters. The last case fails because text follows the closing bracket.
  for (const char* no :
       {"", "#12", "#123456789", "#ggg", "rgb(256)", "rgb(1,2,3,1.5)", "hsl(0,0%,0%)", "rgb(1,2)", "rgb(1,2,3,4,5)",
        "rgb(1,2,3", "rgb(1000,2,3)", "rgb(,2,3)", "re", "abcdefghijklmnopqrstu", "red blue", "rgb(1,2,3,0.5x)x"})
    EXPECT_FALSE(html::is_color(no)) << no;
  EXPECT_TRUE(html::is_color("rgb(1,2,3,0.5x)"));  // anything may follow "0."
}

TEST(HtmlFilters, SafeHrefAndSrc) {
  using O = std::optional<std::string>;
  // Spaces and control characters are removed before the scheme is checked, so "java script:" is
  // judged as "javascript:" and a line feed inside "http" does no harm. Letter case is ignored in
  // the check but kept in the result. An address left empty is refused.
  const std::pair<O, O> hrefs[] = {
      {"java script:alert(1)", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {" \tjavascript:x", std::nullopt},
      {"/Docs/A b", "/Docs/Ab"},
      {"//x/y", std::nullopt},
      {"#top", "#top"},
      {"MAILTO:x", "MAILTO:x"},
      {"HTTPS://Ex.com/ä", "HTTPS://Ex.com/ä"},
      {"http:x", "http:x"},
      {"ht\ntp://x", "http://x"},
      {"data:text/html,x", std::nullopt},
      {"relative/path", std::nullopt},
      {" \x01\x7f", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [in, want] : hrefs) EXPECT_EQ(html::safe_href(in), want) << in.value_or("<none>");
  // Picture sources have a narrower list than links: "http:" and "#" pass as links but not here,
  // while "docx-media:" is accepted.
  const std::pair<O, O> srcs[] = {
      {"http:x.png", std::nullopt},
      {"data:image/png;base64,AAA", std::nullopt},
      {"#x", std::nullopt},
      {"https://a/b.png", "https://a/b.png"},
      {"docx-media:image1.png", "docx-media:image1.png"},
      {"/home/u/a.png", "/home/u/a.png"},
      {"//host/a.png", std::nullopt},
  };
  for (const auto& [in, want] : srcs) EXPECT_EQ(html::safe_src(in), want) << in.value_or("<none>");
  // The address is 6 + 2994 = 3000 characters long, and the first 2000 are kept.
  std::string long_src = "https:" + std::string(2994, 'a');
  EXPECT_EQ(html::safe_src(long_src), long_src.substr(0, 2000));
  std::string cut = "/";
  for (int i = 0; i < 2500; ++i) cut += "đ";
  // The slash takes one of the 2000 characters, which leaves 1999 letters of two bytes each, 3999
  // bytes in all.
  EXPECT_EQ(html::safe_href(cut)->size(), 1 + 1999 * 2u);  // cut by characters, not bytes
}

// Overlong, surrogate and cut sequences are malformed: no white space, no letter, one U+FFFD a byte.
TEST(HtmlText, MalformedSequences) {
  struct Case {
    std::string in;
    bool blank;           // all_space
    std::string trimmed;  // trim
    size_t first_two;     // bytes in first_chars(in, 2)
  };
  // In the case cut short, trim removes only the plain space in front, and the first two
  // characters are that space and one stray byte. In the last case both characters are well
  // formed, so two characters take 3 + 2 bytes.
  const Case cases[] = {
      {"\xC0\xA0", false, "\xC0\xA0", 2},                  // overlong space
      {"\xE0\x80\xA0 ", false, "\xE0\x80\xA0", 2},         // overlong space, three bytes
      {"\xF0\x80\x80\xA0", false, "\xF0\x80\x80\xA0", 2},  // overlong space, four bytes
      {"\xED\xA0\x80", false, "\xED\xA0\x80", 2},          // surrogate
      {" \xE3\x80", false, "\xE3\x80", 2},                 // ideographic space cut short
      {"\xE3\x80\x80\xC2\xA0", true, "", 5},               // ideographic and no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html::text::all_space(c.in), c.blank) << c.in;
    EXPECT_EQ(html::text::trim(c.in), c.trimmed) << c.in;
    EXPECT_EQ(html::text::first_chars(c.in, 2).size(), c.first_two) << c.in;
  }
  size_t i = 0;
  EXPECT_EQ(utf8::next("\xE0\x81\x81", i), U'\xFFFD');  // overlong "A"
  // Only one byte is consumed, so decoding goes on at the very next byte and not after the whole
  // bad sequence.
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(decls("font-family: \xE0\x81\x81rial"), "");  // an overlong letter is no letter
  EXPECT_EQ(decls("font-family: \xC3\x81rial"), "font-family=\xC3\x81rial;");
}

}  // namespace
