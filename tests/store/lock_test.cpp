// One run per data folder: the folder's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "store/lock.h"
#include "store_fixture.h"

namespace fs = std::filesystem;

TEST(FolderLock, OneHolderAtATimeAndNoneInheritedByStartedPrograms) {
  const fs::path root = store_test::make_temp_dir();
  const std::string dir = (root / "new" / "data").string();
  std::optional<store::FolderLock> first = store::FolderLock::take(dir);
  ASSERT_TRUE(first->held());
  EXPECT_FALSE(first->busy());
  struct stat st {};
  ASSERT_EQ(::stat((fs::path(dir) / "vornic.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  store::FolderLock second = store::FolderLock::take(dir);
  EXPECT_TRUE(second.busy());
  EXPECT_FALSE(second.held());

  // A program started during the run does not keep the folder locked once the run has ended.
  int started[2];
  ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  close(started[1]);
  char c;
  EXPECT_EQ(read(started[0], &c, 1), 0);  // the end of the pipe: the child has started the program
  close(started[0]);
  first.reset();
  EXPECT_TRUE(store::FolderLock::take(dir).held()) << "the started program kept the folder locked";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  fs::remove_all(root);
}
