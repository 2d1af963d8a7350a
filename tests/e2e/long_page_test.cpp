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
