/*
 * Drives the program from its first start to a sudden kill, with keys as the only input and window
 * titles, exit codes and the database file as evidence. The fixture gives a test its own data
 * folder, not yet created at launch unless the test makes it, so the program has to build its
 * workspace there. Saving happens some time after a key, so checks on typed text poll or sleep
 * before they query.
 */
#include <fstream>
#include <iterator>

#include "harness.h"

using namespace e2e;

TEST_F(E2eTest, FirstStartBuildsTheWorkspaceAndOpensTheWelcomePage) {
  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win) << "the main window did not show the welcome page";
  EXPECT_EQ(xdo("getwindowname " + *win).rfind("Welcome to Vornic — ", 0), 0u);
  for (const char* table : {"meta", "space", "folder", "item", "blob", "item_data"})
    EXPECT_EQ(query(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") + table + "'"),
              "1")
        << table;
  EXPECT_EQ(query("SELECT count(*) FROM space"), "1");
  EXPECT_EQ(query("SELECT name FROM space"), "My space");
  const std::string drafts = "(SELECT id FROM folder WHERE kind = 'drafts')";
  EXPECT_EQ(query("SELECT title FROM item WHERE kind = 'doc' AND folder_id = " + drafts), "Welcome to Doc");
  EXPECT_EQ(query("SELECT title FROM item WHERE kind = 'note' AND folder_id = " + drafts), "Welcome to Vornic");
  EXPECT_EQ(query("SELECT count(*) FROM item"), "2");
  // Two missing rows would compare equal as empty strings; the note's title check above rules that
  // out.
  EXPECT_EQ(query("SELECT v FROM meta WHERE k = 'last'"), query("SELECT id FROM item WHERE kind = 'note'"));
}

TEST_F(E2eTest, ATypedLineIsSavedAndTheTitleFollowsItsFirstHeading) {
  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  type(*win, "# Fresh start");
  xdo("key Return");
  // The text goes in before the old heading, so this title appears only once Return has split the
  // two and that state is saved.
  ASSERT_TRUE(wait_for([&] { return query("SELECT title FROM item WHERE kind = 'note'") == "Fresh start"; }, 3s))
      << query("SELECT source FROM item WHERE kind = 'note'");
  // 34 characters are the two lines with their newlines: 14 + 20.
  EXPECT_EQ(query("SELECT substr(source, 1, 34) FROM item WHERE kind = 'note'"),
            "# Fresh start\n# Welcome to Vornic\n");
  EXPECT_EQ(query("SELECT dirty FROM item WHERE kind = 'note'"), "1");
  EXPECT_TRUE(window_named("^Fresh start", 2s));
}

TEST_F(E2eTest, ADataFolderThatCannotBeOpenedShowsOnlyTheMessage) {
  std::filesystem::create_directories(data);
  const std::string junk = "this is not a database, and it must stay exactly as it is\n";
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // launch.
  std::ofstream(data + "/vornic.db", std::ios::binary) << junk;
  launch();
  auto dialog = window_named("^Vornic$");
  ASSERT_TRUE(dialog) << "no message dialog";
  // Only the small message window: no 1280 × 860 main window.
  for (const std::string& w : windows(".*")) {
    std::string geo = xdo("getwindowgeometry " + w);
    EXPECT_EQ(geo.find("1280x860"), std::string::npos) << geo;
  }
  xdo("windowfocus --sync " + *dialog);
  xdo("key Return");
  EXPECT_EQ(app.wait_exit(5s), 0);
  std::ifstream in(data + "/vornic.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

TEST_F(E2eTest, TextTypedASecondBeforeTheProgramIsKilledIsInTheDatabase) {
  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  type(*win, "kept");
  std::this_thread::sleep_for(1s);
  // SIGKILL cannot be handled, so nothing can be saved on the way out.
  app.signal(SIGKILL);
  app.wait_exit(2s);
  // Four typed letters, then the "# " of the heading they were typed in front of.
  EXPECT_EQ(query("SELECT substr(source, 1, 6) FROM item WHERE kind = 'note'"), "kept# ");
  EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}
