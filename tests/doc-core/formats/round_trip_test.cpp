#include <gtest/gtest.h>

#include "corpus.h"
#include "doc-core/html.h"
#include "doc_builders.h"

namespace {

using namespace fmt_test;
using model::ListKind;

TEST(HtmlRoundTrip, GeneratedCorpusReadsBackUnchanged) {
  Corpus corpus(20261219);
  for (int i = 0; i < 1000; ++i) {
    model::Doc d = corpus.doc();
    std::string src = html::to_source(d);
    model::Doc back = html::parse_source(src);
    ASSERT_EQ(back.title, d.title) << src;
    ASSERT_EQ(back.page, d.page) << src;
    ASSERT_EQ(show(back.blocks), show(d.blocks)) << "document " << i << ":\n" << src;
    ASSERT_TRUE(back == d) << "document " << i << ":\n" << src;
    // The body alone is what copy and paste carry.
    ASSERT_EQ(html::parse_body(html::to_body(d)), d.blocks);
    // Writing what was read gives the same text again.
    ASSERT_EQ(html::to_source(back), src);
  }
}

// The documented losses of a round trip, one case each.
TEST(HtmlRoundTrip, ListedLosses) {
  auto trip = [](std::vector<model::Block> blocks) {
    return show(html::parse_body(html::to_body(doc(std::move(blocks)))));
  };
  model::Para blanks = para("  \n ");
  EXPECT_EQ(trip({blanks}), "p:[]\n");

  EXPECT_EQ(trip({item("a", ListKind::bullet, 0), item("b", ListKind::bullet, 2)}), "p bullet0:[a]\np bullet1:[b]\n");

  model::Para h = item("a", ListKind::bullet, 0);
  h.ptype = model::PType::H2;
  EXPECT_EQ(trip({h}), "p bullet0:[a]\n");

  EXPECT_EQ(trip({item("a", ListKind::bullet, 0, true)}), "p bullet0:[a]\n");

  model::Marks bold;
  bold.bold = true;
  model::Img img{"/a.png", 10, "alt"};
  EXPECT_EQ(trip({para({model::Run::image(img, bold)})}), "p:[img /a.png w10 alt=alt]\n");

  model::Marks odd;
  odd.font = "a/b";
  odd.size = 1000;
  EXPECT_EQ(trip({para({txt("x", odd)})}), "p:[x]\n");

  model::Para tall = para("x");
  tall.line_height = 10;
  EXPECT_EQ(trip({tall}), "p:[x]\n");

  model::Img http{"http://a/b.png", std::nullopt, ""};
  EXPECT_EQ(trip({para({model::Run::image(http)})}), "p:[]\n");

  model::Table t;
  model::Cell c;
  c.para = para("c", model::PType::H1);
  c.para.line_height = 2;
  c.para.indent = 10;
  c.colspan = 150;
  t.rows = {{c}};
  EXPECT_EQ(trip({t}), "table { <p:[c]> }\n");
}

}  // namespace
