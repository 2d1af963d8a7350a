/*
 * Pins the behaviour of the document model through its public calls: defaults, name tables, UTF-8
 * offsets, run editing, word and character counts, slot lookup, repair and table grids. Small
 * helpers build marks, paragraphs and tables by filling fields directly, so a test can hand the
 * model states that are not normalized. Most cases compare against literal values; the randomized
 * ones compare the model with a slower, plainer computation done in the test. Lookup tests change
 * `blocks` in place, so the order of edit, announcement (`touch` or `replaced`) and lookup matters
 * there.
 */
#include <gtest/gtest.h>

#include <random>

#include "doc-core/model.h"

using namespace model;

namespace {
Marks bold() {
  Marks m;
  m.bold = true;
  return m;
}
Marks italic() {
  Marks m;
  m.italic = true;
  return m;
}
Marks linked(std::string url) {
  Marks m;
  m.link = std::move(url);
  return m;
}
// Replaces the run list outright and does not normalize. An empty vector therefore gives a
// paragraph with no runs at all, which differs from `Para{}`, whose list holds one empty run.
Para para_of(std::vector<model::Run> runs) {
  Para p;
  p.runs = std::move(runs);
  return p;
}
Para text_para(std::string s) { return para_of({model::Run::text_run(std::move(s))}); }
// Rows may differ in length, which the slot and grid tests rely on. Spans keep their default of 1
// until a test sets them.
Table table_of(std::vector<std::vector<std::string>> rows) {
  Table t;
  for (auto& r : rows) {
    std::vector<Cell> cells;
    for (auto& s : r) {
      Cell c;
      c.para = text_para(s);
      cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(cells));
  }
  return t;
}
}  // namespace

TEST(ModelDefaults, NewValuesMatchTheirDescriptions) {
  Para p = Para::make_default();
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0], model::Run::text_run("", Marks{}));
  EXPECT_FALSE(p.line_height);
  EXPECT_EQ(p.indent, 0);
  EXPECT_FALSE(p.list);
  EXPECT_EQ(p.align, Align::Left);
  EXPECT_EQ(p.ptype, PType::P);
  // Plain construction and `make_default` must agree, because other tests use `Para{}` as the
  // expected value for an empty paragraph.
  EXPECT_EQ(p, Para{});

  Doc d = Doc::make_default();
  EXPECT_EQ(d.title, "");
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0], Block(Para{}));
  EXPECT_EQ(d.page, PageSize::A4);

  Cell c;
  EXPECT_EQ(c.para, Para{});
  EXPECT_FALSE(c.background);
  EXPECT_FALSE(c.header);
  EXPECT_EQ(c.colspan, 1);
  EXPECT_EQ(c.rowspan, 1);

  // An image run carries the object character U+FFFC as its text, so it occupies one position in
  // offsets although it takes three bytes.
  model::Run im = model::Run::image(Img{"docx-media:a.png", 40, "alt"}, bold());
  EXPECT_EQ(im.text, "\xEF\xBF\xBC");
  EXPECT_EQ(im.len(), 1u);
  EXPECT_TRUE(im.marks.bold);
  EXPECT_EQ(page_px(PageSize::A4), std::pair(794.f, 1123.f));
  EXPECT_EQ(page_px(PageSize::Letter), std::pair(816.f, 1056.f));
  // The numeric values are fixed as well as the names, so reordering or inserting enumerators
  // fails here.
  EXPECT_EQ(static_cast<int>(PType::Pre), 6);
  EXPECT_EQ(static_cast<int>(ListKind::check), 2);
  EXPECT_EQ(static_cast<int>(Align::Justify), 3);
}

TEST(ModelNames, TablesAreExactAndCaseSensitive) {
  struct Case {
    const char* name;
    std::optional<PType> want;
  } cases[] = {{"p", PType::P},     {"h1", PType::H1},    {"h3", PType::H3},       {"h4", PType::H4},
               {"h5", PType::H4},   {"h6", PType::H4},    {"quote", PType::Quote}, {"blockquote", PType::Quote},
               {"pre", PType::Pre}, {"H1", std::nullopt}, {"h7", std::nullopt},    {"", std::nullopt}};
  // Headings deeper than h4 fold into H4, while "h7", the empty name and the upper-case "H1" are
  // refused rather than mapped to a default. The name is printed on failure because the loop
  // shares one line.
  for (auto& c : cases) EXPECT_EQ(PType::from_name(c.name), c.want) << c.name;

  EXPECT_EQ(Align::from_css("start"), Align::Left);
  EXPECT_EQ(Align::from_css("left"), Align::Left);
  EXPECT_EQ(Align::from_css("center"), Align::Center);
  EXPECT_EQ(Align::from_css("end"), Align::Right);
  EXPECT_EQ(Align::from_css("justify"), Align::Justify);
  EXPECT_EQ(Align::from_css("Center"), std::nullopt);
  EXPECT_EQ(Align::from_css("middle"), std::nullopt);

  EXPECT_EQ(ListKind::from_name("ul"), ListKind::bullet);
  EXPECT_EQ(ListKind::from_name("ol"), ListKind::ordered);
  EXPECT_EQ(ListKind::from_name("check"), ListKind::check);
  EXPECT_EQ(ListKind::from_name("UL"), std::nullopt);
}

TEST(ModelUtf8, OffsetsCountScalarValues) {
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(char_len(s), 5u);
  // The characters take 1, 2, 3, 4 and 1 bytes. Character 2 thus starts at byte 1 + 2 = 3 and
  // character 4 at 1 + 2 + 3 + 4 = 10; index 9 lies past the five characters and gives the full
  // size, 11.
  EXPECT_EQ(byte_at(s, 2), 3u);
  EXPECT_EQ(byte_at(s, 4), 10u);
  EXPECT_EQ(byte_at(s, 9), s.size());
  EXPECT_EQ(split_at_char(s, 3), std::pair(std::string("a\xC3\xA9\xE2\x82\xAC"), std::string("\xF0\x9F\x98\x80z")));
  // A split past the end puts the whole text on the left and leaves the right side empty.
  EXPECT_EQ(split_at_char("ab", 5), std::pair(std::string("ab"), std::string()));
  EXPECT_EQ(to_utf8(to_u32(s)), s);
  // Malformed text still decodes to one value per counted character, so offsets agree.
  for (std::string bad : {std::string("\x80"
                                      "a"),
                          std::string("a\xC3"), std::string("\xE2\x82z\xF0\x9F"), std::string("\xC0\xAF"),
                          std::string("\xED\xA0\x80x")}) {
    // If the two counts differed, an offset computed on bytes would point at another character in
    // the decoded text. The first sample is written as two adjacent literals because `a` is a hex
    // digit and would otherwise be read as part of the escape.
    EXPECT_EQ(to_u32(bad).size(), char_len(bad)) << bad;
  }
  // The cut sequence becomes a single replacement character, so two values come out for two
  // counted characters.
  EXPECT_EQ(to_u32("a\xC3"), (std::u32string{U'a', 0xFFFD}));
}

TEST(ModelSplitRuns, EdgeCases) {
  Para p = para_of({model::Run::text_run("ab", bold()), model::Run::text_run("cd")});
  using R = std::vector<model::Run>;
  // A split exactly on a seam between runs cuts nothing and adds no empty run. One character
  // earlier, "ab" is cut and both halves keep the bold mark.
  EXPECT_EQ(p.split_runs(2), std::pair(R{model::Run::text_run("ab", bold())}, R{model::Run::text_run("cd")}));
  EXPECT_EQ(p.split_runs(1), std::pair(R{model::Run::text_run("a", bold())},
                                       R{model::Run::text_run("b", bold()), model::Run::text_run("cd")}));
  // Neither side may end up without a run. At offset 0 the left side gets an empty run with the
  // first run's marks, so the bold survives on the empty half; at or past the end the right side
  // gets the empty run.
  EXPECT_EQ(p.split_runs(0), std::pair(R{model::Run::text_run("", bold())}, p.runs));
  EXPECT_EQ(p.split_runs(4), std::pair(p.runs, R{model::Run::text_run("")}));
  EXPECT_EQ(p.split_runs(99), std::pair(p.runs, R{model::Run::text_run("")}));

  Para none = para_of({});
  // With no run to take marks from, both sides get a plain empty run.
  EXPECT_EQ(none.split_runs(0), std::pair(R{model::Run::text_run("")}, R{model::Run::text_run("")}));

  // An image is never cut; an empty run at the offset goes left.
  Para im =
      para_of({model::Run::text_run("x"), model::Run::image(Img{"a.png", {}, ""}), model::Run::text_run("", italic())});
  // The lengths are 1 for "x", 1 for the image and 0 for the empty run, so offset 2 is the end of
  // the paragraph. All three runs stay left, and the right side receives an empty run with the
  // marks of the last one, italic.
  auto [l, r] = im.split_runs(2);
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(r, R{model::Run::text_run("", italic())});
}

TEST(ModelMarksAt, LinksDoNotGrowAtTheirEnd) {
  Para p = para_of({model::Run::text_run("ab", linked("https://x")), model::Run::text_run("cd")});
  // Offset 2 is the seam after the link. The run on the left would normally decide, but its link
  // does not extend into the unlinked "cd". Offset 0 has no run on its left, so the first run's
  // marks apply, link included.
  EXPECT_EQ(p.marks_at(2), Marks{});
  EXPECT_EQ(p.marks_at(1), linked("https://x"));
  EXPECT_EQ(p.marks_at(0), linked("https://x"));
  EXPECT_EQ(p.marks_at(4), Marks{});

  Para only = para_of({model::Run::text_run("", bold())});
  // An empty run still supplies its marks, which is how formatting survives in a paragraph without
  // text.
  EXPECT_EQ(only.marks_at(0), bold());
  EXPECT_EQ(para_of({}).marks_at(0), Marks{});

  // Two neighbouring runs with the same link: typing at the seam stays linked.
  Marks lb = linked("u");
  lb.bold = true;
  Para same = para_of({model::Run::text_run("ab", linked("u")), model::Run::text_run("cd", lb)});
  // The left run decides at the seam: its link is kept because the right run has the same one, but
  // the right run's bold is not picked up.
  EXPECT_EQ(same.marks_at(2), linked("u"));
}

TEST(ModelNormalize, MergesDropsAndKeepsOneRun) {
  Para p = para_of(
      {model::Run::text_run("a", bold()), model::Run::text_run("", italic()), model::Run::text_run("b", bold())});
  // The empty italic run has to go before neighbours are compared; only then do the two bold runs
  // touch and merge into "ab".
  p.normalize();
  EXPECT_EQ(p.runs, std::vector<model::Run>{model::Run::text_run("ab", bold())});

  Para e = para_of({model::Run::text_run("", italic()), model::Run::text_run("")});
  e.normalize();
  // When every run is empty, the first is kept with its marks, so the italic is not lost and the
  // paragraph still has a run.
  EXPECT_EQ(e.runs, std::vector<model::Run>{model::Run::text_run("", italic())});

  Img img{"a.png", {}, ""};
  Para two = para_of({model::Run::image(img), model::Run::image(img)});
  two.normalize();
  // Equal marks are not enough to merge images: two identical ones remain two runs.
  EXPECT_EQ(two.runs.size(), 2u);

  Para none = para_of({});
  none.normalize();
  EXPECT_EQ(none.runs, std::vector<model::Run>{model::Run::text_run("")});

  Para lengths = para_of({model::Run::text_run("x"), model::Run::image(img), model::Run::text_run("")});
  // The length is 1 for "x", 1 for the image and 0 for the empty run.
  EXPECT_EQ(lengths.len(), 2u);
  EXPECT_FALSE(lengths.is_empty());
  EXPECT_TRUE(para_of({model::Run::text_run(""), model::Run::text_run("")}).is_empty());
  EXPECT_TRUE(para_of({}).is_empty());
}

// An apostrophe or hyphen joins a word only between letters or digits. "don't stop-me now" is 3
// words and 5 + 1 + 7 + 1 + 3 = 17 characters, while the spaced hyphen in "a - b" joins nothing.
// Line ends and images add no characters, but spaces and tabs do.
TEST(ModelStats, WordsAndCharacters) {
  struct Case {
    std::string text;
    std::size_t words, chars;
  } cases[] = {
      {"don't stop-me now", 3, 17},
      {"a - b", 2, 5},
      {"x\r\ny", 2, 2},
      {"\xEF\xBF\xBC\xEF\xBF\xBC", 0, 0},
      {"rock\xE2\x80\x99n\xE2\x80\x99roll", 1, 11},
      {"well-known", 1, 10},
      {"end- 'quoted'", 2, 13},
      {"tab\tand  spaces 42", 4, 18},
      {"Tiếng Việt", 2, 10},
      {"", 0, 0},
  };
  for (auto& c : cases) EXPECT_EQ(text_stats(c.text), (Stats{c.words, c.chars})) << c.text;
}

TEST(ModelStats, BlockStats) {
  EXPECT_EQ(Block(text_para("two words")).stats(), (Stats{2, 9}));
  // Runs are formatting, not word boundaries: "ab" and "cd" form one word of four characters.
  EXPECT_EQ(Block(para_of({model::Run::text_run("ab"), model::Run::text_run("cd", bold())})).stats(), (Stats{1, 4}));
  EXPECT_EQ(Block(para_of({model::Run::image(Img{"a", {}, ""})})).stats(), (Stats{0, 0}));
  EXPECT_EQ(Block(para_of({})).stats(), (Stats{0, 0}));
  EXPECT_EQ(Block(Separator{true}).stats(), (Stats{0, 0}));
  // Cells are counted separately and summed: 1 + 2 + 1 words and 3 + 9 + 1 characters, with
  // nothing added for the gaps between cells.
  EXPECT_EQ(Block(table_of({{"one", "two three"}, {"x"}})).stats(), (Stats{4, 13}));
}

// The counting rules read literally: the text decoded whole, images dropped, then one scan.
Stats reference_stats(const std::string& text) {
  std::u32string cs;
  // Dropping images before the scan means the look-ahead below sees past them: an apostrophe, an
  // image and a letter in a row still count as a joined word.
  for (char32_t c : to_u32(text))
    if (c != kObjChar) cs += c;
  Stats st;
  bool in_word = false;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const char32_t c = cs[i];
    if (c != U'\n' && c != U'\r') ++st.chars;
    // A word is counted at its first letter or digit. In "stop-me" the hyphen leaves `in_word` set
    // because `m` follows, so `m` starts no second word; in "end- " a space follows, and the word
    // ends at the hyphen.
    if (is_alnum(c)) {
      if (!in_word) ++st.words;
      in_word = true;
    } else if (!(in_word && (c == U'\'' || c == U'-' || c == U'\u2019') && i + 1 < cs.size() && is_alnum(cs[i + 1]))) {
      in_word = false;
    }
  }
  return st;
}

TEST(ModelStats, CountsOfTextsInRunsEqualTheWholeTextsCounts) {
  // Pieces that meet across runs: joiners, images, line ends, letters of several scripts and
  // malformed sequences (stray continuation bytes, a cut sequence, an overlong form, a surrogate).
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "7",
                                           " ",
                                           "\t",
                                           "'",
                                           "-",
                                           "\xE2\x80\x99",
                                           "\n",
                                           "\r",
                                           std::string(kObj),
                                           "\xE1\xBA\xBF",
                                           "\xE6\x97\xA5",
                                           "\xF0\x9F\x98\x80",
                                           "\x80",
                                           "\xBF\x80",
                                           "\xC3",
                                           "\xE2\x80",
                                           "\xC0\xAF",
                                           "\xED\xA0\x80",
                                           ",",
                                           "x-y"};
  // The engine's sequence is fixed by the standard and reduced with `%` instead of a library
  // distribution, so a failing round can be reproduced elsewhere.
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::vector<model::Run> runs;
    std::string all;
    const int n = static_cast<int>(rng() % 5);
    for (int r = 0; r < n; ++r) {
      std::string t;
      // Up to five pieces per run, possibly none, so empty runs occur between others. A sequence
      // may also be cut by the seam: `\xC3` ending one run and `\xBF` starting the next form one
      // character in the whole text, and the block's count has to agree.
      for (int k = static_cast<int>(rng() % 6); k > 0; --k) t += pieces[rng() % pieces.size()];
      all += t;
      // Alternating marks make neighbouring runs differ, so the count has to carry its state over
      // real formatting seams.
      runs.push_back(model::Run::text_run(t, r % 2 ? bold() : Marks{}));
    }
    ASSERT_EQ(text_stats(all), reference_stats(all)) << testing::PrintToString(all);
    ASSERT_EQ(Block(para_of(runs)).stats(), n == 0 ? Stats{} : reference_stats(all)) << testing::PrintToString(all);
  }
}

TEST(ModelStats, CountsOfLongAsciiTextsInRunsEqualTheWholeTextsCounts) {
  // Texts long enough to be read many characters at a time, cut into runs anywhere.
  const std::string alphabet = "aZm09'- -\n\r.,;!?\t@`{[/:~\x7F\x01";
  std::mt19937 rng(12);
  for (int round = 0; round < 2000; ++round) {
    std::string all;
    // The alphabet holds the ASCII neighbours of the letter and digit ranges, such as `@` before
    // `A`, `[` after `Z`, `/` before `0` and `:` after `9`, so a range test that is off by one
    // shows up as a wrong word count.
    for (std::size_t k = rng() % 300; k > 0; --k) all += alphabet[rng() % alphabet.size()];
    std::vector<model::Run> runs;
    for (std::size_t at = 0; at < all.size();) {
      // A drawn length of 0 adds an empty run without advancing; the loop goes on until later
      // draws use up the text.
      const std::size_t len = std::min<std::size_t>(all.size() - at, rng() % 90);
      runs.push_back(model::Run::text_run(all.substr(at, len)));
      at += len;
    }
    ASSERT_EQ(text_stats(all), reference_stats(all)) << testing::PrintToString(all);
    if (!runs.empty()) {
      ASSERT_EQ(Block(para_of(runs)).stats(), reference_stats(all)) << testing::PrintToString(all);
    }
  }
}

TEST(ModelDoc, SlotsAndAccess) {
  Doc d;
  d.blocks = {Block(text_para("A")), Block(Separator{}), Block(table_of({{"x", "y"}, {"z"}})),
              Block(text_para("Bcde"))};
  // Slots number the editable paragraphs in reading order: one for a paragraph block, one per
  // table cell row by row, none for a separator. Here that is 1 + 0 + 3 + 1 = 5.
  auto s = d.slots();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0], (Slot{0, std::nullopt}));
  EXPECT_EQ(s[1], (Slot{2, CellIx{0, 0}}));
  EXPECT_EQ(s[2], (Slot{2, CellIx{0, 1}}));
  EXPECT_EQ(s[3], (Slot{2, CellIx{1, 0}}));
  EXPECT_EQ(s[4], (Slot{3, std::nullopt}));
  EXPECT_EQ(d.slot_count(), 5u);
  EXPECT_EQ(d.para(3)->text(), "z");
  EXPECT_EQ(d.para(5), nullptr);
  EXPECT_EQ(d.end(), (Pos{4, 4}));
  // The slot is clamped first and the offset then held to that paragraph's length: slot 9 becomes
  // 4, and 99 becomes 4 for "Bcde". With slot 1 valid, 7 becomes 1, the length of "x".
  EXPECT_EQ(d.clamp(Pos{9, 99}), (Pos{4, 4}));
  EXPECT_EQ(d.clamp(Pos{1, 7}), (Pos{1, 1}));

  // Slots that do not fit the document yield nothing.
  EXPECT_EQ(d.slot_para(Slot{1, std::nullopt}), nullptr);   // a separator
  EXPECT_EQ(d.slot_para(Slot{0, CellIx{0, 0}}), nullptr);   // a paragraph as a table
  EXPECT_EQ(d.slot_para(Slot{2, std::nullopt}), nullptr);   // a table as a paragraph
  EXPECT_EQ(d.slot_para(Slot{2, CellIx{1, 1}}), nullptr);   // cell past the row
  EXPECT_EQ(d.slot_para(Slot{2, CellIx{5, 0}}), nullptr);   // row past the table
  EXPECT_EQ(d.slot_para(Slot{40, std::nullopt}), nullptr);  // block past the end
  EXPECT_EQ(d.slot_para_mut(Slot{40, std::nullopt}), nullptr);
  EXPECT_EQ(d.slot_para(Slot{2, CellIx{0, 1}})->text(), "y");

  EXPECT_EQ(d.first_slot_of(0), 0u);
  EXPECT_EQ(d.first_slot_of(1), std::nullopt);  // separators have no slot
  EXPECT_EQ(d.first_slot_of(2), 1u);
  // Block 3 comes after one paragraph slot and three cell slots, so its first slot is 4.
  EXPECT_EQ(d.first_slot_of(3), 4u);
  EXPECT_EQ(d.first_slot_of(4), std::nullopt);
  Doc made("T", {Block(Separator{}), Block(Para{})}, PageSize::Letter);
  EXPECT_EQ(made.title, "T");
  EXPECT_EQ(made.page, PageSize::Letter);
  EXPECT_EQ(made.first_slot_of(1), 0u);
}

TEST(ModelDoc, ClampTable) {
  Doc three;
  three.blocks = {Block(text_para("a")), Block(text_para("bc")), Block(text_para("defg"))};
  EXPECT_EQ(three.clamp(Pos{7, 99}), (Pos{2, 4}));
  Doc seps;
  seps.blocks = {Block(Separator{}), Block(Separator{true})};
  // Without any slot the result is still `{0, 0}`, although `para(0)` is null. A clamped position
  // therefore does not guarantee a paragraph.
  EXPECT_EQ(seps.clamp(Pos{7, 99}), (Pos{0, 0}));
  EXPECT_EQ(seps.end(), (Pos{0, 0}));
  EXPECT_EQ(seps.para(0), nullptr);
  EXPECT_EQ(Doc{}.clamp(Pos{3, 3}), (Pos{0, 0}));
}

TEST(ModelDoc, SlotLookupFollowsChanges) {
  Doc d;
  d.blocks = {Block(text_para("a")), Block(text_para("b")), Block(text_para("c"))};
  // Looking up a slot before the change matters: the following checks then cover a lookup that has
  // already been used with the old blocks.
  ASSERT_EQ(d.para(2)->text(), "c");
  // A looked-up slot that no longer fits its block is noticed without help.
  d.blocks[0] = Block(Separator{});
  EXPECT_EQ(d.para(0)->text(), "b");
  EXPECT_EQ(d.para(2), nullptr);
  // Other in-place changes of the slot structure are announced with touch().
  d.blocks[0] = Block(table_of({{"t1", "t2"}}));
  d.touch();
  // The table's two cells take slots 0 and 1, which moves "b" to 2 and "c" to 3. Removing one cell
  // below moves "c" back to 2.
  EXPECT_EQ(d.para(1)->text(), "t2");
  EXPECT_EQ(d.para(3)->text(), "c");
  d.blocks[0].as_table()->rows[0].pop_back();
  d.touch();
  EXPECT_EQ(d.para(2)->text(), "c");
  // Growing or shrinking the block list, copying and assigning need nothing.
  Doc copy = d;
  copy.blocks.erase(copy.blocks.begin());
  EXPECT_EQ(copy.para(0)->text(), "b");
  copy.blocks.insert(copy.blocks.begin(), Block(text_para("z")));
  EXPECT_EQ(copy.para(0)->text(), "z");
  EXPECT_EQ(copy.para(2)->text(), "c");
  d = copy;
  EXPECT_EQ(d.para(1)->text(), "b");
  EXPECT_EQ(d, copy);
}

// Replacements announced with `replaced` leave every lookup as a fresh slot list has it, over
// documents of many index chunks, tables with empty rows and separators included, down to none.
TEST(ModelDoc, AnnouncedReplacementsKeepTheSlotLookupExact) {
  std::mt19937 rng(5);
  // Two thirds of the blocks are paragraphs; the rest are separators and tables of up to three
  // rows with up to two cells each. A table may thus have no slots at all, just like a separator.
  auto block = [&]() -> Block {
    switch (rng() % 6) {
      case 0: return Block(Separator{rng() % 2 == 0});
      case 1: {
        Table t;
        for (std::size_t r = rng() % 4; r > 0; --r) t.rows.emplace_back(rng() % 3);
        return Block(std::move(t));
      }
      default: return Block(text_para(std::to_string(rng() % 1000)));
    }
  };
  Doc d;
  for (int i = 0; i < 1500; ++i) d.blocks.push_back(block());
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = d.blocks.size();
    // `first` may equal `n`, which turns the change into a plain append.
    const std::size_t first = rng() % (n + 1);
    // Every fiftieth round may remove anything up to the whole document instead of at most six
    // blocks, so a replacement can span many chunks.
    const std::size_t most = round % 50 == 49 ? n : 6;
    const std::size_t removed = std::min<std::size_t>(rng() % (most + 1), n - first);
    const std::size_t added = round % 97 == 96 ? 0 : rng() % 7;
    d.slot_count();  // the index describes the blocks before the change
    // `erase` returns the position of the gap, which stays valid for the insertion because
    // building `more` does not touch `d.blocks`.
    auto at = d.blocks.erase(d.blocks.begin() + static_cast<std::ptrdiff_t>(first),
                             d.blocks.begin() + static_cast<std::ptrdiff_t>(first + removed));
    std::vector<Block> more;
    for (std::size_t k = 0; k < added; ++k) more.push_back(block());
    d.blocks.insert(at, more.begin(), more.end());
    // Announced only after the blocks have changed: `first` and `removed` refer to the old list,
    // `added` to what now stands in its place.
    d.replaced(first, removed, added);
    ASSERT_TRUE(d.index_.valid) << "re-indexed in place, not dropped";
    const std::vector<Slot> want = d.slots();
    ASSERT_EQ(d.slot_count(), want.size()) << "round " << round;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(d.slot_at(i), want[i]) << "round " << round << " slot " << i;
    ASSERT_EQ(d.slot_at(want.size()), std::nullopt);
    // `want` is ordered by block, so `i` only moves forward while `b` rises. The range includes
    // one block past the end, which must have no slot.
    for (std::size_t b = 0, i = 0; b <= d.blocks.size(); ++b) {
      while (i < want.size() && want[i].block < b) ++i;
      const std::optional<std::size_t> f = i < want.size() && want[i].block == b ? std::optional(i) : std::nullopt;
      ASSERT_EQ(d.first_slot_of(b), f) << "round " << round << " block " << b;
    }
  }
}

TEST(ModelDoc, EnsureLastAndRepair) {
  Doc d;
  d.ensure_last();
  EXPECT_EQ(d.blocks, std::vector<Block>{Block(Para{})});
  // A second call adds nothing, since the document already ends in a paragraph. A trailing
  // separator or table, below, gets a paragraph after it.
  d.ensure_last();
  EXPECT_EQ(d.blocks.size(), 1u);
  d.blocks.push_back(Block(Separator{}));
  d.ensure_last();
  EXPECT_EQ(d.blocks.size(), 3u);
  EXPECT_TRUE(d.blocks[2].is_para());
  d.blocks.push_back(Block(Table::make(1, 1)));
  d.ensure_last();
  EXPECT_TRUE(d.blocks.back().is_para());

  // A document made only of separators gets one paragraph to edit in; one ending in a table
  // keeps its blocks as they are.
  Doc seps;
  seps.blocks = {Block(Separator{}), Block(Separator{true})};
  seps.repair();
  ASSERT_EQ(seps.blocks.size(), 3u);
  EXPECT_EQ(seps.slot_count(), 1u);
  Doc tab;
  tab.blocks = {Block(Table::make(1, 1))};
  tab.repair();
  EXPECT_EQ(tab.blocks.size(), 1u);

  // Stored values outside the editing ranges are held inside them.
  Para p = text_para("x");
  p.indent = 900;
  p.list = ListInfo{ListKind::ordered, 40, false};
  p.line_height = 12;
  // Size 1000 is removed rather than clamped, unlike indent, list level and line height, which are
  // moved to their nearest limit. The size of 11 in `q` is kept.
  p.runs[0].marks.size = 1000;
  Para q = text_para("y");
  q.indent = -5;
  q.line_height = 0.01f;
  q.runs[0].marks.size = 11;
  Cell c;
  c.para = p;
  Table t;
  // The same out-of-range paragraph is placed in a cell to show that repair reaches into tables;
  // it becomes slot 2, after the two paragraph blocks.
  t.rows = {{c}};
  Doc stored;
  stored.blocks = {Block(p), Block(q), Block(t)};
  stored.repair();
  for (const Para* r : {stored.para(0), stored.para(2)}) {
    EXPECT_EQ(r->indent, 480);
    EXPECT_EQ(r->list->level, 8);
    EXPECT_EQ(r->line_height, 5.f);
    EXPECT_FALSE(r->runs[0].marks.size);
  }
  EXPECT_EQ(stored.para(1)->indent, 0);
  EXPECT_EQ(stored.para(1)->line_height, 0.5f);
  EXPECT_EQ(stored.para(1)->runs[0].marks.size, 11.f);
}

TEST(ModelDoc, PlainText) {
  Doc d;
  Para withimg = para_of({model::Run::text_run("B"), model::Run::image(Img{"i", {}, ""}), model::Run::text_run("\nC")});
  Table t = table_of({{"x", "y"}, {"z"}});
  t.rows[1][0].para = para_of({model::Run::text_run("z\nw"), model::Run::image(Img{"i", {}, ""})});
  d.blocks = {Block(text_para("A")), Block(Separator{}), Block(t), Block(withimg)};
  // The separator contributes no line, cells are joined by tabs and rows by line breaks. A line
  // break inside a cell becomes a space so the row stays on one line. The image's character is
  // kept in the cell but left out of the paragraph.
  EXPECT_EQ(d.plain_text(), "A\nx\ty\nz w\xEF\xBF\xBC\nB\nC");
  EXPECT_EQ(Doc{}.plain_text(), "");
}

TEST(ModelTable, MakeClampsCounts) {
  // Row counts are held to 1 to 500 and column counts to 1 to 50, so even `make(0, 0)` yields a
  // table with a cell to edit in.
  Table t = Table::make(0, 0);
  EXPECT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].size(), 1u);
  Table big = Table::make(9999, 9999);
  EXPECT_EQ(big.rows.size(), 500u);
  EXPECT_EQ(big.rows[0].size(), 50u);
  EXPECT_EQ(Table::make(2, 3).rows[1], std::vector<Cell>(3));
}

TEST(ModelTable, GridPlacesSpans) {
  using G = std::vector<std::optional<CellIx>>;
  Table t = table_of({{"c0", "c1"}, {"c2"}});
  t.rows[0][0].colspan = 2;
  t.rows[0][0].rowspan = 2;
  Grid g = t.grid();
  ASSERT_EQ(g.size(), 2u);
  // Every grid entry names the cell that covers it, so the 2 by 2 cell appears four times. It also
  // pushes "c2", the first cell of its row, to column 2.
  EXPECT_EQ(g[0], (G{CellIx{0, 0}, CellIx{0, 0}, CellIx{0, 1}}));
  EXPECT_EQ(g[1], (G{CellIx{0, 0}, CellIx{0, 0}, CellIx{1, 0}}));

  // A rowspan past the last row is cut off; a colspan of 0 counts as 1.
  Table u = table_of({{"a", "b"}});
  u.rows[0][0].rowspan = 9;
  u.rows[0][1].colspan = 0;
  Grid h = u.grid();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0], (G{CellIx{0, 0}, CellIx{0, 1}}));

  // A short row leaves empty entries where no cell reaches.
  Table v = table_of({{"a"}, {"b", "c"}});
  v.rows[1][1].rowspan = 1;
  v.rows[0][0].rowspan = 2;
  Grid k = v.grid();
  EXPECT_EQ(k[0], (G{CellIx{0, 0}}));
  // The rowspan of "a" occupies column 0 of the second row, so "b" and "c" shift right by one.
  EXPECT_EQ(k[1], (G{CellIx{0, 0}, CellIx{1, 0}, CellIx{1, 1}}));
  Table holes = table_of({{"a", "b", "c"}, {"d"}});
  // Grid rows are not padded to a common width: the second row has one entry though the first has
  // three.
  EXPECT_EQ(holes.grid()[1], (G{CellIx{1, 0}}));
  EXPECT_EQ(Table{}.grid(), Grid{});
}

TEST(ModelUtf8, CountsAgreeWithAPlainWalkOnLongMixedTexts) {
  const char* pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x80", "zz"};
  std::string s;
  for (int i = 0; i < 200; ++i) {
    s += pieces[(i * 7 + i / 3) % 6];
    std::size_t want = 0;
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < s.size(); ++k)
      if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) starts.push_back(k);
    want = starts.size();
    ASSERT_EQ(char_len(s), want);
    // Checked after every append and for every index up to one past the count, so the text passes
    // through many lengths and alignments. From `want` on, the answer is the end of the text.
    for (std::size_t n = 0; n <= want + 1; ++n)
      ASSERT_EQ(byte_at(s, n), n == 0 ? 0 : n < want ? starts[n] : s.size()) << i << " " << n;
  }
}
