// A long page in the real program: the first frame shows its top while the rest is laid out in
// idle steps; keys sent at once go to the page's end and start, and land there in the database.
#include "harness.h"
#include "seed_item.h"

using namespace e2e;

TEST_F(E2eTest, KeysSentAtOnceToALongPageLandAtItsEndAndStart) {
  std::string src = "# Long page\n";
  for (int i = 0; i < 20000; ++i) src += "line " + std::to_string(i) + " with a few words of text in it\n";
  src += "last";
  seed_item(data, "note", src);
  launch();
  auto win = window_named("^Long page");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  xdo("key ctrl+End");
  type(*win, " end");
  xdo("key ctrl+Home");
  type(*win, "top ");
  xdo("key Page_Down Page_Down Page_Up");
  std::this_thread::sleep_for(300ms);
  xdo("key ctrl+q");
  // A checked build lays the whole page out for the page keys well within this.
  ASSERT_EQ(app.wait_exit(30s), 0);
  const std::string page = " FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')";
  EXPECT_EQ(query("SELECT substr(source, 1, 15)" + page), "top # Long page");
  EXPECT_EQ(query("SELECT substr(source, -8)" + page), "last end");
  EXPECT_EQ(query("SELECT length(source)" + page), std::to_string(src.size() + 8));
}

// Typing into the middle of a 50,000-line page: every key lands where the caret is, the window's
// title counts the words as a fresh count of the text does, and the database gets the text.
TEST_F(E2eTest, TypingIntoTheMiddleOfAFiftyThousandLinePageSavesIt) {
  std::string src = "# Fifty thousand\n";
  for (int i = 1; i < 50000; ++i) src += "line " + std::to_string(i) + " with - a few words\n";
  src += "last";
  seed_item(data, "note", src);
  launch();
  auto win = window_named("^Fifty thousand");
  ASSERT_TRUE(win);
  // Line 2 of the page starts "line 1 with"; twenty Downs below it is "line 21 with".
  xdo("windowfocus --sync " + *win);
  std::string downs = "key";
  for (int i = 0; i < 21; ++i) downs += " Down";
  xdo(downs + " End");
  type(*win, " typed here");
  xdo("key ctrl+End");
  type(*win, " end");
  // 49,999 lines of 6 words (the dash is none), the heading's 2, "last" and the 3 words typed.
  const std::string words = std::to_string(49999 * 6 + 2 + 1 + 3) + " words";
  // Ctrl+End lays the whole page out first, which takes a checked build many seconds.
  EXPECT_TRUE(wait_for([&] { return xdo("getwindowname " + *win).find(words) != std::string::npos; }, 90s))
      << xdo("getwindowname " + *win);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(30s), 0);
  const std::string page = " FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')";
  std::string want = src;
  const std::string line21 = "line 21 with - a few words";
  want.insert(want.find(line21) + line21.size(), " typed here");
  want += " end";
  EXPECT_EQ(query("SELECT length(source)" + page), std::to_string(want.size()));
  EXPECT_EQ(query("SELECT source = '" + want + "'" + page), "1");
}

// PageDown and Shift+PageDown on a 50,000-line page just opened, then a typed letter: the letter
// replaces the page of lines between the two, as the whole page's layout places them.
TEST_F(E2eTest, PageDownAndAShiftPageDownOnAFreshFiftyThousandLinePageReplaceAPageOfLines) {
  std::string src = "# Fifty thousand";
  for (int i = 1; i < 50000; ++i) src += "\nline " + std::to_string(i) + " with - a few words";
  seed_item(data, "note", src);
  launch();
  auto win = window_named("^Fifty thousand");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  xdo("key Page_Down shift+Page_Down");
  type(*win, "X");
  std::this_thread::sleep_for(300ms);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(30s), 0);
  const std::string got = query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')");
  // The caret starts on the page's first line: a page of p rows down is line p, two pages line 2p
  // (every line is one row), and the letter takes the place of lines p to 2p − 1.
  const std::size_t at = got.find("\nX");
  ASSERT_NE(at, std::string::npos);
  const std::size_t p = static_cast<std::size_t>(std::count(got.begin(), got.begin() + at, '\n')) + 1;
  EXPECT_GE(p, 20u);
  EXPECT_LE(p, 40u);
  std::string want = src;
  const std::string from = "\nline " + std::to_string(p) + " with", to = "\nline " + std::to_string(2 * p) + " with";
  want.replace(want.find(from) + 1, want.find(to) - want.find(from), "X");
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << got.substr(at > 60 ? at - 60 : 0, 120);
}
