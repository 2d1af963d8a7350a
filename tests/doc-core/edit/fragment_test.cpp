/*
 * These tests check how copied blocks and single separators or tables are put into a document. A
 * test builds a document from fixture helpers, calls insert_fragment or insert_block, then
 * compares the returned caret and the text form from show. That form joins blocks with " / ",
 * writes a rule as --- and a page break as ===, and puts table cells in T{...} with commas between
 * cells and semicolons between rows. Positions count paragraphs and table cells as slots; rules
 * and page breaks take none.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace fx;
using edit::insert_block;
using edit::insert_fragment;

TEST(EditFragment, OneParagraphGoesInlineWithItsMarks) {
  Doc d = doc({para("abcdef", PType::H2)});
  Pos at = insert_fragment(d, Pos{0, 3}, {Block(runs({MRun::text_run("X", bold()), MRun::text_run("Y")}))});
  EXPECT_EQ(at, (Pos{0, 5}));
  EXPECT_EQ(show(d), "h2:abcXYdef");
  EXPECT_EQ(d.blocks[0].as_para()->runs[1], MRun::text_run("X", bold()));

  // A heading pasted into an empty paragraph makes it that heading; into text it does not.
  Para h = para("Head", PType::H1);
  h.align = model::Align::Right;
  h.list = model::ListInfo{model::ListKind::ordered, 2, false};
  Doc empty = doc({para("")});
  insert_fragment(empty, Pos{0, 0}, {Block(h)});
  EXPECT_EQ(show(empty), "ol2:h1:Head");
  EXPECT_EQ(empty.blocks[0].as_para()->align, model::Align::Right);
  Doc text = doc({para("tail")});
  insert_fragment(text, Pos{0, 0}, {Block(h)});
  EXPECT_EQ(show(text), "Headtail");
}

TEST(EditFragment, BlockModeMergesFirstAndLastParagraphs) {
  Para a = para("A", PType::H1);
  Para b = para("B", PType::Quote);
  Doc mid = doc({para("abcdef", PType::H3)});
  // The text left of the caret keeps its H3 and takes "A"; the text right of it joins "B" and
  // becomes a quote. The caret lands after "B", before "def".
  EXPECT_EQ(insert_fragment(mid, Pos{0, 3}, {Block(a), Block(b)}), (Pos{1, 1}));
  EXPECT_EQ(show(mid), "h3:abcA / quote:Bdef");

  Doc start = doc({para("abcdef", PType::H3)});
  // With nothing left of the caret, the first pasted paragraph keeps its own H1 type.
  EXPECT_EQ(insert_fragment(start, Pos{0, 0}, {Block(a), Block(b)}), (Pos{1, 1}));
  EXPECT_EQ(show(start), "h1:A / quote:Babcdef");

  Doc three = doc({para("xy")});
  EXPECT_EQ(insert_fragment(three, Pos{0, 1}, {Block(a), rule(), Block(b)}), (Pos{1, 1}));
  EXPECT_EQ(show(three), "xA / --- / quote:By");
}

TEST(EditFragment, TablesAndRulesStandApart) {
  Doc d = doc({para("abcd")});
  // The two cells are slots 1 and 2, so the split-off "cd" is slot 3.
  Pos at = insert_fragment(d, Pos{0, 2}, {table({{"x", "y"}})});
  EXPECT_EQ(show(d), "ab / T{x,y} / cd");
  EXPECT_EQ(at, (Pos{3, 0}));

  Doc r = doc({para("abcd"), para("next")});
  at = insert_fragment(r, Pos{0, 0}, {rule(), para("P")});
  EXPECT_EQ(show(r), " / --- / Pabcd / next");
  EXPECT_EQ(at, (Pos{1, 1}));

  // Pasting at the document end keeps a paragraph last.
  Doc e = doc({para("ab")});
  at = insert_fragment(e, Pos{0, 2}, {para("z"), rule()});
  EXPECT_EQ(show(e), "abz / --- / ");
  EXPECT_EQ(at, (Pos{1, 0}));
}

TEST(EditFragment, InsideACellEverythingStaysInTheCell) {
  Doc d = doc({table({{"[]", "q"}}), para("")});
  // Rows become lines and cells are joined by tabs, a line feed within a pasted cell becomes a
  // blank, and the rule is dropped. The caret is 1 + 4 + 4 + 4 + 3 = 16: the bracket, three lines
  // with their line feeds, then "two".
  Pos at = insert_fragment(d, Pos{0, 1}, {para("one"), rule(), table({{"a", "b"}, {"c\nd"}}), para("two")});
  EXPECT_EQ(show(d), "T{[one\na\tb\nc d\ntwo],q} / ");
  EXPECT_EQ(at, (Pos{0, 16}));
  EXPECT_EQ(insert_fragment(d, Pos{0, 1}, {}), (Pos{0, 1}));
}

TEST(EditBlock, RulesPageBreaksAndTables) {
  struct Case {
    const char* name;
    Doc before;
    Pos caret;
    Block block;
    std::string after;
    Pos want;
  } cases[] = {
      {"rule in the middle splits", doc({para("abcd")}), {0, 2}, rule(), "ab / --- / cd", {1, 0}},
      {"rule at the start goes before", doc({para("abcd")}), {0, 0}, rule(), "--- / abcd", {0, 0}},
      {"rule at the end before a page break",
       doc({para("ab"), page_break(), para("z")}),
       {0, 2},
       rule(),
       "ab / --- /  / === / z",
       {1, 0}},
      {"rule at the document end", doc({para("ab")}), {0, 2}, rule(), "ab / --- / ", {1, 0}},
      {"page break into an empty paragraph", doc({para("")}), {0, 0}, page_break(), "=== / ", {0, 0}},
      {"table at the end", doc({para("ab")}), {0, 2}, table({{"", ""}}), "ab / T{,} / ", {1, 0}},
      {"table in the middle", doc({para("abcd")}), {0, 2}, table({{""}}), "ab / T{} / cd", {1, 0}},
      {"rule inside a cell does nothing", doc({table({{"x"}}), para("")}), {0, 1}, rule(), "T{x} / ", {0, 1}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(insert_block(c.before, c.caret, c.block), c.want) << c.name;
    EXPECT_EQ(show(c.before), c.after) << c.name;
  }
}
