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

// Every paragraph kind, outside lists and as an item of every list kind, with the contents that
// are written specially (empty, line breaks, blanks, marks, an image), reads back as it was, and
// writing what was read gives the same text again.
TEST(HtmlRoundTrip, EveryParagraphKindInAndOutsideLists) {
  using model::PType;
  const PType types[] = {PType::P, PType::H1, PType::H2, PType::H3, PType::H4, PType::Quote, PType::Pre};
  model::Marks bold;
  bold.bold = true;
  model::Marks link;
  link.link = "https://e.com/?a=1&b=2";
  const std::vector<std::vector<model::Run>> contents = {
      {txt("")},
      {txt("Tiếng Việt")},
      {txt("a\n"), txt("b", bold)},
      {txt("x\n")},
      {txt(" two  spaces \xC2\xA0")},
      {txt("see "), txt("<here>", link), model::Run::image(model::Img{"/i.png", 40, "alt"})},
  };
  const std::optional<model::ListInfo> lists[] = {
      std::nullopt, model::ListInfo{ListKind::bullet, 0, false}, model::ListInfo{ListKind::ordered, 3, false},
      model::ListInfo{ListKind::check, 0, true}, model::ListInfo{ListKind::check, 1, false}};
  for (PType t : types)
    for (const auto& list : lists)
      for (const auto& runs : contents) {
        model::Para p = para(runs, t);
        p.list = list;
        if (list || t != PType::Pre) p.align = model::Align::Right;
        model::Para after = item("next", ListKind::ordered, 0);
        after.ptype = t;
        // The paragraph alone, and followed by an item of the same kind one level deeper.
        for (model::Doc d : {doc({p}, "Kinds"), doc({p, after}, "Kinds")}) {
          if (d.blocks.size() == 2 && list)
            d.blocks[1].as_para()->list = model::ListInfo{list->kind, std::uint8_t(list->level + 1), false};
          if (d.blocks.size() == 2 && !list) d.blocks.pop_back();
          const std::string src = html::to_source(d);
          const model::Doc back = html::parse_source(src);
          ASSERT_EQ(show(back.blocks), show(d.blocks)) << src;
          ASSERT_TRUE(back == d) << src;
          ASSERT_EQ(html::to_source(back), src);
        }
      }
}

// Text written before items kept their kind reads as it did: an item's attributes and marks and
// a paragraph element inside it give a body-text item.
TEST(HtmlRoundTrip, ListItemsWithoutAKindReadAsBefore) {
  EXPECT_EQ(show(html::parse_body("<ul><li style=\"margin-left:48px\">a</li><li><p>b</p></li></ul>"
                                  "<ol><li><strong>c</strong><ul><li>d</li></ul></li></ol>")),
            "p bullet0 indent48.000000:[a]\np bullet0:[b]\np ordered0:[c|b]\np bullet1:[d]\n");
  // Only an item whose whole content is one paragraph element takes its kind.
  EXPECT_EQ(show(html::parse_body("<ul><li><h1>a</h1>b</li><li>c<h2>d</h2></li><li><h3>e</h3></li></ul>")),
            "p bullet0:[a\nb]\np bullet0:[c\nd]\nh3 bullet0:[e]\n");
}

}  // namespace
