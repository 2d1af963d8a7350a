/*
 * Checks how a source's title is found, how a rename writes a new one, and how HTML text is
 * reduced to plain text. The tests are tables: each loop runs one store function over its rows and
 * compares the result with the exact string expected. One test joins the two title functions and
 * asks that a renamed source reads back its new title. The tests share only constants, so their
 * order does not matter.
 */
#include "store/titles.h"

#include <gtest/gtest.h>

#include <string>

#include "store/doc_html.h"

namespace {

struct TitleCase {
  const char* kind;
  std::string source;
  std::string title;
};

// At 300 characters this exceeds both cuts the table expects: 120 for a page's text line, 200 for
// a table's first line or a document title. A page heading of this length comes back uncut.
const std::string long_line(300, 'a');
// Two-byte characters tell a cut by characters from a cut by bytes: the expected substr(0, 240) is
// 120 whole characters, where a cut at 120 bytes would leave 60.
const std::string long_accents = [] {
  std::string s;
  for (int i = 0; i < 300; ++i) s += "\xC3\xA9";  // é
  return s;
}();

// Unclosed front matter still gives its title, "Open", but with only an author in it the heading
// below is not used and the title is empty. JSON must be one whole value with an object at the
// top: blanks may follow it, an "x" may not. The row of 200000 brackets asks that deep nesting
// ends in an empty title, not in an exhausted stack.
TEST(TitleOf, EveryKindByItsRule) {
  const TitleCase cases[] = {
      // Pages: heading, front matter, first text line.
      {"note", "# Hello\nbody", "Hello"},
      {"note", "intro line\n# Hello", "Hello"},
      {"note", "## Two words\ntext", "Two words"},
      {"note", "![shot](a.png)\n- list item words", "list item words"},
      {"note", "```js\nlet x = 1;\n```", "let x = 1;"},
      {"note", "---\ntitle: \"Quoted\"\n---\n# Heading", "Quoted"},
      {"note", "---\ntitle: ''\ntitle: 'Real'\n---\nbody", "Real"},
      {"note", "---\nauthor: me\n---\n# Heading", "Heading"},
      {"note", "---\ntitle: Open\nno close", "Open"},
      {"note", "---\nauthor: me\n# Heading", ""},
      {"note", "", ""},
      {"note", long_line, long_line.substr(0, 120)},
      {"note", "# " + long_line, long_line},
      {"note", long_accents, long_accents.substr(0, 240)},
      {"note", "#\n# \n#   \nText", "Text"},
      {"note", "> * quoted words", "quoted words"},
      {"note", "#Hashtag", "Hashtag"},
      {"note", "# Title\r\nbody", "Title"},
      {"note", "\xC2\xA0  # Spaced \xE3\x80\x80", "Spaced"},  // no-break and ideographic spaces
      {"mindmap", "# Root\n- child", "Root"},
      {"unknown-kind", "plain words", "plain words"},
      // Function scripts: the first comment with words.
      {"fn", "let a = 1;\n//   \n// Adds numbers\n", "Adds numbers"},
      {"fn", "  //  Indented  ", "Indented"},
      {"fn", "code only", ""},
      // HTML pages: the title element.
      {"html", "<HTML><TITLE lang=\"en\">  Fish &amp; Chips  </TITLE>", "Fish & Chips"},
      {"html", "<title>&lt;b&gt;</title>", "<b>"},
      {"html", "<title>no close", ""},
      {"html", "<p>no title</p>", ""},
      // JSON kinds: the string member "name".
      {"board", "{\"name\": \"  Plan  \"}", "Plan"},
      {"design", "{\"name\":\"A\"}\n  ", "A"},
      {"board", "not json", ""},
      {"board", "{\"name\": 5}", ""},
      {"animate", "{\"name\":\"A\"} x", ""},
      {"ds", "[\"name\"]", ""},
      {"board", std::string(200000, '['), ""},
      // Tables and files: the first line.
      {"file", "report.pdf\napplication/pdf", "report.pdf"},
      {"db", "  Tasks  \nrest", "Tasks"},
      {"db", "", ""},
      {"db", long_line, long_line.substr(0, 200)},
      // Documents: the header's title.
      {"doc", "<!--vorn:doc {\"title\":\"  Plan  \",\"size\":\"a4\"}-->\n<p>x</p>", "Plan"},
      {"doc", "\n  <!--vorn:doc {\"title\":\"Lead\"}-->", "Lead"},
      {"doc", "<!--vorn:doc {\"title\":\"" + long_line + "\"}-->", long_line.substr(0, 200)},
      {"doc", "<p>x</p>", ""},
      {"doc", "<!--vorn:doc {\"title\":broken}-->", ""},
      // A header without its "-->" ends at the line's end, as the document reader reads it.
      {"doc", "<!--vorn:doc {\"title\":\"Unclosed\"}", "Unclosed"},
      {"doc", "<!--vorn:doc {\"title\":3}-->", ""},
  };
  // The source is cut to 60 bytes, or a failure on the bracket row would print 200000.
  for (const auto& c : cases)
    EXPECT_EQ(store::title_of(c.kind, c.source), c.title) << c.kind << ": " << c.source.substr(0, 60);
}

TEST(TitleOf, KindsAreCaseSensitive) {
  // "DB" is no table kind: the page rule applies, which strips the leading number sign.
  EXPECT_EQ(store::title_of("DB", "#Tag\nx"), "Tag");
  EXPECT_EQ(store::title_of("db", "#Tag\nx"), "#Tag");
}

// The renamed field is the whole expected source, so a change to line ends or to text around the
// title fails the row too.
struct RenameCase {
  const char* kind;
  std::string source;
  const char* title;
  std::string renamed;
};

TEST(RenameSource, EveryKindByItsRule) {
  const RenameCase cases[] = {
      {"note", "# Old\nbody\n", "  New  ", "# New\nbody"},
      {"note", "plain\ntext", "New", "# New\nplain\ntext"},
      {"note", "#\nbody", "New", "# New\nbody"},
      {"note", "## Sub\n", "New", "# New\n## Sub"},
      {"note", "", "New", "# New"},
      // Front matter stays first; a title it sets follows the rename; a comment in it is no heading.
      {"note", "---\ntitle: FM\n---\n# Old", "New", "---\ntitle: New\n---\n# New"},
      {"note", "---\n  title: \"FM\"\n---\nbody\n", "New", "---\n  title: \"New\"\n---\n# New\nbody"},
      {"note", "---\n# yaml comment\ntags: a\n---\nbody", "New", "---\n# yaml comment\ntags: a\n---\n# New\nbody"},
      {"note", "---\ntitle:\n---", "New", "---\ntitle:\n---\n# New"},
      {"note", "---\nunclosed", "New", "# New\n---\nunclosed"},
      {"fn", "code\n    // old\nmore\n", "New", "code\n// New\nmore\n"},
      {"fn", "code", "T", "// T\ncode"},
      {"fn", "a\r\nb\r\n", "T", "// T\na\nb\n"},
      {"html", "<html><head></head><body></body></html>", "A<B",
       "<html><head><title>A&lt;B</title></head><body></body></html>"},
      {"html", "<p>hi</p>", "X & Y", "<title>X &amp; Y</title>\n<p>hi</p>"},
      {"html", "<TITLE a=1>old</TITLE>rest", "New", "<TITLE a=1>New</TITLE>rest"},
      {"html", "</title><title>x", "N", "<title>N</title>\n</title><title>x"},
      {"db", "Old\nrow2\nrow3", "New", "New\nrow2\nrow3"},
      {"db", "Old", "New", "New"},
      {"file", "", "New", "New"},
      {"board", "not json", "New", "not json"},
      {"board", "{\"name\":\"old\",\"b\":1}", "New", "{\n  \"b\": 1,\n  \"name\": \"New\"\n}"},
      {"board", "{}", "New", "{\n  \"name\": \"New\"\n}"},
      {"design", "[1,{\"z\":[]}]", "New", "[\n  1,\n  {\n    \"z\": []\n  }\n]"},
      {"doc", "<!--vorn:doc {\"title\":\"Old\",\"size\":\"letter\"}-->\n<p>x</p>", "N<e>w",
       "<!--vorn:doc {\"title\":\"N\\u003ce\\u003ew\",\"size\":\"letter\"}-->\n<p>x</p>"},
      {"doc", "<p>x</p>", "T", "<!--vorn:doc {\"title\":\"T\",\"size\":\"a4\"}-->\n<p>x</p>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::rename_source(c.kind, c.source, c.title), c.renamed) << c.kind << ": " << c.source;
}

// The place rename_source writes to must be the one title_of looks at first. Where front matter
// holds a title, changing the heading alone would still read back "Old".
TEST(RenameSource, TheNewTitleIsWhatTitleOfReadsBack) {
  const std::pair<const char*, std::string> sources[] = {
      {"note", "# Old\ntext"},
      {"note", "no heading\n\n- list"},
      {"note", "---\ntitle: Old\n---\nbody"},
      {"note", "---\ntags: x\n---\nbody"},
      {"mindmap", "# Root\n- a\n- b\n"},
      {"fn", "function f() {}\n"},
      {"html", "<!doctype html><html><head><meta charset=utf-8></head></html>"},
      {"html", "<title>Old</title>"},
      {"db", "Old\n{}"},
      {"file", "a.png\nimage/png"},
      {"board", "{\"name\":\"Old\",\"nodes\":[]}"},
      {"doc", "<!--vorn:doc {\"title\":\"Old\",\"size\":\"a4\"}-->\n<p>x</p>"},
      {"doc", ""},
  };
  for (const auto& [kind, src] : sources) {
    std::string renamed = store::rename_source(kind, src, "  Fresh & <new> title ");
    EXPECT_EQ(store::title_of(kind, renamed), "Fresh & <new> title") << kind << ": " << src;
  }
}

// References are decoded after the tags are gone, so "&lt;tag&gt;" ends as "<tag>" and is not
// stripped itself. An unclosed tag takes the rest of the text with it.
TEST(StripTags, TagsBecomeBlanksAndReferencesAreDecoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<br>b", "a b"},
      {"x > y", "x > y"},
      {"a <unclosed text", "a "},
      {"&lt;tag&gt;", "<tag>"},
      {"<p>Fish &amp; chips</p>", " Fish & chips "},
      {"<a title='<'>x</a>", " x "},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(store::strip_tags(in), out) << in;
}

// Decoding is a single pass: "&amp;lt;" gives "&lt;" and stops there. Zero, a surrogate or a
// number above 0x10FFFF leaves the reference as written, as does a minus sign, while a plus sign
// is accepted.
TEST(DecodeRefs, NamedAndNumericReferences) {
  const std::pair<const char*, const char*> cases[] = {
      {"&amp;lt;", "&lt;"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#+65;", "A"},
      {"&AMP;&Quot;&apos;", "&\"'"},
      {"&nbsp;", "\xC2\xA0"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#0;", "&#0;"},
      {"&#xD800;", "&#xD800;"},
      {"&#x110000;", "&#x110000;"},
      {"&#;&#x;&#-1;", "&#;&#x;&#-1;"},
      {"&unknown;", "&unknown;"},
      {"&averylongname;", "&averylongname;"},
      {"a & b", "a & b"},
      {"&&amp;", "&&"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(store::detail::decode_refs(in), out) << in;
}

}  // namespace
