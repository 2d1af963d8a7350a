// Formatting a word of a page from the keyboard in the real program: bold then italic keeps
// both, italic again takes only its own star off, and strikethrough wraps the lot.
#include "harness.h"

using namespace e2e;

TEST_F(E2eTest, BoldThenItalicOnAWordKeepsBothAndStrikethroughWrapsIt) {
  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  auto keys = [&](const std::string& names) {
    xdo("key --delay 60 " + names);
    std::this_thread::sleep_for(150ms);
  };
  auto source = [&] { return query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')"); };
  auto holds = [&](const std::string& want) -> ::testing::AssertionResult {
    if (wait_for([&] { return source() == want; }, 4s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "source [" << source() << "], want [" << want << "]";
  };
  keys("ctrl+n");
  ASSERT_TRUE(wait_for([&] { return query("SELECT count(*) FROM item") == "3"; }, 4s));
  type(*win, "plan");
  ASSERT_TRUE(holds("plan"));
  keys("shift+Home ctrl+b");
  EXPECT_TRUE(holds("**plan**"));
  keys("ctrl+i");
  EXPECT_TRUE(holds("***plan***"));
  keys("ctrl+i");
  EXPECT_TRUE(holds("**plan**"));
  keys("ctrl+shift+x");
  EXPECT_TRUE(holds("~~**plan**~~"));
  keys("ctrl+q");
  EXPECT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(source(), "~~**plan**~~");
}
