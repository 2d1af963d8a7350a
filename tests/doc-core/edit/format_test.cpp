/*
 * Checks the edits that change formatting: marks, lists, paragraph types, alignment, indent and
 * line height. Each test builds a small Doc, runs an edit between two positions and compares the
 * runs, the fields or the show() text. A position is a slot and an offset, and a table cell has a
 * slot of its own, so slot numbers and block indexes can differ. Several tests edit the same Doc
 * again, so their calls depend on the ones before.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace fx;
using edit::MarkPatch;
using model::Align;
using model::ListKind;

namespace {
MarkPatch set_bold(bool on) {
  MarkPatch p;
  // Setting the field to false is not the same as leaving it unset: false removes bold, unset
  // keeps what is there.
  p.bold = on;
  return p;
}
}  // namespace

TEST(EditMarkPatch, SupAndSubExcludeEachOther) {
  Marks m;
  m.sub = true;
  MarkPatch sup;
  sup.sup = true;
  sup.apply(m);
  EXPECT_TRUE(m.sup);
  EXPECT_FALSE(m.sub);
  MarkPatch sub;
  sub.sub = true;
  sub.apply(m);
  EXPECT_FALSE(m.sup);
  EXPECT_TRUE(m.sub);
  // When one patch asks for both, sub wins.
  MarkPatch both;
  both.sup = true;
  both.sub = true;
  both.apply(m);
  EXPECT_FALSE(m.sup);
  EXPECT_TRUE(m.sub);

  Marks full = bold();
  full.color = "red";
  full.size = 12;
  full.link = "https://a";
  MarkPatch keep;
  Marks copy = full;
  keep.apply(copy);
  EXPECT_EQ(copy, full);
  MarkPatch clear;
  // These fields are nested optionals. Assigning an empty inner optional means "clear this mark";
  // assigning std::nullopt would reset the outer one, and the patch would then leave the mark
  // alone.
  clear.color = std::optional<std::string>{};
  clear.size = std::optional<float>{};
  clear.font = std::optional<std::string>{"Serif"};
  clear.apply(copy);
  EXPECT_FALSE(copy.color);
  EXPECT_FALSE(copy.size);
  EXPECT_EQ(copy.font, "Serif");
  EXPECT_EQ(copy.link, "https://a");
}

TEST(EditSetMarks, SplitsAndMergesBack) {
  Doc d = doc({para("abcdef")});
  edit::set_marks(d, Pos{0, 2}, Pos{0, 4}, set_bold(true));
  EXPECT_EQ(d.blocks[0].as_para()->runs,
            (std::vector<MRun>{MRun::text_run("ab"), MRun::text_run("cd", bold()), MRun::text_run("ef")}));
  // The ends are given in reverse order, which must work the same. Once bold is gone the three
  // runs have equal marks and merge back into one.
  edit::set_marks(d, Pos{0, 4}, Pos{0, 2}, set_bold(false));
  EXPECT_EQ(d.blocks[0].as_para()->runs, (std::vector<MRun>{MRun::text_run("abcdef")}));
  // A collapsed range changes nothing.
  edit::set_marks(d, Pos{0, 3}, Pos{0, 3}, set_bold(true));
  EXPECT_EQ(d.blocks[0].as_para()->runs.size(), 1u);
}

TEST(EditSetMarks, ClearingTheLinkOverSeveralSlotsKeepsOtherMarks) {
  Marks lb = bold();
  lb.link = "https://x";
  Marks li = italic();
  li.link = "https://y";
  Doc d = doc({para("one", PType::P, lb), table({{"two"}}), runs({MRun::text_run("th", li), MRun::text_run("ree")})});
  MarkPatch unlink;
  unlink.link = std::optional<std::string>{};
  // Slot 1 is the table cell, and offset 5 in slot 2 is the end of "three", so the range covers
  // the whole document.
  edit::set_marks(d, Pos{0, 0}, Pos{2, 5}, unlink);
  EXPECT_EQ(d.blocks[0].as_para()->runs[0].marks, bold());
  EXPECT_EQ(d.blocks[2].as_para()->runs, (std::vector<MRun>{MRun::text_run("th", italic()), MRun::text_run("ree")}));

  // The range covers the table cell's text too.
  edit::set_marks(d, Pos{0, 1}, Pos{1, 2}, set_bold(true));
  EXPECT_EQ(d.blocks[1].as_table()->rows[0][0].para.runs,
            (std::vector<MRun>{MRun::text_run("tw", bold()), MRun::text_run("o")}));
}

TEST(EditRangeMarks, ListsTouchedRunsOrTheCaretsMarks) {
  Doc d = doc({runs({MRun::text_run("bold", bold()), MRun::text_run("plain")})});
  // "bold" spans offsets 0 to 4 and "plain" 4 to 9. The range 2 to 6 touches both, while 0 to 4
  // stops where "plain" begins and lists one. A caret at 4 takes the marks of the run on its left.
  EXPECT_EQ(edit::range_marks(d, Pos{0, 2}, Pos{0, 6}), (std::vector<Marks>{bold(), Marks{}}));
  EXPECT_EQ(edit::range_marks(d, Pos{0, 0}, Pos{0, 4}), (std::vector<Marks>{bold()}));
  EXPECT_EQ(edit::range_marks(d, Pos{0, 4}, Pos{0, 4}), (std::vector<Marks>{bold()}));
  EXPECT_EQ(edit::range_marks(d, Pos{0, 5}, Pos{0, 5}), (std::vector<Marks>{Marks{}}));
  Doc empty = doc({para("", PType::P, italic())});
  EXPECT_EQ(edit::range_marks(empty, Pos{0, 0}, Pos{0, 0}), (std::vector<Marks>{italic()}));
  EXPECT_EQ(edit::range_marks(doc({rule()}), Pos{0, 0}, Pos{0, 0}), (std::vector<Marks>{Marks{}}));
}

TEST(EditLists, ToggleListAndCheck) {
  Doc d = doc({para("a"), item("b", ListKind::bullet, 3), para("c", PType::H2)});
  d.blocks[2].as_para()->indent = 96;
  // One paragraph that isn't yet an ordered item is enough to turn the whole range into a list.
  // The existing item keeps level 3, the others start at 0, and the heading loses its type and
  // indent. With all of them ordered, the next call removes the list, and c stays a plain
  // paragraph.
  edit::toggle_list(d, Pos{0, 0}, Pos{2, 0}, ListKind::ordered);
  EXPECT_EQ(show(d), "ol0:a / ol3:b / ol0:c");
  EXPECT_EQ(d.blocks[2].as_para()->indent, 0);
  edit::toggle_list(d, Pos{2, 1}, Pos{0, 0}, ListKind::ordered);
  EXPECT_EQ(show(d), "a / b / c");

  // Table cells are left alone; a range of only cells changes nothing.
  Doc t = doc({table({{"x"}}), para("y")});
  edit::toggle_list(t, Pos{0, 0}, Pos{1, 1}, ListKind::bullet);
  EXPECT_EQ(show(t), "T{x} / ul0:y");
  edit::toggle_list(t, Pos{0, 0}, Pos{0, 1}, ListKind::bullet);
  EXPECT_EQ(show(t), "T{x} / ul0:y");

  // A checked item stays checked only while it stays a check item.
  Doc c = doc({item("done", ListKind::check, 1, true)});
  edit::toggle_list(c, Pos{0, 0}, Pos{0, 0}, ListKind::bullet);
  edit::toggle_list(c, Pos{0, 0}, Pos{0, 0}, ListKind::check);
  EXPECT_EQ(show(c), "[ ]1:done");

  Doc k = doc({item("a", ListKind::check, 0, true), item("b", ListKind::check, 0, true), item("c", ListKind::check),
               para("plain")});
  // One unchecked item makes the call check them all; only when all are checked does it uncheck
  // them. Plain paragraphs in the range don't count, and with no check item in it the result is
  // false.
  EXPECT_TRUE(edit::toggle_check(k, Pos{0, 0}, Pos{2, 0}));
  EXPECT_EQ(show(k), "[x]0:a / [x]0:b / [x]0:c / plain");
  EXPECT_TRUE(edit::toggle_check(k, Pos{0, 0}, Pos{3, 0}));
  EXPECT_EQ(show(k), "[ ]0:a / [ ]0:b / [ ]0:c / plain");
  EXPECT_FALSE(edit::toggle_check(k, Pos{3, 0}, Pos{3, 5}));
  EXPECT_EQ(show(k), "[ ]0:a / [ ]0:b / [ ]0:c / plain");
}

TEST(EditTypes, HeadingsQuotesAndBody) {
  Marks sized;
  sized.size = 20;
  Para li = item("x", ListKind::bullet, 1);
  li.runs[0].marks = sized;
  Doc d = doc({li, table({{"cell"}})});
  // A heading type drops the list and the runs' own size, while the table cell keeps its type.
  edit::set_type(d, Pos{0, 0}, Pos{1, 0}, PType::H2);
  EXPECT_EQ(show(d), "h2:x / T{cell}");
  EXPECT_FALSE(d.blocks[0].as_para()->runs[0].marks.size);

  // Runs that differed only in their size merge once the sizes are gone.
  Marks s12, s14;
  s12.size = 12;
  s14.size = 14;
  Doc m = doc({runs({MRun::text_run("ab", s12), MRun::text_run("cd", s14)})});
  edit::set_type(m, Pos{0, 0}, Pos{0, 0}, PType::H1);
  EXPECT_EQ(m.blocks[0].as_para()->runs, (std::vector<MRun>{MRun::text_run("abcd")}));

  Doc q = doc({li});
  // Body type leaves a list item in its list, but Quote takes it out. Unlike a heading, Quote
  // keeps the size of 20.
  edit::set_type(q, Pos{0, 0}, Pos{0, 0}, PType::P);
  EXPECT_EQ(show(q), "ul1:x");
  edit::set_type(q, Pos{0, 0}, Pos{0, 0}, PType::Quote);
  EXPECT_EQ(show(q), "quote:x");
  EXPECT_EQ(q.blocks[0].as_para()->runs[0].marks.size, 20.f);
}

TEST(EditParagraphProps, AlignIndentAndLineHeight) {
  Doc d = doc({para("a"), table({{"x", "y"}}), para("b")});
  edit::set_align(d, Pos{1, 0}, Pos{1, 1}, Align::Center);
  EXPECT_EQ(d.blocks[1].as_table()->rows[0][0].para.align, Align::Center);
  EXPECT_EQ(d.blocks[1].as_table()->rows[0][1].para.align, Align::Left);
  EXPECT_EQ(d.blocks[0].as_para()->align, Align::Left);

  // A step is 48 and the result is held between 0 and 480: 470 + 48 = 518 becomes 480, and 20 - 48
  // becomes 0.
  struct Case {
    float from;
    std::int32_t step;
    float want;
  } indents[] = {{470, 1, 480}, {20, -1, 0}, {0, 1, 48}, {480, 1, 480}, {96, -1, 48}};
  for (auto& c : indents) {
    Doc p = doc({para("x")});
    p.blocks[0].as_para()->indent = c.from;
    edit::indent(p, Pos{0, 0}, Pos{0, 0}, c.step);
    EXPECT_EQ(p.blocks[0].as_para()->indent, c.want) << c.from << " " << c.step;
  }
  Doc l = doc({item("x", ListKind::bullet, 8), item("y", ListKind::bullet, 0)});
  // For list items the step moves the level instead of the indent. Level 8 is the top, so x stays
  // there while y goes to 1; the step of -2 then gives 6 for x and 0, not -1, for y.
  edit::indent(l, Pos{0, 0}, Pos{1, 0}, 1);
  EXPECT_EQ(show(l), "ul8:x / ul1:y");
  edit::indent(l, Pos{0, 0}, Pos{1, 0}, -2);
  EXPECT_EQ(show(l), "ul6:x / ul0:y");
  EXPECT_EQ(l.blocks[1].as_para()->indent, 0);

  // Heights are held between 0.5 and 5, so 7 becomes 5 and 0.2 becomes 0.5. An input of 1.1505 is
  // stored as no value, just like an empty one.
  struct LH {
    std::optional<float> in, want;
  } heights[] = {{1.1505f, std::nullopt}, {7.f, 5.f}, {0.2f, 0.5f}, {2.f, 2.f}, {std::nullopt, std::nullopt}};
  for (auto& c : heights) {
    Doc p = doc({para("x"), para("y")});
    edit::set_line_height(p, Pos{0, 0}, Pos{1, 0}, c.in);
    EXPECT_EQ(p.blocks[0].as_para()->line_height, c.want);
    EXPECT_EQ(p.blocks[1].as_para()->line_height, c.want);
  }
}
