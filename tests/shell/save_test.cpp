#include <filesystem>
#include <future>
#include <thread>

#include "doc-core/html_read.h"
#include "fixture.h"
#include "tests/support/file_alone.h"

using namespace shell_test;
namespace ev = platform::ev;

class SaveTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Store s = open_store();
    auto sp = s.current_space();
    id = *s.create_item(sp->id, std::nullopt, "note", "# Plan\nbody");
    start();
  }
  std::string id;
};

TEST_F(SaveTest, TypingSavesSevenHundredMillisecondsAfterTheLastKeyAndTheTitleFollows) {
  ASSERT_EQ(state().current, id);
  page()->ed.caret = page()->ed.anchor = {0, 6};
  type("X");
  wait(500);
  type("Y");
  wait(600);  // 600 ms after the last key: not yet
  EXPECT_EQ(source_of(id), "# Plan\nbody");
  wait(100);
  EXPECT_EQ(source_of(id), "# PlanXY\nbody");
  EXPECT_FALSE(state().save_at);
  for (const auto& r : state().sidebar.rows)
    if (r.id == id) {
      EXPECT_EQ(r.title, "PlanXY");
    }
  EXPECT_EQ(loop->window()->title.rfind("PlanXY — ", 0), 0u);
}

TEST_F(SaveTest, LosingFocusWritesAPendingSaveAtOnce) {
  type("Z");
  emit(ev::Focus{false});
  EXPECT_EQ(source_of(id), "Z# Plan\nbody");
  EXPECT_FALSE(page()->ed.focused);
}

TEST_F(SaveTest, AFailedSaveStaysPendingIsShownAndIsRetried) {
  std::string other = *state().store.create_item(state().sidebar.space->id, std::nullopt, "note", "other");
  type("Q");
  exec(test_connection(state().store), "PRAGMA query_only = 1");
  wait(700);
  EXPECT_TRUE(state().save_failed);
  EXPECT_TRUE(state().save_at);
  EXPECT_NE(loop->window()->title.find("Couldn't save"), std::string::npos) << loop->window()->title;
  // Opening another item does not leave this one while its change cannot be written.
  app->open_item(other);
  EXPECT_EQ(state().current, id);
  exec(test_connection(state().store), "PRAGMA query_only = 0");
  wait(2000);
  EXPECT_EQ(source_of(id), "Q# Plan\nbody");
  EXPECT_FALSE(state().save_failed);
  EXPECT_EQ(loop->window()->title.find("Couldn't save"), std::string::npos);
}

TEST_F(SaveTest, AnEmptyNewItemIsRemovedWhenLeftButNotWhenReopened) {
  app->create("note", "");
  std::string fresh = *state().current;
  ASSERT_NE(fresh, id);
  app->open_item(fresh);  // reopening keeps it
  EXPECT_NE(source_of(fresh), "<missing>");
  app->open_item(id);
  EXPECT_EQ(source_of(fresh), "<missing>");
  for (const auto& r : state().sidebar.rows) EXPECT_NE(r.id, fresh);
}

TEST_F(SaveTest, AnEmptyItemRemovedOnLeavingIsNoLongerShown) {
  app->create("note", "");
  ASSERT_NE(page(), nullptr);
  app->open_item("nosuchitem00");
  settle();
  EXPECT_TRUE(state().content.empty());
  EXPECT_EQ(loop->window()->title, "Vornic");
}

TEST_F(SaveTest, AnEmptyItemThatWasSynchronisedIsKept) {
  app->create("note", "");
  std::string fresh = *state().current;
  exec(test_connection(state().store), "UPDATE item SET remote = 1 WHERE id = '" + fresh + "'");
  app->open_item(id);
  EXPECT_EQ(source_of(fresh), "");
}

TEST_F(SaveTest, AnEditAViewCommitsWhenItIsLeftIsSaved) {
  open_fake(id).commit_on_flush = true;
  std::string other = *state().store.create_item(state().sidebar.space->id, std::nullopt, "note", "other");
  app->open_item(other);
  EXPECT_EQ(source_of(id), "fake committed");
}

TEST_F(SaveTest, AViewReportsChangesAtTheIdleStep) {
  FakeView* fv = &open_fake(id);
  fv->dirty = true;
  app->about_to_wait(*loop);
  EXPECT_TRUE(state().save_at);
  wait(700);
  EXPECT_EQ(source_of(id), "fake");
}

TEST_F(SaveTest, DuplicatingCopiesWithANewTitleAndOpensTheCopy) {
  app->duplicate(id);
  ASSERT_NE(state().current, id);
  EXPECT_EQ(source_of(*state().current), "# Plan (copy)\nbody");
  EXPECT_EQ(state().sidebar.items.size(), 2u);
}

TEST_F(SaveTest, ClosingLeavesTheItemAndEndsTheLoop) {
  type("W");
  emit(ev::CloseRequested{});
  EXPECT_TRUE(loop->core().exiting());
  EXPECT_EQ(source_of(id), "W# Plan\nbody");
}

TEST_F(SaveTest, TheSystemEndingTheRunSavesWithoutAskingAndEndsTheLoop) {
  type("E");
  emit(ev::EndRequested{});
  EXPECT_TRUE(loop->core().exiting());
  EXPECT_EQ(source_of(id), "E# Plan\nbody");
  // A save that fails then asks nothing (nobody may be there to answer) and the run still ends;
  // quitting from the menu asks.
  for (bool by_system : {false, true}) {
    start();
    type("F");
    exec(test_connection(state().store), "PRAGMA query_only = 1");
    dialogs.calls.clear();
    dialogs.confirm_answers.push_back(true);  // Quit anyway
    emit(by_system ? platform::WindowEvent{ev::EndRequested{}} : platform::WindowEvent{ev::CloseRequested{}});
    EXPECT_TRUE(loop->core().exiting());
    EXPECT_EQ(dialogs.calls.size(), by_system ? 0u : 1u);
  }
}

// Neither a page's save nor a table's write copies the log into the database file itself: the
// idle step does, once the store has written nothing for a while.
TEST_F(SaveTest, TheIdleStepCopiesTheLogAWhileAfterAPageSaveOrATableWrite) {
  const std::string table = *state().store.create_item(state().sidebar.space->id, std::nullopt, "db", "Table");
  state().store.set_data(
      table, R"({"properties":[{"id":"t","name":"Name","type":"title"}],"rows":[{"id":"r","v":{"t":"a"}}]})");
  app->reload_tree();
  app->about_to_wait(*loop);
  wait(700);  // everything so far is in the file
  const std::string page_sql = "SELECT source FROM item WHERE id = '" + id + "'";
  const std::string table_sql = "SELECT data FROM item_data WHERE id = '" + table + "'";
  ASSERT_EQ(in_file_alone(folder, page_sql), "# Plan\nbody");

  type("X");
  wait(700);  // the save
  EXPECT_EQ(source_of(id), "X# Plan\nbody");
  EXPECT_EQ(in_file_alone(folder, page_sql), "# Plan\nbody");
  wait(600);
  EXPECT_EQ(in_file_alone(folder, page_sql), "# Plan\nbody");
  wait(100);
  EXPECT_EQ(in_file_alone(folder, page_sql), "X# Plan\nbody");

  // A cell typed into and committed: the table writes its document at once.
  app->open_item(table);
  settle();
  press(app->content_x() + 80, 99);
  type("b");
  emit(ev::Key{"Enter", "\r", {}, false});
  const std::string written = state().store.data(table).value_or("");
  ASSERT_NE(written.find("\"t\":\"b\""), std::string::npos) << written;
  EXPECT_EQ(in_file_alone(folder, table_sql).find("\"t\":\"b\""), std::string::npos);
  wait(600);
  EXPECT_EQ(in_file_alone(folder, table_sql).find("\"t\":\"b\""), std::string::npos);
  wait(100);
  EXPECT_EQ(in_file_alone(folder, table_sql), written);
}

// Holds the database's write lock from another connection, for `ms` once it has it.
class WriteLock {
 public:
  WriteLock(const std::string& path, int ms)
      : thread_([this, path, ms] {
          sqlite3* db = nullptr;
          sqlite3_open(path.c_str(), &db);
          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
          held_.set_value();
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
          sqlite3_close(db);
        }) {
    held_.get_future().wait();
  }
  ~WriteLock() { thread_.join(); }

 private:
  std::promise<void> held_;
  std::thread thread_;
};

TEST_F(SaveTest, ASaveThatFindsTheDatabaseBusyGivesUpAtOnceAndLeavingWaits) {
  // The other writer lets go after a second: a save that waited for it would be written.
  const std::string db = folder + "/vornic.db";
  type("B");
  {
    WriteLock busy(db, 1000);
    wait(700);
    EXPECT_EQ(source_of(id), "# Plan\nbody");
    EXPECT_TRUE(state().save_failed);
    EXPECT_EQ(state().sidebar.footer, "Couldn't save");
    EXPECT_NE(loop->window()->title.find("Couldn't save"), std::string::npos);
    EXPECT_TRUE(state().save_at);  // kept, for the next deadline
  }
  wait(2000);
  EXPECT_EQ(source_of(id), "B# Plan\nbody");
  EXPECT_FALSE(state().save_failed);
  EXPECT_EQ(state().sidebar.footer, "Saved on this device");

  // Leaving the item waits for the other writer as before.
  std::string other = *state().store.create_item(state().sidebar.space->id, std::nullopt, "note", "other");
  type("C");
  {
    WriteLock busy(db, 300);
    app->open_item(other);
  }
  EXPECT_EQ(state().current, other);
  EXPECT_EQ(source_of(id), "BC# Plan\nbody");
}

TEST_F(SaveTest, ADatabaseFileDeletedUnderTheRunIsWrittenBackBeforeTheSave) {
  namespace fs = std::filesystem;
  const fs::path db = fs::path(folder) / "vornic.db";
  type("D");
  fs::remove(db);
  wait(700);
  EXPECT_TRUE(fs::exists(db));
  EXPECT_EQ(source_of(id), "D# Plan\nbody");
  EXPECT_EQ(state().sidebar.footer, "Database file restored");
  EXPECT_FALSE(state().save_failed);

  // When the file cannot be written back the save fails as any failed save does, and the text
  // stays to be saved once it can.
  fs::remove(db);
  fs::create_directory(db);
  type("E");
  wait(700);
  EXPECT_TRUE(state().save_failed);
  EXPECT_EQ(state().sidebar.footer, "Couldn't save");
  EXPECT_TRUE(state().save_at);
  fs::remove(db);
  wait(2000);
  EXPECT_EQ(source_of(id), "DE# Plan\nbody");
  EXPECT_EQ(state().sidebar.footer, "Database file restored");

  // Quitting with nothing left to save still writes a lost file back.
  fs::remove(db);
  emit(ev::CloseRequested{});
  EXPECT_TRUE(loop->core().exiting());
  EXPECT_EQ(source_of(id), "DE# Plan\nbody");
}

TEST_F(SaveTest, TypingIntoADocumentSavesItsSourceText) {
  const std::string src = "<!--vorn:doc {\"title\":\"Report\",\"size\":\"letter\"}-->\n<p>Body</p>";
  std::string doc = *state().store.create_item(state().sidebar.space->id, std::nullopt, "doc", src);
  app->reload_tree();
  app->open_item(doc);
  settle();
  ASSERT_NE(doc_view(), nullptr);
  EXPECT_EQ(loop->window()->title, "Report — Page 1/1 · 1 words");
  type("New ");
  emit(ev::Key{" ", " ", {}, false});  // the space bar reaches a document as text only
  wait(700);
  model::Doc saved = html::parse_source(source_of(doc));
  EXPECT_EQ(saved.title, "Report");
  EXPECT_EQ(saved.page, model::PageSize::Letter);
  ASSERT_EQ(saved.blocks.size(), 1u);
  EXPECT_EQ(saved.blocks[0].as_para()->runs[0].text, "New  Body");
  // Viewing mode: typing changes nothing.
  app->act(overlay::Act::ToggleMode, "");
  type("x");
  wait(700);
  EXPECT_EQ(html::parse_source(source_of(doc)).blocks[0].as_para()->runs[0].text, "New  Body");
  EXPECT_EQ(loop->window()->title, "Report — Page 1/1 · 2 words · Viewing");
}
