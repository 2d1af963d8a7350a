/*
 * Tests the overlay panel without drawing it: text folding, filtering, keys, running a choice,
 * placement and pointer hits. A query is folded and matched against the entries to produce shown,
 * a list of entry indices; sel and top are positions within that list. Keys and clicks move the
 * selection and answer with a Reply that tells the caller to stay, close, pass the key on or run a
 * command. Code that sets query directly must call refilter before shown is valid, while type_text
 * and Backspace do it themselves.
 */
#include <gtest/gtest.h>

#include "overlay/fold.h"
#include "overlay/overlay.h"

using overlay::Act;
using overlay::Cmd;
using overlay::Entry;
using overlay::Overlay;
using overlay::Reply;

namespace {

Overlay list_of(const std::vector<std::string>& labels, bool field = true,
                std::optional<overlay::Point> anchor = std::nullopt) {
  std::vector<Entry> entries;
  // Each command carries the entry's original index as its id, so a test can tell which entry ran
  // even after filtering has moved it.
  for (size_t i = 0; i < labels.size(); ++i) entries.push_back({labels[i], "", Cmd(Act::Open, std::to_string(i))});
  return Overlay::list("Title", std::move(entries), field, anchor);
}

std::vector<std::string> shown_labels(const Overlay& o) {
  std::vector<std::string> out;
  for (size_t i : o.shown) out.push_back(o.entries[i].label);
  return out;
}

Overlay numbered(int n) {
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) labels.push_back("Item " + std::to_string(i));
  return list_of(labels);
}

}  // namespace

TEST(Fold, MarksDropAndVietnameseLettersTakeTheirBase) {
  // Composed Vietnamese letters and separate combining marks fold to the same base letters, so
  // either way of typing an accent finds the same entry. Other accented letters keep their accent
  // and are only lower-cased.
  const std::pair<const char*, const char*> cases[] = {
      {"DỰ ÁN", "du an"},
      {"Đường Ống", "duong ong"},
      {"ẲẴẶ ằắẳ ỳýỷỹỵ Ỵ", "aaa aaa yyyyy y"},
      {"e\xCC\x81 a\xCC\x80\xCC\x83", "e a"},  // combining marks after plain letters
      {"ÉCOLE Straße", "ecole straße"},
      {"ÀÇ", "aç"},  // ç is no Vietnamese letter: only lower-cased
      {"Mixed CASE 42", "mixed case 42"},
      {"ΣΩ", "σω"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(overlay::fold(in), out) << in;
}

TEST(Filter, EveryWordOfTheFoldedQueryIsASubstringOfTheKey) {
  // Words may match in any order and inside other words: for "a b", both "cab" and "bar" contain
  // an a and a b, while "Budget" has no a.
  Overlay o = list_of({"Du an Q3", "DỰ ÁN", "Budget", "cab", "bar"});
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"dự án", {"Du an Q3", "DỰ ÁN"}},
      {"DU AN", {"Du an Q3", "DỰ ÁN"}},
      {"  ", {"Du an Q3", "DỰ ÁN", "Budget", "cab", "bar"}},
      {"a b", {"cab", "bar"}},
      {" q3  du ", {"Du an Q3"}},
      {"q3\xC2\xA0"
       "du\xE3\x80\x80"
       "an",
       {"Du an Q3"}},  // split at no-break and ideographic spaces too
      {"zzz", {}},
  };
  for (const auto& [q, want] : cases) {
    o.query = q;
    // A selection other than zero makes the reset in refilter visible.
    o.sel = 2;
    o.refilter();
    EXPECT_EQ(shown_labels(o), want) << q;
    EXPECT_EQ(o.sel, 0u);
  }
}

// Typing narrows the shown entries step by step; every state must equal a fresh filter of the
// same query, also after a body text was added and when a word is removed.
TEST(Filter, TypingKeyByKeyMatchesAFreshFilter) {
  std::vector<std::string> labels = {"alpha one", "alpha two", "beta", "gamma alpha", "al", "Ålpha"};
  Overlay typed = list_of(labels);
  typed.add_text(2, "the alphabet");
  // An index past the last entry must be ignored, not written to.
  typed.add_text(99, "ignored");
  // Going from "alpha tw" back to "alpha t" must bring back "beta", whose added text has both
  // words. Narrowing the previous result further would miss it, as it would when "t" is replaced
  // by "b".
  for (const std::string step : {"a", "al", "alp", "alpha", "alpha ", "alpha t", "alpha tw", "alpha t", "t", "b"}) {
    typed.query = step;
    typed.refilter();
    Overlay fresh = list_of(labels);
    fresh.add_text(2, "the alphabet");
    fresh.query = step;
    fresh.refilter();
    EXPECT_EQ(typed.shown, fresh.shown) << step;
  }
}

TEST(Filter, AddedTextIsFoundAfterTheListWasFiltered) {
  Overlay o = list_of({"one", "two"});
  o.query = "budget";
  o.refilter();
  EXPECT_TRUE(o.shown.empty());
  // The query stays the same between the two calls, so refilter can't reuse the empty result it
  // had before the text arrived.
  o.add_text(1, "Budget plan");
  o.refilter();
  EXPECT_EQ(shown_labels(o), std::vector<std::string>{"two"});
}

TEST(Keys, ArrowsAndTabWrapAndTheWindowFollowsTheSelection) {
  Overlay o = numbered(15);
  // Ten rows fit, so selecting entry 10 scrolls the window by one: 10 - 9 = 1. Wrapping up to
  // entry 14 gives 14 - 9 = 5.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(o.key("ArrowDown", {}).kind, Reply::Stay);
  EXPECT_EQ(o.sel, 10u);
  EXPECT_EQ(o.top, 1u);
  o = numbered(15);
  o.key("ArrowUp", {});
  EXPECT_EQ(o.sel, 14u);
  EXPECT_EQ(o.top, 5u);
  o.key("Tab", {});
  EXPECT_EQ(o.sel, 0u);
  EXPECT_EQ(o.top, 0u);
  o.key("Tab", {.shift = true});
  EXPECT_EQ(o.sel, 14u);
  // With no entry shown there is nothing to wrap around: the selection remains 0 and Enter doesn't
  // run anything.
  o.query = "nothing like it";
  o.refilter();
  o.key("ArrowDown", {});
  EXPECT_EQ(o.sel, 0u);
  EXPECT_EQ(o.key("Enter", {}).kind, Reply::Stay);
}

TEST(Keys, BackspaceByCharacterWordAndWhole) {
  struct Case {
    const char* before;
    Mods mods;
    const char* after;
  };
  // Option removes trailing blanks and then one word, but keeps the space before that word;
  // Command clears the whole query. The two bytes of é go together, or the query would end in
  // broken UTF-8.
  const Case cases[] = {
      {"alpha beta  ", {.option = true}, "alpha "},
      {"alpha", {.option = true}, ""},
      {"alpha beta", {.command = true}, ""},
      {"caf\xC3\xA9", {}, "caf"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    Overlay o = list_of({"alpha", "beta"});
    o.query = c.before;
    o.refilter();
    EXPECT_EQ(o.key("Backspace", c.mods).kind, Reply::Stay);
    EXPECT_EQ(o.query, c.after) << c.before;
  }
  // Emptying the query shows every entry again with the first selected.
  Overlay o = list_of({"alpha", "beta"});
  o.type_text("beta");
  EXPECT_EQ(o.shown.size(), 1u);
  o.key("Backspace", {.command = true});
  EXPECT_EQ(o.shown.size(), 2u);
  EXPECT_EQ(o.sel, 0u);
}

TEST(Keys, RepliesByFormOfPanel) {
  struct Case {
    const char* name;
    Reply::Kind list, menu, prompt;
  };
  // A key name of one character is passed on, even by a menu without a field; "F2" has two and is
  // swallowed. The two-byte letter would fail if bytes were counted instead of characters.
  const Case cases[] = {
      {"a", Reply::Pass, Reply::Pass, Reply::Pass},
      {"\xC4\x91", Reply::Pass, Reply::Pass, Reply::Pass},  // one character of two bytes
      {"F2", Reply::Stay, Reply::Stay, Reply::Stay},
      {"Escape", Reply::Close, Reply::Close, Reply::Close},
      {"ArrowDown", Reply::Stay, Reply::Stay, Reply::Stay},
      {"Backspace", Reply::Stay, Reply::Stay, Reply::Stay},
      {"Enter", Reply::Run, Reply::Run, Reply::Run},
  };
  for (const Case& c : cases) {
    // New panels for each row, because key changes the selection and the query.
    Overlay list = list_of({"x", "y"});
    Overlay menu = list_of({"x", "y"}, false, overlay::Point{10, 10});
    Overlay prompt = Overlay::input("Name", "ab", Act::CreateFolder);
    EXPECT_EQ(list.key(c.name, {}).kind, c.list) << c.name;
    EXPECT_EQ(menu.key(c.name, {}).kind, c.menu) << c.name;
    EXPECT_EQ(prompt.key(c.name, {}).kind, c.prompt) << c.name;
    if (std::string_view(c.name) == "ArrowDown") {
      EXPECT_EQ(list.sel, 1u);
      // A prompt has no entries to move through, so its selection doesn't change.
      EXPECT_EQ(prompt.sel, 0u);
    }
    if (std::string_view(c.name) == "Backspace") {
      EXPECT_EQ(prompt.query, "a");
    }
  }
  // Typing reaches only a text field.
  Overlay menu = list_of({"x"}, false, overlay::Point{0, 0});
  menu.type_text("x");
  EXPECT_EQ(menu.query, "");
}

TEST(Run, ThePromptGivesItsCommandAndTheTextExactlyAsTyped) {
  Overlay prompt = Overlay::input("Name", "", Cmd(Act::RenameFolder, "f1"));
  // The blanks around the name must survive; any trimming is left to whoever receives the reply.
  prompt.type_text("  Work ");
  Reply r = prompt.run();
  EXPECT_EQ(r.kind, Reply::Run);
  EXPECT_EQ(r.text, "  Work ");
  EXPECT_EQ(r.act, Cmd(Act::RenameFolder, "f1"));
  Overlay o = list_of({"ab", "c", "ab2"});
  o.type_text("ab");
  o.key("ArrowDown", {});
  r = o.run();
  EXPECT_EQ(r.act, Cmd(Act::Open, "2"));  // "ab2" is the second entry shown
  // A list also returns its query with the command chosen.
  EXPECT_EQ(r.text, "ab");
}

TEST(Placement, CentredAndAnchoredPanels) {
  struct Case {
    bool anchored;
    float ax, ay, w, h;
    float x, y, pw, ph;
  };
  // Height is 46 for the field, 34 for each row and 8 below. Width is the window less 48, held
  // between 280 and 600: 560 gives 512. The top is 12% of the window height but at least 48: 1000
  // gives 120, while 300 would give 36 and gets 48. Anchored panels are 230 wide and pushed back
  // to keep 8 px from the edges, so x 1190 becomes 1200 - 238 = 962.
  const Case cases[] = {
      {false, 0, 0, 700, 400, 50, 48, 600, 46 + 34 * 3 + 8},
      {false, 0, 0, 560, 1000, 24, 120, 512, 46 + 34 * 3 + 8},
      {false, 0, 0, 200, 300, -40, 48, 280, 46 + 34 * 3 + 8},  // narrower than the smallest panel
      {true, 1190, 850, 1200, 860, 1200 - 238, 860 - (6 + 34 * 3 + 8) - 8, 230, 6 + 34 * 3 + 8},
      {true, -5, 2, 800, 600, 8, 8, 230, 6 + 34 * 3 + 8},
  };
  for (const Case& c : cases) {
    std::optional<overlay::Point> anchor;
    if (c.anchored) anchor = overlay::Point{c.ax, c.ay};
    Overlay o = list_of({"a", "b", "c"}, !c.anchored, anchor);
    overlay::Placement p = o.place(c.w, c.h);
    EXPECT_FLOAT_EQ(p.w, c.pw);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_FLOAT_EQ(p.h, c.ph);
  }
  // A prompt is taller by its heading, and its field moves down with it.
  Overlay prompt = Overlay::input("Name", "", Act::CreateFolder);
  // Without rows the lower margin is dropped too: 46 + 26 = 72.
  EXPECT_FLOAT_EQ(prompt.place(800, 600).h, 46 + 26);
  // More than ten entries show ten rows.
  EXPECT_FLOAT_EQ(numbered(15).place(800, 600).h, 46 + 340 + 8);
}

TEST(Pointer, PressesOutsideCloseAndOnARowRunIt) {
  Overlay menu = list_of({"a", "b", "c"}, false, overlay::Point{100, 100});
  EXPECT_EQ(menu.click(800, 600, 99, 150).kind, Reply::Close);
  EXPECT_EQ(menu.click(800, 600, 150, 103).kind, Reply::Stay);  // the top margin, above the rows
  EXPECT_EQ(menu.row_at(800, 600, 150, 103), std::nullopt);
  // Rows start at 106, six px below the panel's top, so 141 is one pixel into the second row.
  EXPECT_EQ(menu.row_at(800, 600, 150, 106 + 34 + 1), std::optional<size_t>(1));
  EXPECT_EQ(menu.click(800, 600, 150, 100 + 6 + 34 * 3 + 4).kind, Reply::Stay);  // the bottom margin
  Reply r = menu.click(800, 600, 150, 106 + 34 * 2 + 5);
  EXPECT_EQ(r.kind, Reply::Run);
  EXPECT_EQ(r.act, Cmd(Act::Open, "2"));
  // The press moves the selection as well as running the row.
  EXPECT_EQ(menu.sel, 2u);
  // Rows follow the scrolled window.
  Overlay o = numbered(15);
  o.key("ArrowUp", {});
  overlay::Placement p = o.place(800, 600);
  // ArrowUp wrapped to the last entry and scrolled top to 5, so the first visible row is position
  // 5, not 0.
  EXPECT_EQ(o.row_at(800, 600, p.x + 10, p.rows_top + 1), std::optional<size_t>(5));
}
