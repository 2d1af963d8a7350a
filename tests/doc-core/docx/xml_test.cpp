/*
 * Checks the XML parser and its helpers, mostly with tables of input and expected output. parsed()
 * flattens either outcome, a tree or an error, into one string, so one table can hold repairs and
 * failures alike. Error texts are compared word for word, so rewording a message in the parser
 * breaks rows here.
 */
#include <gtest/gtest.h>

#include <random>

#include "doc-core/xml.h"

namespace {

// A compact picture of a tree: name[attr=value]{children} with texts in quotes.
std::string show(const xml::X& x) {
  std::string out(x.name());
  for (auto& [k, v] : x.attrs()) out += "[" + std::string(k) + "=" + std::string(v) + "]";
  if (!x.children().empty()) {
    out += "{";
    bool first = true;
    for (auto& c : x.children()) {
      if (!first) out += ",";
      first = false;
      if (!c.el()) out += "'" + std::string(c.content()) + "'";
      else out += show(c);
    }
    out += "}";
  }
  return out;
}

std::string parsed(std::string_view s) {
  auto r = xml::parse(s);
  return r ? show(*r) : "error: " + r.error;
}

}  // namespace

TEST(Xml, ParseRepairsAndFails) {
  // Closing an outer tag also closes the open ones inside it, and a stray closing tag is dropped
  // but still splits the text around it. What follows the root is left out of the tree yet still
  // scanned: a complete second element passes, an unfinished one is an error.
  std::pair<std::string, std::string> cases[] = {
      {"<a><b>x</a>", "a{b{'x'}}"},
      {"<a>x</b>y</a>", "a{'x','y'}"},
      {"<a><b>", "a{b}"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE r><!-- c --><r/>", "r"},
      {"<a t='1>2'/>", "a[t=1>2]"},
      {"<a x=1 y='2'>", "a"},
      {"<a x='1'y='2'/>", "a[x=1][y=2]"},
      {"<a x = \"1\" x='2'/>", "a[x=1][x=2]"},
      {"<p> </p>", "p{' '}"},
      {"<p>a&nbsp;b&amp;c&#x41;&#66;&#+67;</p>", "p{'a&nbsp;b&cABC'}"},
      {"<p><![CDATA[<b>&amp;</b>]]></p>", "p{'<b>&amp;</b>'}"},
      {"<p><!--->x--></p>", "p{'x-->'}"},
      {"<p><!-->y</p>", "p{'y'}"},
      {"<a/><b/>", "a"},
      {"", "error: XML trống"},
      {"just text", "error: XML trống"},
      {"<", "error: thẻ không đóng"},
      {"<a", "error: thẻ không đóng"},
      {"<a></a", "error: thẻ đóng hỏng"},
      {"<a><![CDATA[x", "error: CDATA không đóng"},
      {"<a/><b", "error: thẻ không đóng"},
  };
  for (auto& [in, want] : cases) EXPECT_EQ(parsed(in), want) << in;
}

TEST(Xml, DepthLimit) {
  std::string ok, deep;
  // With 256 elements open a self-closing leaf still fits, but a 257th open tag fails.
  for (int i = 0; i < 256; ++i) ok += "<d>";
  EXPECT_TRUE(xml::parse(ok + "<leaf/>"));
  deep = ok + "<d>";
  EXPECT_EQ(xml::parse(deep).error, "XML lồng quá sâu");
}

TEST(Xml, Unescape) {
  // What can't be decoded stays as written, such as a surrogate or 4294967296, which would wrap to
  // 0 in 32 bits. Decoding is a single pass, so an ampersand it produces starts no new entity.
  std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&LT;", "&LT;"},
      {"&#xD800;", "&#xD800;"},
      {"&#X41;", "&#X41;"},
      {"&#x110000;", "&#x110000;"},
      {"&#4294967296;", "&#4294967296;"},
      {"&amp;lt;", "&lt;"},
      {"&abcdefghijkl;", "&abcdefghijkl;"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&;", "&;"},
  };
  for (auto& [in, want] : cases) EXPECT_EQ(xml::unescape(in), want) << in;
  EXPECT_EQ(xml::unescape("&#0;"), std::string(1, '\0'));
}

TEST(Xml, Escape) {
  EXPECT_EQ(xml::escape("a'b\"<&>"), "a'b&quot;&lt;&amp;&gt;");
  EXPECT_EQ(xml::escape("x\x01y\t\n\r"), "xy\t\n\r");
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // escape before them.
  EXPECT_EQ(xml::escape("a\xEF\xBF\xBE"
                        "b\xEF\xBF\xBF"
                        "c\xEF\xBF\xBD"),
            "abc\xEF\xBF\xBD");
}

TEST(Xml, Accessors) {
  auto r = xml::parse(
      "<w:r><w:rPr><w:b/><w:i w:val=\"0\"/><w:u w:val=\"False\"/><w:strike val=\"off\"/>"
      "<w:caps val=\"0\" w:val=\"1\"/></w:rPr><w:t>hi</w:t><x><w:t>there</w:t></x></w:r>");
  ASSERT_TRUE(r);
  const xml::X* pr = r->child("w:rPr");
  ASSERT_TRUE(pr);
  // A missing child is off and one without a value is on. The comparison is case-sensitive, so
  // "False" counts as on, and w:val wins over a plain val.
  EXPECT_TRUE(pr->on("w:b"));
  EXPECT_FALSE(pr->on("w:i"));
  EXPECT_TRUE(pr->on("w:u"));
  EXPECT_FALSE(pr->on("w:strike"));
  EXPECT_TRUE(pr->on("w:caps"));
  EXPECT_FALSE(pr->on("w:vanish"));
  EXPECT_EQ(*pr->child("w:caps")->val(), "1");
  EXPECT_EQ(r->find("w:t")->text(), "hi");
  EXPECT_EQ(r->text(), "hithere");
  EXPECT_EQ(r->find("w:r"), nullptr);  // never the element itself
}

// Random bytes and mangled markup never crash the reader.
TEST(Xml, RandomInputIsSafe) {
  // The fixed seed makes a failing input come back on the next run.
  std::mt19937 rng(11);
  const std::string alphabet = "<>/=\"'!?-[]&;#xa CDATA";
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    size_t n = rng() % 80;
    for (size_t k = 0; k < n; ++k) s += rng() % 8 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
    auto r = xml::parse(s);
    if (r) (void)r->text();
  }
}
