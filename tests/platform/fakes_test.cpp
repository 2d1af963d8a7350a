// The fakes behave as the real services do from the caller's side.
#include <gtest/gtest.h>

#include "platform/fake_clipboard.h"
#include "platform/fake_dialogs.h"
#include "platform/fake_launcher.h"
#include "platform/fake_window.h"

using namespace platform;

TEST(FakeDialogs, RecordsEachDialogAndAnswersInTurn) {
  FakeDialogs d;
  d.confirm_answers = {true};
  // open_file and save_file draw on the same queue, in call order: the open dialog gets the path
  // and the save dialog gets the cancel. open_files has a queue of its own.
  d.path_answers = {std::string("/tmp/a.md"), std::nullopt};
  d.paths_answers = {{"/tmp/1.png", "/tmp/2.pdf"}};
  // Calls go through the interface, as they do in the code that uses it, while answers and records
  // are reached through the fake.
  Dialogs& dialogs = d;

  dialogs.message(MessageLevel::Info, "Vornic", "Couldn't open the data folder: denied", "OK");
  EXPECT_TRUE(dialogs.confirm("Delete", "Delete for ever?", "Yes", "No"));
  EXPECT_FALSE(dialogs.confirm("Delete", "Again?", "Yes", "No")) << "no answer left means No";
  std::vector<FileFilter> filters = {{"Documents", {"docx", "md"}}, {"All files", {"*"}}};
  EXPECT_EQ(dialogs.open_file("", filters), "/tmp/a.md");
  EXPECT_EQ(dialogs.save_file("", "Untitled.docx", {{"Word (.docx)", {"docx"}}}), std::nullopt);
  EXPECT_EQ(dialogs.open_files("", {}), (std::vector<std::string>{"/tmp/1.png", "/tmp/2.pdf"}));
  EXPECT_TRUE(dialogs.open_files("", {}).empty()) << "cancelled";

  // Calls that ran out of answers are recorded too: one message, two confirms, one open, one save
  // and two multiple opens.
  ASSERT_EQ(d.calls.size(), 7u);
  EXPECT_EQ(d.calls[0].kind, "message");
  EXPECT_EQ(d.calls[0].title, "Vornic");
  EXPECT_EQ(d.calls[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(d.calls[1].buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(d.calls[3].filters.size(), 2u);
  EXPECT_EQ(d.calls[3].filters[1].extensions, std::vector<std::string>{"*"});
  EXPECT_EQ(d.calls[4].name, "Untitled.docx");
}

TEST(FakeClipboard, KeepsBothRepresentations) {
  FakeClipboard c;
  Clipboard& cb = c;
  EXPECT_EQ(cb.text(), std::nullopt);
  cb.set("<p>x</p>", "x");
  EXPECT_EQ(cb.html(), "<p>x</p>");
  EXPECT_EQ(cb.text(), "x");
  // Each set replaces both forms. If the old HTML stayed, a paste could give "x" after "y" was
  // copied.
  cb.set(std::nullopt, "y");
  EXPECT_EQ(cb.html(), std::nullopt);
}

TEST(FakeWindow, RecordsWhatTheShellAsked) {
  FakeWindow w(nullptr, {"Vornic", 1280, 860, 560, 360});
  EXPECT_EQ(w.title, "Vornic");
  EXPECT_EQ(w.inner_size().width, 1280u);
  w.set_title("Notes — 3 words");
  w.set_cursor(CursorShape::Text);
  w.set_ime_cursor_area(10, 20, 1, 18);
  uint32_t px[4] = {1, 2, 3, 4};
  EXPECT_TRUE(w.present_pixels(px, 2, 2));
  // A null buffer is refused and leaves no frame behind, which is why exactly one is expected
  // below.
  EXPECT_FALSE(w.present_pixels(nullptr, 2, 2));
  EXPECT_EQ(w.title, "Notes — 3 words");
  EXPECT_EQ(w.cursor, CursorShape::Text);
  ASSERT_EQ(w.ime_areas.size(), 1u);
  EXPECT_EQ(w.ime_areas[0].h, 18);
  ASSERT_EQ(w.frames.size(), 1u);
  // The last of the 2 × 2 pixels shows that the whole buffer was recorded.
  EXPECT_EQ(w.frames[0].pixels[3], 4u);
}
