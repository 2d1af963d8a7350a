// The code editor in the real program: a function script typed with Enter, Tab and an electric
// closer, commented with Ctrl+/, saved on quit and reopened at the next start.
#include "harness.h"
#include "seed_item.h"

using namespace e2e;

TEST_F(E2eTest, AFunctionTypedAndCommentedIsThereAfterARestart) {
  seed_item(data, "fn", "// Greeter\n");
  launch();
  auto win = window_named("^Greeter");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(200ms);
  xdo("key ctrl+End");
  type(*win, "function hi() {");
  xdo("key Return BackSpace Tab");
  type(*win, "return 1;");
  xdo("key Return");
  type(*win, "}");
  xdo("key shift+Up shift+Up ctrl+slash");
  std::this_thread::sleep_for(300ms);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  const std::string want = "// Greeter\n// function hi() {\n//   return 1;\n// }";
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'fn'"), want);

  // The next start reopens the script with its text: an edit lands after the last line.
  launch();
  win = window_named("^Greeter");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(200ms);
  xdo("key ctrl+End");
  type(*win, "!");
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE kind = 'fn'"), want + "!");
}
