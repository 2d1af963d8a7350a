// Folding, matching, stepping through matches and replacing them.
#include <gtest/gtest.h>

#include "doc-core/find.h"
#include "tests/doc-core/editor/fixture.h"

namespace {

using namespace doceditor_test;
using editor::Sel;
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// Case and accents fold separately: U+1EC6 becomes "e" with both ignored, "E" when case counts,
// and its own lower case when accents count. Not every mark on a letter is an accent here: D with
// stroke folds to "d", but O with stroke is just lowered and keeps its stroke. Characters without
// a simple fold come back unchanged.
TEST(Find, FoldChar) {
  struct Case {
    char32_t in;
    bool match_case, match_accents;
    char32_t out;
  } cases[] = {
      {U'A', false, false, U'a'}, {U'A', true, false, U'A'},  {U'ệ', false, false, U'e'}, {U'Ệ', false, false, U'e'},
      {U'Ệ', true, false, U'E'},  {U'Ệ', false, true, U'ệ'},  {U'é', false, true, U'é'},  {U'Đ', false, false, U'd'},
      {U'Ø', false, false, U'ø'}, {U'×', false, false, U'×'}, {U'ß', false, false, U'ß'}, {U'Ω', false, false, U'ω'},
      {U'İ', false, false, U'İ'}, {U'Ș', false, false, U's'}, {U'Ÿ', false, false, U'y'}, {U'ɐ', false, false, U'ɐ'},
      {U'1', false, false, U'1'},
  };
  // The values are compared as numbers so that a failure prints code points.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<std::uint32_t>(find::fold_char(c.in, c.match_case, c.match_accents)),
              static_cast<std::uint32_t>(c.out))
        << static_cast<std::uint32_t>(c.in);
  // Only precomposed letters fold: a combining mark stays its own character.
  EXPECT_EQ(find::fold_text("e\xCC\x81", false, false), (std::u32string{U'e', 0x301}));
}

// Spans are half open and count characters, not UTF-8 bytes, so the eight letters of the first
// case give 0 to 8. Matches do not overlap: "aaaa" holds "aa" at 0 and 2, but not at 1. An empty
// query finds nothing, and an object replacement character between two letters keeps them from
// matching as neighbours.
TEST(Find, FindIn) {
  struct Case {
    const char* text;
    const char* query;
    bool match_case, match_accents;
    Spans want;
  } cases[] = {
      {"Việt Nam", "viet nam", false, false, {{0, 8}}},
      {"VIỆT", "viet", false, false, {{0, 4}}},
      {"VIỆT", "viet", true, false, {}},
      {"é", "e", false, true, {}},
      {"A", "a", true, false, {}},
      {"à", "a", true, false, {{0, 1}}},
      {"aaaa", "aa", false, false, {{0, 2}, {2, 4}}},
      {"abc", "", false, false, {}},
      {"ab", "abc", false, false, {}},
      {"x\xEF\xBF\xBCy", "xy", false, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find::find_in(c.text, c.query, c.match_case, c.match_accents), c.want) << c.text << " / " << c.query;
}

TEST(Find, FindDocStaysInsideSlots) {
  // The table's cells are slots 2 to 5. The cells "a" and "b" next to each other must not read as
  // "ab", while "abab" in slot 4 gives two matches.
  Editor e = editor_of({para("ab"), para("cab"), table_of({{"a", "b"}, {"abab", "x"}})});
  auto got = find::find_doc(e.doc, "ab", false, false);
  std::vector<std::pair<Pos, Pos>> want = {{{0, 0}, {0, 2}}, {{1, 1}, {1, 3}}, {{4, 0}, {4, 2}}, {{4, 2}, {4, 4}}};
  EXPECT_EQ(got, want);
}

TEST(Find, StepWrapsAndReselectsAfterAClick) {
  Editor e = editor_of({para("cat dog cat"), para("cat")});
  // Stepping does not search by itself. It walks the list stored here, which the caller has to
  // fill first.
  e.find_matches = find::find_doc(e.doc, "cat", false, false);
  ASSERT_EQ(e.find_matches.size(), 3u);
  EXPECT_EQ(e.find_step(1), (std::pair<bool, std::size_t>{true, 0}));
  EXPECT_EQ(e.sel, (Sel{{0, 0}, {0, 3}, false}));
  // Going back from match 0 wraps to the last one, 2, and the next step forward wraps to 0 again.
  EXPECT_EQ(e.find_step(-1).second, 2u);
  EXPECT_EQ(e.sel, (Sel{{1, 0}, {1, 3}, false}));
  EXPECT_EQ(e.find_step(1).second, 0u);
  EXPECT_EQ(e.find_step(1).second, 1u);
  // Clicked elsewhere: the current match is selected again instead of advancing.
  e.move_to({0, 5}, false, false, false);
  EXPECT_EQ(e.find_step(1).second, 1u);
  EXPECT_EQ(e.sel, (Sel{{0, 8}, {0, 11}, false}));
  // A selection made backwards still counts as standing on the match.
  e.sel = {{0, 11}, {0, 8}, false};
  EXPECT_EQ(e.find_step(1).second, 2u);
  e.find_matches.clear();
  EXPECT_EQ(e.find_step(1), (std::pair<bool, std::size_t>{false, 0}));
}

TEST(Find, ReplaceCurrentKeepsFormattingAndNeverSplits) {
  model::Marks b;
  b.bold = true;
  model::Para p;
  p.runs = {model::Run::text_run("the "), model::Run::text_run("cat", b), model::Run::text_run(" sat")};
  Editor e = editor_of({p});
  e.find_matches = find::find_doc(e.doc, "cat", false, false);
  EXPECT_FALSE(e.replace_current("dog"));  // no current match yet
  e.find_step(1);
  // The line feed in the replacement becomes a space, so the paragraph stays whole. The new text
  // takes the bold of the word it replaces.
  EXPECT_TRUE(e.replace_current("big\ndog"));
  EXPECT_EQ(texts(e), std::vector<std::string>{"the big dog sat"});
  EXPECT_TRUE(e.doc.para(0)->runs[1].marks.bold);
  EXPECT_EQ(e.doc.para(0)->runs[1].text, "big dog");
  // The match began at 4 and "big dog" has 7 characters, so the caret stands at 11.
  EXPECT_EQ(e.sel.focus, (Pos{0, 11}));
  // The selection no longer equals the stale match: refused.
  EXPECT_FALSE(e.replace_current("x"));
  e.undo();
  EXPECT_EQ(text(e), "the cat sat");
  e.find_step(1);
  e.read_only = true;
  EXPECT_FALSE(e.replace_current("x"));
}

TEST(Find, ReplaceAllIsOneUndoStep) {
  Editor e = editor_of({para("a a"), para("xa")});
  e.find_matches = {{{0, 0}, {0, 1}}};
  e.find_current = 0;
  // The stored list holds one match, yet three are replaced, because the call searches the
  // document anew with its own query. Inserted text is not searched again; otherwise putting "aa"
  // for "a" would have no end.
  EXPECT_EQ(e.replace_all("a", "aa", false, false), 3u);
  EXPECT_EQ(texts(e), (std::vector<std::string>{"aa aa", "xaa"}));
  EXPECT_EQ(e.sel.focus, (Pos{0, 2}));
  // The stored matches are dropped because their offsets belong to the text before the
  // replacement.
  EXPECT_TRUE(e.find_matches.empty());
  EXPECT_FALSE(e.find_current);
  e.undo();
  EXPECT_EQ(texts(e), (std::vector<std::string>{"a a", "xa"}));
  // One undo took back three replacements in two paragraphs, and nothing is left on the stack.
  EXPECT_FALSE(e.can_undo());

  const std::uint64_t v = e.version;
  EXPECT_EQ(e.replace_all("zzz", "y", false, false), 0u);
  EXPECT_FALSE(e.can_undo());
  // With nothing found the version stays as it was, so the document does not look edited.
  EXPECT_EQ(e.version, v);
  EXPECT_EQ(e.replace_all("", "y", false, false), 0u);
  // Accent-blind replace, and an empty replacement deletes.
  Editor f = editor_of({para("Phở và pho")});
  EXPECT_EQ(f.replace_all("pho", "", false, false), 2u);
  EXPECT_EQ(text(f), " và ");
  f.read_only = true;
  // The text does hold a "v", so the count of 0 comes from read_only.
  EXPECT_EQ(f.replace_all("v", "w", false, false), 0u);
}

}  // namespace
