/*
 * These tests cover deleting, typing, Enter, backspace, forward delete and slicing on small
 * documents. A test edits a document in place, then checks the returned caret, the text form from
 * show and, where that form says too little, the runs or paragraph properties. Slots number
 * paragraphs and table cells in order and skip rules and page breaks, so slot and block indexes
 * differ as soon as a separator or table comes first. Many cases depend on the paragraph's type,
 * list or indent and on the block beside it.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace fx;
using edit::backspace;
using edit::delete_range;
using edit::forward_delete;
using edit::insert_text;
using edit::split_para;

TEST(EditDelete, AcrossParagraphsKeepsTheFirstParagraphsProperties) {
  Para a = para("Heading one", PType::H2);
  a.align = model::Align::Center;
  a.list = model::ListInfo{model::ListKind::bullet, 1, false};
  Doc d = doc({a, rule(), para("second line", PType::Quote), para("after")});
  // The rule has no slot, so "second line" is slot 1. What remains is "Head" and "line", joined in
  // the first paragraph with its type, list and alignment.
  Pos at = delete_range(d, Pos{1, 7}, Pos{0, 4});  // either order
  EXPECT_EQ(at, (Pos{0, 4}));
  EXPECT_EQ(show(d), "ul1:h2:Headline / after");
  EXPECT_EQ(d.blocks[0].as_para()->align, model::Align::Center);
}

TEST(EditDelete, IntoATableEmptiesCoveredCellsAndJoinsNothing) {
  Doc d = doc({para("intro"), rule(), table({{"a", "b"}, {"cell", "d"}}), para("end")});
  // From offset 2 of "intro" to offset 2 of the cell "cell" (slot 3).
  Pos at = delete_range(d, Pos{0, 2}, Pos{3, 2});
  // Slots 1 and 2 are the cells "a" and "b", which are emptied but stay in place. Slot 3 loses
  // "ce", and its rest is not pulled into "intro", as that would break the table's shape.
  EXPECT_EQ(at, (Pos{0, 2}));
  EXPECT_EQ(show(d), "in / T{,;ll,d} / end");
}

TEST(EditDelete, OutOfATableIntoAParagraph) {
  Doc d = doc({para("x"), table({{"ab", "cd"}}), rule(), para("tail")});
  Pos at = delete_range(d, Pos{1, 1}, Pos{3, 2});
  EXPECT_EQ(at, (Pos{1, 1}));
  EXPECT_EQ(show(d), "x / T{a,} / il");
}

TEST(EditDelete, WholeBoldParagraphKeepsBoldForTyping) {
  Doc d = doc({para("bold", PType::P, bold())});
  // The emptied paragraph keeps one empty run with the bold marks, so text typed next can take
  // them up.
  delete_range(d, Pos{0, 0}, Pos{0, 4});
  ASSERT_EQ(d.blocks[0].as_para()->runs.size(), 1u);
  EXPECT_EQ(d.blocks[0].as_para()->runs[0], MRun::text_run("", bold()));
  // Across two paragraphs too: the first deleted character's marks stay.
  Doc two = doc({para("ab", PType::P, bold()), para("cd", PType::P, italic())});
  delete_range(two, Pos{0, 0}, Pos{1, 2});
  EXPECT_EQ(two.blocks.size(), 1u);
  EXPECT_EQ(two.blocks[0].as_para()->runs[0], MRun::text_run("", bold()));
}

TEST(EditDelete, ClampsPositions) {
  Doc d = doc({para("abc"), para("def")});
  EXPECT_EQ(delete_range(d, Pos{0, 2}, Pos{99, 99}), (Pos{0, 2}));
  EXPECT_EQ(show(d), "ab");
  // After the first deletion one paragraph of two characters is left, so both ends clamp to {0, 2}
  // and the range is empty.
  EXPECT_EQ(delete_range(d, Pos{5, 5}, Pos{5, 5}), (Pos{0, 2}));
  EXPECT_EQ(show(d), "ab");
}

TEST(EditCutRuns, ReturnsRemovedRunsWithoutEmptyOnes) {
  Para p = runs({MRun::text_run("ab", bold()), MRun::text_run("cd"), MRun::text_run("ef", italic())});
  // The range is half open: characters 1 to 4 go, which cuts the first and last runs in two and
  // takes the middle one whole.
  auto removed = edit::cut_runs(p, 1, 5);
  EXPECT_EQ(removed,
            (std::vector<MRun>{MRun::text_run("b", bold()), MRun::text_run("cd"), MRun::text_run("e", italic())}));
  EXPECT_EQ(p.runs, (std::vector<MRun>{MRun::text_run("a", bold()), MRun::text_run("f", italic())}));
  EXPECT_TRUE(edit::cut_runs(p, 1, 1).empty());
  EXPECT_TRUE(edit::cut_runs(p, 2, 0).empty());  // to below from removes nothing
  EXPECT_EQ(p.text(), "af");
}

TEST(EditInsertText, LineEndsBecomeParagraphsOrLineFeeds) {
  Doc d = doc({para("[]")});
  // A carriage return with its line feed counts as one break and so does a lone carriage return.
  // The closing bracket moves behind "three", with the caret between them.
  Pos at = insert_text(d, Pos{0, 1}, "one\r\ntwo\rthree", Marks{});
  EXPECT_EQ(show(d), "[one / two / three]");
  EXPECT_EQ(at, (Pos{2, 5}));

  Doc cell = doc({table({{"[]"}})});
  // A cell holds one paragraph, so breaks turn into line feeds that count as characters: 1 + 3 + 1
  // + 3 + 1 + 5 = 14.
  at = insert_text(cell, Pos{0, 1}, "one\r\ntwo\rthree", Marks{});
  EXPECT_EQ(show(cell), "T{[one\ntwo\nthree]}");
  EXPECT_EQ(at, (Pos{0, 14}));

  Doc pre = doc({para("", PType::Pre)});
  insert_text(pre, Pos{0, 0}, "a\r\nb\rc", Marks{});
  EXPECT_EQ(show(pre), "pre:a\nb\nc");
}

TEST(EditInsertText, TrailingLineFeedAndMarks) {
  Doc d = doc({para("x")});
  Pos at = insert_text(d, Pos{0, 1}, "yz\n", bold());
  EXPECT_EQ(at, (Pos{1, 0}));
  EXPECT_EQ(show(d), "xyz / ");
  EXPECT_EQ(d.blocks[0].as_para()->runs, (std::vector<MRun>{MRun::text_run("x"), MRun::text_run("yz", bold())}));
  // Positions count characters, not bytes.
  Doc u = doc({para("\xC3\xA9t\xC3\xA9")});  // été
  EXPECT_EQ(insert_text(u, Pos{0, 2}, "\xF0\x9F\x98\x80", Marks{}), (Pos{0, 3}));
  EXPECT_EQ(u.blocks[0].as_para()->text(), "\xC3\xA9t\xF0\x9F\x98\x80\xC3\xA9");
  // A document without any slot gets a paragraph to type into.
  Doc seps = doc({rule()});
  EXPECT_EQ(insert_text(seps, Pos{3, 3}, "hi", Marks{}), (Pos{0, 2}));
  EXPECT_EQ(show(seps), "--- / hi");
}

TEST(EditSplit, EnterRules) {
  // Enter in an empty list item or quote steps out of the format, one list level at a time, and
  // adds no paragraph. At the start of a checked item the tick stays with the text that moves
  // down; in the middle it stays with the left part.
  struct Case {
    const char* name;
    Para before;
    std::size_t offset;
    std::string after;
    Pos caret;
  } cases[] = {
      {"empty item level 2", item("", model::ListKind::bullet, 2), 0, "ul1:", {0, 0}},
      {"empty item level 0", item("", model::ListKind::ordered, 0), 0, "", {0, 0}},
      {"empty quote", para("", PType::Quote), 0, "", {0, 0}},
      {"empty paragraph", para(""), 0, " / ", {1, 0}},
      {"heading at end", para("Title", PType::H1), 5, "h1:Title / ", {1, 0}},
      {"heading in middle", para("Title", PType::H1), 2, "h1:Ti / h1:tle", {1, 0}},
      {"checked at start", item("done", model::ListKind::check, 0, true), 0, "[ ]0: / [x]0:done", {1, 0}},
      {"checked in middle", item("done", model::ListKind::check, 0, true), 2, "[x]0:do / [ ]0:ne", {1, 0}},
      {"empty heading", para("", PType::H2), 0, "h2: / ", {1, 0}},
  };
  for (auto& c : cases) {
    Doc d = doc({c.before});
    EXPECT_EQ(split_para(d, Pos{0, c.offset}), c.caret) << c.name;
    EXPECT_EQ(show(d), c.after) << c.name;
  }
}

TEST(EditSplit, HeadingEndDropsSizesAndCellsTakeALineFeed) {
  Marks big;
  big.size = 30;
  big.bold = true;
  Doc d = doc({para("Title", PType::H1, big)});
  // The new body paragraph keeps the heading's bold but not its size, which would make ordinary
  // text as large as the title.
  split_para(d, Pos{0, 5});
  Marks no_size = big;
  no_size.size.reset();
  EXPECT_EQ(d.blocks[1].as_para()->runs[0].marks, no_size);
  EXPECT_EQ(d.blocks[1].as_para()->ptype, PType::P);

  Doc t = doc({table({{"ab"}})});
  EXPECT_EQ(split_para(t, Pos{0, 1}), (Pos{0, 2}));
  EXPECT_EQ(show(t), "T{a\nb}");
}

TEST(EditBackspace, AtParagraphStartRulesInOrder) {
  Para indented = para("text");
  indented.indent = 100;
  Doc d = doc({para("prev"), indented});
  // One press takes off up to 48: 100 - 48 = 52, 52 - 48 = 4, then the remaining 4 without going
  // below zero. Only with no indent left does the next press join the paragraphs.
  for (float want : {52.f, 4.f, 0.f}) {
    EXPECT_EQ(backspace(d, Pos{1, 0}, 0), (Pos{1, 0}));
    EXPECT_EQ(d.blocks[1].as_para()->indent, want);
  }
  EXPECT_EQ(backspace(d, Pos{1, 0}, 0), (Pos{0, 4}));
  EXPECT_EQ(show(d), "prevtext");

  Para li = item("it", model::ListKind::bullet, 1);
  li.indent = 48;
  Doc l = doc({para("p"), li});
  // The list level goes first, then the list, then the indent, then the paragraph break. The third
  // press looks the same here because show does not print indents.
  const char* steps[] = {"p / ul0:it", "p / it", "p / it", "pit"};
  for (const char* s : steps) {
    backspace(l, Pos{1, 0}, 0);
    EXPECT_EQ(show(l), s);
  }
  EXPECT_EQ(l.blocks[0].as_para()->indent, 0);
}

TEST(EditBackspace, TypesSeparatorsTablesAndTheFirstBlock) {
  // Removing a separator leaves the caret's slot unchanged, since separators have none. After a
  // table the caret moves to the end of its last cell, slot 1 offset 2. An empty paragraph there
  // is removed only if another block follows, so the document still ends with a paragraph.
  struct Case {
    const char* name;
    Doc before;
    Pos caret;
    std::string after;
    Pos want;
  } cases[] = {
      {"quote becomes body", doc({para("a"), para("q", PType::Quote)}), {1, 0}, "a / q", {1, 0}},
      {"pre becomes body", doc({para("a"), para("q", PType::Pre)}), {1, 0}, "a / q", {1, 0}},
      {"empty heading becomes body", doc({para("a"), para("", PType::H3)}), {1, 0}, "a / ", {1, 0}},
      {"heading with text joins", doc({para("a"), para("H", PType::H3)}), {1, 0}, "aH", {0, 1}},
      {"first block unchanged", doc({para("a")}), {0, 0}, "a", {0, 0}},
      {"empty previous removed", doc({para(""), para("b", PType::H1)}), {1, 0}, "h1:b", {0, 0}},
      {"rule removed", doc({para("a"), rule(), para("b")}), {1, 0}, "a / b", {1, 0}},
      {"page break removed", doc({page_break(), para("b")}), {0, 0}, "b", {0, 0}},
      {"empty after table removed", doc({table({{"x", "yz"}}), para(""), para("n")}), {2, 0}, "T{x,yz} / n", {1, 2}},
      {"last empty after table stays", doc({table({{"x", "yz"}}), para("")}), {2, 0}, "T{x,yz} / ", {1, 2}},
      {"text after table stays", doc({table({{"x", "yz"}}), para("t")}), {2, 0}, "T{x,yz} / t", {1, 2}},
      {"cell start unchanged", doc({table({{"x", "yz"}})}), {1, 0}, "T{x,yz}", {1, 0}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(backspace(c.before, c.caret, 0), c.want) << c.name;
    EXPECT_EQ(show(c.before), c.after) << c.name;
  }
}

TEST(EditBackspace, UnitsAndClusters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t caret;
    std::uint8_t unit;
    std::string after;
  } cases[] = {
      {"flag", "a\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3", 3, 0, "a"},
      {"family", "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 6, 0, "x"},
      {"combining", "ae\xCC\x81", 3, 0, "a"},
      {"crlf is one cluster", "a\r\n", 3, 0, "a"},
      {"word", "foo, bar baz", 8, 1, "foo,  baz"},
      {"word after blanks", "foo bar   ", 10, 1, "foo "},
      {"line", "foo bar", 5, 2, "ar"},
      {"any other unit", "foo bar", 5, 9, "ar"},
  };
  for (auto& c : cases) {
    Doc d = doc({para(c.text)});
    Pos at = backspace(d, Pos{0, c.caret}, c.unit);
    EXPECT_EQ(d.blocks[0].as_para()->text(), c.after) << c.name;
    // The caret must stand before the text that was to its right. For "foo, bar baz" at 8 that is
    // 4 characters, so the 9 left over give 9 - 4 = 5.
    EXPECT_EQ(at.offset, model::char_len(c.after) - (model::char_len(c.text) - c.caret)) << c.name;
  }
}

TEST(EditForwardDelete, UnitsAndParagraphEnds) {
  Doc d = doc({para("a\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3z")});
  EXPECT_EQ(forward_delete(d, Pos{0, 1}, 0), (Pos{0, 1}));
  EXPECT_EQ(d.blocks[0].as_para()->text(), "az");
  Doc w = doc({para("foo, bar baz")});
  // The word unit removes the punctuation and blank ahead along with the word: characters 3 to 8,
  // ", bar".
  forward_delete(w, Pos{0, 3}, 1);
  EXPECT_EQ(w.blocks[0].as_para()->text(), "foo baz");
  forward_delete(w, Pos{0, 1}, 2);
  EXPECT_EQ(w.blocks[0].as_para()->text(), "f");

  struct Case {
    const char* name;
    Doc before;
    Pos caret;
    std::string after;
  } cases[] = {
      {"joins next paragraph", doc({para("a", PType::H1), para("b")}), {0, 1}, "h1:ab"},
      {"removes a rule", doc({para("a"), rule(), para("b")}), {0, 1}, "a / b"},
      {"removes a last page break", doc({para("a"), page_break()}), {0, 1}, "a"},
      {"before a table nothing", doc({para("a"), table({{"x"}}), para("")}), {0, 1}, "a / T{x} / "},
      {"at document end nothing", doc({para("a")}), {0, 1}, "a"},
      {"at cell end nothing", doc({table({{"x", "y"}})}), {0, 1}, "T{x,y}"},
  };
  for (auto& c : cases) {
    // Forward delete leaves the caret where it was, whether it joins, removes a separator or does
    // nothing.
    EXPECT_EQ(forward_delete(c.before, c.caret, 0), c.caret) << c.name;
    EXPECT_EQ(show(c.before), c.after) << c.name;
  }
}

TEST(EditSlice, CopiesRangesAsBlocks) {
  Para centered = para("centered");
  centered.align = model::Align::Center;
  Doc d =
      doc({para("abcdef", PType::H1), rule(), table({{"t1", "t2"}}), para("xyz"), table({{"c", "q"}}), para("end")});
  // Block 4 is the second table, and its first cell happens to be slot 4 too: the first table adds
  // a slot while the rule takes none.
  d.blocks[4].as_table()->rows[0][0].para = centered;

  // Inside one cell: one left-aligned paragraph.
  auto one = edit::slice(d, Pos{4, 2}, Pos{4, 5});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].as_para()->text(), "nte");
  EXPECT_EQ(one[0].as_para()->align, model::Align::Left);

  // From the heading into the second table: the first table whole, the second cut into paragraphs.
  Doc out;
  // A table that lies wholly inside the range is copied as a table. One in which the range ends
  // gives just its covered cells as paragraphs, without their alignment.
  out.blocks = edit::slice(d, Pos{0, 3}, Pos{4, 4});
  EXPECT_EQ(show(out), "h1:def / --- / T{t1,t2} / xyz / cent");
  EXPECT_EQ(out.blocks[4].as_para()->align, model::Align::Left);

  // A range that ends at offset 0 ends with an empty paragraph.
  out.blocks = edit::slice(d, Pos{2, 1}, Pos{6, 0});
  EXPECT_EQ(show(out), "2 / xyz / T{centered,q} / ");
}
