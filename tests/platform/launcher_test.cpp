// The process launcher: one argument stays one argument, no shell, nothing left to reap.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <glib.h>

#include <optional>

#include "platform/launcher.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Launcher, PassesEachArgumentUnchangedAndLeavesNoChild) {
  fs::path dir = fs::temp_directory_path() / ("vornic-launch-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "arg.txt";
  // Holds blanks, a separator, both forms of command substitution, quotes and a glob, so splitting
  // it or passing it through a shell would change the text.
  const std::string tricky = "a b; echo hi $(id) `x` 'q' \"w\" *";
  auto l = platform::process_launcher();
  // The script receives the tricky text as $1 and the path as $2; the second "sh" fills $0. It
  // writes to a ".part" file and renames it, so once the final name exists the content is complete
  // and the wait below cannot read half of it.
  ASSERT_TRUE(
      l->launch({"sh", "-c", "printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh", tricky, out.string()}));
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(10ms);
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), tricky);
  // The program was started through an intermediate child that is already gone.
  int status = 0;
  // With WNOHANG, 0 would mean a child still running and a positive value an unreaped one. Only -1
  // with ECHILD shows that no child is left.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  fs::remove_all(dir);
}

TEST(Launcher, AWatchedProgramReportsHowItEndedOnTheMainLoop) {
  auto l = platform::process_launcher();
  // starts is what launch returns at once; the other fields describe the later report. A program
  // ended by a signal has code 0 and the signal number, as the "kill -9" row shows.
  struct Case {
    std::vector<std::string> argv;
    bool starts;
    int code, signal;
    bool error;
  } cases[] = {
      {{"true"}, true, 0, 0, false},
      {{"sh", "-c", "exit 3"}, true, 3, 0, false},
      {{"sh", "-c", "kill -9 $$"}, true, 0, 9, false},
      {{"vornic-no-such-program-here"}, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    std::optional<platform::Ended> got;
    // The callback writes to got by reference, so the loop below must receive the report before
    // got goes out of scope.
    EXPECT_EQ(l->launch(c.argv, [&](const platform::Ended& e) { got = e; }), c.starts) << c.argv.back();
    EXPECT_FALSE(got) << "reported while launching: " << c.argv.back();
    for (int i = 0; i < 400 && !got; ++i) {
      // Runs whatever is ready on the default GLib context without blocking, since the report is
      // delivered from there. The outer loop gives up after about 2 s.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (!got) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(got) << c.argv.back();
    EXPECT_EQ(got->code, c.code) << c.argv.back();
    EXPECT_EQ(got->signal, c.signal) << c.argv.back();
    EXPECT_EQ(!got->error.empty(), c.error) << c.argv.back() << ": " << got->error;
    EXPECT_EQ(got->ok(), c.code == 0 && c.signal == 0 && !c.error);
  }
  // The watch reaped every child.
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(Launcher, MissingProgramIsReportedNotThrown) {
  auto l = platform::process_launcher();
  EXPECT_FALSE(l->launch({"vornic-no-such-program-here"}));
  // An empty argument list names no program and is refused as well.
  EXPECT_FALSE(l->launch({}));
}
