#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gtk.h"

// Opening the display turns GDK's GL probing off only for the toolkit's own start: the
// variable that does it must not stay behind for the programs the shell launches.
TEST(DisplayStart, LeavesNoGlSettingBehind) {
  ::unsetenv("GDK_GL");
  auto loop = platform::gtk_loop();
  if (!loop) GTEST_SKIP() << "no display";
  EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
}
