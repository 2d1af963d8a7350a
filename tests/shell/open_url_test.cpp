// Handing links and our own files to the system opener, and the private folder behind it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "platform/fake_launcher.h"
#include "shell/open_url.h"

namespace fs = std::filesystem;

namespace {

// Points TMPDIR at a fresh folder, so the private folder is this test's own.
class PrivateTmp : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test's name, so tests running in separate
  // processes do not meet in one folder. temp_directory_path() itself reads TMPDIR, so the path is
  // built before the variable is changed.
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("vornic-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that died may still be here;
    // removing a missing one does nothing.
    fs::remove_all(base_);
    fs::create_directories(base_);
    const char* old = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may not survive the setenv below. No
    // value means the variable was unset, which TearDown has to tell apart from set but empty.
    old_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", base_.c_str(), 1);
  }
  // TMPDIR goes back before the next test's SetUp, which would otherwise ask for a temporary
  // folder that has just been deleted.
  void TearDown() override {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    fs::remove_all(base_);
  }
  // A view of the caller's bytes, not a copy; the string literals passed here outlive every call.
  std::span<const uint8_t> text(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

  fs::path base_;
  std::optional<std::string> old_;
};

using OpenUrl = PrivateTmp;
using PrivateFiles = PrivateTmp;

}  // namespace

// The address must arrive as a single argument exactly as written: the space, the "&" and the
// "$(x)" are neither split nor escaped, and an upper-case scheme keeps its case.
TEST_F(OpenUrl, WebAndMailAddressesGoAsOneArgumentToXdgOpen) {
  platform::FakeLauncher l;
  for (const char* url : {"https://example.org/a b?q=1&r=$(x)", "http://example.org", "HTTPS://EXAMPLE.ORG",
                          "mailto:someone@example.org"}) {
    EXPECT_TRUE(shell::open_url(l, url)) << url;
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(l.launched.empty());
    EXPECT_EQ(l.launched.back(), (std::vector<std::string>{"xdg-open", url}));
  }
}

// Field names match in any case, and the kept ones stay in order with their own spelling. In the
// first case "attach" goes and its neighbours join as "?subject=Hi&body=x"; when no field is left,
// the "?" goes too. Empty or unknown fields and the "#" part are dropped, while a bare "subject"
// without a value stays.
TEST_F(OpenUrl, MailAddressesPassOnlyTheMessageFields) {
  platform::FakeLauncher l;
  struct Case {
    const char* url;
    const char* passed;
  } cases[] = {
      {"mailto:a@b.org?subject=Hi&attach=/home/u/.ssh/id_rsa&body=x", "mailto:a@b.org?subject=Hi&body=x"},
      {"mailto:a@b.org?ATTACH=%2Fetc%2Fpasswd", "mailto:a@b.org"},
      {"mailto:a@b.org?attachment=x&Attach=y&Cc=c@d.org&BCC=e@f.org&To=g@h.org",
       "mailto:a@b.org?Cc=c@d.org&BCC=e@f.org&To=g@h.org"},
      {"mailto:?to=a@b.org&body=line%0Aline&&x", "mailto:?to=a@b.org&body=line%0Aline"},
      {"mailto:a@b.org?body=1#attach=x", "mailto:a@b.org?body=1"},
      {"MAILTO:a@b.org?subject", "MAILTO:a@b.org?subject"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(shell::open_url(l, c.url)) << c.url;
    ASSERT_FALSE(l.launched.empty());
    EXPECT_EQ(l.launched.back(), (std::vector<std::string>{"xdg-open", c.passed})) << c.url;
  }
}

TEST_F(OpenUrl, OtherSchemesAndForeignPathsAreRefused) {
  platform::FakeLauncher l;
  // Besides foreign schemes, this holds words an opener could read as options ("-h"), a mail
  // address with nothing after the scheme, and control characters: a line break, DEL, and U+0085,
  // written as its two UTF-8 bytes.
  for (const char* url : {"", "javascript:alert(1)", "file:///etc/passwd", "/etc/passwd", "ftp://example.org",
                          "smb://server/share", "vornic://item/abc", "example.org", "-h", "--help",
                          "mailto:", "http://a\nb", "https://x\x7f", "data:text/html,<b>x</b>", "https:/\xC2\x85"}) {
    EXPECT_FALSE(shell::open_url(l, url)) << url;
  }
  // One launcher serves the whole loop, so this single check covers every address above.
  EXPECT_TRUE(l.launched.empty());
}

TEST_F(OpenUrl, OurOwnFilesOpenByPathOrFileUrl) {
  std::string err;
  auto path = shell::write_private_file("vornic-preview", "a1b2c3d4e5f6.html", text("<p>hi</p>"), &err);
  ASSERT_TRUE(path) << err;
  EXPECT_TRUE(path->is_absolute());
  platform::FakeLauncher l;
  EXPECT_TRUE(shell::open_url(l, path->string()));
  std::string url = "file://" + path->string();
  EXPECT_TRUE(shell::open_url(l, url));
  // A file URL is checked as a path but handed on in its URL form.
  EXPECT_EQ(l.launched.back(), (std::vector<std::string>{"xdg-open", url}));

  // A link planted in our folder that leads out of it is not ours.
  fs::path link = path->parent_path() / "evil.html";
  // The link's own name lies inside the private folder, so comparing the path as spelled would
  // accept it; it is refused only if the link is resolved first.
  fs::create_symlink("/etc/passwd", link);
  EXPECT_FALSE(shell::open_url(l, link.string()));
  EXPECT_FALSE(shell::open_url(l, "file://" + link.string()));
  // Neither is a path that climbs out, nor a missing file.
  EXPECT_FALSE(shell::open_url(l, (path->parent_path() / ".." / ".." / "x").string()));
  EXPECT_FALSE(shell::open_url(l, (path->parent_path() / "missing.html").string()));
}

TEST_F(OpenUrl, FileUrlEscapesAreDecoded) {
  // Names are single components that are not hidden; any script and white space are kept.
  EXPECT_FALSE(shell::write_private_file("vornic-files", "a/b.txt", text("x")));
  EXPECT_FALSE(shell::write_private_file("vornic-files", ".profile", text("x")));
  EXPECT_FALSE(shell::write_private_file("vornic-files", "a\nb", text("x")));
  // A space, "#" and "%" mean something in a URL but are ordinary characters in a file name.
  EXPECT_TRUE(shell::write_private_file("vornic-files", "my file #1%.txt", text("x")));
  auto path = shell::write_private_file("vornic-files", "my_file-1.txt", text("x"));
  ASSERT_TRUE(path);
  std::string dir = path->parent_path().string();
  platform::FakeLauncher l;
  // "%5F" is an underscore, so this names the my_file-1.txt written above.
  EXPECT_TRUE(shell::open_url(l, "file://" + dir + "/my%5Ffile-1.txt"));
  // An escape cut short is refused, and so is "%00" below, whose NUL byte would end the path early
  // in a C call.
  EXPECT_FALSE(shell::open_url(l, "file://" + dir + "/my%5"));
  EXPECT_FALSE(shell::open_url(l, "file://" + dir + "/my%00file"));
}

TEST_F(OpenUrl, DefaultLauncherCanBeReplaced) {
  platform::FakeLauncher l;
  shell::set_url_launcher(&l);
  EXPECT_TRUE(shell::open_url("https://example.org"));
  EXPECT_FALSE(shell::open_url("file:///etc/passwd"));
  // The launcher is held by pointer, so it must be reset before the local one goes out of scope.
  shell::set_url_launcher(nullptr);
  EXPECT_EQ(l.launched.size(), 1u);
}

// Nothing creates the folder beforehand: private_dir() makes it on demand under the fresh TMPDIR.
TEST_F(PrivateFiles, FolderIsOursAndClosedToOthers) {
  auto dir = shell::private_dir();
  ASSERT_TRUE(dir);
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and report the folder behind it.
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  // Someone else's link in its place is refused, not followed.
  fs::remove_all(*dir);
  // The target is a real folder of the same user, so only the link itself can be the reason for
  // the refusal.
  fs::create_directories(base_ / "elsewhere");
  fs::create_symlink(base_ / "elsewhere", *dir);
  EXPECT_FALSE(shell::private_dir());
  EXPECT_FALSE(shell::write_private_file("vornic-preview", "x.html", text("x")));
}

TEST_F(PrivateFiles, WriteReplacesAPlantedLinkWithoutFollowingIt) {
  auto first = shell::write_private_file("vornic-preview", "page.html", text("one"));
  ASSERT_TRUE(first);
  fs::path victim = base_ / "victim.txt";
  // The temporary stream closes at the end of the statement, so "keep" is on disk before the link
  // is made.
  std::ofstream(victim) << "keep";
  fs::remove(*first);
  fs::create_symlink(victim, *first);
  // Writing through the link would put "two" into victim.txt; the link has to be replaced by a new
  // regular file.
  auto again = shell::write_private_file("vornic-preview", "page.html", text("two"));
  ASSERT_TRUE(again);
  EXPECT_FALSE(fs::is_symlink(*again));
  std::ifstream v(victim), p(*again);
  std::string vs, ps;
  std::getline(v, vs);
  std::getline(p, ps);
  EXPECT_EQ(vs, "keep");
  EXPECT_EQ(ps, "two");
  // The folder argument follows the same rule as the file name: neither may climb out with "..".
  EXPECT_FALSE(shell::write_private_file("../x", "a.html", text("x")));
  EXPECT_FALSE(shell::write_private_file("vornic-preview", "..", text("x")));
}

TEST_F(PrivateFiles, ReadsOnlyRegularFilesWithinTheLimit) {
  fs::path f = base_ / "data.bin";
  std::ofstream(f) << "0123456789";
  std::string err;
  // The limit is inclusive: ten bytes pass at 10 and fail at 9.
  auto all = shell::read_regular_file(f, 10, &err);
  ASSERT_TRUE(all) << err;
  EXPECT_EQ(all->size(), 10u);
  EXPECT_FALSE(shell::read_regular_file(f, 9, &err));
  EXPECT_EQ(err, "file too large");
  // A folder is refused in the system's words, the other kinds in ours.
  EXPECT_FALSE(shell::read_regular_file(base_, 100, &err)) << "a folder";
  EXPECT_EQ(err, "Is a directory");
  // A device like this reports no useful size and never ends, so the size check alone would not
  // do.
  EXPECT_FALSE(shell::read_regular_file("/dev/zero", 100, &err)) << "a device";
  EXPECT_EQ(err, "Not a regular file");
  fs::path fifo = base_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for reading normally waits for a writer; none exists here, so a blocking open
  // would hang the test.
  EXPECT_FALSE(shell::read_regular_file(fifo, 100, &err)) << "a pipe, without blocking";
  EXPECT_EQ(err, "Not a regular file");
  EXPECT_FALSE(shell::read_regular_file(base_ / "missing", 100));
  fs::path empty = base_ / "empty";
  std::ofstream(empty).flush();
  auto e = shell::read_regular_file(empty, 100);
  // An empty file gives a present but empty result, distinct from the missing value that means
  // failure.
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->empty());
}

TEST_F(PrivateFiles, ReplacingAFileKeepsItsModeAndLeavesItWholeOnFailure) {
  fs::path f = base_ / "report.docx";
  std::ofstream(f) << "old";
  // 0640 differs from both 0600 and the usual 0644, so only a mode carried over from the old file
  // passes.
  ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
  ASSERT_TRUE(shell::write_file_replacing(f, text("new")));
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A new file gets the usual mode (the umask's), not a private one.
  const mode_t mask = ::umask(022);
  fs::path fresh = base_ / "fresh.md";
  ASSERT_TRUE(shell::write_file_replacing(fresh, text("x")));
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A target that cannot be replaced (a folder) stays as it was, and no temporary file is left.
  fs::create_directories(base_ / "dir" / "inner");
  std::string err;
  EXPECT_FALSE(shell::write_file_replacing(base_ / "dir", text("x"), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory(base_ / "dir" / "inner"));
  // Looks at the direct children of base_, the folder that holds the target.
  for (auto& e : fs::directory_iterator(base_)) EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
  std::ifstream in(f);
  std::string s;
  std::getline(in, s);
  EXPECT_EQ(s, "new");
}
