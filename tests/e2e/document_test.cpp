// The document in the real window: opened from the sidebar, typed into, saved to the database.
#include "harness.h"

using namespace e2e;

TEST_F(E2eTest, ADocumentOpenedFromTheSidebarTakesTypingAndIsSaved) {
  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  // The drafts folder's rows follow its own; the welcome document is one of the first two.
  const int top = content_top(*win);
  bool opened = false;
  for (int row = 1; row <= 2 && !opened; ++row) {
    xdo("mousemove --window " + *win + " 60 " + std::to_string(top + 94 + 28 * row + 14) + " click 1");
    opened = wait_for([&] { return !windows("^Welcome to Doc — Page 1/1").empty(); }, 2s);
  }
  ASSERT_TRUE(opened) << "the welcome document did not open";
  const std::string before = query("SELECT source FROM item WHERE kind = 'doc'");
  EXPECT_EQ(before.find("Hi there"), std::string::npos);
  type(*win, "Hi there");
  ASSERT_TRUE(wait_for(
      [&] { return query("SELECT source FROM item WHERE kind = 'doc'").find("Hi there") != std::string::npos; }, 3s))
      << query("SELECT source FROM item WHERE kind = 'doc'");
  EXPECT_EQ(query("SELECT title FROM item WHERE kind = 'doc'"), "Welcome to Doc");
  EXPECT_EQ(query("SELECT v FROM meta WHERE k = 'last'"), query("SELECT id FROM item WHERE kind = 'doc'"));
}
