/*
 * Drives the find, replace and link bars directly on the chrome, with no document view around it.
 * The fixture's two paragraphs hold "alpha" three times, which the match counts and replacements
 * below rely on. A bar has to be open before its fields are used; typed text then goes to the
 * focused field, and keys or bar_run act on the editor. Results are read from the fields, the
 * editor's matches and text, the status and the painted operations.
 */
#include "tests/views/chrome/chrome_fixture.h"

namespace chrome_test {
namespace {

TEST(ChromeBars, FindQueryFromASelectionInOneParagraph) {
  Chrome t;
  // Offsets 6 to 10 of "alpha beta alpha" cover "beta", and the caret lands after its four
  // letters.
  t.select({0, 6}, {0, 10});
  t.c.open_find(false, t.ed);
  ASSERT_TRUE(t.c.bar);
  EXPECT_EQ(t.c.bar->fields[0], "beta");
  EXPECT_EQ(t.c.bar->carets[0], 4u);
  EXPECT_EQ(t.ed.find_matches.size(), 1u);
  // Across two paragraphs the query stays as it was; offsets past the end clamp to the paragraph.
  t.select({0, 0}, {1, 3});
  t.c.open_find(false, t.ed);
  EXPECT_EQ(t.c.bar->fields[0], "beta");
  // "gamma alpha" is 11 characters long, so 999 is cut to 11 and the query becomes "alpha".
  t.select({1, 6}, {1, 999});
  t.c.open_find(false, t.ed);
  EXPECT_EQ(t.c.bar->fields[0], "alpha");
}

TEST(ChromeBars, TypingSearchesAndEnterSteps) {
  Chrome t;
  t.c.open_find(false, t.ed);
  for (const char* k : {"a", "l", "p", "h", "a"}) {
    // A plain letter is not taken as a key, which is why its text has to follow through type_text.
    EXPECT_FALSE(t.c.key(k, {}, t.ed));
    t.c.type_text(k, t.ed);
  }
  ASSERT_EQ(t.ed.find_matches.size(), 3u);
  EXPECT_EQ(t.ed.find_current, 0u);
  EXPECT_TRUE(t.c.key("Enter", {}, t.ed));  // selects the current match
  EXPECT_TRUE(t.c.key("Enter", {}, t.ed));
  EXPECT_TRUE(t.c.key("Enter", {}, t.ed));
  EXPECT_EQ(t.ed.find_current, 2u);
  EXPECT_EQ(t.ed.sel.start(), (Pos{1, 6}));
  // With this modifier Enter steps backwards, from match 2 to match 1.
  EXPECT_TRUE(t.c.key("Enter", Mods{true, false, false}, t.ed));
  EXPECT_EQ(t.ed.find_current, 1u);
  // The count in the field follows the matches.
  bool count = false;
  // The shown number starts at one: index 1 of three matches reads "2/3".
  for (const auto& o : t.paint()) count |= o.name == "text" && o.s[0] == "2/3";
  EXPECT_TRUE(count);
}

TEST(ChromeBars, ReplaceAllIsOneUndoStep) {
  Chrome t;
  t.c.open_find(true, t.ed);
  t.c.type_text("alpha", t.ed);
  t.c.key("Tab", {}, t.ed);
  t.c.type_text("omega", t.ed);
  EXPECT_EQ(t.ed.find_matches.size(), 3u) << "typing the replacement does not search";
  t.c.bar_run("replaceAll", t.ed);
  EXPECT_EQ(t.c.status->first, "Replaced 3 occurrences");
  EXPECT_EQ(texts(t.ed), (std::vector<std::string>{"omega beta omega", "gamma omega"}));
  EXPECT_TRUE(t.ed.find_matches.empty());
  // A single undo has to bring back all three occurrences.
  t.ed.undo();
  EXPECT_EQ(texts(t.ed), (std::vector<std::string>{"alpha beta alpha", "gamma alpha"}));
  t.c.bar_run("replaceAll", t.ed);  // the query is still there
  t.c.bar->fields[0] = "zzz";
  t.c.bar_run("replaceAll", t.ed);
  // A run without a match still sets the status, with a count of 0.
  EXPECT_EQ(t.c.status->first, "Replaced 0 occurrences");
}

TEST(ChromeBars, ReplaceNeedsTheMatchSelected) {
  Chrome t;
  t.c.open_find(true, t.ed);
  t.c.type_text("alpha", t.ed);
  t.c.bar->focus = 1;
  t.c.type_text("X", t.ed);
  t.c.bar_run("replace", t.ed);  // selects the first match only
  EXPECT_EQ(t.ed.doc.para(0)->text(), "alpha beta alpha");
  // The match is selected now, so this run replaces it and leaves the second "alpha" alone.
  t.c.bar_run("replace", t.ed);
  EXPECT_EQ(t.ed.doc.para(0)->text(), "X beta alpha");
}

TEST(ChromeBars, FieldKeysKeepTheCaretInsideAndCutOnlyWhenCopied) {
  Chrome t;
  t.c.open_find(false, t.ed);
  t.c.type_text("héllo", t.ed);
  const Mods none{}, cmd{false, false, true};
  // The steps build on each other, starting with the caret at 5. Carets count characters, not
  // bytes: "é" is one step. Moves and deletions at either end are still taken as keys but change
  // nothing.
  const std::tuple<const char*, Mods, size_t, std::string> steps[] = {
      {"ArrowRight", none, 5, "héllo"}, {"ArrowLeft", none, 4, "héllo"}, {"Backspace", none, 3, "hélo"},
      {"Home", none, 0, "hélo"},        {"ArrowLeft", none, 0, "hélo"},  {"Delete", none, 0, "élo"},
      {"ArrowRight", cmd, 3, "élo"},    {"Delete", none, 3, "élo"},      {"Backspace", cmd, 0, ""}};
  for (auto& [k, m, caret, text] : steps) {
    EXPECT_TRUE(t.c.key(k, m, t.ed)) << k;
    EXPECT_EQ(t.c.bar->carets[0], caret) << k;
    EXPECT_EQ(t.c.bar->fields[0], text) << k;
  }
  // The control character is dropped and only the printable text enters the field.
  t.c.type_text("keep\x01", t.ed);
  EXPECT_EQ(t.c.bar->fields[0], "keep");
  // When the copy fails, the cut must leave the field as it is, or the text would be lost.
  t.clip.fail = true;
  EXPECT_TRUE(t.c.key("x", cmd, t.ed));
  EXPECT_EQ(t.c.bar->fields[0], "keep");
  t.clip.fail = false;
  EXPECT_TRUE(t.c.key("x", cmd, t.ed));
  EXPECT_EQ(t.c.bar->fields[0], "");
  EXPECT_EQ(t.clip.text_, "keep");
  t.clip.text_ = "a\nb";
  EXPECT_TRUE(t.c.key("v", cmd, t.ed));
  // The field has one line, so a pasted line break becomes a space.
  EXPECT_EQ(t.c.bar->fields[0], "a b");
  // A caret left past the end by an outside change is clamped before use.
  t.c.bar->carets[0] = 99;
  t.c.type_text("!", t.ed);
  EXPECT_EQ(t.c.bar->fields[0], "a b!");
}

TEST(ChromeBars, CompositionShowsAndCommits) {
  Chrome t;
  t.c.open_find(false, t.ed);
  // The unfinished text is painted but is not yet part of the field.
  t.c.compose("ă");
  bool underline = false;
  t.paint();
  for (const auto& o : t.canvas.ops) underline |= o.name == "text" && o.s[0] == "ă";
  EXPECT_TRUE(underline);
  // The final text takes the place of the unfinished one, so the field holds "ăn" and not "ăăn".
  t.c.compose_end("ăn", t.ed);
  EXPECT_FALSE(t.c.bar->preedit);
  EXPECT_EQ(t.c.bar->fields[0], "ăn");
}

TEST(ChromeBars, LinkBarStoresTheAddressAsTypedButTrimmed) {
  Chrome t;
  t.select({0, 0}, {0, 5});
  EXPECT_TRUE(t.c.key("k", Mods{false, false, true}, t.ed));
  ASSERT_TRUE(t.c.bar && t.c.bar->link);
  t.c.type_text("  https://example.org/a?b=1 ", t.ed);
  EXPECT_TRUE(t.c.key("Enter", {}, t.ed));
  EXPECT_FALSE(t.c.bar);
  EXPECT_EQ(t.ed.format().marks.link, "https://example.org/a?b=1");
  // The selection still lies on the linked word, so the bar opens with its stored address.
  t.c.open_link(t.ed);
  EXPECT_EQ(t.c.bar->fields[0], "https://example.org/a?b=1");
  t.c.bar->fields[0].clear();
  // Applying an empty address removes the link.
  t.c.bar_run("apply", t.ed);
  EXPECT_EQ(t.ed.format().marks.link, std::nullopt);
}

}  // namespace
}  // namespace chrome_test
