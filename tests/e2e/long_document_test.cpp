// A 50,000-paragraph document in the real window: it opens at its top while the rest is laid out
// in idle steps, takes keys in its middle and at its end (Enter among them), shows the word count
// of the text as it is in the title, and saves what was typed.
#include "doc-core/html_read.h"
#include "doc-core/html_write.h"
#include "harness.h"
#include "seed_item.h"

using namespace e2e;

namespace {

model::Para para(std::string text) {
  model::Para p;
  p.runs = {model::Run::text_run(std::move(text))};
  return p;
}

}  // namespace

TEST_F(E2eTest, TypingIntoAFiftyThousandParagraphDocumentSavesIt) {
  model::Doc doc;
  doc.title = "Fifty thousand";
  for (int i = 0; i < 50000; ++i) doc.blocks.emplace_back(para("Paragraph " + std::to_string(i) + " has a few words."));
  seed_item(data, "doc", html::to_source(doc));
  launch();
  auto win = window_named("^Fifty thousand — ", 20s);
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  // Twenty paragraphs down, at the end of paragraph 20: a few words, then a paragraph of its own.
  std::string downs = "key";
  for (int i = 0; i < 20; ++i) downs += " Down";
  xdo(downs + " End");
  type(*win, " typed here");
  xdo("key Return");
  type(*win, "split off");
  xdo("key ctrl+End");
  type(*win, " the end");
  // Six words a paragraph, and the six typed.
  const std::string words = "· " + std::to_string(50000 * 6 + 6) + " words";
  // Ctrl+End lays out every page before the end first: a checked build takes its time.
  EXPECT_TRUE(wait_for([&] { return xdo("getwindowname " + *win).find(words) != std::string::npos; }, 120s))
      << xdo("getwindowname " + *win);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(60s), 0);
  model::Doc want = doc;
  want.blocks[20].as_para()->runs[0].text += " typed here";
  want.blocks.insert(want.blocks.begin() + 21, para("split off"));
  want.blocks.back().as_para()->runs[0].text += " the end";
  const model::Doc saved =
      html::parse_source(query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')"));
  ASSERT_EQ(saved.blocks.size(), want.blocks.size());
  EXPECT_EQ(saved.blocks, want.blocks);
}
