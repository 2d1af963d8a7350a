#include <gtest/gtest.h>

#include <random>

#include "views/mindmap/doc.h"

using namespace views::mindmap::doc;

namespace {

const char* kTexts[] = {"idea", "Ý tưởng mới", "a b  c", "x%y", "", "50%% off", "#tag", "- dash", "*"};
const char* kValues[] = {"card", "pill", "3", "+2", "s", "l", "elbow", "p-1"};
const char* kLinks[] = {"https://x.org/a b", "€uro", "a/b?c=d#e", "100%"};

// Maps whose every field survives writing and reading: texts that the reader takes back as
// they are (no task-box prefix, no blank before "%%", no surrounding blanks; empty texts with
// settings included), whole offsets, trimmed notes without bullets or image lines.
Map random_map(std::mt19937& rng) {
  Map m = Map::parse("# " + std::string(kTexts[rng() % 3]));
  m.layout = static_cast<uint8_t>(rng() % 3);
  std::vector<size_t> ideas{0};
  for (unsigned i = 1 + rng() % 40; i > 0; --i) {
    size_t parent = ideas[rng() % ideas.size()];
    size_t k = m.add_child(parent, "");
    Node& n = m.nodes[k];
    n.text = kTexts[rng() % 9];
    n.task = static_cast<uint8_t>(rng() % 3);
    if (rng() % 3 == 0) n.offset = {static_cast<double>(rng() % 200) - 100, static_cast<double>(rng() % 50) + 1};
    if (rng() % 3 == 0) n.style.shape = kValues[rng() % 8];
    if (rng() % 3 == 0) n.style.color = kValues[rng() % 8];
    if (rng() % 4 == 0) n.style.size = kValues[rng() % 8];
    if (rng() % 4 == 0) n.style.line = kValues[rng() % 8];
    if (rng() % 5 == 0) n.style.msize = "120x80";
    if (rng() % 5 == 0) n.style.mpos = "top";
    if (rng() % 4 == 0) n.style.link = kLinks[rng() % 4];
    n.style.bold = rng() % 4 == 0;
    if (rng() % 3 == 0) n.note = rng() % 2 ? "one line" : "first\nsecond line";
    if (rng() % 4 == 0) n.media = Media{"pics/p" + std::to_string(rng() % 9) + ".png", "alt text"};
    ideas.push_back(k);
  }
  if (rng() % 3 == 0) m.nodes[0].task = static_cast<uint8_t>(rng() % 2);
  if (rng() % 3 == 0) m.nodes[0].style.shape = "pill";
  if (rng() % 4 == 0) m.nodes[0].text.clear();
  return m;
}

// Compares what the outline holds: the reachable tree with every written field.
void expect_same_tree(const Map& a, const Map& b) {
  ASSERT_EQ(a.layout, b.layout);
  auto la = a.all(a.root), lb = b.all(b.root);
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) {
    const Node &x = a.nodes[la[i]], &y = b.nodes[lb[i]];
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.task, y.task);
    EXPECT_EQ(x.children.size(), y.children.size());
    EXPECT_EQ(x.style, y.style);
    if (i > 0) {
      EXPECT_EQ(x.note, y.note);
      EXPECT_EQ(x.media, y.media);
      EXPECT_EQ(x.offset, y.offset);
    }
  }
}

}  // namespace

TEST(MindmapRoundTrip, GeneratedMapsReadBackAsWritten) {
  std::mt19937 rng(99);
  for (int i = 0; i < 300; ++i) {
    Map m = random_map(rng);
    std::string text = m.serialize();
    Map back = Map::parse(text);
    expect_same_tree(m, back);
    EXPECT_EQ(back.serialize(), text);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << text;
      break;
    }
  }
}

// A chain 100,000 ideas deep is listed, copied, grafted and walked without deep recursion. Its
// outline text would hold 2 × depth² bytes of indent, so reading and writing use a shorter chain.
TEST(MindmapRoundTrip, DeepChain) {
  const size_t depth = 100000;
  Map m = Map::parse("# root");
  for (size_t i = 0; i < depth; ++i) m.add_child(i, "n");
  EXPECT_EQ(m.all(0).size(), depth + 1);
  Map copy = Map::parse("# c");
  size_t g = copy.graft(m, 1, 0);
  EXPECT_EQ(copy.all(g).size(), depth);
  EXPECT_EQ(copy.nodes.back().parent, copy.nodes.size() - 2);
  EXPECT_FALSE(m.reparent(1, depth));  // walks up the whole chain
  EXPECT_TRUE(m.reparent(depth, 0));
  Map back = m;  // copies and destroys without recursion too
  EXPECT_EQ(back.nodes.size(), m.nodes.size());

  const size_t written = 3000;
  std::string text = "# root";
  for (size_t i = 0; i < written; ++i) text.append("\n").append(2 * i, ' ').append("- n");
  Map r = Map::parse(text);
  ASSERT_EQ(r.nodes.size(), written + 1);
  EXPECT_EQ(r.nodes[written].parent, written - 1);
  EXPECT_EQ(r.serialize(), text);
  EXPECT_EQ(r.branch_markdown(1), text.substr(7));
  EXPECT_EQ(Map::parse("# x").paste_outline(0, r.branch_markdown(1)).size(), 1u);
}
