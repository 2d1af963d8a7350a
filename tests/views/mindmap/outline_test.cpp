/*
 * Checks how an outline is read into a map and written back. `Map::parse` builds nodes in the
 * order of the lines with the root at 0, and `serialize` writes them in one fixed form. Most tests
 * compare fields after reading or the text after a round trip. The helpers for a single line, its
 * settings, numbers, bullets and links are also called directly. Some inputs do not survive a
 * round trip, and those losses are pinned down as expected results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "views/mindmap/doc.h"

using namespace views::mindmap::doc;

TEST(MindmapOutline, EmptyTextIsAnEmptyRoot) {
  for (const char* s : {"", "\n\n", "   \n\t"}) {
    Map m = Map::parse(s);
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.root, 0u);
    EXPECT_EQ(m.layout, 0);
    EXPECT_EQ(m.nodes[0].text, "");
    // The root line is written even when the root is empty.
    EXPECT_EQ(m.serialize(), "# ");
  }
}

TEST(MindmapOutline, LayoutLines) {
  Map m = Map::parse("%% layout=down\n# Root");
  // The layouts are numbered 0 for both sides, which is the default, 1 for right and 2 for down.
  EXPECT_EQ(m.layout, 2);
  EXPECT_EQ(m.serialize(), "%% layout=down\n# Root");
  EXPECT_EQ(Map::parse("%%  layout = right!\n# R").layout, 1);
  // Layout lines also count after the root line, and the last one wins: "both" sets the value back
  // to 0.
  EXPECT_EQ(Map::parse("# R\n%% layout=down\n%% layout=both").layout, 0);
  Map odd = Map::parse("%% layout=right\n%% layout=sideways\n# R");
  EXPECT_EQ(odd.layout, 1);
  EXPECT_EQ(odd.nodes.size(), 1u);  // the unknown value is consumed, not read as an idea
  // Not a layout line: read as an idea of the (empty) root.
  Map not_layout = Map::parse("%% layout=\n# R");
  // Once the first line has been read as an idea, the place of the root is taken, so "# R" becomes
  // an ordinary idea and keeps its "#".
  ASSERT_EQ(not_layout.nodes.size(), 3u);
  EXPECT_EQ(not_layout.nodes[0].text, "");
  EXPECT_EQ(not_layout.nodes[1].text, "%% layout=");
  EXPECT_EQ(not_layout.nodes[2].text, "# R");
}

TEST(MindmapOutline, RootLine) {
  EXPECT_EQ(Map::parse("#   Big idea").nodes[0].text, "Big idea");
  // Without a blank after "#" the line is not a heading. It becomes an idea, and the real heading
  // below then comes too late to be the root.
  Map m = Map::parse("#Heading\n# Real");
  ASSERT_EQ(m.nodes.size(), 3u);
  EXPECT_EQ(m.nodes[0].text, "");
  EXPECT_EQ(m.nodes[1].text, "#Heading");
  EXPECT_EQ(m.nodes[2].text, "# Real");  // a second heading is an ordinary idea
  EXPECT_EQ(Map::parse("#").nodes.size(), 1u);
}

TEST(MindmapOutline, IndentJumpsMakeChildren) {
  Map m = Map::parse("# R\n- a\n    - b\n  - c");
  ASSERT_EQ(m.nodes.size(), 4u);
  EXPECT_EQ(m.nodes[0].children, (std::vector<size_t>{1}));
  // An indent that jumps goes only one level deeper, so b at four columns and c at two are both
  // children of a.
  EXPECT_EQ(m.nodes[1].children, (std::vector<size_t>{2, 3}));
  Map t = Map::parse("# R\n- a\n\t- b");
  // A tab counts as two columns.
  EXPECT_EQ(t.nodes[1].children, (std::vector<size_t>{2}));
  Map u = Map::parse("# R\n* a\n + b\n-c\n-");
  // One column of indent is still level 1; "-c" and "-" are plain idea lines.
  EXPECT_EQ(u.nodes[0].children, (std::vector<size_t>{1, 2, 3, 4}));
  EXPECT_EQ(u.nodes[3].text, "-c");
}

TEST(MindmapOutline, SettingsTokens) {
  Map m = Map::parse("# R\n- [x] Ship it %% 12 -7 shape=pill b link=https://x.org/a%20b");
  const Node& n = m.nodes[1];
  EXPECT_EQ(n.task, 1);
  EXPECT_EQ(n.text, "Ship it");
  ASSERT_TRUE(n.offset);
  EXPECT_EQ(*n.offset, std::make_pair(12.0, -7.0));
  EXPECT_EQ(n.style.shape, "pill");
  EXPECT_TRUE(n.style.bold);
  EXPECT_EQ(n.style.link, "https://x.org/a b");
  // The link is held decoded, with a real blank, and encoded again on writing.
  EXPECT_EQ(m.serialize(), "# R\n- [x] Ship it %% 12 -7 shape=pill b link=https://x.org/a%20b");
}

TEST(MindmapOutline, SettingsOrderAndUnknownKeys) {
  Node n = mk_line("Idea %% link=a mpos=1 b=0 line=elbow msize=2 size=l color=+3 shape=card zz=1 shape= size=s");
  EXPECT_EQ(n.text, "Idea");
  // Settings are written in a fixed order, whatever order they came in. The later size=s replaces
  // size=l, an empty shape= leaves card in place, the unknown zz is dropped, and b=0 still sets
  // bold.
  EXPECT_EQ(meta_of(n), " %% shape=card color=+3 size=s msize=2 mpos=1 b line=elbow link=a");
  Node o = mk_line("Idea %% 3 x");
  // An offset needs two numbers in front; with only one of them the idea has no offset.
  EXPECT_FALSE(o.offset);
  Node p = mk_line("Idea %% 1.5 -2.25 b");
  EXPECT_EQ(*p.offset, std::make_pair(1.5, -2.25));
}

TEST(MindmapOutline, WhereSettingsStart) {
  // The marker needs whitespace before it, so "50%%" stays text. For the same reason a line that
  // starts with "%% x" is text.
  EXPECT_EQ(mk_line("50%% off").text, "50%% off");
  Node ends = mk_line("Sale %%");
  EXPECT_EQ(ends.text, "Sale");
  EXPECT_EQ(meta_of(ends), "");
  EXPECT_EQ(mk_line("%% x").text, "%% x");
  EXPECT_EQ(mk_line("a\u00a0%% b").text, "a");  // any whitespace character counts
  Node twice = mk_line("a %% b %% shape=ul");   // the first marker starts the settings
  EXPECT_EQ(twice.text, "a");
  EXPECT_TRUE(twice.style.bold);
  EXPECT_EQ(twice.style.shape, "ul");
}

TEST(MindmapOutline, OffsetsRoundHalfUp) {
  Node n = Node::make("x");
  n.offset = {0.4, -0.4};
  // Both parts round to 0, and a zero offset is not written at all.
  EXPECT_EQ(meta_of(n), "");
  n.offset = {2.5, -2.5};
  // Halves round towards the larger number: 2.5 becomes 3 and -2.5 becomes -2.
  EXPECT_EQ(meta_of(n), " %% 3 -2");
  n.offset = {0, 1};
  EXPECT_EQ(meta_of(n), " %% 0 1");
  n.offset = {1e300, std::nan("")};
  // A value too large is held at the largest 64-bit integer, and one that is not a number is
  // written as 0.
  EXPECT_EQ(meta_of(n), " %% 9223372036854775807 0");
}

TEST(MindmapOutline, Links) {
  EXPECT_EQ(decode_link("%E2%82%AC"), "€");
  EXPECT_EQ(encode_link("€"), "%E2%82%AC");
  // An escaped "/" stays escaped, because decoding it could change what the address means. The
  // encoder then escapes the percent sign itself.
  EXPECT_EQ(decode_link("a%2Fb"), "a%2Fb");
  EXPECT_EQ(encode_link("a%2Fb"), "a%252Fb");
  EXPECT_EQ(decode_link("a%252Fb"), "a%2Fb");
  EXPECT_EQ(decode_link("100%"), "100%");
  // One malformed escape leaves the whole link as it was, including the valid %20 behind it.
  EXPECT_EQ(decode_link("%zz%20"), "%zz%20");
  EXPECT_EQ(decode_link("%C3"), "%C3");
  EXPECT_EQ(decode_link("%C3%28"), "%C3%28");
  EXPECT_EQ(decode_link("%ED%A0%80"), "%ED%A0%80");  // a surrogate is not a character
  EXPECT_EQ(decode_link("%e2%82%ac%41"), "€A");
  EXPECT_EQ(encode_link("a b;,/?:@&=+$-_.!~*'()#"), "a%20b;,/?:@&=+$-_.!~*'()#");
  // The stored text settles from the second save on.
  Map m = Map::parse("# R\n- x %% link=a%2Fb");
  std::string once = m.serialize();
  // The first save turns %2F into %252F. Reading that gives %2F again, so every later save writes
  // the same text.
  EXPECT_EQ(once, "# R\n- x %% link=a%252Fb");
  EXPECT_EQ(Map::parse(once).nodes[1].style.link, "a%2Fb");
  EXPECT_EQ(Map::parse(once).serialize(), once);
  EXPECT_EQ(Map::parse("# R\n- x %% link=50%").serialize(), "# R\n- x %% link=50%25");
}

TEST(MindmapOutline, NotesAndImages) {
  Map m = Map::parse("# R\n- idea\n  first note\n  ![a pic](img.png)\n  ![second](b.png)\n    more\n- next");
  const Node& n = m.nodes[1];
  ASSERT_TRUE(n.media);
  EXPECT_EQ(n.media->alt, "a pic");
  EXPECT_EQ(n.media->src, "img.png");
  // Only the first image becomes the picture of the idea; the second stays in the note as text.
  // Note lines lose their indent, and the writer puts the picture before the note.
  EXPECT_EQ(n.note, "first note\n![second](b.png)\nmore");
  EXPECT_EQ(m.serialize(), "# R\n- idea\n  ![a pic](img.png)\n  first note\n  ![second](b.png)\n  more\n- next");
  Map blank = Map::parse("# R\n- a\n  ![x](has blank.png)");
  // A blank in the address means the line is not an image, so it is kept as a note.
  EXPECT_FALSE(blank.nodes[1].media);
  EXPECT_EQ(blank.nodes[1].note, "![x](has blank.png)");
  Map later = Map::parse("# R\n- a\n  ![x](a](b.png)");
  ASSERT_TRUE(later.nodes[1].media);
  // The description ends at the first "](", and the address runs on to the closing bracket at the
  // end of the line.
  EXPECT_EQ(later.nodes[1].media->alt, "x");
  EXPECT_EQ(later.nodes[1].media->src, "a](b.png");
  // Indented lines before the first idea are ideas, not notes.
  Map before = Map::parse("# R\n   loose");
  ASSERT_EQ(before.nodes.size(), 2u);
  EXPECT_EQ(before.nodes[1].text, "loose");
}

// Losses of the format as other programs read it: notes are not escaped, and neither are texts.
TEST(MindmapOutline, KnownRoundTripLosses) {
  Map m = Map::parse("# R");
  size_t a = m.add_child(0, "a");
  m.nodes[a].note = "- looks like a bullet\n![pic](p.png)";
  Map back = Map::parse(m.serialize());
  // The note is written indented under a, so its first line reads back as a child idea, and the
  // image after it goes to that child.
  ASSERT_EQ(back.nodes.size(), 3u);
  EXPECT_EQ(back.nodes[2].text, "looks like a bullet");
  EXPECT_EQ(back.nodes[2].media->src, "p.png");

  Map t = Map::parse("# R");
  size_t b = t.add_child(0, "");
  t.nodes[b].text = "cut %% here";
  EXPECT_EQ(Map::parse(t.serialize()).nodes[1].text, "cut");
  t.nodes[b].text = "[ ] task?";
  EXPECT_EQ(Map::parse(t.serialize()).nodes[1].task, 0);

  Map img = Map::parse("# R");
  size_t c = img.add_child(0, "i");
  img.nodes[c].media = Media{"s.png", "line\n[one]"};
  // A line feed and square brackets would break the image syntax, so each is written as a blank.
  EXPECT_EQ(img.serialize(), "# R\n- i\n  ![line  one ](s.png)");
}

TEST(MindmapOutline, TaskBoxes) {
  // 0 is an open box, 1 a ticked one and 2 no box. A box needs a blank and some text after it;
  // otherwise it is part of the text.
  EXPECT_EQ(Node::make("[ ] open").task, 0);
  EXPECT_EQ(Node::make("[X] done").task, 1);
  EXPECT_EQ(Node::make("[x]   done").text, "done");
  EXPECT_EQ(Node::make("[x]done").task, 2);
  EXPECT_EQ(Node::make("[x]").task, 2);
  EXPECT_EQ(Node::make("[-] no").task, 2);
  // The root keeps its task box across a save.
  Map m = Map::parse("# [x] Finished %% color=2");
  EXPECT_EQ(m.nodes[0].task, 1);
  EXPECT_EQ(m.serialize(), "# [x] Finished %% color=2");
  EXPECT_EQ(Map::parse(m.serialize()).nodes, m.nodes);
}

TEST(MindmapOutline, CarriageReturns) {
  Map m = Map::parse("# Root\r\n- a\r\n  note\r\n");
  EXPECT_EQ(m.nodes[0].text, "Root\r");  // the root line keeps trailing whitespace
  EXPECT_EQ(m.nodes[1].text, "a\r");     // so does bullet text
  EXPECT_EQ(m.nodes[1].note, "note");
  // `first` is the indent in columns, with a tab counting as two. A marker without a blank after
  // it is not a bullet.
  EXPECT_EQ(bullet("  - x")->first, 2u);
  EXPECT_EQ(bullet("\t- x")->first, 2u);
  EXPECT_FALSE(bullet("-x"));
  EXPECT_FALSE(bullet("-"));
  EXPECT_FALSE(bullet("  "));
}

TEST(MindmapOutline, IsNum) {
  // A number is an optional minus, digits, and optionally a point with more digits. A plus sign or
  // an exponent is refused.
  for (const char* s : {"0", "-12", "3.25", "-0.5"}) EXPECT_TRUE(is_num(s)) << s;
  for (const char* s : {"", "-", "1.", ".5", "+1", "1e5", "1.2.3", "--1"}) EXPECT_FALSE(is_num(s)) << s;
}

// The writer puts two blanks before the settings of an idea with an empty text; such lines read
// back as that empty idea, while a text that itself starts with "%%" keeps reading as text.
TEST(MindmapOutline, EmptyIdeasKeepTheirSettings) {
  Map m = Map::parse("# ");
  m.nodes[0].offset = {10, 20};
  size_t a = m.add_child(0, "");
  m.nodes[a].style.shape = "pill";
  size_t b = m.add_child(0, "");
  m.nodes[b].task = 1;
  m.nodes[b].offset = {3, 4};
  size_t c = m.add_child(0, "[ ]");  // a text that only looks like a box
  m.nodes[c].task = 2;
  m.nodes[c].text = "[ ]";
  m.nodes[c].style.bold = true;
  std::string text = m.serialize();
  // The number of blanks tells the cases apart. "[x]" with two blanks is a ticked idea without
  // text, while "[ ]" with one blank is an idea whose text is "[ ]".
  EXPECT_EQ(text, "#  %% 10 20\n-  %% shape=pill\n- [x]  %% 3 4\n- [ ] %% b");
  Map back = Map::parse(text);
  ASSERT_EQ(back.nodes.size(), 4u);
  EXPECT_EQ(back.nodes[0].text, "");
  EXPECT_EQ(*back.nodes[0].offset, std::make_pair(10.0, 20.0));
  EXPECT_EQ(back.nodes[1].text, "");
  EXPECT_EQ(back.nodes[1].style.shape, "pill");
  EXPECT_EQ(back.nodes[2].text, "");
  EXPECT_EQ(back.nodes[2].task, 1);
  EXPECT_EQ(back.nodes[3].text, "[ ]");
  EXPECT_EQ(back.nodes[3].task, 2);
  EXPECT_TRUE(back.nodes[3].style.bold);
  EXPECT_EQ(back.serialize(), text);
  // One blank: the text starts with "%%".
  EXPECT_EQ(Map::parse("# R\n- %% x").nodes[1].text, "%% x");
  EXPECT_EQ(Map::parse("# %% x").nodes[0].text, "%% x");
  // The first marker belongs to the text because only one blank precedes it; the second starts the
  // settings.
  EXPECT_EQ(Map::parse("# R\n- %% x %% b").nodes[1].text, "%% x");
}
