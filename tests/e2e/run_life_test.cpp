// The run's life outside the menu's Quit, in the real program: ended by a signal or by the
// display going away, started twice on one data folder, and its database file deleted under it.
#include <filesystem>

#include "harness.h"

using namespace e2e;

namespace {

class RunLifeTest : public E2eTest {
 protected:
  std::string page_source() { return query("SELECT source FROM item WHERE kind = 'note'"); }
  bool page_starts_with(const std::string& text) { return page_source().rfind(text, 0) == 0; }
  // Starts the program and types into its page.
  std::optional<std::string> start_and_type(const std::string& text) {
    launch();
    auto win = window_named("^Welcome to Vornic|^[a-z]+# Welcome");
    if (win) type(*win, text);
    return win;
  }
};

}  // namespace

TEST_F(RunLifeTest, EachEndingSignalSavesWhatWasTypedJustBefore) {
  // Typed less than the save delay before the signal: only the leaving path can have written it.
  const std::pair<int, const char*> cases[] = {{SIGTERM, "term"}, {SIGHUP, "hup"}, {SIGINT, "int"}};
  std::string before;
  for (auto [sig, word] : cases) {
    ASSERT_TRUE(start_and_type(word)) << word;
    std::this_thread::sleep_for(200ms);
    app.signal(sig);
    EXPECT_EQ(app.wait_exit(10s), 0) << word;
    EXPECT_TRUE(page_starts_with(word + before)) << word << ": " << page_source();
    before = word + before;
  }
  EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

TEST_F(RunLifeTest, ALostDisplaySavesWhatWasTypedJustBefore) {
  ASSERT_TRUE(start_and_type("gone"));
  std::this_thread::sleep_for(200ms);
  xvfb.kill_now();
  EXPECT_EQ(app.wait_exit(10s), 0);
  EXPECT_TRUE(page_starts_with("gone# Welcome")) << page_source();
}

TEST_F(RunLifeTest, ASecondRunOnTheSameFolderSaysSoAndWritesNothing) {
  auto first = start_and_type("one");
  ASSERT_TRUE(first);
  ASSERT_TRUE(wait_for([&] { return page_starts_with("one"); }, 4s)) << page_source();
  const std::string rows = "SELECT group_concat(id || updated_at || dirty, ',') FROM (SELECT * FROM item ORDER BY id)";
  const std::string spaces = "SELECT group_concat(id || opened_at, ',') FROM space";
  const std::string items_before = query(rows), spaces_before = query(spaces);
  const size_t main_windows = windows("Welcome to Vornic").size();

  Child second({std::string(VORNIC_BINARY_DIR) + "/vornic"},
               {"DISPLAY=" + display, "VORNIC_DATA=" + data, "VORNIC_LANG=en", "NO_AT_BRIDGE=1",
                "FONTCONFIG_FILE=" + std::string(VORNIC_SOURCE_DIR) + "/tests/fonts.conf"});
  auto message = window_named("^Vornic$");
  ASSERT_TRUE(message) << "the second run showed no message";
  // Only the first run has a main window.
  EXPECT_EQ(windows("Welcome to Vornic").size(), main_windows);
  xdo("windowfocus --sync " + *message);
  xdo("key Return");
  EXPECT_EQ(second.wait_exit(5s), 0);
  EXPECT_EQ(query(rows), items_before);
  EXPECT_EQ(query(spaces), spaces_before);

  // The first run goes on, and keeps everything typed into it.
  type(*first, "two");
  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(10s), 0);
  EXPECT_TRUE(page_starts_with("onetwo# Welcome")) << page_source();
}

TEST_F(RunLifeTest, ADatabaseFileDeletedUnderTheRunIsWrittenBackWhole) {
  auto win = start_and_type("kept");
  ASSERT_TRUE(win);
  ASSERT_TRUE(wait_for([&] { return page_starts_with("kept"); }, 4s)) << page_source();
  const std::string items = query("SELECT group_concat(id, ',') FROM (SELECT id FROM item ORDER BY id)");
  ASSERT_FALSE(items.empty());
  std::filesystem::remove(data + "/vornic.db");
  type(*win, "after");
  xdo("key ctrl+q");
  EXPECT_EQ(app.wait_exit(10s), 0);
  EXPECT_EQ(query("SELECT group_concat(id, ',') FROM (SELECT id FROM item ORDER BY id)"), items);
  EXPECT_TRUE(page_starts_with("keptafter# Welcome")) << page_source();
  EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

TEST_F(RunLifeTest, AnEndingSignalClosesAnOpenDialogAndSaves) {
  auto win = start_and_type("dlg");
  ASSERT_TRUE(win);
  const size_t before = windows(".*").size();
  xdo("key ctrl+o");  // the import dialog
  ASSERT_TRUE(wait_for([&] { return windows(".*").size() > before; }, 8s)) << "no dialog";
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(10s), 0);
  EXPECT_TRUE(page_starts_with("dlg# Welcome")) << page_source();
}
