// A page holding one very long line in the real program: Ctrl+End below it and typing there, then
// typing in the long line's last row, all saved.
#include "harness.h"
#include "seed_item.h"

using namespace e2e;

TEST_F(E2eTest, APageWithAVeryLongLineTakesKeysBelowItAndInItsLastRow) {
  std::string line;
  while (line.size() < (2u << 20)) line += "lorem ipsum dolor sit amet, consectetur adipiscing elit ";
  const std::string src = "# Long line\n" + line + "\nend";
  seed_item(data, "note", src);
  launch();
  auto win = window_named("^Long line", 10s);
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(200ms);
  xdo("key ctrl+End");
  type(*win, "Z");
  xdo("key Up");
  type(*win, "Y");
  std::this_thread::sleep_for(300ms);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(10s), 0);
  const std::string got = query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')");
  ASSERT_EQ(got.size(), src.size() + 2);
  EXPECT_EQ(got.substr(got.size() - 4), "endZ");
  // The Y went into the long line's last row, above the caret.
  const std::size_t y = got.find('Y');
  ASSERT_NE(y, std::string::npos);
  EXPECT_GT(y, 12 + line.size() - 120);
  EXPECT_LE(y, 12 + line.size());
  EXPECT_EQ(got.substr(0, y) + got.substr(y + 1), src + "Z");
}
